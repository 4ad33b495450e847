#pragma once

// Random gate lists for the translation tests: every one- and two-qubit kind with a matrix, random
// angles and dagger marks, singly controlled one-qubit kinds, two-qubit oracles, barriers and, where
// asked, ECHO and IDLE; measurements of every qubit at the end. Lists of U3 and CZ with the model of
// their CZ compensation.

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/RandomStates.h"
#include "Transpiler/Translation/RPhiLowering.h"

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

// Random U3 and CZ gates on three qubits, and the same gates with the Z corrections that a CZ's
// compensation angles stand for after every CZ: RZ(a) on the pair's smaller qubit, RZ(b) on the larger.
struct CompensatedList {
    std::vector<QGate> input;
    std::vector<QGate> modelled;
};

inline CompensatedList compensated_list(const Vantor3::CompensationAngles& angles, size_t length,
                                        std::mt19937_64& rng) {
    CompensatedList list;
    for (size_t k = 0; k < length; ++k) {
        if (rng() % 3 == 0) {
            const auto pair = test_support::distinct_qubits(rng, 3, 2);
            const size_t low = std::min(pair[0], pair[1]);
            const size_t high = std::max(pair[0], pair[1]);
            list.input.push_back(Vantor3::CZ(pair[0], pair[1]));
            list.modelled.push_back(list.input.back());
            const auto& [a, b] = angles.at({low, high});
            list.modelled.push_back(Vantor3::RZ(low, a));
            list.modelled.push_back(Vantor3::RZ(high, b));
        } else {
            list.input.push_back(random_kind_gate(GateType::U3, {rng() % 3}, rng));
            list.modelled.push_back(list.input.back());
        }
    }
    return list;
}

}  // namespace translation_test
