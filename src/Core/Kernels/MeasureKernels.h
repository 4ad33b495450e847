#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/TwoQubitKernels.h"
#include "Core/Kernels/WorkDivision.h"

// Probabilities read from a raw state of 2^qubit_num amplitudes. Terms are |a|^2 in the state's
// precision; their sums are always accumulated in double.
namespace Vantor3::Kernels {

// Total probability of the amplitudes whose bit `qubit` is 0.
template <typename T>
double zero_outcome_probability(const std::complex<T>* state, std::size_t qubit_num, std::size_t qubit) {
    const std::int64_t groups = std::int64_t{1} << (qubit_num - 1);
    return parallel_sum(groups, [&](std::int64_t group) {
        return static_cast<double>(
            probability(state[insert_zero_bit(static_cast<std::uint64_t>(group), qubit)]));
    });
}

// Outcome 1 when the draw r in [0, 1) lies above p0. Outcome 0 has no weight when p0 <= 0, and is then
// never taken (r = 0 would otherwise pick it and the collapse would divide by zero); outcome 1 always
// keeps the weight 1 - p0 > 0 when it is taken.
inline bool measurement_outcome(double p0, double r) { return r > p0 || p0 <= 0.0; }

// Keeps the half of `outcome` scaled by 1/sqrt(its weight) and clears the other half. The weight of
// outcome 1 is the complement 1 - p0, so an unnormalised state stays unnormalised.
template <typename T>
void collapse(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit, bool outcome, double p0) {
    const T scale = static_cast<T>(1.0 / std::sqrt(outcome ? 1.0 - p0 : p0));
    update_pairs(state, qubit_num, qubit, 0, [scale, outcome](std::complex<T>& a0, std::complex<T>& a1) {
        if (outcome) {
            a0 = 0;
            a1 *= scale;
        } else {
            a0 *= scale;
            a1 = 0;
        }
    });
}

// Bit i of the outcome index is the value of qubits[i]. The loop over the list stops at the first
// position above the index's highest bit: with an ascending list no later position can add a bit.
inline std::uint64_t marginal_index_ascending(std::uint64_t index, const std::vector<std::size_t>& qubits) {
    std::uint64_t outcome = 0;
    for (std::size_t i = 0; i < qubits.size(); ++i) {
        const std::uint64_t shifted = index >> qubits[i];
        if (shifted == 0) {
            break;
        }
        outcome |= (shifted & 1) << i;
    }
    return outcome;
}

inline bool is_ascending(const std::vector<std::size_t>& qubits) {
    for (std::size_t i = 1; i < qubits.size(); ++i) {
        if (qubits[i] < qubits[i - 1]) {
            return false;
        }
    }
    return true;
}

// Adds the marginal distribution of `qubits` (positions below 64, fewer than 64 of them) into the
// 2^qubits.size() entries of probs. Ascending lists fill one private histogram per chunk of amplitudes,
// the chunks set by the sizes alone and merged in chunk order, so that the sums do not depend on the
// thread count; a chunk holds at least a quarter as many amplitudes as a histogram has entries, which
// keeps the histograms within twice the state's memory. Other lists take one serial pass.
template <typename T>
void add_marginal_probabilities(const std::complex<T>* state, std::size_t qubit_num,
                                const std::vector<std::size_t>& qubits, double* probs) {
    const std::int64_t amplitudes = std::int64_t{1} << qubit_num;
    if (!is_ascending(qubits)) {
        for (std::int64_t j = 0; j < amplitudes; ++j) {
            std::uint64_t outcome = 0;
            for (std::size_t i = 0; i < qubits.size(); ++i) {
                outcome |= ((static_cast<std::uint64_t>(j) >> qubits[i]) & 1) << i;
            }
            probs[outcome] += static_cast<double>(probability(state[j]));
        }
        return;
    }
    const std::size_t outcomes = std::size_t{1} << qubits.size();
    const SumChunks chunks =
        sum_chunks(amplitudes, std::max(serial_item_limit, static_cast<std::int64_t>(outcomes / 4)));
    std::vector<double> histograms(static_cast<std::size_t>(chunks.count) * outcomes, 0.0);
    const int team = static_cast<int>(std::min<std::int64_t>(work_thread_count(amplitudes), chunks.count));
    run_blocks(chunks.count, team, [&](int, std::int64_t first, std::int64_t last) {
        for (std::int64_t chunk = first; chunk < last; ++chunk) {
            double* const histogram = histograms.data() + static_cast<std::size_t>(chunk) * outcomes;
            for (std::int64_t j = chunks.begin(chunk); j < chunks.end(chunk); ++j) {
                histogram[marginal_index_ascending(static_cast<std::uint64_t>(j), qubits)] +=
                    static_cast<double>(probability(state[j]));
            }
        }
    });
    for (std::size_t chunk = 0; chunk < static_cast<std::size_t>(chunks.count); ++chunk) {
        for (std::size_t outcome = 0; outcome < outcomes; ++outcome) {
            probs[outcome] += histograms[chunk * outcomes + outcome];
        }
    }
}

// ||K psi||^2 for a row-major 2x2 K on one qubit, without writing the state.
template <typename T>
double one_qubit_operator_weight(const std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                                 const std::complex<T>* k) {
    const std::int64_t groups = std::int64_t{1} << (qubit_num - 1);
    const std::uint64_t offset = std::uint64_t{1} << qubit;
    return parallel_sum(groups, [&](std::int64_t group) {
        const std::uint64_t base = insert_zero_bit(static_cast<std::uint64_t>(group), qubit);
        std::complex<T> a0 = state[base];
        std::complex<T> a1 = state[base | offset];
        mix_pair(k, a0, a1);
        return static_cast<double>(probability(a0)) + static_cast<double>(probability(a1));
    });
}

// ||K psi||^2 for a row-major 4x4 K on (q0, q1), q0 the low bit of the matrix index, without writing
// the state.
template <typename T>
double two_qubit_operator_weight(const std::complex<T>* state, std::size_t qubit_num, std::size_t q0,
                                 std::size_t q1, const std::complex<T>* k) {
    const std::int64_t groups = std::int64_t{1} << (qubit_num - 2);
    const std::uint64_t offset0 = std::uint64_t{1} << q0;
    const std::uint64_t offset1 = std::uint64_t{1} << q1;
    return parallel_sum(groups, [&](std::int64_t group) {
        const std::uint64_t base = insert_zero_bits(static_cast<std::uint64_t>(group), q0, q1);
        std::complex<T> a[4] = {state[base], state[base | offset0], state[base | offset1],
                                state[base | offset0 | offset1]};
        mix_quad(k, a[0], a[1], a[2], a[3]);
        double weight = 0.0;
        for (const std::complex<T>& amplitude : a) {
            weight += static_cast<double>(probability(amplitude));
        }
        return weight;
    });
}

}  // namespace Vantor3::Kernels
