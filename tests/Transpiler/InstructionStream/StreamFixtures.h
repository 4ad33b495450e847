#pragma once

// Readers of programs for the instruction-stream tests: each operation as a short text, and the
// parameters of the gates in order.

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Support/ProgramBuilders.h"

namespace stream_test {

// Gates as test_support::describe gives them, measurements as "M(qubit>bit)".
inline std::vector<std::string> describe(const Vantor3::QProg& prog) {
    std::vector<std::string> texts;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<Vantor3::QGate>(&operation)) {
            texts.push_back(test_support::describe(*gate));
        } else if (const auto* measure = std::get_if<Vantor3::QMeasure>(&operation)) {
            texts.push_back("M(" + std::to_string(measure->get_qubit()) + ">" +
                            std::to_string(measure->get_cbit().index) + ")");
        } else {
            texts.push_back("other");
        }
    }
    return texts;
}

// Equal as rotation angles: the difference is a whole number of turns, within 1e-12 rad.
inline bool same_angle(double a, double b) {
    return std::abs(std::remainder(a - b, 2 * 3.141592653589793)) < 1e-12;
}

inline std::vector<std::vector<double>> gate_parameters(const Vantor3::QProg& prog) {
    std::vector<std::vector<double>> parameters;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* gate = std::get_if<Vantor3::QGate>(&operation)) {
            parameters.push_back(gate->parameters());
        }
    }
    return parameters;
}

}  // namespace stream_test
