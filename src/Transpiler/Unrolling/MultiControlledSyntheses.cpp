/*
 * Turns a multi-controlled X, phase or general one-qubit gate into a gate list. Each entry point
 * checks its controls, builds the list for the plain gate and inverts the list when the gate is
 * daggered. X uses a Toffoli network for two controls, a C3X circuit for three, and otherwise H
 * around a phase chain of π. phase_chain peels controls off the back, adding one controlled RZ per
 * step at half the previous angle, and ends with a P on the last qubit reached. A general gate is
 * split into a global phase and three Euler rotations, each placed under the controls.
 */
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/TranspilerErrors.h"
#include "Transpiler/Unrolling/ReplacementList.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;
using unrolling::append;
using unrolling::inverted_if;

constexpr double angle_tolerance = 1e-8;

// A control on the target, or a qubit controlling twice, would make a list that is no circuit at all.
void check_distinct(const std::vector<size_t>& controls, size_t target) {
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        // The duplicate search covers only the earlier entries, so [2, 5, 2] throws at the third
        // entry.
        if (*it == target || std::find(controls.begin(), it, *it) != it) {
            throw TranspilerErrors::control_error();
        }
    }
}

double arg(Complex w) { return std::atan2(w.imag(), w.real()); }

std::vector<QGate> controlled_rotation(const QGate& rotation, const std::vector<size_t>& controls, size_t target) {
    return mcsu2_real_diagonal(rotation.control(controls), static_cast<int>(controls.size()), controls, target);
}

std::vector<QGate> phase_chain(double lambda, std::vector<size_t> controls, size_t target) {
    std::vector<QGate> list;
    size_t current = target;
    const size_t n = controls.size();
    for (size_t i = 0; i < n; ++i) {
        // Step i turns by lambda / 2^i.
        const double theta = std::ldexp(lambda, -static_cast<int>(i));
        if (i + 1 < n) {
            // While at least two controls remain, this uses the real-diagonal network. The last
            // control then becomes the next target, because the remaining phase sits on it. For n
            // = 2 the chain is RZ(λ) on the target under c0 and c1, then RZ(λ/2) on c1 under c0,
            // then P(λ/4) on c0.
            append(list, controlled_rotation(RZ(current, theta), controls, current));
            current = controls.back();
            controls.pop_back();
        } else {
            list.push_back(RZ(current, theta).control(controls.front()));
            current = controls.front();
        }
    }
    // With no controls the loop is skipped, and this is P(lambda) on the target.
    list.push_back(P(current, std::ldexp(lambda, -static_cast<int>(n))));
    return list;
}

}  // namespace

std::vector<QGate> x_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target) {
    check_distinct(controls, target);
    std::vector<QGate> list;
    switch (controls.size()) {
        case 2:
            list = toffoli_network(controls[0], controls[1], target);
            break;
        case 3:
            list = synth_c3x({controls[0], controls[1], controls[2], target}).gate_operations(false);
            break;
        default:
            list.push_back(H(target));
            // With zero controls this gives H P(π) H, which is X. With one control it gives H,
            // then RZ(π) under the control, then P(π/2) on the control, then H.
            append(list, phase_chain(std::numbers::pi, controls, target));
            list.push_back(H(target));
            break;
    }
    return inverted_if(gate.is_dagger(), std::move(list));
}

std::vector<QGate> u1_p_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target) {
    check_distinct(controls, target);
    return inverted_if(gate.is_dagger(), phase_chain(gate.parameters().at(0), controls, target));
}

std::vector<QGate> single_unitary_syn(const QGate& gate, const std::vector<size_t>& controls, size_t target) {
    check_distinct(controls, target);
    const GateMatrix u = gate.matrix_expanded();
    if (u.rows() != 2 || u.cols() != 2) {
        throw TranspilerErrors::not_one_qubit_matrix("single_unitary_syn", u.rows(), u.cols());
    }
    const Complex a = u(0, 0);
    const Complex c = u(1, 0);
    const Complex d = u(1, 1);
    const Complex det = a * d - u(0, 1) * c;
    // u = e^{i alpha} RZ(phi3) RY(gamma) RZ(phi1).
    const double alpha = arg(det) / 2;
    // Example for X: a = d = 0, c = 1 and det = -1, so alpha = π/2, phi1 = 0, gamma = π and phi3 =
    // -π; phi1 is skipped.
    const double phi1 = arg(d) - arg(c);
    const double gamma = 2 * std::atan2(std::abs(c), std::abs(a));
    const double phi3 = arg(d) + arg(c) - arg(det);

    std::vector<QGate> list;
    if (std::abs(alpha) > angle_tolerance) {
        // P(2 alpha) RZ(-2 alpha) is e^{i alpha} times the identity: the global phase, which the controls
        // make relative.
        append(list, phase_chain(2 * alpha, controls, target));
        append(list, controlled_rotation(RZ(target, -2 * alpha), controls, target));
    }
    if (std::abs(phi1) > angle_tolerance) {
        // The rotations are listed in circuit order, so the rightmost factor, RZ(phi1), comes
        // first.
        append(list, controlled_rotation(RZ(target, phi1), controls, target));
    }
    if (std::abs(gamma) > angle_tolerance) {
        append(list, controlled_rotation(RY(target, gamma), controls, target));
    }
    if (std::abs(phi3) > angle_tolerance) {
        append(list, controlled_rotation(RZ(target, phi3), controls, target));
    }
    return inverted_if(gate.is_dagger(), std::move(list));
}

}  // namespace Vantor3
