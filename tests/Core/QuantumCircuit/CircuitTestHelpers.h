/*
 * Turns gates into short strings so tests can compare gate lists as text, and turns a thrown
 * exception into its message. Unlike circuit_model::text, describe keeps the controls in their
 * stored order and writes no trailing commas.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3::CircuitTesting {

using Qubits = std::vector<size_t>;

// "X(0|2,4)+" : name, targets, then "|" and the controls when there are any, then "+" when daggered.
inline std::string describe(const QGate& gate) {
    std::string text = gate.name() + "(";
    // Writes the qubits comma-separated with none after the last; an empty list adds nothing.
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

inline std::vector<std::string> describe(const std::vector<QGate>& gates) {
    std::vector<std::string> texts;
    for (const auto& gate : gates) {
        texts.push_back(describe(gate));
    }
    return texts;
}

// Only Exception and types derived from it are caught; any other exception leaves the call, and a
// call that returns normally yields "no error".
template <typename Exception = std::runtime_error, typename Call>
std::string error_text(Call call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace Vantor3::CircuitTesting
