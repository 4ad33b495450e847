/*
 * Rewrites a single gate of one kind into a short list of other one-qubit gates; each function
 * reads the gate's qubit and parameters and returns the replacement pieces in order.
 * Angle-dependent rules first normalise angles into [0, 2π). They then pick short forms for 0,
 * π/2, π and 3π/2 within 1e-6 and fall back to a general form otherwise. The U3 decompositions
 * share u3_by_pulses and differ only in the π/2 pulse placed between RZ rotations. RPHI becomes U3
 * through angles read off its matrix after scaling it to determinant one.
 */
#include "Transpiler/Equivalence/OneQubitRules.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

// fmod keeps the sign of x, so negative remainders are shifted up by 2π: -π/2 gives 3π/2, and 5π
// gives π.
double normalize_angle(double x) {
    constexpr double two_pi = 2 * std::numbers::pi;
    const double r = std::fmod(x, two_pi);
    return r < 0 ? r + two_pi : r;
}

namespace Vantor3 {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double half_pi = pi / 2;
constexpr double three_half_pi = 3 * pi / 2;
constexpr double five_half_pi = 5 * pi / 2;

// The special angles the case rules try, in order; `general` when none is within 1e-6.
enum class AngleCase { zero, half_pi, pi, three_half_pi, general };

// Specials are checked in order and the first within tolerance wins. For example, π/2 + 5e-7 gives
// half_pi, while π/2 + 2e-6 gives general.
AngleCase angle_case(double normalized) {
    constexpr double tolerance = 1e-6;
    constexpr std::pair<double, AngleCase> specials[] = {
        {0.0, AngleCase::zero}, {half_pi, AngleCase::half_pi}, {pi, AngleCase::pi},
        {three_half_pi, AngleCase::three_half_pi}};
    for (const auto& [angle, which] : specials) {
        if (std::abs(normalized - angle) < tolerance) {
            return which;
        }
    }
    return AngleCase::general;
}

// at throws std::out_of_range instead of reading past the end when a list is too short.
size_t first_qubit(const QGate& gate) { return gate.qubits().at(0); }
size_t first_target(const QGate& gate) { return gate.target_qubits().at(0); }
double parameter(const QGate& gate, size_t index) { return gate.parameters().at(index); }

// The three U3 angles, normalised.
struct U3Angles {
    double theta;
    double phi;
    double lambda;
};

// Parameters 0, 1 and 2 are read as theta, phi and lambda.
U3Angles normalized_u3(const QGate& gate) {
    const std::vector<double> p = gate.parameters();
    return {normalize_angle(p.at(0)), normalize_angle(p.at(1)), normalize_angle(p.at(2))};
}

// The pi/2 pulse of a U3 scheme: RX special pulses with X1 in the general form, X1 throughout (no
// 3pi/2 case), or RPHI(., 0) throughout.
enum class Pulse { rx, x1, rphi };

QGate half_pulse(Pulse pulse, size_t q) {
    switch (pulse) {
        case Pulse::rx:
            return RX(q, half_pi);
        case Pulse::x1:
            return X1(q);
        case Pulse::rphi:
            break;
    }
    return RPHI(q, half_pi, 0);
}

// Chooses a form by theta. 0 gives one RZ(λ + φ), π/2 and 3π/2 put one π/2 pulse between two RZ, π
// puts a half turn there, and other angles use two π/2 pulses around RZ(θ + π). RZ angles are not
// normalised again, so λ − π/2 may be negative. Example: θ = π/2, φ = 0, λ = π gives RZ(π/2),
// pulse, RZ(π/2), the same list translate_h_to_RZ_X1 builds with X1.
std::vector<QGate> u3_by_pulses(size_t q, const U3Angles& a, Pulse pulse) {
    switch (angle_case(a.theta)) {
        case AngleCase::zero:
            return {RZ(q, a.lambda + a.phi)};
        case AngleCase::half_pi:
            return {RZ(q, a.lambda - half_pi), half_pulse(pulse, q), RZ(q, a.phi + half_pi)};
        case AngleCase::pi:
            // With X1 as the only pulse, the half turn is two X1 in a row.
            if (pulse == Pulse::x1) {
                return {RZ(q, a.lambda), X1(q), X1(q), RZ(q, a.phi + pi)};
            }
            return {RZ(q, a.lambda), pulse == Pulse::rx ? RX(q, pi) : RPHI(q, pi, 0), RZ(q, a.phi + pi)};
        case AngleCase::three_half_pi:
            if (pulse != Pulse::x1) {
                return {RZ(q, a.lambda + half_pi), half_pulse(pulse, q), RZ(q, a.phi - half_pi)};
            }
            // The X1 scheme has no 3π/2 short form, so this angle goes to the general form.
            break;
        case AngleCase::general:
            break;
    }
    const Pulse general = pulse == Pulse::rphi ? Pulse::rphi : Pulse::x1;
    return {RZ(q, a.lambda), half_pulse(general, q), RZ(q, a.theta + pi), half_pulse(general, q),
            RZ(q, a.phi + pi)};
}

}  // namespace

