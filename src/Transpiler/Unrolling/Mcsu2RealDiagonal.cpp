/*
 * Synthesizes a one-qubit special unitary with a real main or secondary diagonal under n controls,
 * borrowing only control qubits as ancillas. The controls split into halves of ceil(n/2) and
 * floor(n/2). Each half drives a multi-controlled X on the target, built by synth_mcx_n_dirty_i15
 * with qubits borrowed from the other half. These blocks interleave with an inner gate V as A V
 * B⁻¹ V† A V B V†, framed by H when V works in the X basis. inner_gate chooses V: a quarter-angle
 * rotation for RX, RY and RZ, and otherwise a square root computed from the matrix.
 */
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/TranspilerErrors.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/ReplacementList.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;

constexpr double real_tolerance = 1e-10;

// The inner gate of the network, and whether the network is framed by H on the target (the main form,
// which works in the X basis).
struct InnerGate {
    QGate v;
    bool main_form;
};

double angle_of(const QGate& gate) {
    const std::vector<double> parameters = gate.parameters();
    // A rotation with no parameters has no angle to split, so it throws.
    if (parameters.empty()) {
        throw TranspilerErrors::rotation_without_angle(gate.name());
    }
    return parameters.front();
}

// The result lies in (-π, π], and arg(0) gives 0 because atan2(0, 0) is 0.
double arg(Complex w) { return std::atan2(w.imag(), w.real()); }

// A square root S of the special unitary with one real diagonal, itself of that shape, as a U4 gate.
InnerGate inner_gate_of_matrix(const GateMatrix& m, size_t target) {
    if (m.rows() != 2 || m.cols() != 2) {
        throw TranspilerErrors::not_one_qubit_matrix("mcsu2_real_diagonal", m.rows(), m.cols());
    }
    const Complex det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Only special unitaries are accepted: the determinant must be 1 within the tolerance.
    if (std::abs(det - 1.0) > real_tolerance) {
        throw TranspilerErrors::determinant_not_one();
    }
    const bool main_real = std::abs(m(0, 0).imag()) < real_tolerance && std::abs(m(1, 1).imag()) < real_tolerance;
    const bool secondary_real =
        std::abs(m(0, 1).imag()) < real_tolerance && std::abs(m(1, 0).imag()) < real_tolerance;
    Complex x;
    Complex z;
    bool main_form = false;
    // When both diagonals are real, the secondary diagonal takes precedence.
    if (secondary_real) {
        x = m(0, 1);
        z = m(1, 1);
    } else if (main_real) {
        // These are the (0, 1) and (1, 1) entries of H·m·H, whose secondary diagonal is real when
        // m's main diagonal is real, which is why the target is framed by H.
        x = -m(0, 1).real();
        z = Complex(m(1, 1).real(), m(1, 1).imag() - m(0, 1).imag());
        main_form = true;
    } else {
        throw TranspilerErrors::no_real_diagonal();
    }
    Eigen::Matrix2cd s;
    // When z is near -1, s is set to diag(1, i) directly. Otherwise, for m the identity: x = 0, z
    // = 1, r = 2, half = 2, d = 4, a = 1 and b = 0, so s is the identity.
    if (std::abs(z + 1.0) < real_tolerance) {
        s << 1, 0, 0, Complex(0, 1);
    } else {
        const double r = z.real() + 1;
        const double half = std::sqrt(r / 2) + 1;
        const double d = 2 * std::sqrt(r * half);
        const Complex a(std::sqrt(half / 2), z.imag() / d);
        const Complex b = x / d;
        s << a, -std::conj(b), b, std::conj(a);
    }
    const Complex det_s = s(0, 0) * s(1, 1) - s(0, 1) * s(1, 0);
    // These are the ZYZ angles of s, passed to U4. For the identity all four come out 0.
    const double alpha = arg(det_s) / 2;
    const double beta = arg(s(1, 1)) + arg(s(1, 0)) - arg(det_s);
    const double gamma = 2 * std::atan2(std::abs(s(1, 0)), std::abs(s(0, 0)));
    const double delta = arg(s(1, 1)) - arg(s(1, 0));
    return {U4(target, alpha, beta, gamma, delta), main_form};
}

