#include "Core/QuantumMachine/OutcomeSampling.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/QuantumMachine/RandomGenerator.h"

namespace Vantor3::executor {

namespace {

// Running sums of the positive weights, in place; returns the index of the last positive weight, or the
// size when there is none.
size_t to_running_sums(std::vector<double>& weights) {
    double sum = 0.0;
    size_t last_positive = weights.size();
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0.0) {
            sum += weights[i];
            last_positive = i;
        }
        weights[i] = sum;
    }
    return last_positive;
}

// A guide table over running sums: bucket j of [0, total) starts its search at the first index whose sum
// exceeds the bucket's lower edge, so a draw steps over few entries on average. Rounding in the bucket
// of a draw can only misplace the start by a step, which `pick` walks back.
class GuidedSearch {
  public:
    GuidedSearch(const std::vector<double>& sums, size_t last_positive, size_t buckets)
        : m_sums(sums), m_last(last_positive), m_total(sums[last_positive]), m_start(buckets) {
        const double width = m_total / static_cast<double>(buckets);
        size_t index = 0;
        for (size_t j = 0; j < buckets; ++j) {
            const double edge = static_cast<double>(j) * width;
            while (index < m_last && m_sums[index] <= edge) {
                ++index;
            }
            m_start[j] = index;
        }
    }

    double total() const { return m_total; }

    // The first index whose running sum exceeds u * total, else the last positive one.
    size_t pick(double u) const {
        const double target = u * m_total;
        const size_t bucket = std::min(static_cast<size_t>(u * static_cast<double>(m_start.size())),
                                       m_start.size() - 1);
        size_t index = m_start[bucket];
        while (index > 0 && m_sums[index - 1] > target) {
            --index;
        }
        while (index < m_last && m_sums[index] <= target) {
            ++index;
        }
        return index;
    }

  private:
    const std::vector<double>& m_sums;
    size_t m_last;
    double m_total;
    std::vector<size_t> m_start;
};

// Draws whose picks lie close together are picked one after another, so that the sums, the table and
// the tally are walked front to back rather than hit at random; a block of this many outcomes and its
// share of the table stay in the nearest cache.
constexpr size_t outcomes_per_block = 512;
constexpr size_t most_blocks = 4096;

size_t block_of(double u, size_t blocks) {
    return std::min(static_cast<size_t>(u * static_cast<double>(blocks)), blocks - 1);
}

// `shots` uniform draws of the calling thread's engine, grouped by which of `blocks` equal parts of
// [0, 1) they fall in (a counting sort on the part). A tally does not depend on the order of the draws.
std::vector<double> grouped_draws(size_t shots, size_t blocks) {
    std::vector<double> draws(shots);
    std::vector<size_t> next_slot(blocks + 1, 0);
    for (double& u : draws) {
        u = random_generator19937(0.0, 1.0);
        ++next_slot[block_of(u, blocks) + 1];
    }
    if (blocks == 1) {
        return draws;
    }
    std::partial_sum(next_slot.begin(), next_slot.end(), next_slot.begin());
    std::vector<double> grouped(shots);
    for (double u : draws) {
        grouped[next_slot[block_of(u, blocks)]++] = u;
    }
    return grouped;
}

}  // namespace

std::vector<OutcomeCount> sample_outcome_counts(std::vector<double> weights, size_t shots) {
    std::vector<OutcomeCount> drawn;
    if (shots == 0) {
        return drawn;
    }
    const size_t last_positive = to_running_sums(weights);
    if (last_positive == weights.size() || !(weights[last_positive] > 0.0)) {
        throw std::runtime_error(machine_errors::shots_without_weight);
    }
    // Fewer buckets than shots keep the table small for a few shots of a large state; the steps a draw
    // then takes add up to about one pass over the sums.
    const GuidedSearch search(weights, last_positive, std::min(weights.size(), shots));
    const size_t blocks = std::clamp<size_t>(weights.size() / outcomes_per_block, 1, most_blocks);
    std::vector<size_t> tally(last_positive + 1, 0);
    for (double u : grouped_draws(shots, blocks)) {
        ++tally[search.pick(u)];
    }
    for (size_t outcome = 0; outcome < tally.size(); ++outcome) {
        if (tally[outcome] != 0) {
            drawn.push_back({outcome, tally[outcome]});
        }
    }
    return drawn;
}

}  // namespace Vantor3::executor