std::vector<QGate> translate_x_to_x1(const QGate& gate) {
    const size_t q = first_qubit(gate);
    return {X1(q), X1(q)};
}
std::vector<QGate> translate_x_to_u3(const QGate& gate) { return {U3(first_qubit(gate), pi, 0, pi)}; }
std::vector<QGate> translate_x_to_rx(const QGate& gate) { return {RX(first_qubit(gate), pi)}; }
std::vector<QGate> translate_x1_to_rx(const QGate& gate) { return {RX(first_qubit(gate), half_pi)}; }
std::vector<QGate> translate_x1_to_rphi(const QGate& gate) { return {RPHI(first_target(gate), half_pi, 0)}; }
std::vector<QGate> translate_y_to_x1_rz(const QGate& gate) {
    const size_t q = first_qubit(gate);
    return {RZ(q, -pi), X1(q), X1(q)};
}
std::vector<QGate> translate_y_to_u3(const QGate& gate) { return {U3(first_qubit(gate), pi, half_pi, half_pi)}; }
std::vector<QGate> translate_y_to_ry(const QGate& gate) { return {RY(first_qubit(gate), pi)}; }
std::vector<QGate> translate_y1_to_rz_x1(const QGate& gate) {
    const size_t q = first_qubit(gate);
    return {RZ(q, -half_pi), X1(q), RZ(q, half_pi)};
}
std::vector<QGate> translate_z_to_rz(const QGate& gate) { return {RZ(first_qubit(gate), -pi)}; }
std::vector<QGate> translate_z_to_u1(const QGate& gate) { return {U1(first_qubit(gate), pi)}; }
std::vector<QGate> translate_z1_to_rz(const QGate& gate) { return {RZ(first_qubit(gate), half_pi)}; }
std::vector<QGate> translate_h_to_RZ_X1(const QGate& gate) {
    const size_t q = first_qubit(gate);
    return {RZ(q, half_pi), X1(q), RZ(q, half_pi)};
}
std::vector<QGate> translate_h_to_rx_ry(const QGate& gate) {
    const size_t q = first_qubit(gate);
    return {RY(q, half_pi), RX(q, pi)};
}
std::vector<QGate> translate_h_to_u2(const QGate& gate) { return {U2(first_qubit(gate), 0, pi)}; }
std::vector<QGate> translate_s_to_RZ(const QGate& gate) { return {RZ(first_qubit(gate), half_pi)}; }
std::vector<QGate> translate_s_to_u1(const QGate& gate) { return {U1(first_qubit(gate), half_pi)}; }
std::vector<QGate> translate_t_to_RZ(const QGate& gate) { return {RZ(first_qubit(gate), pi / 4)}; }
std::vector<QGate> translate_t_to_u1(const QGate& gate) { return {U1(first_qubit(gate), pi / 4)}; }
std::vector<QGate> translate_i_to_u1(const QGate& gate) { return {U1(first_qubit(gate), 0)}; }

std::vector<QGate> translate_p_to_RZ(const QGate& gate) { return {RZ(first_qubit(gate), parameter(gate, 0))}; }
std::vector<QGate> translate_p_to_u1(const QGate& gate) { return {U1(first_qubit(gate), parameter(gate, 0))}; }
std::vector<QGate> translate_rz_to_u1(const QGate& gate) { return {U1(first_qubit(gate), parameter(gate, 0))}; }
std::vector<QGate> translate_u1_to_u3(const QGate& gate) { return {U3(first_qubit(gate), 0, 0, parameter(gate, 0))}; }
std::vector<QGate> translate_u2_to_u3(const QGate& gate) {
    return {U3(first_qubit(gate), half_pi, parameter(gate, 0), parameter(gate, 1))};
}
std::vector<QGate> translate_rx_to_u3(const QGate& gate) {
    return {U3(first_qubit(gate), parameter(gate, 0), -half_pi, half_pi)};
}
std::vector<QGate> translate_ry_to_u3(const QGate& gate) { return {U3(first_qubit(gate), parameter(gate, 0), 0, 0)}; }
// U4 parameters 1, 2 and 3 become U3's phi, theta and lambda, and parameter 0 is dropped.
// translate_u3_to_u4 writes 0 there, so the pair round-trips the three U3 angles.
std::vector<QGate> translate_u4_to_u3(const QGate& gate) {
    const std::vector<double> p = gate.parameters();
    return {U3(first_qubit(gate), p.at(2), p.at(1), p.at(3))};
}
std::vector<QGate> translate_u3_to_u4(const QGate& gate) {
    const std::vector<double> p = gate.parameters();
    return {U4(first_qubit(gate), 0, p.at(1), p.at(0), p.at(2))};
}

