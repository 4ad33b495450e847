#pragma once

// The dense reference the tests check the library against, written apart from its matrix code and its
// kernels: textbook gate matrices, and their operators on n qubits built from Kronecker products. Qubit
// q is bit q of a basis index, so the lowest qubit is bit 0 and the rightmost Kronecker factor. A
// matrix over a list of qubits reads bit j of its index as the qubit list[j].

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numbers>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace test_support {

using Mat = Eigen::MatrixXcd;
using Vec = Eigen::VectorXcd;
using Complex = std::complex<double>;
using FlatMatrix = std::vector<Complex>;
using Qubits = std::vector<std::size_t>;

constexpr Complex i1{0.0, 1.0};
constexpr double pi = std::numbers::pi;

inline Mat mat2(Complex a, Complex b, Complex c, Complex d) {
    Mat m(2, 2);
    m << a, b, c, d;
    return m;
}

inline Mat kron(const Mat& a, const Mat& b) {
    Mat out(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index r = 0; r < a.rows(); ++r) {
        for (Eigen::Index c = 0; c < a.cols(); ++c) {
            out.block(r * b.rows(), c * b.cols(), b.rows(), b.cols()) = a(r, c) * b;
        }
    }
    return out;
}

inline Mat identity(std::size_t qubits) {
    const auto side = Eigen::Index{1} << qubits;
    return Mat::Identity(side, side);
}

inline Mat id2() { return Mat::Identity(2, 2); }
inline Mat pauli_x() { return mat2(0, 1, 1, 0); }
inline Mat pauli_y() { return mat2(0, -i1, i1, 0); }
inline Mat pauli_z() { return mat2(1, 0, 0, -1); }
// The Pauli matrix of a letter; any other letter is the identity.
inline Mat pauli(char letter) {
    switch (letter) {
        case 'X':
            return pauli_x();
        case 'Y':
            return pauli_y();
        case 'Z':
            return pauli_z();
        default:
            return id2();
    }
}
inline Mat proj0() { return mat2(1, 0, 0, 0); }
inline Mat proj1() { return mat2(0, 0, 0, 1); }
inline Mat projector(int bit) { return bit == 0 ? proj0() : proj1(); }
inline Mat hadamard() { return (pauli_x() + pauli_z()) / std::sqrt(2.0); }

// exp(-i theta/2 sigma) for an involution sigma.
inline Mat rot(double theta, const Mat& sigma) {
    return std::cos(theta / 2) * Mat::Identity(sigma.rows(), sigma.cols()) - i1 * std::sin(theta / 2) * sigma;
}

inline Mat rx(double t) { return rot(t, pauli_x()); }
inline Mat ry(double t) { return rot(t, pauli_y()); }
inline Mat rz(double t) { return rot(t, pauli_z()); }
inline Mat phase_gate(double t) { return mat2(1, 0, 0, std::exp(i1 * t)); }
inline Mat rphi(double theta, double phi) { return rz(phi) * rx(theta) * rz(-phi); }
inline Mat u3(double theta, double phi, double lambda) {
    return std::exp(i1 * ((phi + lambda) / 2)) * rz(phi) * ry(theta) * rz(lambda);
}
inline Mat u2(double phi, double lambda) { return u3(pi / 2, phi, lambda); }
inline Mat u4(double alpha, double beta, double gamma, double delta) {
    return std::exp(i1 * alpha) * rz(beta) * ry(gamma) * rz(delta);
}
inline Mat u4(const std::vector<double>& p) { return u4(p.at(0), p.at(1), p.at(2), p.at(3)); }

// factors[q] on qubit q, the identity on the others: the highest qubit is the leftmost factor.
inline Mat on(int n, const std::map<int, Mat>& factors) {
    Mat out = Mat::Identity(1, 1);
    for (int q = n - 1; q >= 0; --q) {
        const auto found = factors.find(q);
        out = kron(out, found == factors.end() ? id2() : found->second);
    }
    return out;
}

inline Mat on_qubit(const Mat& m, std::size_t q, std::size_t n) {
    return on(static_cast<int>(n), {{static_cast<int>(q), m}});
}

// op where every control qubit is 1, the identity elsewhere (op must commute with the projector).
inline Mat controlled(const Mat& op, const std::vector<int>& controls, int n) {
    std::map<int, Mat> projector;
    for (int c : controls) {
        projector[c] = proj1();
    }
    const Mat p = on(n, projector);
    return Mat::Identity(op.rows(), op.cols()) + p * (op - Mat::Identity(op.rows(), op.cols()));
}

inline Mat controlled(const Mat& op, const Qubits& controls, std::size_t n) {
    return controlled(op, std::vector<int>(controls.begin(), controls.end()), static_cast<int>(n));
}

// m acts on the listed qubits, its index bit j belonging to list[j]; the identity on the others.
inline Mat on_qubits(const Mat& m, const std::vector<int>& list, int n) {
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

inline Mat on_qubits(const Mat& m, const Qubits& list, std::size_t n) {
    return on_qubits(m, std::vector<int>(list.begin(), list.end()), static_cast<int>(n));
}

// The one-qubit matrix of a single-qubit kind; empty for the other kinds.
inline Mat single_qubit(Vantor3::GateType type, const std::vector<double>& p) {
    using Vantor3::GateType;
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
        case GateType::H: return hadamard();
        case GateType::T: return phase_gate(pi / 4);
        case GateType::S: return phase_gate(pi / 2);
        case GateType::P:
        case GateType::U1: return phase_gate(p.at(0));
        case GateType::RX: return rx(p.at(0));
        case GateType::RY: return ry(p.at(0));
        case GateType::RZ: return rz(p.at(0));
        case GateType::RPHI: return rphi(p.at(0), p.at(1));
        case GateType::U2: return u2(p.at(0), p.at(1));
        case GateType::U3: return u3(p.at(0), p.at(1), p.at(2));
        case GateType::U4: return u4(p);
        default: return Mat();
    }
    // clang-format on
}

// The operator of a gate kind on n qubits, its targets at the given qubits in the kind's own roles:
// CNOT, CU, CP and CZ control with their first target, TOFFOLI with its first two, RZX puts Z on its
// first target, an oracle's index bit j belongs to targets[j].
inline Mat gate_operator(Vantor3::GateType type, const std::vector<double>& p, const std::vector<int>& t, int n,
                         const Mat& oracle = Mat()) {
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
        case GateType::ORACLE: return on_qubits(oracle, t, n);
        case GateType::ECHO:
        case GateType::IDLE: return identity;
        default: return on(n, {{t.at(0), single_qubit(type, p)}});
    }
    // clang-format on
}

