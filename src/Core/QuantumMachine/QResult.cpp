/*
 * Records shot results under one mutex shared by all results and turns either the tallied keys or
 * the final state vector into probabilities. store_measure_result adds one key built from the
 * classical bits, and store_counts merges a whole tally drawn at once; both add to shots.
 * get_prob_list and get_prob_dict use counts whenever any exist, dividing each by shots. Otherwise
 * they take marginals of final_state over qubits checked against the state.
 */
#include "Core/QuantumMachine/QResult.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/Utilities/CountCheck.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/Utils.h"

namespace Vantor3 {

namespace {

// Keys this long would need a list of 2^31 entries or more.
constexpr size_t longest_listable_key = 30;

// A function-local static, created on first use, so stores into any QResult on any thread take
// turns.
std::mutex& result_mutex() {
    static std::mutex mutex;
    return mutex;
}

size_t key_to_index(const std::string& key) {
    // Rejects an empty key or one with any character other than '0' and '1'.
    if (key.empty() || key.find_first_not_of("01") != std::string::npos) {
        throw std::invalid_argument(machine_errors::not_a_bit_string);
    }
    size_t index = 0;
    // The leftmost character is the highest bit: "101" gives 1, then 2, then 5.
    for (char digit : key) {
        index = (index << 1) | static_cast<size_t>(digit == '1');
    }
    return index;
}

// The qubits a state-based probability is taken over: the listed ones, all below the state's qubit
// count and each listed once, so the outcomes are no more than the amplitudes. `function` names the caller
// in the error report.
std::vector<size_t> checked_qubits(const std::vector<std::complex<double>>& state,
                                   const std::vector<size_t>& listed, const std::vector<size_t>& when_empty,
                                   const char* function) {
    // The qubit count is the floor of log2 of the amplitude count: 8 amplitudes give a bit width
    // of 4, so 3 qubits.
    const size_t qubit_count = state.empty() ? 0 : static_cast<size_t>(std::bit_width(state.size()) - 1);
    const std::vector<size_t>& chosen = listed.empty() ? when_empty : listed;
    const bool valid = !state.empty() && std::all_of(chosen.begin(), chosen.end(),
                                                     [qubit_count](size_t q) { return q < qubit_count; });
    if (!valid) {
        throw_reported(__FILE__, __LINE__, function, machine_errors::qubits_list);
    }
    // A qubit listed twice would make its outcome bit ambiguous, so it is refused with the
    // caller's name.
    std::vector<bool> seen(qubit_count, false);
    for (size_t qubit : chosen) {
        if (seen[qubit]) {
            throw std::runtime_error(machine_errors::qubit_listed_twice(function, qubit));
        }
        seen[qubit] = true;
    }
    return chosen;
}

std::vector<size_t> all_qubits_of(const std::vector<std::complex<double>>& state) {
    const size_t qubit_count = state.empty() ? 0 : static_cast<size_t>(std::bit_width(state.size()) - 1);
    std::vector<size_t> qubits(qubit_count);
    for (size_t q = 0; q < qubit_count; ++q) {
        qubits[q] = q;
    }
    return qubits;
}

// Bit k of the result is bit qubits[k] of index.
size_t gather_bits(size_t index, const std::vector<size_t>& qubits) {
    size_t gathered = 0;
    for (size_t k = 0; k < qubits.size(); ++k) {
        gathered |= ((index >> qubits[k]) & 1U) << k;
    }
    return gathered;
}

// True when the qubits are 0, 1, ... in order: the outcome of an index is then its low bits.
bool lowest_in_order(const std::vector<size_t>& qubits) {
    for (size_t k = 0; k < qubits.size(); ++k) {
        if (qubits[k] != k) {
            return false;
        }
    }
    return true;
}

std::vector<double> marginal_probs(const std::vector<std::complex<double>>& state,
                                   const std::vector<size_t>& qubits) {
    // One entry per outcome of the chosen qubits, 2^qubits.size() of them.
    std::vector<double> probs(size_t{1} << qubits.size(), 0.0);
    if (lowest_in_order(qubits)) {
        // Every qubit in order: each outcome is one amplitude, so the outcomes split among threads.
        if (probs.size() == state.size()) {
            Kernels::parallel_for(static_cast<std::int64_t>(state.size()), [&](std::int64_t i) {
                probs[static_cast<size_t>(i)] = std::norm(state[static_cast<size_t>(i)]);
            });
            return probs;
        }
        // Fewer qubits in order: the outcome is the index masked to its low bits. With qubits {0,
        // 1} over 8 amplitudes the mask is 3, and amplitude 6 adds to outcome 2.
        const size_t low_bits = probs.size() - 1;
        for (size_t i = 0; i < state.size(); ++i) {
            probs[i & low_bits] += std::norm(state[i]);
        }
        return probs;
    }
    // Any other order gathers the bits one by one: with qubits {2, 0}, index 4 gives outcome 1.
    for (size_t i = 0; i < state.size(); ++i) {
        probs[gather_bits(i, qubits)] += std::norm(state[i]);
    }
    return probs;
}

}  // namespace

void QResult::store_measure_result() {
    std::lock_guard<std::mutex> lock(result_mutex());
    ++shots;
    std::string key;
    key.reserve(cbit_values.size());
    // Walked from the last entry to the first, so the last classical bit becomes the leftmost
    // character.
    for (auto bit = cbit_values.rbegin(); bit != cbit_values.rend(); ++bit) {
        key.push_back(bit->second ? '1' : '0');
    }
    ++counts[key];
}

void QResult::store_counts(std::unordered_map<std::string, size_t> drawn, size_t drawn_shots) {
    // Checked before the lock is taken, so a bad count throws without holding it.
    checked_count("QResult::store_counts", "drawn_shots", drawn_shots);
    std::lock_guard<std::mutex> lock(result_mutex());
    shots += drawn_shots;
    // An empty tally takes the drawn one whole instead of merging key by key.
    if (counts.empty()) {
        counts = std::move(drawn);
        return;
    }
    for (auto& [key, count] : drawn) {
        counts[key] += count;
    }
}

std::vector<double> QResult::get_prob_list(const std::vector<size_t>& qubits) const {
    // Counts take precedence over the state, and the qubits argument is then not read.
    if (!counts.empty()) {
        size_t key_length = 0;
        for (const auto& entry : counts) {
            key_length = std::max(key_length, entry.first.size());
        }
        // A 31-character key would need 2^31 entries.
        if (key_length > longest_listable_key) {
            throw std::length_error(machine_errors::vector_too_large);
        }
        // A key's value is its index, so outcomes never seen keep probability 0.
        std::vector<double> probs(size_t{1} << key_length, 0.0);
        for (const auto& [key, count] : counts) {
            probs[key_to_index(key)] = static_cast<double>(count) / static_cast<double>(shots);
        }
        return probs;
    }
    // An empty qubit list means every qubit of the state, in order.
    const std::vector<size_t> chosen =
        checked_qubits(final_state, qubits, all_qubits_of(final_state), __func__);
    return marginal_probs(final_state, chosen);
}

std::map<std::string, double> QResult::get_prob_dict(const std::vector<size_t>& qubits) const {
    std::map<std::string, double> probs;
    if (!counts.empty()) {
        for (const auto& [key, count] : counts) {
            probs[key] = static_cast<double>(count) / static_cast<double>(shots);
        }
        return probs;
    }
    // Here an empty list falls back to the result's own qubits rather than all qubits of the
    // state.
    const std::vector<size_t> chosen = checked_qubits(final_state, qubits, this->qubits, __func__);
    const std::vector<double> marginal = marginal_probs(final_state, chosen);
    for (size_t outcome = 0; outcome < marginal.size(); ++outcome) {
        probs.emplace(Utils::convert_uinteger_to_binary(outcome, chosen.size()), marginal[outcome]);
    }
    return probs;
}

}  // namespace Vantor3
