#include <stdexcept>

#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

namespace Vantor3::HamiltonianPauli {

QGate PauliWithQbit::to_qgate() const {
    switch (m_pauli.type()) {
        case BasePauli::I:
            return Vantor3::I(m_qbit);
        case BasePauli::X:
            return Vantor3::X(m_qbit);
        case BasePauli::Y:
            return Vantor3::Y(m_qbit);
        case BasePauli::Z:
            return Vantor3::Z(m_qbit);
    }
    throw std::runtime_error("Error in PauliTerm::to_qgate");
}

}  // namespace Vantor3::HamiltonianPauli