// The matrix of a gate kind over its own k targets, target j on bit j.
inline Mat gate_matrix(Vantor3::GateType type, const std::vector<double>& p, int k, const Mat& oracle = Mat()) {
    std::vector<int> own(static_cast<std::size_t>(k));
    for (int j = 0; j < k; ++j) {
        own[static_cast<std::size_t>(j)] = j;
    }
    return gate_operator(type, p, own, k, oracle);
}

// What a gate does, apart from its controls: its matrix with its dagger flag applied, and the qubits its
// matrix index bits belong to, bit j on bit_order[j]. An oracle over three or more qubits is written in
// ascending qubit order, whatever the order of its list; over two qubits, in the order of its list.
struct GateAction {
    Qubits bit_order;
    Mat matrix;
};

inline GateAction gate_action(const Vantor3::QGate& gate) {
    Qubits bit_order = gate.target_qubits();
    if (gate.gate_type() == Vantor3::GateType::ORACLE && bit_order.size() >= 3) {
        std::sort(bit_order.begin(), bit_order.end());
    }
    const Mat own = gate_matrix(gate.gate_type(), gate.parameters(), static_cast<int>(bit_order.size()),
                                gate.oracle_matrix());
    return {bit_order, gate.is_dagger() ? Mat(own.adjoint()) : own};
}

// A gate's operator on the qubits `in_use`, in_use[k] taken as bit k of an index, with its own controls
// and dagger flag. Barriers act as the identity.
inline Mat gate_operator(const Vantor3::QGate& gate, const Qubits& in_use) {
    using Vantor3::GateType;
    const int n = static_cast<int>(in_use.size());
    const auto local = [&](const Qubits& qubits) {
        std::vector<int> bits;
        for (const std::size_t q : qubits) {
            bits.push_back(static_cast<int>(std::find(in_use.begin(), in_use.end(), q) - in_use.begin()));
        }
        return bits;
    };
    const Eigen::Index side = Eigen::Index{1} << n;
    if (gate.gate_type() == GateType::BARRIER) {
        return Mat::Identity(side, side);
    }
    const GateAction action = gate_action(gate);
    Mat op = on_qubits(action.matrix, local(action.bit_order), n);
    // The operator where every control qubit is 1, the identity elsewhere, set entry by entry.
    Eigen::Index control_mask = 0;
    for (const int control : local(gate.control_qubits())) {
        control_mask |= Eigen::Index{1} << control;
    }
    for (Eigen::Index r = 0; r < side && control_mask != 0; ++r) {
        for (Eigen::Index c = 0; c < side; ++c) {
            if ((r & control_mask) != control_mask || (c & control_mask) != control_mask) {
                op(r, c) = r == c ? 1.0 : 0.0;
            }
        }
    }
    return op;
}

