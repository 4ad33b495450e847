/*
 * Decomposes a 4x4 unitary into zero to three CZ gates with one-qubit gates around them. The
 * singleton builds the Weyl decomposition of CZ once, then precomputes the fixed 2x2 products that
 * the two- and three-gate layers need. decompose takes the Weyl form of the target and picks the
 * gate count with the highest fidelity from traces. It then builds 2(count+1) one-qubit layers and
 * emits them in pairs around each CZ. Phases from dropped identity layers accumulate and ride on
 * the final gate. weyl_coordinates and num_basis_gates estimate the count from a matrix without
 * building a circuit.
 */
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/Decomposition/NearestUnitary.h"
#include "Transpiler/Decomposition/WeylChamberStart.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;
using Matrix = Eigen::MatrixXcd;
constexpr double pi = std::numbers::pi;
constexpr Complex i1(0.0, 1.0);

Matrix matrix2(Complex m00, Complex m01, Complex m10, Complex m11) {
    Matrix m(2, 2);
    m << m00, m01, m10, m11;
    return m;
}

Complex expi(double x) { return std::polar(1.0, x); }

bool identity_up_to_phase(const Matrix& m) {
    // For a 2x2 unitary, |tr m|/2 reaches 1 only for a phase times the identity; Z, with trace 0,
    // fails.
    return std::abs(1.0 - std::abs(m(0, 0) + m(1, 1)) / 2.0) < 1e-12;
}

// Appends the one-qubit gate of m, or drops it when m is the identity up to a phase; the dropped phase
// is added to `phase`, which the last gate of the circuit carries.
void append_one_qubit(QCircuit& circuit, const Matrix& m, size_t qubit, double& phase) {
    if (identity_up_to_phase(m)) {
        phase += std::arg(m(0, 0) + m(1, 1));
        return;
    }
    circuit << u4_from_matrix(qubit, m);
}

}  // namespace

TwoQubitBasisDecomposer& TwoQubitBasisDecomposer::getInstance() {
    static TwoQubitBasisDecomposer instance;
    return instance;
}

TwoQubitBasisDecomposer::TwoQubitBasisDecomposer() {
    basis.build(CZ(0, 1).matrix(true), 1e-15);
    computeMatrices();
}

void TwoQubitBasisDecomposer::computeMatrices() {
    const double beta = basis.b;
    const double s = 1.0 / std::sqrt(2.0);
    const Complex p(0.5, -0.5);
    const Complex m(0.5, 0.5);
    const Complex em = expi(-beta);
    const Complex ep = expi(beta);

    const Matrix f1 = p * matrix2(-i1 * em, em, -i1 * ep, -ep);
    const Matrix f2 = s * matrix2(i1 * em, -em, ep, -i1 * ep);
    const Matrix f3 = p * matrix2(i1, i1, -1, 1);
    const Matrix f4 = s * matrix2(i1, 1, -1, -i1);
    const Matrix f5 = s * matrix2(1.0 + i1 * std::cos(2 * beta), i1 * std::sin(2 * beta),
                                  i1 * std::sin(2 * beta), 1.0 - i1 * std::cos(2 * beta));
    const Matrix f6 =
        m * matrix2(-i1 * expi(-2 * beta), expi(-2 * beta), i1 * expi(2 * beta), expi(2 * beta));
    const Matrix f7 = s * matrix2(1, -1, 1, 1);
    const Matrix f8 = matrix2(0, 1, -1, 0);
    const Matrix f9 = s * matrix2(em, em, -ep, ep);
    const Matrix f10 = matrix2(i1 * ep, 0, 0, -i1 * em);
    const Matrix f11 = m * matrix2(ep, -em, -i1 * ep, -i1 * em);

    const Matrix c1 = basis.k1_left.adjoint();
    const Matrix d1 = basis.k1_right.adjoint();
    const Matrix c2 = basis.k2_left.adjoint();
    const Matrix d2 = basis.k2_right.adjoint();
    const Matrix iz = weyl_iz();

    // The t matrices feed the three-gate layers and the d matrices the two-gate layers. _low
    // entries act on qubits[0] and _high entries on qubits[1], and the _a/_b pairs sit on either
    // side of a rotation.
    t0_high = f9 * c1;
    t0_low = f10 * d1;
    t1_high = c2 * f5 * c1;
    t1_low_a = d2 * f11;
    t1_low_b = f6 * d1;
    t2_high_a = c2 * f7;
    t2_high_b = f1 * c1;
    t2_low_a = d2 * f8;
    t2_low_b = f2 * d1;
    t3_high = c2 * f3;
    t3_low = d2 * f4;

    d0_high = f3.adjoint() * c1;
    d0_low = f4.adjoint() * iz * d1;
    d1_high_a = c2 * f1.adjoint();
    d1_high_b = f1 * c1;
    d1_low_a = d2 * iz * f2.adjoint();
    d1_low_b = f2 * d1;
    d2_high = c2 * f3;
    d2_low = d2 * f4;
}