InnerGate inner_gate(const QGate& gate, size_t target) {
    switch (gate.gate_type()) {
        case GateType::RY:
            // V turns by -θ/4 about the same axis. RX uses RZ with main_form set, because the H
            // frames turn the Z rotation into an X rotation.
            return {RY(target, -angle_of(gate) / 4), false};
        case GateType::RZ:
            return {RZ(target, -angle_of(gate) / 4), false};
        case GateType::RX:
            return {RZ(target, -angle_of(gate) / 4), true};
        default:
            return inner_gate_of_matrix(gate.matrix(false), target);
    }
}

}  // namespace

std::vector<QGate> mcsu2_real_diagonal(const QGate& gate, int n, const std::vector<size_t>& controls,
                                       size_t target) {
    if (n < 0 || static_cast<size_t>(n) != controls.size()) {
        throw TranspilerErrors::control_count_mismatch(n, controls.size());
    }
    // With fewer than two controls, the gate is handed back unchanged and still carries its
    // controls.
    if (n < 2) {
        return {gate};
    }
    const InnerGate inner = inner_gate(gate, target);
    const QGate v_dagger = inner.v.dagger();
    const auto count = static_cast<size_t>(n);
    // n = 5 gives k1 = 3 and k2 = 2: block A uses controls 0..2 and borrows control 3, and block B
    // uses controls 3 and 4 with no ancillas. n = 8 gives halves 0..3 and 4..7, with A borrowing 4
    // and 5 and B borrowing 2 and 3.
    const size_t k1 = (count + 1) / 2;
    const size_t k2 = count / 2;
    // Each half borrows qubits of the other half as dirty ancillas: block A the k1 - 2 controls after its
    // own, block B the k2 - 2 controls just before the split.
    const std::vector<size_t> controls_a(controls.begin(), controls.begin() + static_cast<long>(k1));
    const std::vector<size_t> controls_b(controls.begin() + static_cast<long>(k1), controls.end());
    const std::vector<size_t> ancillas_a =
        k1 > 2 ? std::vector<size_t>(controls.begin() + static_cast<long>(k1),
                                     controls.begin() + static_cast<long>(2 * k1 - 2))
               : std::vector<size_t>{};
    const std::vector<size_t> ancillas_b =
        k2 > 2 ? std::vector<size_t>(controls.begin() + static_cast<long>(k1 - k2 + 2),
                                     controls.begin() + static_cast<long>(k1))
               : std::vector<size_t>{};
    const std::vector<QGate> block_a =
        synth_mcx_n_dirty_i15(static_cast<int>(k1), controls_a, ancillas_a, target).gate_operations(false);
    const std::vector<QGate> block_b =
        synth_mcx_n_dirty_i15(static_cast<int>(k2), controls_b, ancillas_b, target).gate_operations(false);
    std::vector<QGate> block_b_inverse = block_b;
    unrolling::invert(block_b_inverse);

    std::vector<QGate> list;
    // This reserves room for both copies of each block, four V gates and two H gates.
    list.reserve(2 * block_a.size() + 2 * block_b.size() + 6);
    if (inner.main_form) {
        list.push_back(H(target));
    }
    unrolling::append(list, block_a);
    list.push_back(inner.v);
    unrolling::append(list, std::move(block_b_inverse));
    list.push_back(v_dagger);
    unrolling::append(list, block_a);
    list.push_back(inner.v);
    unrolling::append(list, block_b);
    list.push_back(v_dagger);
    if (inner.main_form) {
        list.push_back(H(target));
    }
    return list;
}

}  // namespace Vantor3
