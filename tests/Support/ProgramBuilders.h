/*
 * Every random choice here draws from one std::mt19937_64 passed by reference, so a seed fixes the
 * whole list, and adding, removing or reordering any draw changes every gate after it.
 * random_gates calls random_gate once per gate. random_gate picks a kind and takes its qubits from
 * distinct_qubits or from one draw below n. It hands one- and two-qubit kinds to random_one_qubit
 * and random_two_qubit. program_of and qubits_in_use turn a list into a program or into its qubit
 * set, and describe gives texts that EXPECT_EQ can compare and print.
 */
#pragma once

// Programs and gate lists for the tests: random gate lists that exercise every convention (both orders
// of asymmetric two-qubit kinds, control lists, dagger flags, oracles over unsorted qubits, barriers),
// and a short text of a gate for comparing lists.

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/RandomStates.h"

namespace test_support {

using Vantor3::GateType;
using Vantor3::QGate;

// Gates enter the program in list order, one << per gate; an empty list gives an empty program.
inline Vantor3::QProg program_of(const std::vector<QGate>& gates) {
    Vantor3::QProg prog;
    for (const QGate& gate : gates) {
        prog << gate;
    }
    return prog;
}

// The std::set drops repeats and sorts, so the result is ascending with each qubit once: gates on
// {3,1} and {1,2} give {1,2,3}. Every gate counts, barriers included.
inline Qubits qubits_in_use(const std::vector<QGate>& gates) {
    std::set<size_t> used;
    for (const QGate& gate : gates) {
        const Qubits qubits = gate.qubits();
        used.insert(qubits.begin(), qubits.end());
    }
    return {used.begin(), used.end()};
}

struct GateMix {
    bool wide = false;        // TOFFOLI, doubly controlled gates, three-qubit oracles
    bool barriers = false;    // barriers over random qubits
    bool projectors = false;  // P0 and P1
};

// Uniform in [-3.2, 3.2), a span of 6.4 that reaches just past -pi and pi.
inline double angle(std::mt19937_64& rng) { return std::uniform_real_distribution<double>(-3.2, 3.2)(rng); }

inline QGate random_one_qubit(std::mt19937_64& rng, size_t q) {
    using namespace Vantor3;
    // The remainder of one draw picks among 15 kinds; kinds with angles then take further draws
    // from the same engine.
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
    // Thirteen kinds. The oracle's seed is itself drawn from rng, so its matrix also follows the
    // test's seed. a and b are passed in the order drawn, so both orders of the asymmetric kinds
    // occur.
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
            return QOracle({a, b}, random_unitary(2, static_cast<unsigned>(rng())));
    }
}

// A random gate on qubits below n (n >= 2, n >= 3 for wide gates), daggered half of the time.
inline QGate random_gate(std::mt19937_64& rng, size_t n, const GateMix& mix) {
    using namespace Vantor3;
    // One- and two-qubit gates twice as likely as the rest.
    std::vector<int> kinds = {0, 0, 1, 1, 2};
    // Kinds 3 to 5 join only when their flag is set. With all three set there are eight entries,
    // and a one-qubit gate comes up 2 times in 8.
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
            // A one-qubit gate on q[0] controlled by q[1]; distinct_qubits returns them in random
            // order, so the control lands below or above the target.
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
                    // Two controls from the same shuffled draw, so they can sit on either side of
                    // the target or around it.
                    gate = random_one_qubit(rng, q[0]).control(std::vector<size_t>{q[1], q[2]});
                    break;
                default:
                    gate = QOracle(q, random_unitary(3, static_cast<unsigned>(rng())));
                    break;
            }
            break;
        }
        case 4:
            // Between 1 and n distinct qubits, in shuffled order.
            gate = BARRIER(distinct_qubits(rng, n, 1 + rng() % n));
            break;
        default:
            // One draw picks P0 or P1, and a second picks the qubit inside the chosen branch.
            gate = rng() % 2 == 0
                       ? QGateImplementation::getInstance().implement(GateType::P0, {rng() % n}, {}, {})
                       : QGateImplementation::getInstance().implement(GateType::P1, {rng() % n}, {}, {});
            break;
    }
    // Barriers are never daggered, and the coin draw is skipped for them; every other gate is
    // daggered with even odds.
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

// "X(0|2,4)+" : name, targets, then "|" and the controls when there are any, then "+" when daggered.
inline std::string describe(const QGate& gate) {
    // Targets and then controls are joined with commas in the gate's own order, so lists that
    // differ only in qubit order compare unequal.
    std::string text = gate.name() + "(";
    const auto join = [&text](const Qubits& qubits) {
        for (size_t i = 0; i < qubits.size(); ++i) {
            if (i > 0) {
                text += ",";
            }
            text += std::to_string(qubits[i]);
        }
    };
    join(gate.target_qubits());
    if (!gate.control_qubits().empty()) {
        text += "|";
        join(gate.control_qubits());
    }
    return text + ")" + (gate.is_dagger() ? "+" : "");
}

// One text per gate, in list order, for element-by-element comparison of two gate lists.
inline std::vector<std::string> describe(const std::vector<QGate>& gates) {
    std::vector<std::string> texts;
    for (const auto& gate : gates) {
        texts.push_back(describe(gate));
    }
    return texts;
}

}  // namespace test_support
