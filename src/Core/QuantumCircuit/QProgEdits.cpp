// The edits of a whole program in place: remapping its qubits and classical bits, and gate fusion.

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/OperationHandler.h"
#include "Core/QuantumCircuit/QCircuitFusion.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/RemapCollisions.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {
// Walking each map in key order, the first value an earlier entry already maps to is refused.
void check_injective(const std::map<size_t, size_t>& map) {
    // insert reports false for a value already present, so {0→2, 1→2} throws naming 2 while the
    // entry for key 0 passes.
    std::set<size_t> values;
    for (const auto& entry : map) {
        if (!values.insert(entry.second).second) {
            throw std::invalid_argument(circuit_errors::remap_duplicate_bits(entry.second));
        }
    }
}

// Negative entries are checked before duplicates, so {-1, -1} reports the negative index; `what`
// only names the list in the message. A list such as {1, 1} makes a set of size 1 against a length
// of 2 and throws.
void check_new_indices(const std::vector<int>& indices, const std::string& what) {
    if (std::any_of(indices.begin(), indices.end(), [](int index) { return index < 0; })) {
        throw std::invalid_argument(circuit_errors::remap_negative(what));
    }
    if (std::set<int>(indices.begin(), indices.end()).size() != indices.size()) {
        throw std::invalid_argument(circuit_errors::remap_duplicates(what));
    }
}

// Takes the list by value, so the caller's vector keeps its order.
std::vector<size_t> sorted(std::vector<size_t> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The k-th used index goes to entry k of the new list.
std::map<size_t, size_t> by_rank(const std::vector<size_t>& used, const std::vector<int>& new_indices) {
    // The caller checks that new_indices is at least as long as used, and extra entries are
    // ignored: used {2, 5} with {7, 0, 3} gives 2→7 and 5→0, and the 3 goes nowhere.
    std::map<size_t, size_t> map;
    for (size_t k = 0; k < used.size(); ++k) {
        map.emplace(used[k], static_cast<size_t>(new_indices[k]));
    }
    return map;
}

// An index absent from the map keeps its number.
size_t mapped(const std::map<size_t, size_t>& map, size_t index) {
    const auto found = map.find(index);
    return found == map.end() ? index : found->second;
}
}  // namespace

// Renumbers the state held by the program itself rather than by its operations: branch and loop
// conditions, the quantum register, and the classical register. The operations are remapped
// separately, beforehand.
void QProg::remap_own_state(const std::function<size_t(size_t)>& new_qubit,
                            const std::function<size_t(size_t)>& new_cbit) {
    auto remap_condition = [&new_cbit](const CBitConditionExpression& condition) {
        // An unconditional expression has no bits to renumber and is returned as it is.
        if (condition.unconditional()) {
            return condition;
        }
        std::vector<size_t> bits = condition.cbits();
        std::transform(bits.begin(), bits.end(), bits.begin(), new_cbit);
        return CBitConditionExpression(std::move(bits));
    };
    if (m_branch_data) {
        for (auto& condition : m_branch_data->conditions) {
            condition = remap_condition(condition);
        }
    }
    if (m_while_condition) {
        m_while_condition = remap_condition(*m_while_condition);
    }
    auto& reg = m_quantum_register;
    std::transform(reg.qubits.begin(), reg.qubits.end(), reg.qubits.begin(), new_qubit);
    // The size is one past the highest qubit, so qubits {0, 4} give 5; an empty register gives 0.
    reg.size = reg.qubits.empty() ? 0 : *std::max_element(reg.qubits.begin(), reg.qubits.end()) + 1;
    std::map<size_t, size_t> bit_map;
    // Both bit lists pass through new_cbit into one map; emplace keeps the first entry for a bit
    // that appears in both.
    for (const auto* bits : {&m_classical_register.cbits, &m_classical_register.cbits_aux}) {
        for (size_t bit : *bits) {
            bit_map.emplace(bit, new_cbit(bit));
        }
    }
    m_classical_register.update_from_remap(bit_map);
}

QProg& QProg::remap(std::map<size_t, size_t> qubit_map, std::map<size_t, size_t> cbit_map) {
    // Every check and edit works on the copy flat, and *this is assigned only at the end, so a
    // check that throws leaves *this as it was.
    QProg flat = flatten();
    check_injective(qubit_map);
    check_injective(cbit_map);
    check_indices(qubit_map, "QProg::remap", "qubit");
    check_indices(cbit_map, "QProg::remap", "classical bit");
    check_remap_keeps_qubits_apart(flat, qubit_map);
    OperationHandler::remap(flat.m_operations, qubit_map, cbit_map);
    flat.remap_own_state([&qubit_map](size_t qubit) { return mapped(qubit_map, qubit); },
                         [&cbit_map](size_t bit) { return mapped(cbit_map, bit); });
    flat.reset_quantum_register();
    *this = std::move(flat);
    return *this;
}

QProg& QProg::remap(const std::vector<int>& new_qubits, const std::vector<int>& new_cbits) {
    const QProg flat = flatten();
    // Sorted ascending, so rank k is the k-th smallest index the program uses.
    const std::vector<size_t> used_qubits = sorted(flat.qubits());
    const std::vector<size_t> used_cbits = sorted(flat.cbits());
    // The new lists may be longer than the used indices, never shorter.
    if (new_qubits.size() < used_qubits.size()) {
        VANTOR3_THROW(circuit_errors::remap_qubits_size);
    }
    if (new_cbits.size() < used_cbits.size()) {
        VANTOR3_THROW(circuit_errors::remap_cbits_size);
    }
    check_new_indices(new_qubits, "remap_qubits");
    check_new_indices(new_cbits, "remap_cbits");
    // Unused indices keep their numbers, exactly as entries missing from a map do.
    return remap(by_rank(used_qubits, new_qubits), by_rank(used_cbits, new_cbits));
}

QProg& QProg::remap(std::initializer_list<int> new_qubits, std::initializer_list<int> new_cbits) {
    return remap(std::vector<int>(new_qubits), std::vector<int>(new_cbits));
}

// Every size cost slot is set to -1.0 before the fusion pass is built with 1.8, and the pass then
// edits *this in place.
void QProg::fusion() {
    std::array<double, OCircuitFusion::size_cost_count> unset_costs;
    unset_costs.fill(-1.0);
    OCircuitFusion(1.8, unset_costs).fusion(*this);
}

}  // namespace Vantor3
