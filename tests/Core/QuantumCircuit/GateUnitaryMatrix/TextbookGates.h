#pragma once

// Dense reference matrices built from textbook formulas and Kronecker products, independent of the
// library's matrix code. Operators act on n qubits; qubit q is bit q of a basis index.

#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace textbook {

using Mat = Eigen::MatrixXcd;
using Complex = std::complex<double>;
constexpr Complex i1{0.0, 1.0};
constexpr double pi = std::numbers::pi;

inline Mat mat2(Complex a, Complex b, Complex c, Complex d) {
    Mat m(2, 2);
    m << a, b, c, d;
    return m;
}

inline Mat id2() { return Mat::Identity(2, 2); }
inline Mat pauli_x() { return mat2(0, 1, 1, 0); }
inline Mat pauli_y() { return mat2(0, -i1, i1, 0); }
inline Mat pauli_z() { return mat2(1, 0, 0, -1); }
inline Mat proj0() { return mat2(1, 0, 0, 0); }
inline Mat proj1() { return mat2(0, 0, 0, 1); }

inline Mat kron(const Mat& a, const Mat& b) {
    Mat out(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index r = 0; r < a.rows(); ++r) {
        for (Eigen::Index c = 0; c < a.cols(); ++c) {
            out.block(r * b.rows(), c * b.cols(), b.rows(), b.cols()) = a(r, c) * b;
        }
    }
    return out;
}

// factors[q] on qubit q, the identity on the others: the highest qubit is the leftmost factor.
inline Mat on(int n, const std::map<int, Mat>& factors) {
    Mat out = Mat::Identity(1, 1);
    for (int q = n - 1; q >= 0; --q) {
        const auto found = factors.find(q);
        out = kron(out, found == factors.end() ? id2() : found->second);
    }
    return out;
}

// exp(-i theta/2 sigma) for an involution sigma.
inline Mat rot(double theta, const Mat& sigma) {
    return std::cos(theta / 2) * Mat::Identity(sigma.rows(), sigma.cols()) - i1 * std::sin(theta / 2) * sigma;
}

inline Mat rx(double t) { return rot(t, pauli_x()); }
inline Mat ry(double t) { return rot(t, pauli_y()); }
inline Mat rz(double t) { return rot(t, pauli_z()); }
inline Mat phase_gate(double t) { return mat2(1, 0, 0, std::exp(i1 * t)); }
inline Mat u3(double theta, double phi, double lambda) {
    return std::exp(i1 * ((phi + lambda) / 2)) * rz(phi) * ry(theta) * rz(lambda);
}
inline Mat u4(double alpha, double beta, double gamma, double delta) {
    return std::exp(i1 * alpha) * rz(beta) * ry(gamma) * rz(delta);
}
inline Mat u4(const std::vector<double>& p) { return u4(p.at(0), p.at(1), p.at(2), p.at(3)); }

// op where every control qubit is 1, the identity elsewhere (op must commute with the projector).
inline Mat controlled(const Mat& op, const std::vector<int>& controls, int n) {
    std::map<int, Mat> projector;
    for (int c : controls) {
        projector[c] = proj1();
    }
    const Mat p = on(n, projector);
    return Mat::Identity(op.rows(), op.cols()) + p * (op - Mat::Identity(op.rows(), op.cols()));
}

// m acts on the listed qubits, its index bit j belonging to list[j]; the identity on the others.
inline Mat embed_in_list_order(const Mat& m, const std::vector<int>& list, int n) {
    const Eigen::Index side = Eigen::Index{1} << n;
    Eigen::Index listed_mask = 0;
    for (int q : list) {
        listed_mask |= Eigen::Index{1} << q;
    }
    auto gather = [&](Eigen::Index index) {
        Eigen::Index local = 0;
        for (size_t j = 0; j < list.size(); ++j) {
            local |= ((index >> list[j]) & 1) << j;
        }
        return local;
    };
    Mat out = Mat::Zero(side, side);
    for (Eigen::Index r = 0; r < side; ++r) {
        for (Eigen::Index c = 0; c < side; ++c) {
            if ((r & ~listed_mask) == (c & ~listed_mask)) {
                out(r, c) = m(gather(r), gather(c));
            }
        }
    }
    return out;
}

inline Mat random_unitary(int qubits, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal;
    const Eigen::Index side = Eigen::Index{1} << qubits;
    Mat a(side, side);
    for (Eigen::Index k = 0; k < a.size(); ++k) {
        a(k) = Complex(normal(engine), normal(engine));
    }
    return Eigen::HouseholderQR<Mat>(a).householderQ() * Mat::Identity(side, side);
}

