/*
 * Scores candidate SWAPs for the routing sweep. The basic cost is the change in front-gate
 * distance that a SWAP causes, weighted by the larger decay of its two nodes. Lookahead takes the
 * average front distance after the SWAP and adds a tenth of the average extended-set distance;
 * decay weights that sum the way basic does. get_extended_set supplies the extended lists and
 * totals.
 */
#include <algorithm>
#include <cmath>

#include "Transpiler/RoutingPass.h"

namespace Vantor3 {

namespace {

// Front distances touched by swapping p and q, before and after the swap.
std::pair<int, int> front_term(int p, int q, const std::vector<std::vector<int>>& distances,
                               const std::vector<int>& partner) {
    int before = 0;
    int after = 0;
    const auto up = static_cast<size_t>(p);
    const auto uq = static_cast<size_t>(q);
    if (partner[up] != -1) {
        before += distances[up][static_cast<size_t>(partner[up])];
        after += distances[uq][static_cast<size_t>(partner[up])];
    }
    if (partner[uq] != -1) {
        before += distances[uq][static_cast<size_t>(partner[uq])];
        after += distances[up][static_cast<size_t>(partner[uq])];
    }
    return {before, after};
}

double larger_decay(int p, int q, const std::vector<double>& decay) {
    return std::max(decay[static_cast<size_t>(p)], decay[static_cast<size_t>(q)]);
}

}  // namespace

// Appends without clearing. Because partner is symmetric, its non -1 values are exactly the front
// nodes, so a pair of two front nodes appears in both orders. The start score is INT_MAX as a
// double.
void RoutingPass::get_gate_swap_candidate_list(const std::vector<int>& partner,
                                               const std::vector<std::vector<int>>& adjacency,
                                               std::vector<ScoredSWAP>& candidates) const {
    for (const int x : partner) {
        if (x == -1) {
            continue;
        }
        for (const int neighbour : adjacency[static_cast<size_t>(x)]) {
            candidates.push_back(ScoredSWAP{x, neighbour, 2147483647.0});
        }
    }
}

// Negative when the SWAP shortens front gates: {3, 2} with decays 1.0 and 0.999 scores 1.0 × (2 -
// 3) = -1.
double RoutingPass::basic_cost_function(int p, int q, const std::vector<std::vector<int>>& distances,
                                        const std::vector<int>& partner,
                                        const std::vector<double>& decay) const {
    const auto [before, after] = front_term(p, q, distances, partner);
    return larger_decay(p, q, decay) * static_cast<double>(after - before);
}

// Seeds qubits whose chain is non-empty and whose node holds a front qubit. In each round every
// seed advances one entry, links its node with that entry's other qubit's node in both directions,
// and adds their distance. Rounds stop when a round adds nothing or when the count exceeds 19;
// that check comes after a whole round, so the count can pass 20. No seeds gives {0, 0}.
std::pair<int, int> RoutingPass::get_extended_set(const QubitChains& chains,
                                                  const std::vector<int>& positions,
                                                  const std::vector<int>& partner,
                                                  const std::vector<std::vector<int>>& distances,
                                                  std::vector<std::vector<int>>& extended,
                                                  const std::vector<size_t>& qubit_indices) const {
    using Cursor = std::list<std::pair<int, int>>::const_iterator;
    std::vector<std::pair<size_t, Cursor>> seeds;
    for (const size_t e : qubit_indices) {
        if (e < chains.size() && !chains[e].empty() && partner[static_cast<size_t>(positions[e])] != -1) {
            seeds.emplace_back(e, chains[e].begin());
        }
    }
    int count = 0;
    int sum = 0;
    int last = 0;
    while (true) {
        for (auto& [e, cursor] : seeds) {
            if (cursor == chains[e].end()) {
                continue;
            }
            const auto a = static_cast<size_t>(positions[static_cast<size_t>(cursor->second)]);
            const auto b = static_cast<size_t>(positions[e]);
            extended[a].push_back(static_cast<int>(b));
            extended[b].push_back(static_cast<int>(a));
            ++count;
            sum += distances[a][b];
            ++cursor;
        }
        if (count > 19 || count == last) {
            break;
        }
        last = count;
    }
    // The distance total is halved and truncated, so 7 becomes 3; the count is not halved.
    return {static_cast<int>(sum * 0.5), count};
}

// Adjusts the front and extended totals by the distances the SWAP changes and divides each by its
// size when non-zero. Example: front 6 over 2 gates with before 3 and after 2 gives 2.5; extended
// 10 over 4 links with 4 before and 6 after gives 3; the score is 2.5 + 0.1·3 = 2.8.
double RoutingPass::lookahead_cost_function(int p, int q, int front_size, int extended_size,
                                            int front_distance_sum, int extended_distance_sum,
                                            const std::vector<std::vector<int>>& distances,
                                            const std::vector<int>& partner,
                                            const std::vector<std::vector<int>>& extended) const {
    const auto [before, after] = front_term(p, q, distances, partner);
    double front = static_cast<double>(front_distance_sum - before + after);
    if (front_size > 0) {
        front /= front_size;
    }
    int extended_before = 0;
    int extended_after = 0;
    const auto up = static_cast<size_t>(p);
    const auto uq = static_cast<size_t>(q);
    // After the SWAP, nodes linked to p are measured from q, and nodes linked to q from p.
    if (up < extended.size()) {
        for (const int x : extended[up]) {
            extended_before += distances[up][static_cast<size_t>(x)];
            extended_after += distances[uq][static_cast<size_t>(x)];
        }
    }
    if (uq < extended.size()) {
        for (const int x : extended[uq]) {
            extended_before += distances[uq][static_cast<size_t>(x)];
            extended_after += distances[up][static_cast<size_t>(x)];
        }
    }
    double ahead = static_cast<double>(extended_distance_sum - extended_before + extended_after);
    if (extended_size > 0) {
        ahead /= extended_size;
    }
    return std::fma(ahead, 0.1, front);
}

double RoutingPass::decay_cost_function(int p, int q, int front_size, int extended_size,
                                        int front_distance_sum, int extended_distance_sum,
                                        const std::vector<std::vector<int>>& distances,
                                        const std::vector<int>& partner,
                                        const std::vector<std::vector<int>>& extended,
                                        const std::vector<double>& decay) const {
    return larger_decay(p, q, decay) * lookahead_cost_function(p, q, front_size, extended_size,
                                                               front_distance_sum, extended_distance_sum,
                                                               distances, partner, extended);
}

// Restores the 1.0 that start_front gives every node.
void RoutingPass::reset_qubit_decay(std::vector<double>& decay) const {
    std::fill(decay.begin(), decay.end(), 1.0);
}

}  // namespace Vantor3
