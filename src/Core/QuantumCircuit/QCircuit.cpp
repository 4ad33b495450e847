/*
 * QCircuit keeps an ordered list of gates and nested circuits, plus two overlays that are applied
 * lazily. Control marks pair a position with control qubits, and those controls apply to every
 * operation before that position. Dagger runs pair a length with a flag that says whether that
 * stretch of operations is inverted. Queries that need real gates build a marked copy through
 * operations_with_marks, and skip the copy when neither overlay exists. dagger_in_place first
 * writes uneven control marks into the operations, because reversing the list would otherwise
 * detach marks from what they cover. The qubit register is a cache rebuilt on demand and emptied
 * by remap and clear.
 */
#include "Core/QuantumCircuit/QCircuit.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/FirstSeenIndices.h"
#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/GateListMetrics.h"
#include "Core/QuantumCircuit/NameGenerator.h"
#include "Core/QuantumCircuit/OperationHandler.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QCircuitFusion.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/RemapCollisions.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/LayerSeparation.h"

namespace Vantor3 {

namespace {
// Linear scan over a vector, used where the vector's order must be kept.
bool contains(const std::vector<size_t>& list, size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

// The register starts empty and is filled from the operations when first queried.
QCircuit::QCircuit() : m_qreg(0, "", {}), m_name(NameGenerator::generate("QCircuit")) {}

// Counts above INT_MAX are rejected because QuantumRegister takes an int size.
QCircuit::QCircuit(size_t qubit_count) : QCircuit() {
    if (qubit_count > static_cast<size_t>(INT_MAX)) {
        throw std::invalid_argument(circuit_errors::circuit_too_large);
    }
    m_operations.reserve(100 * qubit_count);
    m_qreg = QuantumRegister(static_cast<int>(qubit_count), "", {});
}

// Each append marks the cached register stale so the next query rescans.
QCircuit& QCircuit::operator<<(QGate gate) {
    m_operations.emplace_back(std::move(gate));
    invalidate_qubits_cache();
    return *this;
}

QCircuit& QCircuit::operator<<(QCircuit circuit) {
    m_operations.emplace_back(std::move(circuit));
    invalidate_qubits_cache();
    return *this;
}

// Lists every qubit of every operation, both targets and the operations' own controls, in
// first-seen order. It raises m_qreg.size to cover each newly listed index. Mark controls are not
// scanned here; qubits() prepends them. Returns at once while the cache is valid.
void QCircuit::update_qubits_cache() const {
    if (m_qreg.qubits_cached) {
        return;
    }
    FirstSeenIndices listing(m_qreg.qubits);
    auto add = [this, &listing](const std::vector<size_t>& qubits) {
        for (size_t qubit : qubits) {
            const size_t count = count_through(qubit, "QCircuit", "qubit");
            if (listing.add(qubit)) {
                m_qreg.size = std::max(m_qreg.size, count);
            }
        }
    };
    for (const auto& operation : m_operations) {
        std::visit(
            [&add](const auto& element) {
                add(element.qubits());
                add(element.control_qubits());
            },
            operation);
    }
    m_qreg.qubits_cached = true;
}

const QuantumRegister& QCircuit::quantum_register() const {
    update_qubits_cache();
    return m_qreg;
}

// Mark controls come first, then the register's qubits in first-seen order.
std::vector<size_t> QCircuit::qubits() const {
    update_qubits_cache();
    std::vector<size_t> all = control_qubits();
    all.insert(all.end(), m_qreg.qubits.begin(), m_qreg.qubits.end());
    return all;
}

// The register list also holds the operations' own control qubits; only mark controls are left
// out.
std::vector<size_t> QCircuit::target_qubits() const {
    update_qubits_cache();
    return m_qreg.qubits;
}

// append_controls adds each batch to all marks, so the front mark holds every control ever
// appended. This includes controls added while the circuit was empty.
std::vector<size_t> QCircuit::control_qubits() const {
    return m_control_marks.empty() ? std::vector<size_t>{} : m_control_marks.front().second;
}

// Entries follow the order of gate_operations(false), with marks applied. A two-qubit gate with no
// controls gives its two targets; a controlled one gives its first target, then its first control.
// Gates over two qubits throw.
std::vector<std::vector<size_t>> QCircuit::get_qubits_of_gates() const {
    std::vector<std::vector<size_t>> result;
    for (const QGate& gate : gate_operations(false)) {
        const auto targets = gate.target_qubits();
        const auto controls = gate.control_qubits();
        if (gate.qubits_num() == 1) {
            result.push_back({targets[0]});
        } else if (gate.qubits_num() == 2) {
            result.push_back(controls.empty() ? std::vector<size_t>{targets[0], targets[1]}
                                              : std::vector<size_t>{targets[0], controls[0]});
        } else {
            throw std::runtime_error(circuit_errors::gate_qubits_beyond_two);
        }
    }
    return result;
}

// Marks sit in rising position order, and every later batch also went into earlier marks. The
// first mark past the position therefore holds all controls covering that operation. Example: op
// A, control {5}, op B, control {6} gives marks (1,{5,6}) and (2,{6}), so A gets {5,6} and B gets
// {6}. A mark at 0 is never returned. Null means the operation has no controls.
const std::vector<size_t>* QCircuit::covering_controls(size_t position) const {
    for (const auto& [mark_position, controls] : m_control_marks) {
        if (mark_position > position) {
            return &controls;
        }
    }
    return nullptr;
}

// Controls already in the front mark, or repeated in the input, are dropped, so each is added once
// when a parent's controls are pushed into this nested circuit.
void QCircuit::add_missing_controls(const std::vector<size_t>& qubits) {
    const std::vector<size_t> present = control_qubits();
    std::vector<size_t> missing;
    for (size_t qubit : qubits) {
        if (!contains(present, qubit) && !contains(missing, qubit)) {
            missing.push_back(qubit);
        }
    }
    append_controls(missing);
}

// A new mark is only opened when operations were added since the last mark. The batch then goes to
// every mark, so each mark's list holds all batches appended since that mark was created.
void QCircuit::append_controls(const std::vector<size_t>& qubits) {
    if (qubits.empty()) {
        return;
    }
    if (m_control_marks.empty() || m_control_marks.back().first != m_operations.size()) {
        m_control_marks.emplace_back(m_operations.size(), std::vector<size_t>{});
    }
    for (auto& mark : m_control_marks) {
        mark.second.insert(mark.second.end(), qubits.begin(), qubits.end());
    }
}

// Works on a copy so the stored circuit keeps its marks. Controls go on before the dagger runs.
// Each run covers the next length operations, and operations past the last run are left as they
// are.
std::vector<QCircuitOperation> QCircuit::operations_with_marks() const {
    std::vector<QCircuitOperation> marked = m_operations;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (const auto* controls = covering_controls(i)) {
            std::visit(Overloaded{[controls](QGate& gate) { gate.add_control_in_place(*controls); },
                                  [controls](QCircuit& circuit) { circuit.add_missing_controls(*controls); }},
                       marked[i]);
        }
    }
    size_t start = 0;
    for (const auto& [length, daggered] : m_dagger_marks) {
        if (daggered) {
            for (size_t i = start; i < start + length; ++i) {
                std::visit([](auto& element) { element.dagger_in_place(); }, marked[i]);
            }
        }
        start += length;
    }
    return marked;
}

// Rewrites the marks so they survive reversal. With no marks, or one mark covering every
// operation, nothing changes. Otherwise each operation gets its covering controls written into it,
// minus those shared by all.
void QCircuit::settle_partial_control_marks() {
    const size_t count = m_operations.size();
    bool uniform = true;
    // Compares pointers, so equal lists in different marks still count as uneven.
    for (size_t i = 1; i < count && uniform; ++i) {
        uniform = covering_controls(i) == covering_controls(0);
    }
    if (uniform) {
        return;
    }
    // Controls shared by every operation can stay a mark over the whole list.
    std::vector<size_t> common;
    // The last mark's list is contained in every earlier one. When it reaches the end, every
    // operation shares it; when it stops short, the operations after it have no controls and
    // nothing is common.
    if (m_control_marks.back().first == count) {
        common = m_control_marks.back().second;
    }
    // Controls added while the circuit was empty cover no operation; a mark at 0 keeps reporting them.
    std::vector<size_t> first_list;
    if (m_control_marks.front().first == 0) {
        const auto* widest = covering_controls(0);
        for (size_t qubit : m_control_marks.front().second) {
            // A qubit is kept if operation 0 lacks it, meaning it was added while the circuit was
            // empty, or if it is shared. This way control_qubits still reports the shared ones.
            if (widest == nullptr || !contains(*widest, qubit) || contains(common, qubit)) {
                first_list.push_back(qubit);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const auto* controls = covering_controls(i);
        if (controls == nullptr) {
            continue;
        }
        std::vector<size_t> own;
        for (size_t qubit : *controls) {
            if (!contains(common, qubit)) {
                own.push_back(qubit);
            }
        }
        std::visit(Overloaded{[&own](QGate& gate) { gate.add_control_in_place(own); },
                              [&own](QCircuit& circuit) { circuit.add_missing_controls(own); }},
                   m_operations[i]);
    }
    m_control_marks.clear();
    // first_list contains common as well, so only a longer list means there are empty-circuit
    // controls to keep.
    if (first_list.size() > common.size()) {
        m_control_marks.emplace_back(0, std::move(first_list));
    }
    if (!common.empty()) {
        m_control_marks.emplace_back(count, std::move(common));
    }
    // Operations now carry new controls, so the register must be rescanned.
    invalidate_qubits_cache();
}

// Flips every existing run, reverses the operations, and adds a true run for operations appended
// since the last dagger, which sat at the end before reversal. It then reverses the run list to
// match the new order. Example: [A,B] becomes [B,A] with run (2,true). After appending C and
// daggering again, the runs are (1,true),(2,false) over [C,A,B], so A and B are back in their
// original form.
QCircuit& QCircuit::dagger_in_place() {
    settle_partial_control_marks();
    for (auto& run : m_dagger_marks) {
        run.second = !run.second;
    }
    std::reverse(m_operations.begin(), m_operations.end());
    const size_t count = m_operations.size();
    if (m_daggered_count != count) {
        m_dagger_marks.emplace_back(count - m_daggered_count, true);
    }
    std::reverse(m_dagger_marks.begin(), m_dagger_marks.end());
    m_daggered_count = count;
    return *this;
}

QCircuit QCircuit::dagger_temp() const {
    QCircuit copy(*this);
    copy.dagger_in_place();
    return copy;
}

QCircuit QCircuit::dagger() const { return dagger_temp(); }

QCircuit& QCircuit::set_dagger(bool) { return dagger_in_place(); }

// Positions past every run, appended after the last dagger, are not inverted.
bool QCircuit::is_dagger(const size_t& position) const {
    size_t start = 0;
    for (const auto& [length, daggered] : m_dagger_marks) {
        if (position >= start && position < start + length) {
            return daggered;
        }
        start += length;
    }
    return false;
}

// Rejects any control the circuit already uses, as a target or a control. It throws before
// anything changes.
void QCircuit::control_in_place(const std::vector<size_t>& qubits) {
    const std::vector<size_t> used_list = this->qubits();
    const std::unordered_set<size_t> used(used_list.begin(), used_list.end());
    for (size_t qubit : qubits) {
        if (used.count(qubit) > 0) {
            throw std::runtime_error(circuit_errors::illegal_control(qubit));
        }
    }
    append_controls(qubits);
}

QCircuit& QCircuit::add_control_in_place(const std::vector<size_t>& qubits) {
    control_in_place(qubits);
    return *this;
}

QCircuit QCircuit::control(const std::vector<size_t>& qubits) const {
    QCircuit copy(*this);
    copy.control_in_place(qubits);
    return copy;
}

QCircuit QCircuit::control(size_t qubit) const { return control(std::vector<size_t>{qubit}); }

// Drops the marks only; controls already written into operations by settle_partial_control_marks
// stay.
void QCircuit::clear_control() { m_control_marks.clear(); }

// Empties the cached register so the next query rebuilds it from the operations.
void QCircuit::reset_register() {
    m_qreg.qubits.clear();
    m_qreg.size = 0;
    m_qreg.qubits_cached = false;
    m_qreg.scanned_ops = 0;
}

// Resetting m_daggered_count means operations appended later are covered by no run.
void QCircuit::clear() {
    m_operations.clear();
    m_control_marks.clear();
    m_dagger_marks.clear();
    m_daggered_count = 0;
    reset_register();
}

// With no overlays, the stored operations are already the real ones and no copy is made.
std::vector<QGate> QCircuit::gate_operations(bool only_two_qubit) const {
    if (m_control_marks.empty() && m_dagger_marks.empty()) {
        return OperationHandler::gate_operations(m_operations, only_two_qubit);
    }
    return OperationHandler::gate_operations(operations_with_marks(), only_two_qubit);
}

// Counts from the stored operations and recurses into nested circuits.
int QCircuit::num_2q_gate() const {
    int count = 0;
    for (const auto& operation : m_operations) {
        std::visit(Overloaded{[&count](const QGate& gate) { count += gate.qubits_num() == 2 ? 1 : 0; },
                              [&count](const QCircuit& circuit) { count += circuit.num_2q_gate(); }},
                   operation);
    }
    return count;
}

std::unordered_map<std::string, int> QCircuit::count_ops(bool only_two_qubit) const {
    return gate_list_counts(gate_operations(only_two_qubit));
}

size_t QCircuit::depth(bool only_two_qubit) const { return gate_list_depth(gate_operations(only_two_qubit)); }

std::vector<std::vector<size_t>> QCircuit::layers_of_gate() const {
    return Utils::seperate_into_different_layers(get_qubits_of_gates());
}

// Layer entries index the same gate_operations(false) list, so gates[index] is the gate the layer
// names.
std::vector<LayerOfGates> QCircuit::layer_of_gate_with_single_double_gates_seperated() const {
    const auto gates = gate_operations(false);
    const auto layers = layers_of_gate();
    std::vector<LayerOfGates> result;
    result.reserve(layers.size());
    for (const auto& layer : layers) {
        std::vector<size_t> single;
        std::vector<size_t> other;
        for (size_t index : layer) {
            (gates[index].qubits_num() == 1 ? single : other).push_back(index);
        }
        result.emplace_back(std::move(single), std::move(other));
    }
    return result;
}

std::vector<std::vector<QProgOperation>> QCircuit::layers_of_operation(
    std::map<std::string, int> options) const {
    if (m_control_marks.empty() && m_dagger_marks.empty()) {
        return OperationHandler::layers_of_operation(m_operations, std::move(options));
    }
    return OperationHandler::layers_of_operation(operations_with_marks(), std::move(options));
}

// All checks run before any change, and targets must be distinct. Qubits absent from the map keep
// their index. Marks are rewritten here because OperationHandler::remap only sees the operations;
// the register is then emptied and rebuilt on the next query.
QCircuit& QCircuit::remap(const std::map<size_t, size_t>& qubit_map) {
    std::set<size_t> targets;
    for (const auto& entry : qubit_map) {
        if (!targets.insert(entry.second).second) {
            throw std::invalid_argument(circuit_errors::remap_duplicate_bits(entry.second));
        }
    }
    check_indices(qubit_map, "QCircuit::remap", "qubit");
    check_remap_keeps_qubits_apart(*this, qubit_map);
    for (auto& mark : m_control_marks) {
        for (size_t& qubit : mark.second) {
            if (const auto found = qubit_map.find(qubit); found != qubit_map.end()) {
                qubit = found->second;
            }
        }
    }
    OperationHandler::remap(m_operations, qubit_map, {});
    reset_register();
    return *this;
}

// Maps the circuit's distinct qubits by rank. Example: used {7,3} with new {0,1,5} gives 3→0 and
// 7→1, and 5 goes unused. A list shorter than the used set throws. Negative or repeated entries
// throw even if unused. A circuit without qubits is returned unchanged after these checks.
QCircuit& QCircuit::remap(const std::vector<int>& new_qubits) {
    std::vector<size_t> used = qubits();
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    if (new_qubits.size() < used.size()) {
        VANTOR3_THROW(circuit_errors::remap_qubits_size);
    }
    if (std::any_of(new_qubits.begin(), new_qubits.end(), [](int qubit) { return qubit < 0; })) {
        throw std::invalid_argument(circuit_errors::remap_negative("remap_qubits"));
    }
    if (std::set<int>(new_qubits.begin(), new_qubits.end()).size() != new_qubits.size()) {
        throw std::invalid_argument(circuit_errors::remap_duplicates("remap_qubits"));
    }
    if (used.empty()) {
        return *this;
    }
    // The k-th smallest qubit goes to entry k; as a map, qubits of any size are handled alike.
    std::map<size_t, size_t> by_rank;
    for (size_t k = 0; k < used.size(); ++k) {
        by_rank.emplace(used[k], static_cast<size_t>(new_qubits[k]));
    }
    return remap(by_rank);
}

QCircuit& QCircuit::remap(std::initializer_list<int> new_qubits) {
    return remap(std::vector<int>(new_qubits));
}

// No slot is positive, so size_cost falls back to its built-in costs for every window size.
void QCircuit::fusion() {
    std::array<double, OCircuitFusion::size_cost_count> unset_costs;
    unset_costs.fill(-1.0);
    OCircuitFusion(1.8, unset_costs).fusion(*this);
}

}  // namespace Vantor3
