/*
 * Turns the unitary of a block into one gate: for one qubit, the four U4 angles are read back from
 * the 2x2 entries; for more qubits, an Oracle over the given qubits.
 */
#include "Core/QuantumCircuit/BlockUnitary.h"

#include <cmath>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"

namespace Vantor3::BlockUnitary {

// The determinant of U4 has phase 2·alpha, arg a11 + arg a10 is 2·alpha + beta, and arg a11 − arg
// a10 is delta. Gamma comes from the moduli, so it lies in [0, π]. The identity gives all four
// angles as zero.
std::array<double, 4> u4_angles(const Eigen::MatrixXcd& a) {
    const std::complex<double> det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    const double arg_det = std::arg(det);
    const double arg_11 = std::arg(a(1, 1));
    const double arg_10 = std::arg(a(1, 0));
    return {arg_det / 2, arg_11 + arg_10 - arg_det, 2 * std::atan2(std::abs(a(1, 0)), std::abs(a(0, 0))),
            arg_11 - arg_10};
}

QGate gate_from_unitary(const std::vector<size_t>& sorted_qubits, const Eigen::MatrixXcd& unitary) {
    if (sorted_qubits.size() == 1) {
        const auto [alpha, beta, gamma, delta] = u4_angles(unitary);
        return QGateImplementation::getInstance().implement(GateType::U4, {sorted_qubits[0]}, {},
                                                            {alpha, beta, gamma, delta});
    }
    return Oracle(sorted_qubits, unitary);
}

}  // namespace Vantor3::BlockUnitary