// The one-qubit matrix of a single-qubit kind.
inline Mat single_qubit(Vantor3::GateType type, const std::vector<double>& p) {
    using Vantor3::GateType;
    const double r = 1 / std::sqrt(2.0);
    // clang-format off
    switch (type) {
        case GateType::P0: return proj0();
        case GateType::P1: return proj1();
        case GateType::I: return id2();
        case GateType::X: return pauli_x();
        case GateType::Y: return pauli_y();
        case GateType::Z: return pauli_z();
        case GateType::X1: return rx(pi / 2);
        case GateType::Y1: return ry(pi / 2);
        case GateType::Z1: return rz(pi / 2);
        case GateType::H: return r * (pauli_x() + pauli_z());
        case GateType::T: return phase_gate(pi / 4);
        case GateType::S: return phase_gate(pi / 2);
        case GateType::P:
        case GateType::U1: return phase_gate(p.at(0));
        case GateType::RX: return rx(p.at(0));
        case GateType::RY: return ry(p.at(0));
        case GateType::RZ: return rz(p.at(0));
        case GateType::RPHI: return rz(p.at(1)) * rx(p.at(0)) * rz(-p.at(1));
        case GateType::U2: return u3(pi / 2, p.at(0), p.at(1));
        case GateType::U3: return u3(p.at(0), p.at(1), p.at(2));
        case GateType::U4: return u4(p);
        default: return Mat();
    }
    // clang-format on
}

// The operator of a gate kind on n qubits, its targets at the given qubits in the kind's own roles:
// CNOT, CU, CP and CZ control with their first target, TOFFOLI with its first two, RZX puts Z on its
// first target, an oracle's index bit j belongs to targets[j].
inline Mat gate_operator(Vantor3::GateType type, const std::vector<double>& p, const std::vector<int>& t,
                         int n, const Mat& oracle = Mat()) {
    using Vantor3::GateType;
    auto pair = [&](const Mat& a, const Mat& b) { return on(n, {{t.at(0), a}, {t.at(1), b}}); };
    const Mat identity = Mat::Identity(Eigen::Index{1} << n, Eigen::Index{1} << n);
    // clang-format off
    switch (type) {
        case GateType::P00: return identity - pair(proj1(), proj1());
        case GateType::P11: return pair(proj1(), proj1());
        case GateType::CNOT: return controlled(on(n, {{t.at(1), pauli_x()}}), {t.at(0)}, n);
        case GateType::CZ: return controlled(on(n, {{t.at(1), pauli_z()}}), {t.at(0)}, n);
        case GateType::CP: return controlled(on(n, {{t.at(1), phase_gate(p.at(0))}}), {t.at(0)}, n);
        case GateType::CU: return controlled(on(n, {{t.at(1), u4(p)}}), {t.at(0)}, n);
        case GateType::MS: return rot(pi / 2, pair(pauli_x(), pauli_x()));
        case GateType::RXX: return rot(p.at(0), pair(pauli_x(), pauli_x()));
        case GateType::RYY: return rot(p.at(0), pair(pauli_y(), pauli_y()));
        case GateType::RZZ: return rot(p.at(0), pair(pauli_z(), pauli_z()));
        case GateType::RZX: return rot(p.at(0), pair(pauli_z(), pauli_x()));
        case GateType::ISWAP:
            return rot(-pi / 2, pair(pauli_x(), pauli_x())) * rot(-pi / 2, pair(pauli_y(), pauli_y()));
        case GateType::SQISWAP:
            return rot(-pi / 4, pair(pauli_x(), pauli_x())) * rot(-pi / 4, pair(pauli_y(), pauli_y()));
        case GateType::SWAP:
            return (identity + pair(pauli_x(), pauli_x()) + pair(pauli_y(), pauli_y()) +
                    pair(pauli_z(), pauli_z())) / 2;
        case GateType::TOFFOLI: return controlled(on(n, {{t.at(2), pauli_x()}}), {t.at(0), t.at(1)}, n);
        case GateType::ORACLE: return embed_in_list_order(oracle, t, n);
        case GateType::ECHO:
        case GateType::IDLE: return identity;
        default: return on(n, {{t.at(0), single_qubit(type, p)}});
    }
    // clang-format on
}

}  // namespace textbook
