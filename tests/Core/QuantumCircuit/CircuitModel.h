#pragma once

// Random circuits built together with what they must mean, worked out from the edits alone: a dagger
// reverses the flat gate list so far and flips every flag, and replaces the unitary so far by its
// adjoint; a control adds its qubit to every gate so far and makes the unitary so far controlled. The
// unitaries are products of textbook gate operators over the qubits 0 .. total - 1.

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Support/DenseReference.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QCircuit.h"

namespace circuit_model {

using test_support::Qubits;
using test_support::Mat;
using Vantor3::QCircuit;
using Vantor3::QGate;

// Gates act on the data qubits 0 .. data - 1; controls are drawn, each once, from data .. total - 1.
struct Space {
    size_t data = 3;
    size_t total = 5;
    size_t next_control = 3;
    bool wide = true;  // three-qubit gates too

    Qubits all() const {
        Qubits qubits(total);
        for (size_t q = 0; q < total; ++q) {
            qubits[q] = q;
        }
        return qubits;
    }
    Mat identity() const { return Mat::Identity(Eigen::Index{1} << total, Eigen::Index{1} << total); }
};

struct Modelled {
    QCircuit circuit;
    std::vector<QGate> flat;
    Mat unitary;
};

inline void append_gate(Modelled& m, const QGate& gate, const Space& space) {
    m.circuit << gate;
    m.flat.push_back(gate);
    m.unitary = test_support::gate_operator(gate, space.all()) * m.unitary;
}

inline void append_circuit(Modelled& m, const Modelled& nested) {
    m.circuit << nested.circuit;
    m.flat.insert(m.flat.end(), nested.flat.begin(), nested.flat.end());
    m.unitary = nested.unitary * m.unitary;
}

inline void dagger(Modelled& m) {
    m.circuit.dagger_in_place();
    std::reverse(m.flat.begin(), m.flat.end());
    for (QGate& gate : m.flat) {
        gate.dagger_in_place();
    }
    m.unitary.adjointInPlace();
}

inline void control(Modelled& m, size_t qubit, const Space& space) {
    m.circuit.control_in_place({qubit});
    for (QGate& gate : m.flat) {
        gate.add_control_in_place(qubit);
    }
    m.unitary = test_support::controlled(m.unitary, {static_cast<int>(qubit)}, static_cast<int>(space.total));
}

// Gates, nested circuits (down to `depth` levels), dagger runs over what stands so far and control marks
// over what stands so far, in random order.
inline Modelled random_modelled(std::mt19937_64& rng, Space& space, int depth) {
    Modelled m{QCircuit(), {}, space.identity()};
    const int steps = 2 + static_cast<int>(rng() % 6);
    for (int step = 0; step < steps; ++step) {
        const auto choice = rng() % 10;
        if (choice < 5 || (choice < 7 && depth == 0)) {
            append_gate(m, test_support::random_gate(rng, space.data, {.wide = space.wide}), space);
        } else if (choice < 7) {
            append_circuit(m, random_modelled(rng, space, depth - 1));
        } else if (choice < 9) {
            dagger(m);
        } else if (space.next_control < space.total) {
            control(m, space.next_control++, space);
        }
    }
    return m;
}

// A gate as "NAME(targets|controls)" with the controls ascending, "+" when daggered: the order in
// which controls were added does not change what a gate does.
inline std::string text(const QGate& gate) {
    std::string out = gate.name() + "(";
    for (size_t q : gate.target_qubits()) {
        out += std::to_string(q) + ",";
    }
    Qubits controls = gate.control_qubits();
    std::sort(controls.begin(), controls.end());
    out += "|";
    for (size_t q : controls) {
        out += std::to_string(q) + ",";
    }
    return out + ")" + (gate.is_dagger() ? "+" : "");
}

// The gates on exactly two qubits, controls counted: what a gate list keeps with its two-qubit flag.
inline std::vector<QGate> two_qubit_gates(const std::vector<QGate>& gates) {
    std::vector<QGate> kept;
    std::copy_if(gates.begin(), gates.end(), std::back_inserter(kept),
                 [](const QGate& gate) { return gate.qubits_num() == 2; });
    return kept;
}

inline std::vector<std::string> texts(const std::vector<QGate>& gates) {
    std::vector<std::string> out;
    for (const QGate& gate : gates) {
        out.push_back(text(gate));
    }
    return out;
}

}  // namespace circuit_model
