#pragma once

// Random gate lists for the translation tests: every one- and two-qubit kind with a matrix, random
// angles and dagger marks, singly controlled one-qubit kinds, two-qubit oracles, barriers and, where
// asked, ECHO and IDLE; measurements of every qubit at the end.

#include <functional>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/RandomStates.h"

namespace translation_test {

using Vantor3::GateType;
using Vantor3::QGate;

struct ListShape {
    size_t qubits;
    size_t gates;
    bool waits = false;
    bool measure_at_end = true;
    // Gates it refuses are drawn again.
    std::function<bool(const QGate&)> allowed = [](const QGate&) { return true; };
};

inline QGate random_kind_gate(GateType type, const std::vector<size_t>& qubits, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> angle(-7.0, 7.0);
    std::vector<double> parameters(Vantor3::gate_traits(type).parameters);
    for (double& p : parameters) {
        p = angle(rng);
    }
    return Vantor3::QGateImplementation::getInstance().implement(type, qubits, {}, parameters);
}

inline std::vector<QGate> random_gate_list(const ListShape& shape, std::mt19937_64& rng) {
    using enum GateType;
    static const std::vector<GateType> one_qubit = {I,  X,  Y,  Z,    X1, Y1, Z1, H,  T, S,
                                                    P,  RX, RY, RZ, RPHI, U1, U2, U3, U4};
    static const std::vector<GateType> two_qubit = {CNOT, CZ,  CU,  CP,    MS,      RYY,
                                                    RXX,  RZZ, RZX, ISWAP, SQISWAP, SWAP};
    std::vector<QGate> gates;
    while (gates.size() < shape.gates) {
        const auto roll = rng() % 100;
        const size_t q = rng() % shape.qubits;
        QGate gate;
        if (shape.qubits == 1 || roll < 45) {
            gate = random_kind_gate(one_qubit[rng() % one_qubit.size()], {q}, rng);
        } else {
            const auto pair = test_support::distinct_qubits(rng, shape.qubits, 2);
            if (roll < 80) {
                gate = random_kind_gate(two_qubit[rng() % two_qubit.size()], pair, rng);
            } else if (roll < 90) {
                QGate target = random_kind_gate(one_qubit[rng() % one_qubit.size()], {pair[1]}, rng);
                gate = target.control(pair[0]);
            } else if (roll < 94) {
                gate = QGate(test_support::random_unitary(2, static_cast<unsigned>(rng())), pair);
            } else if (roll < 97 || !shape.waits) {
                gate = Vantor3::BARRIER(pair);
            } else {
                gate = rng() % 2 == 0 ? Vantor3::ECHO(q, 0.5) : Vantor3::IDLE(q, 30);
            }
        }
        if (rng() % 3 == 0 && Vantor3::acts_on_state(gate.gate_type())) {
            gate.dagger_in_place();
        }
        if (shape.allowed(gate)) {
            gates.push_back(gate);
        }
    }
    if (shape.measure_at_end) {
        for (size_t q = 0; q < shape.qubits; ++q) {
            gates.push_back(QGate(GateType::Measure, {q}, {static_cast<double>(shape.qubits - 1 - q)}));
        }
    }
    return gates;
}

}  // namespace translation_test
