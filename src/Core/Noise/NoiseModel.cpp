/*
 * Stores noise per gate type. m_single_gate_errors holds (type, qubit, errors) entries and
 * m_double_gate_errors holds (type, qubit, qubit, errors) entries, with -1 meaning every qubit.
 * m_single_gate_qubits and m_double_gate_qubits keep the sorted qubit list registered for each
 * type, where an empty list means every qubit. add_quantum_error merges that list and appends the
 * error through set_*_gate_error and update_error_tuple. check consults only the lists and
 * get_quantum_error only the entries, so callers test check before fetching. Read-out matrices sit
 * in a map keyed by qubit, or by -1 for every qubit.
 */
#include "Core/Noise/NoiseModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>

#include "Core/Noise/NoiseUtils.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Noise/NoiseErrors.h"
#include "Core/QuantumCircuit/QuantumGate/ReadOutMatrix.h"

namespace Vantor3 {

namespace {

// Entries store qubits as int; a larger index would silently alias another qubit.
void check_qubit_range(const std::vector<size_t>& qubits) {
    for (size_t qubit : qubits) {
        if (qubit > static_cast<size_t>(INT_MAX)) {
            throw std::invalid_argument(noise_errors::model_qubit_out_of_range);
        }
    }
}

// A look-up reads the first qubit of a single-qubit gate and the first two of any other.
void check_lookup_qubits(GateType type, const std::vector<size_t>& qubits) {
    if (qubits.size() < (is_single_gate(type) ? 1u : 2u)) {
        throw std::invalid_argument(noise_errors::model_too_few_qubits);
    }
}

bool contains(const std::vector<size_t>& list, size_t qubit) {
    return std::find(list.begin(), list.end(), qubit) != list.end();
}

// Joins the qubits registered earlier to the new ones, sorted and each once: {3, 1} with {1, 0}
// gives {0, 1, 3}.
std::vector<size_t> merged(std::vector<size_t> qubits, const std::vector<size_t>& registered) {
    qubits.insert(qubits.end(), registered.begin(), registered.end());
    NoiseUtils::unique_vector(qubits);
    return qubits;
}

}  // namespace

void NoiseModel::add_quantum_error(const QuantumError& error, GateType type, std::vector<size_t> qubits) {
    // Each branch registers the errors first and stores the qubit list last, so a refused error
    // leaves the model as it was.
    if (is_single_gate(type)) {
        const auto found = m_single_gate_qubits.find(type);
        // The error is appended for every qubit of the merged list, earlier ones included. A new
        // empty list keeps the earlier qubits, so it becomes the -1 wildcard only when none were
        // registered before.
        qubits = merged(std::move(qubits),
                        found == m_single_gate_qubits.end() ? std::vector<size_t>{} : found->second);
        set_single_gate_error(type, error, qubits);
        m_single_gate_qubits[type] = std::move(qubits);
    } else if (is_double_gate(type)) {
        if (qubits.empty()) {
            // An empty list stores the error under the pair (-1, -1) and clears the registered
            // list, so check accepts every pair of this type.
            set_double_gate_error(type, error, {});
            m_double_gate_qubits[type].clear();
            return;
        }
        if (qubits.size() == 1) {
            // A single qubit names no pair.
            throw std::runtime_error(noise_errors::double_gate_qubits);
        }
        const auto found = m_double_gate_qubits.find(type);
        qubits = merged(std::move(qubits),
                        found == m_double_gate_qubits.end() ? std::vector<size_t>{} : found->second);
        set_double_gate_error(type, error, qubits);
        m_double_gate_qubits[type] = std::move(qubits);
    } else {
        VANTOR3_THROW(noise_errors::add_error_gate_type);
    }
}

void NoiseModel::add_quantum_error(const QuantumError& error, std::vector<GateType> types,
                                   std::vector<size_t> qubits) {
    // Works on a copy and assigns it back only after every type has succeeded, so a type refused
    // midway leaves the model unchanged.
    NoiseModel updated = *this;
    for (GateType type : types) {
        updated.add_quantum_error(error, type, qubits);
    }
    *this = std::move(updated);
}

void NoiseModel::add_all_qubit_quantum_error(const QuantumError& error, GateType type) {
    add_quantum_error(error, type, {});
}

void NoiseModel::add_all_qubit_quantum_error(const QuantumError& error, std::vector<GateType> types) {
    add_quantum_error(error, std::move(types), {});
}

void NoiseModel::add_read_out_error(const ReadOutMatrix& matrix, int qubit) {
    // -1 stands for every qubit; any other negative key would be stored and never looked up.
    if (qubit < -1) {
        throw std::invalid_argument(noise_errors::read_out_qubit_negative);
    }
    // Maps a wrong row count to one text and a wrong row size or row of probabilities to another;
    // a valid matrix falls through to the store.
    switch (read_out_fault(matrix)) {
        case ReadOutFault::none:
            break;
        case ReadOutFault::row_count:
            VANTOR3_THROW(noise_errors::read_out_arguments);
        case ReadOutFault::row_size:
        case ReadOutFault::row_probabilities:
            VANTOR3_THROW(noise_errors::single_read_out_arguments);
    }
    // Replaces any matrix stored earlier under the same key.
    m_read_out_errors[qubit] = matrix;
}

void NoiseModel::add_all_qubit_read_out_error(const ReadOutMatrix& matrix) { add_read_out_error(matrix, -1); }

void NoiseModel::set_single_gate_error(GateType type, const QuantumError& error,
                                       const std::vector<size_t>& qubits) {
    if (!is_single_gate(type)) {
        throw std::runtime_error(noise_errors::set_qubits);
    }
    check_qubit_range(qubits);
    if (qubits.empty()) {
        // The key -1 lets the entry match the gate on any qubit in get_quantum_error.
        update_error_tuple(type, -1, error);
        return;
    }
    for (size_t qubit : qubits) {
        update_error_tuple(type, static_cast<int>(qubit), error);
    }
}

void NoiseModel::set_double_gate_error(GateType type, const QuantumError& error,
                                       const std::vector<size_t>& qubits) {
    if (is_single_gate(type)) {
        throw std::runtime_error(noise_errors::set_qubits);
    }
    check_qubit_range(qubits);
    // Built before any entry changes; it refuses errors of more than one qubit.
    const QuantumError pair_error = error.tensor(error);
    if (qubits.empty()) {
        update_error_tuple(type, -1, -1, pair_error);
        return;
    }
    // Every unordered pair of the listed qubits, stored low first and each once: {2, 0, 1} gives
    // (0, 1), (0, 2) and (1, 2).
    std::set<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < qubits.size(); ++i) {
        for (size_t j = 0; j < qubits.size(); ++j) {
            if (i != j) {
                pairs.emplace(std::min(qubits[i], qubits[j]), std::max(qubits[i], qubits[j]));
            }
        }
    }
    for (const auto& [low, high] : pairs) {
        update_error_tuple(type, static_cast<int>(low), static_cast<int>(high), pair_error);
    }
}

