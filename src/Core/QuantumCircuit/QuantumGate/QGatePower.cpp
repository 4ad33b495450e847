#include <fmt/format.h>

#include <Eigen/Eigenvalues>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;

// Eigenvalues this close to the negative real axis from below are taken on its upper side, so the
// two eigenvalues of a numerical -I share one branch and its powers stay scalar.
constexpr double kBranchCutTolerance = 1e-12;

// exp(p Log z) with the principal logarithm, its argument in (-pi, pi].
Complex principal_power(Complex z, double p) {
    double angle = std::arg(z);
    if (angle < -std::numbers::pi + kBranchCutTolerance) {
        angle += 2 * std::numbers::pi;
    }
    return std::polar(std::pow(std::abs(z), p), p * angle);
}

// A Schur basis stays unitary where eigenvectors of a (nearly) degenerate matrix would not.
Eigen::Matrix2cd unitary_power(const Eigen::Matrix2cd& m, double p) {
    const Eigen::ComplexSchur<Eigen::Matrix2cd> schur(m);
    const Eigen::Matrix2cd& basis = schur.matrixU();
    const Eigen::Matrix2cd& triangle = schur.matrixT();
    const Eigen::Vector2cd powers(principal_power(triangle(0, 0), p), principal_power(triangle(1, 1), p));
    return basis * powers.asDiagonal() * basis.adjoint();
}

// Angles (alpha, beta, gamma, delta) of the U4 gate whose matrix is the unitary u.
std::vector<double> u4_angles(const Eigen::Matrix2cd& u) {
    const Complex a = u(0, 0);
    const Complex c = u(1, 0);
    const Complex d = u(1, 1);
    const Complex det = u.determinant();
    return {std::arg(det) / 2, std::arg(d) + std::arg(c) - std::arg(det),
            2 * std::atan2(std::abs(c), std::abs(a)), std::arg(d) - std::arg(c)};
}

}  // namespace

QGate QGate::power(double exponent) const {
    if (m_target_qubits.size() != 1) {
        return *this;
    }
    const GateMatrix stored = matrix(false);
    if (stored.rows() != 2 || stored.cols() != 2) {
        VANTOR3_THROW(circuit_errors::power_matrix_shape(m_name, stored.rows(), stored.cols()));
    }
    if (!std::isfinite(exponent)) {
        VANTOR3_THROW(circuit_errors::power_exponent(m_name, exponent));
    }
    Eigen::Matrix2cd m = stored;
    if (m_dagger) {
        m.adjointInPlace();
    }
    // A U4 gate is unitary: it cannot stand for a power of a projector or any other non-unitary matrix.
    if (!m.isUnitary(unitarity_tolerance)) {
        VANTOR3_THROW(circuit_errors::power_not_unitary(m_name));
    }
    return QGate(GateType::U4, m_target_qubits, m_control_qubits, u4_angles(unitary_power(m, exponent)));
}

}  // namespace Vantor3