// Entry k scores the best k-gate circuit. Entry 3 is the constant 4, fidelity (4+16)/20 = 1, so
// three gates always reach the target.
std::vector<Complex> TwoQubitBasisDecomposer::traces(double a, double b, double c) const {
    const double beta = basis.b;
    return {
        4.0 * Complex(std::cos(a) * std::cos(b) * std::cos(c), std::sin(a) * std::sin(b) * std::sin(c)),
        4.0 * Complex(std::cos(pi / 4 - a) * std::cos(beta - b) * std::cos(c),
                      std::sin(pi / 4 - a) * std::sin(beta - b) * std::sin(c)),
        Complex(4 * std::cos(c), 0),
        Complex(4, 0),
    };
}

std::vector<Complex> TwoQubitBasisDecomposer::traces(const TwoQubitWeylDecomposition& target) const {
    return traces(target.a, target.b, target.c);
}

int TwoQubitBasisDecomposer::best_basis_count(const std::vector<Complex>& trace_values) const {
    // Only a strictly greater fidelity replaces the best so far: ties keep the fewer gates, NaN never wins.
    int best = 0;
    // Fidelity is (4 + |t|^2)/20. Example: for a = b = c = 0, t0 = 4 gives fidelity 1, and no
    // later count can be strictly greater, so zero gates are chosen.
    double best_fidelity = (4 + std::norm(trace_values[0])) / 20;
    for (int k = 1; k < 4; ++k) {
        const double fidelity = (4 + std::norm(trace_values[static_cast<size_t>(k)])) / 20;
        if (fidelity > best_fidelity) {
            best = k;
            best_fidelity = fidelity;
        }
    }
    return best;
}

std::vector<Matrix> TwoQubitBasisDecomposer::decomp0(const TwoQubitWeylDecomposition& target, double) const {
    // Even-indexed layers go to qubits[0] and odd-indexed layers to qubits[1]; each layer is k1
    // times k2 for its qubit.
    return {target.k1_right * target.k2_right, target.k1_left * target.k2_left};
}

std::vector<Matrix> TwoQubitBasisDecomposer::decomp1(const TwoQubitWeylDecomposition& target) const {
    return {
        basis.k2_right.adjoint() * target.k2_right,
        basis.k2_left.adjoint() * target.k2_left,
        target.k1_right * basis.k1_right.adjoint(),
        target.k1_left * basis.k1_left.adjoint(),
    };
}

std::vector<Matrix> TwoQubitBasisDecomposer::decomp2_supercontrolled(
    const TwoQubitWeylDecomposition& target) const {
    // Layers are listed in the order they act: the k2 side first and the k1 side last.
    return {
        d2_low * target.k2_right,
        d2_high * target.k2_left,
        d1_low_a * rz_array(2 * target.b) * d1_low_b,
        d1_high_a * rz_array(-2 * target.a) * d1_high_b,
        target.k1_right * d0_low,
        target.k1_left * d0_high,
    };
}

std::vector<Matrix> TwoQubitBasisDecomposer::decomp3_supercontrolled(
    const TwoQubitWeylDecomposition& target) const {
    return {
        t3_low * target.k2_right,
        t3_high * target.k2_left,
        t2_low_a * rz_array(2 * target.b) * t2_low_b,
        t2_high_a * rz_array(-2 * target.a) * t2_high_b,
        t1_low_a * rz_array(-2 * target.c) * t1_low_b,
        t1_high,
        target.k1_right * t0_low,
        target.k1_left * t0_high,
    };
}

