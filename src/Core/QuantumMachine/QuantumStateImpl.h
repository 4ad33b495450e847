#pragma once

// Definitions of QuantumState<S>, included by the source that instantiates it for a backend.

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "Core/Noise/NoiseCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumMachine/ExecutorSupport.h"
#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/QuantumMachine/OutcomeSampling.h"
#include "Core/QuantumMachine/QuantumState.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/Utilities/CountCheck.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/Interruption.h"

namespace Vantor3 {

namespace executor {

template <typename S>
concept KeepsReachedQubits = requires(S& state, size_t qubits) {
    { state.init_state_within(qubits) } -> std::same_as<size_t>;
    state.widen_to(qubits);
};

template <typename S>
concept ReusesStorage = requires(S& state, std::vector<std::complex<double>> spare) {
    state.reuse_storage(std::move(spare));
};

}  // namespace executor

template <typename S>
void QuantumState<S>::start_pass(size_t qubit_count) {
    m_backend.set_qubits_num(qubit_count);
    if constexpr (executor::KeepsReachedQubits<S>) {
        const size_t kept = m_backend.init_state_within(0);
        m_unreached_limit = kept < qubit_count ? qubit_count : 0;
    } else {
        m_backend.init_state();
    }
}

template <typename S>
void QuantumState<S>::reach_qubits(const std::vector<size_t>& targets, const std::vector<size_t>& controls) {
    if constexpr (executor::KeepsReachedQubits<S>) {
        if (m_unreached_limit == 0) {
            return;
        }
        size_t highest = *std::max_element(targets.begin(), targets.end());
        if (!controls.empty()) {
            highest = std::max(highest, controls.back());
        }
        if (highest < m_backend.qubits_num()) {
            return;
        }
        const size_t kept = std::min(highest + 1, m_unreached_limit);
        if (kept == m_unreached_limit) {
            m_unreached_limit = 0;
        }
        m_backend.widen_to(kept);
    }
}

template <typename S>
void QuantumState<S>::reach_all_qubits() {
    if constexpr (executor::KeepsReachedQubits<S>) {
        const size_t limit = std::exchange(m_unreached_limit, 0);
        if (limit != 0) {
            m_backend.widen_to(limit);
        }
    }
}

template <typename S>
void QuantumState<S>::process_gate(const QGate& gate) {
    interruption_point();
    const GateType type = gate.gate_type();
    if (!acts_on_state(type)) {
        return;
    }
    const bool dagger = gate.is_dagger() != m_traversal.dagger;
    std::vector<size_t> targets = gate.target_qubits();
    std::vector<size_t> controls =
        executor::merged_controls(gate.control_qubits(), m_traversal.control_stack);
    if (std::any_of(targets.begin(), targets.end(), [&controls](size_t target) {
            return std::binary_search(controls.begin(), controls.end(), target);
        })) {
        VANTOR3_THROW(machine_errors::repeated_qubits);
    }
    if (targets.empty()) {
        VANTOR3_THROW(machine_errors::no_targets);
    }
    reach_qubits(targets, controls);
    // The kernels test controls by bit masks: one beyond the state would silently never hold.
    if (!controls.empty() && controls.back() >= m_backend.qubits_num()) {
        throw std::runtime_error(machine_errors::control_beyond_state);
    }
    if (targets.size() == 1) {
        executor::FlatMatrix matrix = executor::row_major(gate.matrix(false));
        if (controls.empty()) {
            m_backend.apply_single_gate(targets[0], matrix, dagger, type);
        } else {
            m_backend.apply_single_gate_with_control(targets[0], controls, matrix, dagger, type);
        }
    } else if (targets.size() == 2) {
        executor::FlatMatrix matrix = executor::row_major(gate.matrix(false));
        if (controls.empty()) {
            m_backend.apply_double_gate(targets[0], targets[1], matrix, dagger, type);
        } else {
            m_backend.apply_double_gate_with_control(targets[0], targets[1], controls, matrix, dagger, type);
        }
    } else {
        // The dense kernels read bit j of the matrix index as the j-th smallest target.
        executor::FlatMatrix matrix = executor::row_major(gate.matrix_expanded());
        if (controls.empty()) {
            m_backend.apply_gate(targets, matrix, dagger);
        } else {
            m_backend.apply_control_gate(targets, controls, matrix, dagger);
        }
    }
}

template <typename S>
void QuantumState<S>::process_karus(const Karus& karus) {
    reach_all_qubits();
    executor::KrausChannel channel = executor::kraus_channel(karus);
    auto& operators = channel.operators;
    // ||psi||^2, read only when a weight is small enough for the state's norm to decide whether it counts.
    double squared_norm = -1.0;
    const auto weight_of = [&](size_t i) {
        executor::FlatMatrix probe = operators[i];
        const double weight = m_backend.get_expectation_value(channel.qubits, probe);
        if (!(weight > 0.0)) {
            return 0.0;
        }
        if (weight > executor::kraus_weight_floor) {
            return weight;
        }
        if (squared_norm < 0.0) {
            executor::FlatMatrix identity = executor::identity_matrix(channel.qubits.size());
            squared_norm = m_backend.get_expectation_value(channel.qubits, identity);
        }
        // A state that incomplete Kraus sets have shrunk keeps the branches that are large beside it.
        return weight > executor::kraus_weight_floor * std::min(squared_norm, 1.0) ? weight : 0.0;
    };
    const auto without_weight = [&karus] {
        return std::runtime_error(machine_errors::kraus_without_weight(karus.qubits()));
    };
    if (operators.size() == 1) {
        // Applied unscaled, so an incomplete operator shrinks the state; one that annihilates it would leave
        // nothing to normalise or measure.
        if (weight_of(0) == 0.0) {
            throw without_weight();
        }
        m_backend.apply_gate(channel.qubits, operators[0], false);
        return;
    }
    // One draw picks the first operator whose cumulative weight exceeds it; weights are computed only
    // that far.
    const double u = random_generator19937(0.0, 1.0);
    std::vector<double> weights;
    double cumulative = 0.0;
    size_t chosen = operators.size();
    for (size_t i = 0; i < operators.size() && chosen == operators.size(); ++i) {
        weights.push_back(weight_of(i));
        cumulative += weights[i];
        if (weights[i] > 0.0 && cumulative > u) {
            chosen = i;
        }
    }
    if (chosen == operators.size()) {
        // The draw lies beyond the total weight, by rounding or because the channel loses weight: the
        // last operator of positive weight takes it.
        const auto last = std::find_if(weights.rbegin(), weights.rend(), [](double w) { return w > 0.0; });
        if (last == weights.rend()) {
            throw without_weight();
        }
        chosen = static_cast<size_t>(weights.rend() - last) - 1;
    }
    executor::FlatMatrix applied = operators[chosen];
    const double scale = 1.0 / std::sqrt(weights[chosen]);
    for (auto& entry : applied) {
        entry *= scale;
    }
    m_backend.apply_gate(channel.qubits, applied, false);
}

template <typename S>
void QuantumState<S>::process_measure(const QMeasure& measure) {
    if (m_traversal.optimize_measure) {
        pre_process_measure(measure);
        return;
    }
    reach_all_qubits();
    const bool outcome = m_backend.apply_measure(measure.get_qubit());
    m_result.cbit_values[measure.get_cbit().index] =
        executor::read_out_bit(measure.get_read_out_probs(), outcome);
}

template <typename S>
std::vector<bool> QuantumState<S>::get_cbit_vals(std::vector<size_t>& cbits) {
    std::vector<bool> values;
    values.reserve(cbits.size());
    for (size_t cbit : cbits) {
        const auto stored = m_result.cbit_values.find(cbit);
        values.push_back(stored != m_result.cbit_values.end() && stored->second);
    }
    return values;
}

template <typename S>
void QuantumState<S>::init_state(const std::vector<std::complex<double>>& amplitudes) {
    if (amplitudes.size() < 2) {
        return;
    }
    m_unreached_limit = 0;
    m_backend.init_state(static_cast<size_t>(std::bit_width(amplitudes.size()) - 1), amplitudes);
}

template <typename S>
void QuantumState<S>::measure_noncollapsing(size_t shots) {
    checked_count("QuantumState::measure_noncollapsing", "shots", shots);
    const auto& measured = m_traversal.measured_qubits;
    const auto& cbits = m_traversal.measured_cbits;
    if (measured.empty() || shots == 0) {
        return;
    }
    // Two bits may receive one qubit: draw over each qubit once and give every bit its qubit's value.
    std::vector<size_t> distinct = measured;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<size_t> position_of_bit;
    for (size_t qubit : measured) {
        position_of_bit.push_back(static_cast<size_t>(
            std::lower_bound(distinct.begin(), distinct.end(), qubit) - distinct.begin()));
    }
    const std::vector<executor::OutcomeCount> drawn =
        executor::sample_outcome_counts(m_result.get_prob_list(distinct), shots);
    const auto store_bits_of = [&](size_t outcome) {
        for (size_t i = 0; i < measured.size(); ++i) {
            m_result.cbit_values[cbits[i]] = ((outcome >> position_of_bit[i]) & 1U) != 0;
        }
    };
    // Every measured bit now has its entry, so the place of each in a key is fixed: one key per distinct
    // outcome is written over a copy of the current one. The bits left behind are those of the last shot.
    store_bits_of(drawn.front().outcome);
    std::string key;
    std::vector<size_t> place_of_bit;
    for (auto bit = m_result.cbit_values.rbegin(); bit != m_result.cbit_values.rend(); ++bit) {
        key.push_back(bit->second ? '1' : '0');
    }
    for (size_t cbit : cbits) {
        const auto rank = std::distance(m_result.cbit_values.begin(), m_result.cbit_values.find(cbit));
        place_of_bit.push_back(m_result.cbit_values.size() - 1 - static_cast<size_t>(rank));
    }
    std::unordered_map<std::string, size_t> counts;
    counts.reserve(drawn.size());
    for (const auto& [outcome, count] : drawn) {
        for (size_t i = 0; i < measured.size(); ++i) {
            key[place_of_bit[i]] = ((outcome >> position_of_bit[i]) & 1U) != 0 ? '1' : '0';
        }
        // Qubits measured into one bit can give two outcomes the same key.
        counts[key] += count;
    }
    store_bits_of(drawn.back().outcome);
    m_result.store_counts(std::move(counts), shots);
}

template <typename S>
void QuantumState<S>::run_passes(const QProg& prog, size_t qubit_count, size_t shots, NoiseModel model) {
    if (prog.control_flow()) {
        this->set_optimize_status(false);
    }
    this->pre_process_program(prog);

    QResult& result = this->m_result;
    result.qubits.resize(qubit_count);
    for (size_t q = 0; q < qubit_count; ++q) {
        result.qubits[q] = q;
    }
    result.shots = 0;
    result.cbit_values.clear();
    result.counts.clear();

    auto& backend = this->m_backend;
    const auto run_pass = [&](const QProg& pass) {
        // The last pass's final state is replaced anyway: its memory carries the new one.
        if constexpr (executor::ReusesStorage<S>) {
            backend.reuse_storage(std::move(result.final_state));
        }
        this->start_pass(qubit_count);
        try {
            this->process_program(pass);
        } catch (...) {
            this->reach_all_qubits();
            throw;
        }
        this->reach_all_qubits();
        result.final_state = backend.get_state_vector();
    };
    if (model.is_enabled()) {
        // Every shot is its own trajectory: the rewriter draws that shot's Pauli errors, and the walk of
        // its output draws the Kraus branches and read-out values. The rewriter belongs to this run, so
        // noisy runs on other threads cannot disturb it.
        this->set_optimize_status(false);
        NoiseCircuit rewriter(std::move(model));
        for (size_t shot = 0; shot < shots; ++shot) {
            run_pass(rewriter.rewrite(prog));
            result.store_measure_result();
        }
        return;
    }
    if (this->is_optimize_measure()) {
        run_pass(prog);
        this->measure_noncollapsing(shots);
        return;
    }
    for (size_t shot = 0; shot < shots; ++shot) {
        run_pass(prog);
        result.store_measure_result();
    }
}

}  // namespace Vantor3
