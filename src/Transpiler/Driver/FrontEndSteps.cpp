/*
 * Checks and preparation steps that the transpiler front ends share. One detects Kraus operations
 * or control flow at any depth, and the refusing check is built on it. Another validates a
 * caller's initial mapping against the program's qubits and the qubits named in the edge list. Two
 * small helpers pick the routing method for a level and gather, from a routed DAG, the gate list
 * and the summary numbers that the merging translation reads.
 */
#include "Transpiler/Driver/FrontEndSteps.h"

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "Transpiler/Driver/MessageFormat.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3::FrontEndSteps {

namespace {

// Gate kinds whose code is above this value are counted as heavy in `prepare_translation`.
constexpr int last_light_kind_code = 27;

}  // namespace

bool holds_kraus_or_control_flow(const QProg& prog) {
    // Any program kind other than a plain QPROG counts, whether a branch, a loop or a branch-list
    // marker.
    if (prog.prog_type() != QProgType::QPROG) {
        return true;
    }
    // Searches nested sub-programs recursively, so a Kraus operation at any depth makes the whole
    // program count.
    return std::any_of(prog.operation_list().begin(), prog.operation_list().end(), [](const QProgOperation& op) {
        if (std::holds_alternative<Karus>(op)) {
            return true;
        }
        const auto* nested = std::get_if<QProg>(&op);
        return nested != nullptr && holds_kraus_or_control_flow(*nested);
    });
}

void require_transpilable(const QProg& prog) {
    if (holds_kraus_or_control_flow(prog)) {
        throw TranspilerErrors::program_not_transpilable();
    }
}

void check_init_mapping(const std::unordered_map<int, int>& init_mapping, const std::vector<size_t>& prog_qubits,
                        const std::vector<std::vector<int>>& edges) {
    // The size is checked first, so a mapping of the wrong size is refused before any of its
    // entries are examined.
    if (init_mapping.size() != prog_qubits.size()) {
        throw TranspilerErrors::init_mapping_size_mismatch(init_mapping.size(), format_vector_for_message(prog_qubits));
    }
    std::set<int> physical_qubits;
    for (const std::vector<int>& edge : edges) {
        // Only qubits named by some edge count as physical. With no edges, any non-empty mapping
        // fails at its first entry.
        physical_qubits.insert(edge.begin(), edge.end());
    }
    const std::set<size_t> logical_qubits(prog_qubits.begin(), prog_qubits.end());
    for (const auto& [logical, physical] : init_mapping) {
        if (physical_qubits.count(physical) == 0) {
            throw TranspilerErrors::physical_qubit_not_in_topology(physical, format_vector_for_message(edges));
        }
        // A negative logical qubit is refused before the cast to size_t, which would otherwise
        // wrap it to a huge value.
        if (logical < 0 || logical_qubits.count(static_cast<size_t>(logical)) == 0) {
            throw TranspilerErrors::logical_qubit_not_in_program(logical, format_vector_for_message(prog_qubits));
        }
    }
    // Ordered, so that the same mapping is always reported the same way.
    std::map<int, std::set<int>> holders;
    for (const auto& [logical, physical] : init_mapping) {
        holders[physical].insert(logical);
    }
    for (const auto& [physical, logicals] : holders) {
        if (logicals.size() > 1) {
            // Reports the lowest physical qubit that is held twice, with its two smallest logical
            // qubits.
            throw TranspilerErrors::init_mapping_not_one_to_one(physical, *logicals.begin(), *std::next(logicals.begin()));
        }
    }
}

std::string routing_method_for(int optimization_level) {
    // Exactly levels 0 and 1 give "default"; every other value, negative ones included, gives
    // "decay".
    return optimization_level == 0 || optimization_level == 1 ? "default" : "decay";
}

TranslationInput prepare_translation(const DAGQCircuit& dag, const BasicTranslationPass& translation) {
    TranslationInput input;
    // `gate_list()` hands back copies here, so `handle_control` rewrites the copies and not the
    // DAG.
    input.gates = dag.gate_list();
    for (QGate& gate : input.gates) {
        translation.handle_control(gate);
        input.types.insert(gate.gate_type());
        for (const size_t qubit : gate.qubits()) {
            // max_qubit stays 0 for an empty DAG, the same as for a DAG that uses only qubit 0.
            input.max_qubit = std::max(input.max_qubit, qubit);
        }
        if (static_cast<int>(gate.gate_type()) > last_light_kind_code) {
            ++input.heavy_count;
        }
    }
    return input;
}

}  // namespace Vantor3::FrontEndSteps