// The qubits 0 .. n - 1, each on its own bit.
inline Qubits all_qubits(std::size_t n) {
    Qubits qubits(n);
    for (std::size_t q = 0; q < n; ++q) {
        qubits[q] = q;
    }
    return qubits;
}

// The product of the gates' operators, the first gate rightmost. Lazy products keep the reference on
// the calling thread.
inline Mat unitary(const std::vector<Vantor3::QGate>& gates, const Qubits& in_use) {
    const Eigen::Index side = Eigen::Index{1} << in_use.size();
    Mat u = Mat::Identity(side, side);
    for (const Vantor3::QGate& gate : gates) {
        u = Mat(gate_operator(gate, in_use).lazyProduct(u));
    }
    return u;
}

// The gates applied in order to a state over the qubits `in_use`.
inline Vec apply(const std::vector<Vantor3::QGate>& gates, const Qubits& in_use, Vec state) {
    for (const Vantor3::QGate& gate : gates) {
        state = gate_operator(gate, in_use) * state;
    }
    return state;
}

// matrix applied to the qubits `bit_order`, whose entry j is the qubit read as bit j of a matrix index,
// on the basis states whose non-target part has every control qubit set: the operator's action by
// explicit bit extraction, without forming it, for states too large for a full matrix.
inline FlatMatrix apply_matrix(const FlatMatrix& state, const Qubits& bit_order, const Qubits& controls,
                               const Mat& matrix) {
    const std::size_t k = bit_order.size();
    std::uint64_t target_bits = 0;
    for (const std::size_t q : bit_order) {
        target_bits |= std::uint64_t{1} << q;
    }
    FlatMatrix result(state.size());
    for (std::uint64_t index = 0; index < state.size(); ++index) {
        const std::uint64_t rest = index & ~target_bits;
        bool controls_hold = true;
        for (const std::size_t c : controls) {
            controls_hold = controls_hold && ((rest >> c) & 1U) != 0;
        }
        if (!controls_hold) {
            result[index] = state[index];
            continue;
        }
        std::size_t row = 0;
        for (std::size_t j = 0; j < k; ++j) {
            row |= ((index >> bit_order[j]) & 1U) << j;
        }
        Complex sum = 0;
        for (std::size_t column = 0; column < (std::size_t{1} << k); ++column) {
            std::uint64_t source = rest;
            for (std::size_t j = 0; j < k; ++j) {
                source |= static_cast<std::uint64_t>((column >> j) & 1U) << bit_order[j];
            }
            sum += matrix(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column)) * state[source];
        }
        result[index] = sum;
    }
    return result;
}

// The gates applied in order to a state over the qubits 0 .. n - 1, each by its action on the state
// alone, for states too large for a full operator. Barriers leave the state alone.
inline FlatMatrix apply(const std::vector<Vantor3::QGate>& gates, FlatMatrix state) {
    for (const Vantor3::QGate& gate : gates) {
        if (gate.gate_type() != Vantor3::GateType::BARRIER) {
            const GateAction action = gate_action(gate);
            state = apply_matrix(state, action.bit_order, gate.control_qubits(), action.matrix);
        }
    }
    return state;
}

// The library's flat forms: matrices row by row, states as std::vector.
inline FlatMatrix flatten(const Mat& m) {
    FlatMatrix flat;
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            flat.push_back(m(r, c));
        }
    }
    return flat;
}

inline FlatMatrix to_std(const Vec& v) { return {v.data(), v.data() + v.size()}; }

inline Vec to_dense(const FlatMatrix& v) {
    return Eigen::Map<const Vec>(v.data(), static_cast<Eigen::Index>(v.size()));
}

}  // namespace test_support
