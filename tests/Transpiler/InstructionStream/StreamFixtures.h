#pragma once

// Readers of programs for the instruction-stream tests: each operation as a short text, the
// parameters of the gates in order, and the measurements.

#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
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

// (qubit, classical bit) of every measurement of the program's own list.
inline std::multiset<std::pair<size_t, size_t>> measurements(const Vantor3::QProg& prog) {
    std::multiset<std::pair<size_t, size_t>> found;
    for (const auto& operation : prog.operation_list()) {
        if (const auto* measure = std::get_if<Vantor3::QMeasure>(&operation)) {
            found.emplace(measure->get_qubit(), measure->get_cbit().index);
        }
    }
    return found;
}

}  // namespace stream_test