// A zero angle yields an empty list, which removes the gate from the chain's output; π/2 and π
// become one and two X1.
std::vector<QGate> translate_rx_to_rz_x1(const QGate& gate) {
    const size_t q = first_qubit(gate);
    const double theta = normalize_angle(parameter(gate, 0));
    switch (angle_case(theta)) {
        case AngleCase::zero:
            return {};
        case AngleCase::half_pi:
            return {X1(q)};
        case AngleCase::pi:
            return {X1(q), X1(q)};
        case AngleCase::three_half_pi:
            return {RZ(q, -pi), X1(q), RZ(q, -pi)};
        case AngleCase::general:
            break;
    }
    return {RZ(q, half_pi), X1(q), RZ(q, theta + pi), X1(q), RZ(q, five_half_pi)};
}

std::vector<QGate> translate_ry_to_rz_x1(const QGate& gate) {
    const size_t q = first_qubit(gate);
    const double theta = normalize_angle(parameter(gate, 0));
    switch (angle_case(theta)) {
        case AngleCase::zero:
            return {};
        case AngleCase::half_pi:
            return {RZ(q, -half_pi), X1(q), RZ(q, half_pi)};
        case AngleCase::pi:
            return {RZ(q, -pi), X1(q), X1(q)};
        case AngleCase::three_half_pi:
            return {RZ(q, half_pi), X1(q), RZ(q, -half_pi)};
        case AngleCase::general:
            break;
    }
    return {RZ(q, -pi), X1(q), RZ(q, pi - theta), X1(q)};
}

// Scales the matrix by s = d^(-1/2), with d its determinant, so v = s·m has determinant s²·d = 1.
// The U3 angles are then read from the moduli and arguments of v's entries. Example: the identity
// gives d = 1, s = 1 and theta = 2·atan2(0, 1) = 0, and with arg(0) = 0, phi = lambda = 0.
std::vector<QGate> translate_rphi_to_u3(const QGate& gate) {
    using Complex = std::complex<double>;
    const GateMatrix m = gate.matrix(false);
    const Complex d = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1);
    Complex s;
    // A positive real determinant takes the real power directly; otherwise the principal logarithm
    // gives |d|^(-1/2)·e^(-i·arg(d)/2).
    if (d.imag() == 0.0 && d.real() > 0.0) {
        s = std::pow(d.real(), -0.5);
    } else {
        const Complex log_d = std::log(d);
        const double angle = -0.5 * log_d.imag();
        s = std::exp(-0.5 * log_d.real()) * Complex(std::cos(angle), std::sin(angle));
    }
    const GateMatrix v = s * m;
    const double theta = 2 * std::atan2(std::abs(v(1, 0)), std::abs(v(0, 0)));
    const double phi = std::arg(v(1, 1)) + std::arg(v(1, 0));
    const double lambda = std::arg(v(1, 1)) - std::arg(v(1, 0));
    return {U3(first_qubit(gate), theta, phi, lambda)};
}

std::vector<QGate> translate_u3_to_rx_rz(const QGate& gate) {
    const size_t q = first_qubit(gate);
    const U3Angles a = normalized_u3(gate);
    return {RZ(q, a.lambda - half_pi), RX(q, a.theta), RZ(q, a.phi + half_pi)};
}

std::vector<QGate> translate_u3_to_x1_rz(const QGate& gate) {
    // Returns nothing for any gate other than U3, so a U4 must be turned into a U3 first, as
    // translate_u4_to_x1_rz does.
    if (gate.gate_type() != GateType::U3) {
        return {};
    }
    return u3_by_pulses(first_target(gate), normalized_u3(gate), Pulse::rx);
}

// X1 pulses are used in every case, so the output holds only X1 and RZ, the targets this rule is
// registered with in the standard library.
std::vector<QGate> translate_u3_to_rz_x1_strict(const QGate& gate) {
    if (gate.gate_type() != GateType::U3) {
        return {};
    }
    return u3_by_pulses(first_target(gate), normalized_u3(gate), Pulse::x1);
}

std::vector<QGate> translate_u3_to_rphi_rz(const QGate& gate) {
    return u3_by_pulses(first_qubit(gate), normalized_u3(gate), Pulse::rphi);
}

std::vector<QGate> translate_u4_to_x1_rz(const QGate& gate) {
    const std::vector<double> p = gate.parameters();
    return translate_u3_to_x1_rz(U3(first_qubit(gate), p.at(2), p.at(1), p.at(3)));
}

}  // namespace Vantor3