void NoiseModel::update_error_tuple(GateType type, int qubit, const QuantumError& error) {
    if (!is_single_gate(type)) {
        throw std::runtime_error(noise_errors::update_error_tuple);
    }
    // Linear search: an entry with the same type and qubit takes the error at its end, otherwise a
    // new entry is added, so each entry's errors follow the order of the calls.
    for (auto& [entry_type, entry_qubit, errors] : m_single_gate_errors) {
        if (entry_type == type && entry_qubit == qubit) {
            errors.push_back(error);
            return;
        }
    }
    m_single_gate_errors.emplace_back(type, qubit, std::vector<QuantumError>{error});
}

void NoiseModel::update_error_tuple(GateType type, int qubit_a, int qubit_b, const QuantumError& error) {
    if (is_single_gate(type)) {
        throw std::runtime_error(noise_errors::update_error_tuple);
    }
    for (auto& [entry_type, entry_a, entry_b, errors] : m_double_gate_errors) {
        // Pairs arrive low first from set_double_gate_error, so an exact match is enough here.
        if (entry_type == type && entry_a == qubit_a && entry_b == qubit_b) {
            errors.push_back(error);
            return;
        }
    }
    m_double_gate_errors.emplace_back(type, qubit_a, qubit_b, std::vector<QuantumError>{error});
}

bool NoiseModel::is_enabled() const {
    // True as soon as any gate entry or read-out matrix exists.
    return !m_single_gate_errors.empty() || !m_double_gate_errors.empty() || !m_read_out_errors.empty();
}

bool NoiseModel::check(GateType type, std::vector<size_t> qubits) const {
    // Throws before qubits[0] or qubits[1] is read when the gate has too few qubits.
    check_lookup_qubits(type, qubits);
    const auto& registered = is_single_gate(type) ? m_single_gate_qubits : m_double_gate_qubits;
    const auto found = registered.find(type);
    if (found == registered.end()) {
        return false;
    }
    const auto& list = found->second;
    // An empty list means every qubit of this type.
    if (list.empty()) {
        return true;
    }
    // A two-qubit gate needs both of its first two qubits registered; any further qubits are not
    // looked at.
    return is_single_gate(type) ? contains(list, qubits[0])
                                : contains(list, qubits[0]) && contains(list, qubits[1]);
}

std::vector<QuantumError> NoiseModel::get_quantum_error(GateType type,
                                                        const std::vector<size_t>& qubits) const {
    check_lookup_qubits(type, qubits);
    // Widened to int64 so that comparing with the int entries, -1 included, never narrows a
    // size_t.
    const auto first = static_cast<std::int64_t>(qubits[0]);
    if (is_single_gate(type)) {
        for (const auto& [entry_type, entry_qubit, errors] : m_single_gate_errors) {
            // The first matching entry in insertion order wins, so a wildcard entry added before a
            // per-qubit one hides it.
            if (entry_type == type && (entry_qubit == -1 || entry_qubit == first)) {
                return errors;
            }
        }
    } else {
        const auto second = static_cast<std::int64_t>(qubits[1]);
        for (const auto& [entry_type, entry_a, entry_b, errors] : m_double_gate_errors) {
            const bool all_pairs = entry_a == -1 && entry_b == -1;
            const bool same_pair =
                (entry_a == first && entry_b == second) || (entry_a == second && entry_b == first);
            if (entry_type == type && (all_pairs || same_pair)) {
                return errors;
            }
        }
    }
    // Reached when no entry of this type matches the qubits.
    throw std::runtime_error(noise_errors::get_quantum_error);
}

}  // namespace Vantor3
