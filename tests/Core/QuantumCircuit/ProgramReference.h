#pragma once

// Dense references for whole gate lists, built from the textbook gate operators, and random gate lists
// that exercise every convention: both orders of asymmetric two-qubit kinds, control lists, dagger
// flags, oracles over unsorted qubits, barriers.

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "Core/QuantumCircuit/GateUnitaryMatrix/TextbookGates.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"

namespace program_reference {

using textbook::Mat;
using Vantor3::GateType;
using Vantor3::QGate;
using Qubits = std::vector<size_t>;

inline Vantor3::QProg program_of(const std::vector<QGate>& gates) {
    Vantor3::QProg prog;
    for (const QGate& gate : gates) {
        prog << gate;
    }
    return prog;
}

inline Qubits qubits_in_use(const std::vector<QGate>& gates) {
    std::set<size_t> used;
    for (const QGate& gate : gates) {
        const Qubits qubits = gate.qubits();
        used.insert(qubits.begin(), qubits.end());
    }
    return {used.begin(), used.end()};
}

// The gate's operator on the qubits `in_use`, in_use[k] taken as bit k of an index. Barriers act as the
// identity.
inline Mat gate_operator(const QGate& gate, const Qubits& in_use) {
    const int n = static_cast<int>(in_use.size());
    const auto local = [&](const Qubits& qubits) {
        std::vector<int> bits;
        for (const size_t q : qubits) {
            bits.push_back(static_cast<int>(std::find(in_use.begin(), in_use.end(), q) - in_use.begin()));
        }
        return bits;
    };
    const Eigen::Index side = Eigen::Index{1} << n;
    if (gate.gate_type() == GateType::BARRIER) {
        return Mat::Identity(side, side);
    }
    std::vector<int> targets = local(gate.target_qubits());
    // An oracle over three or more qubits is written in ascending qubit order, whatever the order of its
    // list; over two qubits, in the order of its list.
    if (gate.gate_type() == GateType::ORACLE && targets.size() >= 3) {
        std::sort(targets.begin(), targets.end());
    }
    // The kind's operator on its own targets (target j on bit j), then spread over the n qubits.
    const int k = static_cast<int>(targets.size());
    std::vector<int> own_bits(targets.size());
    for (int j = 0; j < k; ++j) {
        own_bits[static_cast<size_t>(j)] = j;
    }
    const Mat own =
        textbook::gate_operator(gate.gate_type(), gate.parameters(), own_bits, k, gate.oracle_matrix());
    Mat op = textbook::embed_in_list_order(own, targets, n);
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
    return gate.is_dagger() ? Mat(op.adjoint()) : op;
}

// The product of the gates' operators, the first gate rightmost. Lazy products keep the reference on
// the calling thread.
inline Mat unitary(const std::vector<QGate>& gates, const Qubits& in_use) {
    const Eigen::Index side = Eigen::Index{1} << in_use.size();
    Mat u = Mat::Identity(side, side);
    for (const QGate& gate : gates) {
        u = Mat(gate_operator(gate, in_use).lazyProduct(u));
    }
    return u;
}

// The gates applied in order to a state over the qubits `in_use`.
inline Eigen::VectorXcd apply(const std::vector<QGate>& gates, const Qubits& in_use, Eigen::VectorXcd state) {
    for (const QGate& gate : gates) {
        state = gate_operator(gate, in_use) * state;
    }
    return state;
}

inline Eigen::VectorXcd random_state(size_t qubits, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    Eigen::VectorXcd v(Eigen::Index{1} << qubits);
    for (Eigen::Index i = 0; i < v.size(); ++i) {
        v(i) = textbook::Complex(normal(rng), normal(rng));
    }
    return v.normalized();
}

struct GateMix {
    bool wide = false;        // TOFFOLI, doubly controlled gates, three-qubit oracles
    bool barriers = false;    // barriers over random qubits
    bool projectors = false;  // P0 and P1
};

inline double angle(std::mt19937_64& rng) { return std::uniform_real_distribution<double>(-3.2, 3.2)(rng); }

// Distinct qubits below n in random order.
inline Qubits distinct_qubits(std::mt19937_64& rng, size_t n, size_t count) {
    Qubits all(n);
    for (size_t q = 0; q < n; ++q) {
        all[q] = q;
    }
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(count);
    return all;
}

inline QGate random_one_qubit(std::mt19937_64& rng, size_t q) {
    using namespace Vantor3;
    switch (rng() % 15) {
        case 0:
            return H(q);
        case 1:
            return X(q);
        case 2:
            return Y(q);
        case 3:
            return Z(q);
        case 4:
            return T(q);
        case 5:
            return S(q);
        case 6:
            return X1(q);
        case 7:
            return Z1(q);
        case 8:
            return RX(q, angle(rng));
        case 9:
            return RY(q, angle(rng));
        case 10:
            return RZ(q, angle(rng));
        case 11:
            return P(q, angle(rng));
        case 12:
            return RPHI(q, angle(rng), angle(rng));
        case 13:
            return U3(q, angle(rng), angle(rng), angle(rng));
        default:
            return U4(q, angle(rng), angle(rng), angle(rng), angle(rng));
    }
}

inline QGate random_two_qubit(std::mt19937_64& rng, size_t a, size_t b) {
    using namespace Vantor3;
    switch (rng() % 13) {
        case 0:
            return CNOT(a, b);
        case 1:
            return CZ(a, b);
        case 2:
            return CU(a, b, angle(rng), angle(rng), angle(rng), angle(rng));
        case 3:
            return CP(a, b, angle(rng));
        case 4:
            return MS(a, b);
        case 5:
            return RXX(a, b, angle(rng));
        case 6:
            return RYY(a, b, angle(rng));
        case 7:
            return RZZ(a, b, angle(rng));
        case 8:
            return RZX(a, b, angle(rng));
        case 9:
            return ISWAP(a, b);
        case 10:
            return SQISWAP(a, b);
        case 11:
            return SWAP(a, b);
        default:
            return QOracle({a, b}, textbook::random_unitary(2, static_cast<unsigned>(rng())));
    }
}

// A random gate on qubits below n (n >= 2, n >= 3 for wide gates), daggered half of the time.
inline QGate random_gate(std::mt19937_64& rng, size_t n, const GateMix& mix) {
    using namespace Vantor3;
    // One- and two-qubit gates twice as likely as the rest.
    std::vector<int> kinds = {0, 0, 1, 1, 2};
    if (mix.wide) {
        kinds.push_back(3);
    }
    if (mix.barriers) {
        kinds.push_back(4);
    }
    if (mix.projectors) {
        kinds.push_back(5);
    }
    const int kind = kinds[rng() % kinds.size()];
    QGate gate;
    switch (kind) {
        case 0:
            gate = random_one_qubit(rng, rng() % n);
            break;
        case 1: {
            const Qubits q = distinct_qubits(rng, n, 2);
            gate = random_two_qubit(rng, q[0], q[1]);
            break;
        }
        case 2: {
            const Qubits q = distinct_qubits(rng, n, 2);
            gate = random_one_qubit(rng, q[0]).control(q[1]);
            break;
        }
        case 3: {
            const Qubits q = distinct_qubits(rng, n, 3);
            switch (rng() % 3) {
                case 0:
                    gate = QGateImplementation::getInstance().implement(GateType::TOFFOLI, q, {}, {});
                    break;
                case 1:
                    gate = random_one_qubit(rng, q[0]).control(std::vector<size_t>{q[1], q[2]});
                    break;
                default:
                    gate = QOracle(q, textbook::random_unitary(3, static_cast<unsigned>(rng())));
                    break;
            }
            break;
        }
        case 4:
            gate = BARRIER(distinct_qubits(rng, n, 1 + rng() % n));
            break;
        default:
            gate = rng() % 2 == 0
                       ? QGateImplementation::getInstance().implement(GateType::P0, {rng() % n}, {}, {})
                       : QGateImplementation::getInstance().implement(GateType::P1, {rng() % n}, {}, {});
            break;
    }
    if (gate.gate_type() != GateType::BARRIER && rng() % 2 == 0) {
        gate.set_dagger(true);
    }
    return gate;
}

inline std::vector<QGate> random_gates(std::mt19937_64& rng, size_t n, size_t count, const GateMix& mix) {
    std::vector<QGate> gates;
    for (size_t i = 0; i < count; ++i) {
        gates.push_back(random_gate(rng, n, mix));
    }
    return gates;
}

}  // namespace program_reference
