#include "Core/QuantumMachine/OutcomeSampling.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <stdexcept>

#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/QuantumMachine/RandomGeneratorBlock.h"

namespace Vantor3::executor {

namespace {

// Where the positive weights are few, the draws choose among a compact list of them: their running sums
// and the outcome each stands for. A list longer than this share of the weights would cost more to
// build than it saves.
constexpr size_t weights_per_listed_outcome = 4;

struct RunningSums {
    // The index of the last positive weight, or the size when there is none.
    size_t last_positive = 0;
    // Filled when the positive weights are few enough: the running sum at each of them, and its index.
    std::vector<double> listed_sums;
    std::vector<size_t> listed_outcomes;
};

// Running sums of the positive weights, in place. The first index whose running sum exceeds a target
// always holds a positive weight, so searching only the positive entries picks the same index.
RunningSums to_running_sums(std::vector<double>& weights) {
    RunningSums sums{weights.size(), {}, {}};
    const size_t most_listed = weights.size() / weights_per_listed_outcome;
    bool listing = true;
    double sum = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0.0) {
            sum += weights[i];
            sums.last_positive = i;
            if (listing && sums.listed_sums.size() < most_listed) {
                sums.listed_sums.push_back(sum);
                sums.listed_outcomes.push_back(i);
            } else if (listing) {
                listing = false;
                sums.listed_sums = {};
                sums.listed_outcomes = {};
            }
        }
        weights[i] = sum;
    }
    return sums;
}

// A guide table over running sums: bucket j of [0, total) starts its search at the first index whose sum
// exceeds the bucket's lower edge, so a draw steps over few entries on average. Rounding in the bucket
// of a draw can only misplace the start by a step, which `pick` walks back.
class GuidedSearch {
  public:
    // `sums` ends at the last positive weight.
    GuidedSearch(std::span<const double> sums, size_t buckets)
        : m_sums(sums), m_last(sums.size() - 1), m_total(sums.back()), m_start(buckets) {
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

    // The first index whose running sum exceeds u * total, else the last one.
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
    std::span<const double> m_sums;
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
    fill_unit_draws(draws.data(), shots);
    std::vector<size_t> next_slot(blocks + 1, 0);
    for (double u : draws) {
        ++next_slot[block_of(u, blocks) + 1];
    }
    std::partial_sum(next_slot.begin(), next_slot.end(), next_slot.begin());
    std::vector<double> grouped(shots);
    for (double u : draws) {
        grouped[next_slot[block_of(u, blocks)]++] = u;
    }
    return grouped;
}

// The draws of the calling thread's engine, a chunk at a time.
template <typename UseChunk>
void for_each_chunk_of_draws(size_t shots, UseChunk use_chunk) {
    std::array<double, 1024> chunk;
    for (size_t done = 0; done < shots;) {
        const size_t count = std::min(chunk.size(), shots - done);
        fill_unit_draws(chunk.data(), count);
        use_chunk(std::span<const double>(chunk.data(), count));
        done += count;
    }
}

// With a handful of entries, what a draw picks is the number of sums before the last one that its
// target reaches (the sums never decrease). Counting, for each of those sums, the draws that reach it
// takes no branch and no store per draw; the draws that pick entry k are those that reach sum k - 1
// but not sum k.
constexpr size_t most_counted_entries = 8;

std::vector<size_t> tally_few(std::span<const double> sums, size_t shots) {
    const size_t bounds = sums.size() - 1;
    const double total = sums.back();
    std::array<size_t, most_counted_entries> reaching{};
    for_each_chunk_of_draws(shots, [&](std::span<const double> draws) {
        for (size_t j = 0; j < bounds; ++j) {
            const double sum = sums[j];
            size_t reached = 0;
            for (double u : draws) {
                reached += sum <= u * total ? 1 : 0;
            }
            reaching[j] += reached;
        }
    });
    std::vector<size_t> tally(sums.size());
    size_t reaching_previous = shots;
    for (size_t k = 0; k < bounds; ++k) {
        tally[k] = reaching_previous - reaching[k];
        reaching_previous = reaching[k];
    }
    tally[bounds] = reaching_previous;
    return tally;
}

// How often each entry of `sums` is picked by `shots` draws.
std::vector<size_t> tally_draws(std::span<const double> sums, size_t shots) {
    if (sums.size() <= most_counted_entries) {
        return tally_few(sums, shots);
    }
    // Fewer buckets than shots keep the table small for a few shots of a large state; the steps a draw
    // then takes add up to about one pass over the sums.
    const GuidedSearch search(sums, std::min(sums.size(), shots));
    std::vector<size_t> tally(sums.size(), 0);
    const size_t blocks = std::clamp<size_t>(sums.size() / outcomes_per_block, 1, most_blocks);
    if (blocks > 1) {
        for (double u : grouped_draws(shots, blocks)) {
            ++tally[search.pick(u)];
        }
        return tally;
    }
    // Sums this short stay in the nearest cache whatever the order: the draws are picked as they come.
    for_each_chunk_of_draws(shots, [&](std::span<const double> draws) {
        for (double u : draws) {
            ++tally[search.pick(u)];
        }
    });
    return tally;
}

}  // namespace

std::vector<OutcomeCount> sample_outcome_counts(std::vector<double> weights, size_t shots) {
    std::vector<OutcomeCount> drawn;
    if (shots == 0) {
        return drawn;
    }
    const RunningSums sums = to_running_sums(weights);
    if (sums.last_positive == weights.size() || !(weights[sums.last_positive] > 0.0)) {
        throw std::runtime_error(machine_errors::shots_without_weight);
    }
    if (!sums.listed_sums.empty()) {
        const std::vector<size_t> tally = tally_draws(sums.listed_sums, shots);
        for (size_t k = 0; k < tally.size(); ++k) {
            if (tally[k] != 0) {
                drawn.push_back({sums.listed_outcomes[k], tally[k]});
            }
        }
        return drawn;
    }
    const std::vector<size_t> tally =
        tally_draws(std::span<const double>(weights).first(sums.last_positive + 1), shots);
    for (size_t outcome = 0; outcome < tally.size(); ++outcome) {
        if (tally[outcome] != 0) {
            drawn.push_back({outcome, tally[outcome]});
        }
    }
    return drawn;
}

}  // namespace Vantor3::executor
