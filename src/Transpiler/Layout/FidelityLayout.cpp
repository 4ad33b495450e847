/*
 * Picks a logical-to-physical qubit placement that keeps the calibration-weighted error low. run
 * counts each logical qubit's single-qubit gates, measurements and two-qubit pairs. It then grows
 * candidate blocks of exactly n physical qubits, first from the best calibrated pairs and then
 * from the best single qubits. For each block it assigns qubits depth-first, heaviest logical
 * qubit first and cheapest physical qubit first. Each complete assignment is scored, and the
 * lowest score wins. A missing calibration entry falls back to the mean of its table, and
 * max_candidate_blocks and max_candidate_mappings bound the search.
 */
#include "Transpiler/FidelityLayout.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <limits>
#include <tuple>

namespace Vantor3 {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

template <typename Table>
double mean_of(const Table& table) {
    // An empty table averages to 0, so with no data of a kind every qubit costs nothing for it.
    if (table.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const auto& entry : table) {
        sum += entry.second;
    }
    return sum / static_cast<double>(table.size());
}

template <typename Table, typename Key>
size_t count_of(const Table& table, const Key& key) {
    const auto found = table.find(key);
    return found == table.end() ? 0 : found->second;
}

}  // namespace

FidelityLayout::FidelityLayout(const TranspilationParameter& parameter, const FidelityLayoutOptions& options)
    : m_parameter(parameter),
      m_options(options),
      m_distance_matrix(parameter.coupling_graph.distance_matrix) {}

double FidelityLayout::average_single_error() const { return mean_of(m_parameter.single_qubit_errors); }

double FidelityLayout::average_readout_error() const { return mean_of(m_parameter.readout_errors); }

double FidelityLayout::average_double_error() const { return mean_of(m_parameter.two_qubit_errors); }

// An uncalibrated qubit is charged the table's mean rather than being excluded.
double FidelityLayout::single_error(int physical) const {
    const auto found = m_parameter.single_qubit_errors.find(physical);
    return found == m_parameter.single_qubit_errors.end() ? average_single_error() : found->second;
}

double FidelityLayout::readout_error(int physical) const {
    const auto found = m_parameter.readout_errors.find(physical);
    return found == m_parameter.readout_errors.end() ? average_readout_error() : found->second;
}

double FidelityLayout::double_error(int a, int b) const {
    // The key is ordered (min, max), so the two-qubit table must be stored in that order to be
    // found.
    const auto found = m_parameter.two_qubit_errors.find({std::min(a, b), std::max(a, b)});
    return found == m_parameter.two_qubit_errors.end() ? average_double_error() : found->second;
}

// Only b is checked against row a's length. Any out-of-range index gives INT_MAX, which
// interaction_cost turns into infinity.
int FidelityLayout::distance(int a, int b) const {
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= m_distance_matrix.size() ||
        static_cast<size_t>(b) >= m_distance_matrix[static_cast<size_t>(a)].size()) {
        return INT_MAX;
    }
    return m_distance_matrix[static_cast<size_t>(a)][static_cast<size_t>(b)];
}

// Adjacent qubits cost their calibrated or mean error. Otherwise, each hop beyond the first adds
// hop_weight, plus a fixed penalty and the mean error. For example, with hop_weight 1 and
// non_adjacent_penalty 1000, 3 hops cost 2 + 1000 + mean. The same qubit (0 hops) costs 1000 +
// mean.
double FidelityLayout::interaction_cost(int p, int q) const {
    const int hops = distance(p, q);
    if (hops == 1) {
        return double_error(p, q);
    }
    if (hops == INT_MAX) {
        return kInfinity;
    }
    return std::max(hops - 1, 0) * m_options.hop_weight + m_options.non_adjacent_penalty +
           average_double_error();
}

// Measure targets count as readouts. Other gates count only when they have one or two qubits, so
// the qubits of wider gates join logical_qubits only through another gate. Pairs are ordered, so
// CZ(0,1) and CZ(1,0) share one count.
FidelityInteractionSummary FidelityLayout::collect_interactions(DAGQCircuit& dag) const {
    FidelityInteractionSummary summary;
    for (const QGate& gate : dag.gate_list()) {
        if (gate.gate_type() == GateType::Measure) {
            for (const size_t target : gate.target_qubits()) {
                ++summary.measure_counts[static_cast<int>(target)];
                summary.logical_qubits.insert(static_cast<int>(target));
            }
            continue;
        }
        const std::vector<size_t> qubits = gate.qubits();
        if (qubits.size() == 1) {
            ++summary.single_qubit_counts[static_cast<int>(qubits[0])];
            summary.logical_qubits.insert(static_cast<int>(qubits[0]));
        } else if (qubits.size() == 2) {
            const int a = static_cast<int>(qubits[0]);
            const int b = static_cast<int>(qubits[1]);
            ++summary.pair_counts[{std::min(a, b), std::max(a, b)}];
            summary.logical_qubits.insert(a);
            summary.logical_qubits.insert(b);
        }
    }
    return summary;
}

