/*
 * Produces dense Eigen reference results for small circuits. local_matrix gives a gate kind's 2x2
 * or 4x4 matrix from its parameters, and full_unitary lifts one gate onto n qubits.
 * circuit_unitary multiplies those lifts in gate order, while run applies them one at a time to
 * |0...0>. expectation then reads the real part of <psi|H|psi>, using the dense Pauli matrix from
 * DensePauliOracle. Each lift is a full 2^n by 2^n complex matrix, so memory grows as 4^n.
 */
#pragma once

// Dense reference for circuits, written from textbook gate matrices and independent of the simulator:
// every gate becomes a full 2^n x 2^n matrix, built column by column. Bit q of a basis index is qubit q.
// A gate's local matrix is over its targets with the first target on the high bit of the local index
// (so CNOT(c, t) is [[I, 0], [0, X]]); controls restrict it to the basis states where all of them are 1.

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "Core/Hamiltonian/DensePauliOracle.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace DenseCircuitOracle {

using Matrix = Eigen::MatrixXcd;
using Vector = Eigen::VectorXcd;
using Complex = std::complex<double>;
using Vantor3::GateType;

// Eigen's comma initializer fills row by row, so m2(a, b, c, d) is [[a, b], [c, d]].
inline Matrix m2(Complex a, Complex b, Complex c, Complex d) {
    Matrix m(2, 2);
    m << a, b, c, d;
    return m;
}

// Returns e^{ix}, the unit-magnitude complex number at angle x.
inline Complex expi(double x) { return std::polar(1.0, x); }

// Parameters are read with at(), so a gate with too few of them throws std::out_of_range. c(k) and
// s(k) are the cosine and sine of half of parameter k.
inline Matrix local_matrix(GateType type, const std::vector<double>& p) {
    const Complex i(0.0, 1.0);
    const auto c = [&](size_t k) { return std::cos(p.at(k) / 2); };
    const auto s = [&](size_t k) { return std::sin(p.at(k) / 2); };
    const double r = 1.0 / std::sqrt(2.0);
    switch (type) {
        case GateType::I:
            return Matrix::Identity(2, 2);
        case GateType::X:
            return m2(0, 1, 1, 0);
        case GateType::Y:
            return m2(0, -i, i, 0);
        case GateType::Z:
            return m2(1, 0, 0, -1);
        case GateType::H:
            return m2(r, r, r, -r);
        case GateType::S:
            return m2(1, 0, 0, i);
        case GateType::T:
            return m2(1, 0, 0, expi(M_PI / 4));
        case GateType::RX:
            return m2(c(0), -i * s(0), -i * s(0), c(0));
        case GateType::RY:
            return m2(c(0), -s(0), s(0), c(0));
        case GateType::RZ:
            // Diagonal phases e^{-iθ/2} and e^{iθ/2}; for example, θ = π gives diag(-i, i).
            return m2(expi(-p.at(0) / 2), 0, 0, expi(p.at(0) / 2));
        case GateType::P:
        case GateType::U1:
            return m2(1, 0, 0, expi(p.at(0)));
        case GateType::RPHI:
            return m2(c(0), -i * expi(-p.at(1)) * s(0), -i * expi(p.at(1)) * s(0), c(0));
        case GateType::U3:
            return m2(c(0), -expi(p.at(2)) * s(0), expi(p.at(1)) * s(0), expi(p.at(1) + p.at(2)) * c(0));
        case GateType::CNOT: {
            Matrix m = Matrix::Identity(4, 4);
            m.block(2, 2, 2, 2) = m2(0, 1, 1, 0);
            return m;
        }
        case GateType::CZ:
            return Eigen::Vector4cd(1, 1, 1, -1).asDiagonal();
        case GateType::SWAP: {
            Matrix m = Matrix::Zero(4, 4);
            m(0, 0) = m(1, 2) = m(2, 1) = m(3, 3) = 1;
            return m;
        }
        case GateType::CP:
            return Eigen::Vector4cd(1, 1, 1, expi(p.at(0))).asDiagonal();
        // Phase e^{-iθ/2} where the two local bits agree (00 or 11) and e^{iθ/2} where they
        // differ.
        case GateType::RZZ:
            return Eigen::Vector4cd(expi(-p.at(0) / 2), expi(p.at(0) / 2), expi(p.at(0) / 2),
                                    expi(-p.at(0) / 2))
                .asDiagonal();
        default:
            throw std::invalid_argument("DenseCircuitOracle: no textbook matrix for this gate kind");
    }
}

// Column j is the image of basis state j. When all controls are set, j's target bits are gathered
// into a local column index, with the first target on the highest bit, and cleared from j. Each
// local row is then scattered back onto those bits. For n = 3, targets {2, 0} and j = 0b101:
// column is 0b11 and cleared is 0, so row 0b10 lands on out = 0b100 and u(4, 5) gets local(2, 3).
inline Matrix full_unitary(const Vantor3::QGate& gate, size_t n) {
    Matrix local = local_matrix(gate.gate_type(), gate.parameters());
    // eval() builds the adjoint before it is assigned back to local, since the expression reads
    // local itself.
    if (gate.is_dagger()) local = local.adjoint().eval();
    const std::vector<size_t> targets = gate.target_qubits();
    const size_t k = targets.size();
    size_t control_mask = 0;
    for (size_t c : gate.control_qubits()) control_mask |= size_t{1} << c;

    const size_t dim = size_t{1} << n;
    Matrix u = Matrix::Zero(static_cast<Eigen::Index>(dim), static_cast<Eigen::Index>(dim));
    for (size_t j = 0; j < dim; ++j) {
        // A basis state missing any control is left unchanged, which puts a 1 on the diagonal.
        if ((j & control_mask) != control_mask) {
            u(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(j)) = 1;
            continue;
        }
        size_t column = 0;
        size_t cleared = j;
        for (size_t a = 0; a < k; ++a) {
            column |= ((j >> targets[a]) & 1U) << (k - 1 - a);
            cleared &= ~(size_t{1} << targets[a]);
        }
        for (size_t row = 0; row < (size_t{1} << k); ++row) {
            size_t out = cleared;
            for (size_t a = 0; a < k; ++a) out |= ((row >> (k - 1 - a)) & 1U) << targets[a];
            u(static_cast<Eigen::Index>(out), static_cast<Eigen::Index>(j)) +=
                local(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column));
        }
    }
    return u;
}

inline Matrix circuit_unitary(const std::vector<Vantor3::QGate>& gates, size_t n) {
    const auto dim = static_cast<Eigen::Index>(size_t{1} << n);
    Matrix u = Matrix::Identity(dim, dim);
    // Each gate multiplies from the left, so the first gate in the list acts first. eval() keeps u
    // from being read while it is written.
    for (const Vantor3::QGate& g : gates) u = (full_unitary(g, n) * u).eval();
    return u;
}

// The state the gates prepare from |0...0>, gate by gate (a matrix-vector product each, so that eight
// qubits stay cheap).
inline Vector run(const std::vector<Vantor3::QGate>& gates, size_t n) {
    Vector psi = Vector::Zero(static_cast<Eigen::Index>(size_t{1} << n));
    psi(0) = 1;
    for (const Vantor3::QGate& g : gates) psi = (full_unitary(g, n) * psi).eval();
    return psi;
}

// psi is used as given, without normalization, and the real part of the 1x1 product is returned.
inline double expectation(const Vector& psi, const Vantor3::PauliOperator& op, size_t n) {
    return (psi.adjoint() * DensePauliOracle::dense(op, n) * psi)(0, 0).real();
}

}  // namespace DenseCircuitOracle
