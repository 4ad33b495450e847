/*
 * Converts 2x2 unitaries to U3 parameters and native gates to RPHI pulses about per-qubit phase
 * frames. X, X1 and RX become RPHI pulses whose phase is the qubit's current frame. RZ only
 * subtracts its angle from that frame. CZ passes through, with optional per-pair compensation
 * subtracted from both frames. The caller owns the frame vector and must pass gates in circuit
 * order; the vector grows with zeros when a higher qubit appears.
 */
#include "Transpiler/Translation/RPhiLowering.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// The result lies in (-pi, pi]; for 0 it gives 0.
double arg(std::complex<double> z) { return std::atan2(z.imag(), z.real()); }

// det^(-1/2) on the principal branch; a positive real determinant keeps the result real.
std::complex<double> inverse_square_root(std::complex<double> det) {
    // A positive real determinant skips the complex path; for example, det = 4 gives 0.5.
    if (det.imag() == 0.0 && det.real() > 0.0) {
        return std::pow(det.real(), -0.5);
    }
    // For det = -1, arg is pi, so the half angle is -pi/2 and the result is -i, whose square times
    // det is 1.
    const double half_angle = -arg(det) / 2;
    return std::exp(-0.5 * std::log(std::abs(det))) * std::complex<double>(std::cos(half_angle), std::sin(half_angle));
}

double& frame_of(std::vector<double>& frame_phases, size_t qubit) {
    if (qubit >= frame_phases.size()) {
        // Frames missing for a higher qubit are added at phase 0.
        frame_phases.resize(qubit + 1, 0.0);
    }
    return frame_phases[qubit];
}

[[noreturn]] void refuse(const QGate& gate) {
    // The message names the gate through gate_type_to_name.at, which throws std::out_of_range for
    // a kind with no name.
    throw TranspilerErrors::rphi_not_case(gate_type_to_name.at(gate.gate_type()));
}

QGate pulse(size_t qubit, double angle, double phase) {
    return QGateImplementation::getInstance().implement(GateType::RPHI, {qubit}, {}, {angle, phase});
}

// Angles are looked up by the ordered pair, and the first angle goes to the lower qubit. For
// example, a CZ on (3, 1) uses entry (1, 3) and subtracts its first angle from qubit 1's frame. A
// pair with no entry throws.
void compensate_cz(const QGate& cz, std::vector<double>& frame_phases, const CompensationAngles& angles) {
    const std::vector<size_t> qubits = cz.qubits();
    const size_t low = std::min(qubits[0], qubits[1]);
    const size_t high = std::max(qubits[0], qubits[1]);
    const auto found = angles.find({low, high});
    if (found == angles.end()) {
        throw TranspilerErrors::missing_compensation_pair(qubits[0], qubits[1]);
    }
    frame_of(frame_phases, low) -= found->second.first;
    frame_of(frame_phases, high) -= found->second.second;
}

}  // namespace

QGate matrix_to_u3(size_t qubit, const Eigen::Matrix2cd& matrix) {
    const std::complex<double> det = matrix(0, 0) * matrix(1, 1) - matrix(0, 1) * matrix(1, 0);
    // Scaling by det^(-1/2) gives a matrix of determinant 1 and discards the global phase.
    const Eigen::Matrix2cd special = inverse_square_root(det) * matrix;
    // theta comes from the magnitudes of the first column alone.
    const double theta = 2 * std::atan2(std::abs(special(1, 0)), std::abs(special(0, 0)));
    // phi + lambda is twice arg(special(1,1)) and phi - lambda is twice arg(special(1,0)). For the
    // identity matrix this gives theta = 0, phi = 0 and lambda = 0.
    const double phi = arg(special(1, 1)) + arg(special(1, 0));
    const double lambda = arg(special(1, 1)) - arg(special(1, 0));
    return QGateImplementation::getInstance().implement(GateType::U3, {qubit}, {}, {theta, phi, lambda});
}

QGate decompose_to_RPhi(const QGate& gate, std::vector<double>& frame_phases,
                        const CompensationAngles& compensate_angles, const bool& compensate) {
    if (!gate.control_qubits().empty()) {
        refuse(gate);
    }
    // A daggered X1, RX or RZ turns the other way; X uses pi whatever its dagger flag.
    const double turn = gate.is_dagger() ? -1.0 : 1.0;
    // A gate with no qubits throws here through at().
    const size_t qubit = gate.qubits().at(0);
    switch (gate.gate_type()) {
        case GateType::X:
            // The pulse phase is the frame as it stands after all earlier RZs on this qubit.
            return pulse(qubit, std::numbers::pi, frame_of(frame_phases, qubit));
        case GateType::X1:
            return pulse(qubit, turn * std::numbers::pi / 2, frame_of(frame_phases, qubit));
        case GateType::RX:
            return pulse(qubit, turn * gate.parameters().at(0), frame_of(frame_phases, qubit));
        case GateType::RZ:
            frame_of(frame_phases, qubit) -= turn * gate.parameters().at(0);
            return QGateImplementation::getInstance().implement(GateType::I, {0}, {}, {});
        case GateType::CZ:
            if (compensate) {
                compensate_cz(gate, frame_phases, compensate_angles);
            }
            // The CZ itself is returned unchanged; with compensation only the frames move.
            return gate;
        default:
            refuse(gate);
    }
}

}  // namespace Vantor3
