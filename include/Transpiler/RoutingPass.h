#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/CouplingGraph.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// One candidate SWAP of a routing step between physical qubits p and q; lower scores are better.
struct ScoredSWAP {
    int p = 0;
    int q = 0;
    double score = 2147483647.0;
};

// Per qubit, its two-qubit gates in order as (gate index, other qubit).
using QubitChains = std::vector<std::list<std::pair<int, int>>>;

// SWAP routing onto the coupling graph. With a complete layout the qubits are only renamed; with a
// mapping that is not complete, one SABRE sweep routes from it; without a mapping, two trials from
// opposite start placements each refine their placement forwards and backwards and route, and the
// one with fewer SWAPs wins (the first on a tie), so the same input always routes the same way. Every
// barrier stays, on the physical qubits its qubits hold at that point, and no gate crosses it.
class RoutingPass : public TranspilationPass {
  public:
    using TranspilationPass::TranspilationPass;

    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;

    QubitChains get_q2_gates_layers_list(std::vector<std::vector<size_t>>& records) const;

    // One sweep over the gates from `mapping`, which it completes with the spare ids and, unless
    // stopped, rewrites with the final placement. Emits the routed gates unless `layout_only`.
    DAGQCircuit sabre_mapping(const std::vector<QGate>& gates,
                              const std::vector<std::vector<size_t>>& gate_qubits,
                              const std::vector<size_t>& circuit_qubits, const std::vector<size_t>& spare_ids,
                              QubitChains chains, std::set<size_t> pending, const DAG& coupling,
                              std::unordered_map<int, int>& mapping, std::atomic<bool>& stop,
                              const std::string& method, bool layout_only) const;

    // Swap scoring.
    void get_gate_swap_candidate_list(const std::vector<int>& partner,
                                      const std::vector<std::vector<int>>& adjacency,
                                      std::vector<ScoredSWAP>& candidates) const;
    double basic_cost_function(int p, int q, const std::vector<std::vector<int>>& distances,
                               const std::vector<int>& partner, const std::vector<double>& decay) const;
    // Fills the look-ahead lists and returns (half the look-ahead distance sum, entry count).
    std::pair<int, int> get_extended_set(const QubitChains& chains, const std::vector<int>& positions,
                                         const std::vector<int>& partner,
                                         const std::vector<std::vector<int>>& distances,
                                         std::vector<std::vector<int>>& extended,
                                         const std::vector<size_t>& qubit_indices) const;
    double lookahead_cost_function(int p, int q, int front_size, int extended_size, int front_distance_sum,
                                   int extended_distance_sum, const std::vector<std::vector<int>>& distances,
                                   const std::vector<int>& partner,
                                   const std::vector<std::vector<int>>& extended) const;
    double decay_cost_function(int p, int q, int front_size, int extended_size, int front_distance_sum,
                               int extended_distance_sum, const std::vector<std::vector<int>>& distances,
                               const std::vector<int>& partner, const std::vector<std::vector<int>>& extended,
                               const std::vector<double>& decay) const;
    void reset_qubit_decay(std::vector<double>& decay) const;

    // Set by the transpiler before each run: true when the chip has no coupling edges.
    bool topology_is_empty = false;

  private:
    void rename(DAGQCircuit& dag, const std::vector<QGate>& gates, std::unordered_map<int, int> mapping,
                const DAG& graph) const;
    void route(DAGQCircuit& dag, const std::vector<QGate>& gates, std::unordered_map<int, int> mapping,
               const DAG& graph, const std::string& method) const;
};

// Per gate, the one-qubit gates since the previous two-qubit gate on each of its two qubits.
std::vector<std::vector<size_t>> get_precessor_single_gates_map(
    const std::vector<std::vector<size_t>>& gate_qubits);

// A shortest path of unit edges (matrix[u][v] == 1) from source to target, both included; empty when
// the target is unreachable or -1. Among shortest paths, every node's predecessor is its
// smallest-numbered neighbour one hop closer to the source.
std::vector<int> dijkstra(const std::vector<std::vector<int>>& matrix, int source, int target);

// A copy of the gate with every target and control q below the table's size replaced by positions[q].
QGate remap_qgate(const QGate& gate, const std::vector<int>& positions);

}  // namespace Vantor3
