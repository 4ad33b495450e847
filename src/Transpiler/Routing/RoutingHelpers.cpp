/*
 * Helpers for routing: a table of which one-qubit gates precede each two-qubit gate, an unweighted
 * shortest path on an adjacency matrix, remapping a gate's qubits to new positions, a check that a
 * layout is one-to-one on the coupling graph, and per-qubit chains of two-qubit gates.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <queue>

#include "Core/QuantumCircuit/OperationHandler.h"
#include "Transpiler/Routing/MappingChecks.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

// Gates with no qubits or more than two neither wait nor collect, and one-qubit gates after a
// wire's last two-qubit gate appear in no list.
std::vector<std::vector<size_t>> get_precessor_single_gates_map(
    const std::vector<std::vector<size_t>>& gate_qubits) {
    std::vector<std::vector<size_t>> predecessors(gate_qubits.size());
    std::unordered_map<size_t, std::vector<size_t>> waiting;
    for (size_t index = 0; index < gate_qubits.size(); ++index) {
        const std::vector<size_t>& qubits = gate_qubits[index];
        if (qubits.size() == 1) {
            waiting[qubits[0]].push_back(index);
        } else if (qubits.size() == 2) {
            for (const size_t qubit : qubits) {
                const auto found = waiting.find(qubit);
                if (found != waiting.end()) {
                    // For gates {0}, {1}, {0}, {0, 1}, gate 3 gets 0, 2, 1: the waiters on its
                    // first listed qubit come first.
                    predecessors[index].insert(predecessors[index].end(), found->second.begin(),
                                               found->second.end());
                    // Erased, so each one-qubit gate is credited only to the first two-qubit gate
                    // after it on its wire.
                    waiting.erase(found);
                }
            }
        }
    }
    return predecessors;
}

// Only entries equal to 1 are edges, each of weight 1, and short rows are read up to their length.
// The path runs from source to target inclusive. It is empty for an index out of range or an
// unreachable target, and holds source alone when the two are equal.
std::vector<int> dijkstra(const std::vector<std::vector<int>>& matrix, int source, int target) {
    const size_t n = matrix.size();
    if (source < 0 || target < 0 || static_cast<size_t>(source) >= n || static_cast<size_t>(target) >= n) {
        return {};
    }
    std::vector<int> distance(n, INT_MAX);
    std::vector<int> previous(n, -1);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    distance[static_cast<size_t>(source)] = 0;
    queue.emplace(0, source);
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        if (distance[static_cast<size_t>(u)] < d) {
            continue;
        }
        const std::vector<int>& row = matrix[static_cast<size_t>(u)];
        for (size_t v = 0; v < n && v < row.size(); ++v) {
            if (row[v] == 1 && d + 1 < distance[v]) {
                distance[v] = d + 1;
                previous[v] = u;
                queue.emplace(distance[v], static_cast<int>(v));
            }
        }
    }
    if (distance[static_cast<size_t>(target)] == INT_MAX) {
        return {};
    }
    std::vector<int> path;
    for (int node = target; node != -1; node = previous[static_cast<size_t>(node)]) {
        path.push_back(node);
    }
    return {path.rbegin(), path.rend()};
}

QGate remap_qgate(const QGate& gate, const std::vector<int>& positions) {
    std::map<size_t, size_t> renumbering;
    for (const size_t qubit : gate.qubits()) {
        // Qubits with no valid position are left out of the renumbering.
        if (qubit < positions.size() && positions[qubit] >= 0) {
            renumbering[qubit] = static_cast<size_t>(positions[qubit]);
        }
    }
    std::vector<QCircuitOperation> single{gate};
    OperationHandler::remap(single, renumbering, {});
    return std::get<QGate>(single.front());
}

std::unordered_map<int, int> occupants_of(const std::unordered_map<int, int>& mapping, const DAG& coupling) {
    std::unordered_map<int, int> holder;
    for (const auto& [logical, physical] : mapping) {
        if (logical < 0 || coupling.nodes.count(physical) == 0) {
            throw TranspilerErrors::mapped_off_graph(logical, physical);
        }
        if (const auto [found, fresh] = holder.emplace(physical, logical); !fresh) {
            // min and max make the report independent of the unordered map's iteration order: 0→5
            // and 2→5 always report 5, 0, 2.
            throw TranspilerErrors::mapping_not_one_to_one(physical, std::min(found->second, logical),
                                                           std::max(found->second, logical));
        }
    }
    return holder;
}

QubitChains RoutingPass::get_q2_gates_layers_list(std::vector<std::vector<size_t>>& records) const {
    QubitChains chains;
    for (const std::vector<size_t>& record : records) {
        // Each record needs at least three entries: two qubits and a value stored with the partner
        // on both wires. {0, 3, 7} grows chains to 4 and adds (7, 3) to chains[0] and (7, 0) to
        // chains[3].
        const size_t a = record[0];
        const size_t b = record[1];
        chains.resize(std::max({chains.size(), a + 1, b + 1}));
        chains[a].emplace_back(static_cast<int>(record[2]), static_cast<int>(b));
        chains[b].emplace_back(static_cast<int>(record[2]), static_cast<int>(a));
    }
    return chains;
}

}  // namespace Vantor3
