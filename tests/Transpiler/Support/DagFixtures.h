#pragma once

// Small builders and readers shared by the circuit-DAG and routing tests.

#include <fmt/format.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/DAGQCircuit.h"

namespace transpiler_test {

using Vantor3::DAGQCircuit;
using Vantor3::QGate;

// Everything that tells one gate from another, parameters included: kind, qubit lists in stored order,
// parameters, dagger.
inline std::string full_text(const QGate& gate) {
    return fmt::format("{}({}|{})[{}]{}", gate.name(), fmt::join(gate.target_qubits(), ","),
                       fmt::join(gate.control_qubits(), ","), fmt::join(gate.parameters(), ","),
                       gate.is_dagger() ? "+" : "");
}

inline std::vector<std::string> full_text(const std::vector<QGate>& gates) {
    std::vector<std::string> out;
    for (const QGate& gate : gates) {
        out.push_back(full_text(gate));
    }
    return out;
}

// A DAG of the gates, appended in order and built.
inline DAGQCircuit built_dag(const std::vector<QGate>& gates) {
    DAGQCircuit dag;
    for (const QGate& gate : gates) {
        dag.append_node(gate);
    }
    dag.build();
    return dag;
}

// The edges as a multiset of (id, id), so that a doubled edge shows.
inline std::multiset<std::pair<int, int>> edge_multiset(const DAGQCircuit& dag) {
    const auto edges = dag.edges();
    return {edges.begin(), edges.end()};
}

}  // namespace transpiler_test