std::vector<int> FidelityLayout::greedy_order_logical_qubits(
    const FidelityInteractionSummary& summary) const {
    std::vector<std::pair<size_t, int>> weighted;
    for (const int q : summary.logical_qubits) {
        // The weight is single gates plus measurements plus twice each pair count. For example, 3
        // gates, 1 measurement and 2 CZs with one partner give 3 + 1 + 4 = 8. Stable sorting keeps
        // ascending qubit order for equal weights.
        size_t weight = count_of(summary.single_qubit_counts, q) + count_of(summary.measure_counts, q);
        for (const auto& [pair, count] : summary.pair_counts) {
            if (pair.first == q || pair.second == q) {
                weight += 2 * count;
            }
        }
        weighted.emplace_back(weight, q);
    }
    std::stable_sort(weighted.begin(), weighted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> order;
    for (const auto& entry : weighted) {
        order.push_back(entry.second);
    }
    return order;
}

// Grows a block breadth-first from the seeds, and marked keeps any qubit from being queued twice.
// A vertex outside the adjacency list still enters the block but is not expanded. The result has
// fewer than n qubits when the reachable part is smaller.
std::vector<int> FidelityLayout::grow_block(const std::vector<int>& seeds, size_t n) const {
    const auto& adjacency = m_parameter.coupling_graph.adjacency;
    std::vector<int> block;
    std::set<int> marked;
    std::deque<int> queue;
    for (const int seed : seeds) {
        if (marked.insert(seed).second) {
            queue.push_back(seed);
        }
    }
    while (!queue.empty() && block.size() < n) {
        const int v = queue.front();
        queue.pop_front();
        block.push_back(v);
        if (v < 0 || static_cast<size_t>(v) >= adjacency.size()) {
            continue;
        }
        std::vector<std::pair<double, int>> neighbours;
        for (const int x : adjacency[static_cast<size_t>(v)]) {
            // Neighbours are queued cheapest first, where cost is their own single and readout
            // error plus the error of the link from v.
            neighbours.emplace_back(single_error(x) + readout_error(x) + double_error(v, x), x);
        }
        std::sort(neighbours.begin(), neighbours.end());
        for (const auto& [cost, x] : neighbours) {
            if (marked.insert(x).second) {
                queue.push_back(x);
            }
        }
    }
    return block;
}

std::vector<std::vector<int>> FidelityLayout::generate_candidate_blocks(size_t n) const {
    const std::set<int>& nodes = m_parameter.coupling_graph.nodes;
    std::vector<std::vector<int>> blocks;
    std::set<std::vector<int>> seen;
    // A block is kept only if it has exactly n qubits, the limit is not reached, and its qubit set
    // is new. The same qubits grown in another order count once, while the stored block keeps its
    // growth order.
    const auto add = [&](const std::vector<int>& seeds) {
        const std::vector<int> block = grow_block(seeds, n);
        std::vector<int> sorted = block;
        std::sort(sorted.begin(), sorted.end());
        if (block.size() == n && blocks.size() < m_options.max_candidate_blocks &&
            seen.insert(sorted).second) {
            blocks.push_back(block);
        }
    };
    // Calibrated pairs seed first, best first; a calibrated qubit that is not on the chip seeds nothing.
    std::vector<std::tuple<double, int, int>> pairs;
    for (const auto& [key, error] : m_parameter.two_qubit_errors) {
        pairs.emplace_back(error, key.first, key.second);
    }
    // Pairs are sorted by error, and ties are broken by qubit numbers.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [error, a, b] : pairs) {
        // Stops before growing more blocks once the limit is reached; the single-qubit seeds below
        // are then skipped.
        if (blocks.size() >= m_options.max_candidate_blocks) {
            return blocks;
        }
        std::vector<int> seeds;
        for (const int qubit : {a, b}) {
            if (nodes.count(qubit) != 0) {
                seeds.push_back(qubit);
            }
        }
        if (!seeds.empty()) {
            add(seeds);
        }
    }
    std::vector<std::pair<double, int>> singles;
    for (const int node : nodes) {
        // Single seeds are ranked by single plus readout error, and they only add blocks that the
        // pair seeds did not already produce.
        singles.emplace_back(single_error(node) + readout_error(node), node);
    }
    std::sort(singles.begin(), singles.end());
    for (const auto& [cost, node] : singles) {
        if (blocks.size() >= m_options.max_candidate_blocks) {
            break;
        }
        add({node});
    }
    return blocks;
}

