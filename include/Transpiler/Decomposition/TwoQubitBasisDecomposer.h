#pragma once

#include <Eigen/Dense>
#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Transpiler/Decomposition/TwoQubitWeylDecomposition.h"

namespace Vantor3 {

// Turns any two-qubit unitary into at most three CZ gates between layers of one-qubit U4 gates, choosing
// the smallest count that reaches the best fidelity the Weyl coordinates predict. The circuit equals the
// target, global phase included (it travels in the last U4 gate on the second qubit), whenever three CZ
// are used or the target lies exactly in the chosen count's class.
class TwoQubitBasisDecomposer {
  public:
    // The one process-wide instance, built on first use; read-only afterwards.
    static TwoQubitBasisDecomposer& getInstance();

    TwoQubitBasisDecomposer();

    // Fills the nineteen fixed one-qubit factors from the CZ's own decomposition; the constructor calls
    // it, and calling it again gives the same values. Not while another thread decomposes with this
    // object.
    void computeMatrices();

    // A circuit on (qubits[0], qubits[1]) of the 4x4 target; qubits[0] is the less significant bit of the
    // target's index. Throws std::invalid_argument for another shape or fewer than two qubits, and
    // std::runtime_error for a target that Oracle would not accept as unitary. A target within that
    // tolerance is synthesised as its nearest unitary.
    QCircuit decompose(const Eigen::MatrixXcd& target, const std::vector<size_t>& qubits) const;

    std::vector<std::complex<double>> traces(const TwoQubitWeylDecomposition& target) const;
    std::vector<Eigen::MatrixXcd> decomp0(const TwoQubitWeylDecomposition& target, double tolerance) const;
    std::vector<Eigen::MatrixXcd> decomp1(const TwoQubitWeylDecomposition& target) const;
    std::vector<Eigen::MatrixXcd> decomp2_supercontrolled(const TwoQubitWeylDecomposition& target) const;
    std::vector<Eigen::MatrixXcd> decomp3_supercontrolled(const TwoQubitWeylDecomposition& target) const;

    // The chamber coordinates (a, b, c) of a 4x4 unitary, computed without local factors.
    std::array<double, 3> weyl_coordinates(const Eigen::Matrix4cd& u) const;
    int num_basis_gates(const Eigen::Matrix4cd& u) const;

  private:
    int best_basis_count(const std::vector<std::complex<double>>& trace_values) const;
    std::vector<std::complex<double>> traces(double a, double b, double c) const;

    TwoQubitWeylDecomposition basis;
    Eigen::MatrixXcd t0_high, t0_low, t1_high, t1_low_a, t1_low_b, t2_high_a, t2_high_b, t2_low_a, t2_low_b,
        t3_high, t3_low;
    Eigen::MatrixXcd d0_high, d0_low, d1_high_a, d1_high_b, d1_low_a, d1_low_b, d2_high, d2_low;
};

}  // namespace Vantor3
