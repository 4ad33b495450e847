/*
 * Builds a circuit's dense Eigen unitary through Unitary over its qubit system, then converts it.
 */
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumInformation/Unitary.h"

namespace Vantor3 {

Eigen::MatrixXcd QCircuit::matrix() const {
    using QuantumInformation::State;
    return QuantumInformation::Unitary(*this, State::SystemType::qubits).to_eigen();
}

}  // namespace Vantor3