// Charges only the pairs whose partner is already placed. The partner's own later call charges the
// pair through this qubit, so each interaction is counted once along a search path.
double FidelityLayout::incremental_assignment_cost(int logical, int physical,
                                                   const FidelityInteractionSummary& summary,
                                                   const std::unordered_map<int, int>& partial) const {
    double cost =
        static_cast<double>(count_of(summary.single_qubit_counts, logical)) * single_error(physical);
    cost += static_cast<double>(count_of(summary.measure_counts, logical)) * readout_error(physical);
    for (const auto& [pair, count] : summary.pair_counts) {
        if (pair.first != logical && pair.second != logical) {
            continue;
        }
        const int other = pair.first == logical ? pair.second : pair.first;
        const auto placed = partial.find(other);
        if (other >= 0 && placed != partial.end()) {
            cost += static_cast<double>(count) * interaction_cost(physical, placed->second);
        }
    }
    return cost;
}

double FidelityLayout::score_mapping(const FidelityInteractionSummary& summary,
                                     const std::unordered_map<int, int>& mapping) const {
    double score = 0.0;
    for (const auto& [q, count] : summary.single_qubit_counts) {
        // at() needs every counted logical qubit in the mapping. A mapping of size n from
        // extend_mappings places all of logical_qubits, which contains every counted qubit.
        score += static_cast<double>(count) * single_error(mapping.at(q));
    }
    for (const auto& [q, count] : summary.measure_counts) {
        score += static_cast<double>(count) * readout_error(mapping.at(q));
    }
    for (const auto& [pair, count] : summary.pair_counts) {
        score +=
            static_cast<double>(count) * interaction_cost(mapping.at(pair.first), mapping.at(pair.second));
    }
    return score;
}

// Depth-first backtracking. partial and used are restored after each branch, so sibling branches
// start from the same state. A block with fewer free qubits than the logical qubits still to place
// yields nothing on that branch.
void FidelityLayout::extend_mappings(const FidelityInteractionSummary& summary, const std::vector<int>& order,
                                     const std::vector<int>& block, size_t depth,
                                     std::unordered_map<int, int>& partial, std::set<int>& used,
                                     std::vector<std::unordered_map<int, int>>& result) const {
    if (result.size() >= m_options.max_candidate_mappings) {
        return;
    }
    // Every logical qubit is placed, so the full assignment is recorded as one candidate.
    if (depth == order.size()) {
        result.push_back(partial);
        return;
    }
    const int logical = order[depth];
    std::vector<std::pair<double, int>> candidates;
    for (const int physical : block) {
        if (used.count(physical) == 0) {
            candidates.emplace_back(incremental_assignment_cost(logical, physical, summary, partial),
                                    physical);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [cost, physical] : candidates) {
        if (result.size() >= m_options.max_candidate_mappings) {
            return;
        }
        partial[logical] = physical;
        used.insert(physical);
        extend_mappings(summary, order, block, depth + 1, partial, used, result);
        partial.erase(logical);
        used.erase(physical);
    }
}

std::vector<std::unordered_map<int, int>> FidelityLayout::generate_candidate_mappings(
    const FidelityInteractionSummary& summary, const std::vector<int>& block) const {
    std::vector<std::unordered_map<int, int>> result;
    std::unordered_map<int, int> partial;
    std::set<int> used;
    extend_mappings(summary, greedy_order_logical_qubits(summary), block, 0, partial, used, result);
    return result;
}

std::unordered_map<int, int> FidelityLayout::run(DAGQCircuit& dag) const {
    const FidelityInteractionSummary summary = collect_interactions(dag);
    const size_t n = summary.logical_qubits.size();
    if (n == 0) {
        return {};
    }
    std::unordered_map<int, int> best;
    double best_score = kInfinity;
    for (const std::vector<int>& block : generate_candidate_blocks(n)) {
        for (const auto& mapping : generate_candidate_mappings(summary, block)) {
            // Only complete assignments are scored. If no block or mapping qualifies, best stays
            // empty, and LayoutPass treats that as no result.
            if (mapping.size() != n) {
                continue;
            }
            const double score = score_mapping(summary, mapping);
            // The comparison is strict and starts from infinity, so a mapping scoring infinity is
            // never chosen, and the first of equal scores is kept.
            if (score < best_score) {
                best_score = score;
                best = mapping;
            }
        }
    }
    return best;
}

}  // namespace Vantor3