QCircuit TwoQubitBasisDecomposer::decompose(const Eigen::MatrixXcd& target,
                                            const std::vector<size_t>& qubits) const {
    if (target.rows() != 4 || target.cols() != 4) {
        throw TranspilerErrors::basis_target_not_4x4();
    }
    if (qubits.size() < 2) {
        throw TranspilerErrors::basis_target_not_two_qubits();
    }
    // Beyond the tolerance the Weyl form would describe the unitary part alone, a circuit far from the
    // target.
    if (!target.isUnitary(unitarity_tolerance)) {
        throw TranspilerErrors::not_a_unitary_matrix();
    }
    // The diagonalisation inside the Weyl form holds only for a unitary to rounding; the nearest one keeps
    // the circuit as close to the target as the target is to unitary.
    const TwoQubitWeylDecomposition weyl(nearest_unitary(target), 1e-15);
    const int count = best_basis_count(traces(weyl));
    std::vector<Matrix> layers;
    switch (count) {
        case 0:
            layers = decomp0(weyl, 1e-15);
            break;
        case 1:
            layers = decomp1(weyl);
            break;
        case 2:
            layers = decomp2_supercontrolled(weyl);
            break;
        default:
            layers = decomp3_supercontrolled(weyl);
            break;
    }
    // basis.global_phase is subtracted once for each CZ emitted; a two-gate circuit adds pi more.
    double phase = weyl.global_phase - count * basis.global_phase;
    if (count == 2) {
        phase += pi;
    }

    QCircuit circuit;
    const auto layer_count = static_cast<size_t>(count);
    for (size_t i = 0; i < layer_count; ++i) {
        // Example: count = 2 emits layers 0 and 1, CZ, layers 2 and 3, CZ, then layers 4 and 5
        // below.
        append_one_qubit(circuit, layers[2 * i], qubits[0], phase);
        append_one_qubit(circuit, layers[2 * i + 1], qubits[1], phase);
        circuit << CZ(qubits[0], qubits[1]);
    }
    append_one_qubit(circuit, layers[2 * layer_count], qubits[0], phase);
    // The last gate carries the global phase, so it is dropped only when it is the identity itself.
    const Matrix last = expi(phase) * layers[2 * layer_count + 1];
    if (std::abs(1.0 - (last(0, 0) + last(1, 1)) / 2.0) >= 1e-12) {
        circuit << u4_from_matrix(qubits[1], last);
    }
    return circuit;
}

std::array<double, 3> TwoQubitBasisDecomposer::weyl_coordinates(const Eigen::Matrix4cd& u) const {
    // Dividing by a fourth root of the determinant gives determinant 1.
    const Eigen::Matrix4cd special = u / std::pow(u.determinant(), 0.25);
    const Eigen::Matrix4cd magic = transform_to_magic_basis(special, true);
    const Eigen::Matrix4cd m = magic.transpose() * magic;
    const Eigen::ComplexEigenSolver<Eigen::Matrix4cd> solver(m, false);
    const WeylChamberStart start = weyl_chamber_start(solver.eigenvalues());
    std::array<double, 3> x{start.cs[start.order[0]], start.cs[start.order[1]], start.cs[start.order[2]]};

    // The folds below bring the first two coordinates into [.., pi/4]. Each reflection x -> pi/2 -
    // x counts as a flip, and one flip alone also reflects the third coordinate. Example: x0 = 0.3
    // pi becomes 0.2 pi.
    if (x[0] > pi / 2) x[0] -= 3 * pi / 2;
    if (x[1] > pi / 2) x[1] -= 3 * pi / 2;
    int flips = 0;
    if (x[0] > pi / 4) {
        x[0] = pi / 2 - x[0];
        flips += 1;
    }
    if (x[1] > pi / 4) {
        x[1] = pi / 2 - x[1];
        flips += 1;
    }
    if (x[2] > pi / 2) x[2] -= 3 * pi / 2;
    if (flips == 1) x[2] = pi / 2 - x[2];
    if (x[2] > pi / 4) x[2] -= pi / 2;
    // The first two folded coordinates are returned in swapped order.
    return {x[1], x[0], x[2]};
}

int TwoQubitBasisDecomposer::num_basis_gates(const Eigen::Matrix4cd& u) const {
    const std::array<double, 3> coordinates = weyl_coordinates(u);
    // Uses the same choice as decompose, applied to u as given, without the nearest-unitary
    // projection.
    return best_basis_count(traces(coordinates[0], coordinates[1], coordinates[2]));
}

}  // namespace Vantor3
