#include "Transpiler/Optimization/UnitaryGates.h"

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3 {

namespace {

// Products of unitary gates drift from unitarity by rounding only, far below this.
constexpr double kUnitarityTolerance = 1e-9;

}  // namespace

bool is_product_unitary(const QGate& gate) {
    switch (gate_traits(gate.gate_type()).role) {
        case GateRole::unitary:
            return true;
        case GateRole::oracle: {
            const GateMatrix& m = gate.oracle_matrix();
            return m.rows() == m.cols() && m.rows() > 0 && m.isUnitary(kUnitarityTolerance);
        }
        default:
            return false;
    }
}

}  // namespace Vantor3
