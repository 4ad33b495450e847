#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilationParameter.h"

namespace Vantor3 {

struct FidelityLayoutOptions {
    size_t max_candidate_blocks = 32;
    size_t max_candidate_mappings = 256;
    // Cost of each hop beyond the first between the physical qubits of an interaction.
    double hop_weight = 1.0;
    double non_adjacent_penalty = 1000.0;
};

// What a circuit asks of each logical qubit and pair.
struct FidelityInteractionSummary {
    std::unordered_map<int, size_t> single_qubit_counts;
    std::unordered_map<int, size_t> measure_counts;
    // Keyed (smaller qubit, larger qubit).
    std::map<std::pair<int, int>, size_t> pair_counts;
    std::set<int> logical_qubits;
};

// Places the logical qubits where the calibrated errors cost the circuit least: connected blocks of
// physical qubits grown from the best-calibrated seeds, complete assignments inside each block tried
// cheapest placement first, the cheapest scored assignment kept. Bounded and without randomness.
// It reads the parameters it was built from, so it is neither copied nor moved.
class FidelityLayout {
  public:
    FidelityLayout(const TranspilationParameter& parameter, const FidelityLayoutOptions& options);
    FidelityLayout(const FidelityLayout&) = delete;
    FidelityLayout& operator=(const FidelityLayout&) = delete;

    // Empty when no placement of finite cost was found.
    std::unordered_map<int, int> run(DAGQCircuit& dag) const;
    FidelityInteractionSummary collect_interactions(DAGQCircuit& dag) const;
    std::vector<int> greedy_order_logical_qubits(const FidelityInteractionSummary& summary) const;
    std::vector<std::vector<int>> generate_candidate_blocks(size_t n) const;
    std::vector<std::unordered_map<int, int>> generate_candidate_mappings(
        const FidelityInteractionSummary& summary, const std::vector<int>& block) const;
    double incremental_assignment_cost(int logical, int physical, const FidelityInteractionSummary& summary,
                                       const std::unordered_map<int, int>& partial) const;
    double score_mapping(const FidelityInteractionSummary& summary,
                         const std::unordered_map<int, int>& mapping) const;
    int distance(int a, int b) const;
    double single_error(int physical) const;
    double readout_error(int physical) const;
    double double_error(int a, int b) const;
    double average_single_error() const;
    double average_readout_error() const;
    double average_double_error() const;

  private:
    double interaction_cost(int p, int q) const;
    std::vector<int> grow_block(const std::vector<int>& seeds, size_t n) const;
    void extend_mappings(const FidelityInteractionSummary& summary, const std::vector<int>& order,
                         const std::vector<int>& block, size_t depth, std::unordered_map<int, int>& partial,
                         std::set<int>& used, std::vector<std::unordered_map<int, int>>& result) const;

    const TranspilationParameter& m_parameter;
    FidelityLayoutOptions m_options;
    std::vector<std::vector<int>> m_distance_matrix;
};

}  // namespace Vantor3
