/*
 * QProg holds a list of operations, namely gates, circuits, Karus elements, measurements and
 * nested programs, with a type that can make it a branch or loop body. Every append goes through
 * append, which marks both register caches stale. Qubits are then rescanned only from scanned_ops
 * onward, while classical bits are rescanned over the whole list. get_prog builds typed programs:
 * if and else-if ones carry branch data whose conditions pair, in order, with bodies added by
 * add_condition_branch, and while ones keep their condition.
 */
#include "Core/QuantumCircuit/QProg.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/FirstSeenIndices.h"
#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/NameGenerator.h"
#include "Core/QuantumCircuit/Overloaded.h"

namespace Vantor3 {

namespace {

// Register sizes are int, so counts above INT_MAX are rejected.
int register_size(size_t qubit_count) {
    if (qubit_count > static_cast<size_t>(INT_MAX)) {
        throw std::invalid_argument(circuit_errors::program_too_large);
    }
    return static_cast<int>(qubit_count);
}
}  // namespace

// The default program reserves room for 2000 elements.
QProg::QProg() : m_quantum_register(0, "", {}), m_name(NameGenerator::generate("QProg")) {
    m_operations.reserve(2000);
}

// Only the size is set; the qubit list stays empty until the operations are scanned.
QProg::QProg(size_t qubit_count)
    : m_quantum_register(register_size(qubit_count), "", {}), m_name(NameGenerator::generate("QProg")) {}

// The whole circuit becomes a single element of the program.
QProg::QProg(const QCircuit& circuit)
    : m_quantum_register(0, "", {}), m_name(NameGenerator::generate("QProg")) {
    m_operations.emplace_back(circuit);
}

QProg::QProg(const QProg&) = default;
QProg::QProg(QProg&&) noexcept = default;
QProg& QProg::operator=(const QProg&) = default;
QProg& QProg::operator=(QProg&&) noexcept = default;
QProg::~QProg() = default;

// Only the flags are cleared. The cached lists stay, and later scans add to them.
void QProg::invalidate_caches() const {
    m_quantum_register.qubits_cached = false;
    m_classical_register.cbits_cached = false;
}

void QProg::reset_quantum_register() {
    m_quantum_register.qubits.clear();
    m_quantum_register.size = 0;
    m_quantum_register.qubits_cached = false;
    m_quantum_register.scanned_ops = 0;
}

QProg& QProg::append(QProgOperation element) {
    m_operations.push_back(std::move(element));
    invalidate_caches();
    return *this;
}

QProg& QProg::operator<<(const QGate& gate) { return append(gate); }

QProg& QProg::operator<<(const QCircuit& circuit) { return append(circuit); }

QProg& QProg::operator<<(const Karus& karus) { return append(karus); }

QProg& QProg::operator<<(const QMeasure& measure) { return append(measure); }

QProg& QProg::operator<<(const QProg& prog) {
    m_control_flow = m_control_flow || prog.m_control_flow;
    // The element is a copy made before the list grows, so `prog` may be this program itself.
    return append(prog);
}

void QProg::init_branch_data() { m_branch_data = BranchData{}; }

void QProg::clear_operations() {
    m_operations.clear();
    m_prog_type = QProgType::QPROG;
    m_branch_data.reset();
    m_while_condition.reset();
    m_control_flow = false;
    reset_quantum_register();
    m_classical_register = ClassicalRegister{};
}

// Reads only elements added since the last scan, starting at scanned_ops. FirstSeenIndices keeps
// earlier entries and ignores repeats. Size grows to cover the largest new index and never shrinks
// here.
void QProg::update_qubits_cache() const {
    if (m_quantum_register.qubits_cached) {
        return;
    }
    FirstSeenIndices listing(m_quantum_register.qubits);
    for (size_t i = m_quantum_register.scanned_ops; i < m_operations.size(); ++i) {
        const std::vector<size_t> touched =
            std::visit([](const auto& element) { return element.qubits(); }, m_operations[i]);
        for (size_t qubit : touched) {
            const size_t count = count_through(qubit, "QProg", "qubit");
            if (listing.add(qubit)) {
                m_quantum_register.size = std::max(m_quantum_register.size, count);
            }
        }
    }
    m_quantum_register.qubits_cached = true;
    m_quantum_register.scanned_ops = m_operations.size();
}

// Unlike qubits, this rescans the whole list each time. Only measurements and nested programs
// contribute bits, and bits already listed are skipped.
void QProg::update_cbits_cache() const {
    if (m_classical_register.cbits_cached) {
        return;
    }
    FirstSeenIndices listing(m_classical_register.cbits);
    auto add = [&listing](size_t bit) { listing.add(bit); };
    for (const auto& operation : m_operations) {
        if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            add(measure->get_cbit().index);
        } else if (const auto* prog = std::get_if<QProg>(&operation)) {
            for (size_t bit : prog->cbits()) {
                add(bit);
            }
        }
    }
    m_classical_register.cbits_cached = true;
}

std::vector<size_t> QProg::qubits() const {
    update_qubits_cache();
    return m_quantum_register.qubits;
}

size_t QProg::qubits_num() const {
    update_qubits_cache();
    return m_quantum_register.size;
}

std::vector<size_t> QProg::cbits() const {
    update_cbits_cache();
    return m_classical_register.cbits;
}

// Sized by the highest listed index, not by how many indices appear; an empty list gives 0.
size_t QProg::cbits_num() const {
    update_cbits_cache();
    const auto& bits = m_classical_register.cbits;
    return bits.empty() ? 0 : count_through(*std::max_element(bits.begin(), bits.end()), "QProg", "classical bit");
}

// Only top-level measurements, sorted and unique; nested programs are not searched.
std::vector<size_t> QProg::measure_qubits() const {
    std::set<size_t> qubits;
    for (const auto& operation : m_operations) {
        if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            qubits.insert(measure->get_qubit());
        }
    }
    return {qubits.begin(), qubits.end()};
}

std::vector<size_t> QProg::measure_cbits() const {
    std::set<size_t> bits;
    for (const auto& operation : m_operations) {
        if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            bits.insert(measure->get_cbit().index);
        }
    }
    return {bits.begin(), bits.end()};
}

// Copies of the top-level measurement elements, in program order.
std::vector<QProgOperation> QProg::get_measure_nodes() const {
    std::vector<QProgOperation> nodes;
    for (const auto& operation : m_operations) {
        if (std::holds_alternative<QMeasure>(operation)) {
            nodes.push_back(operation);
        }
    }
    return nodes;
}

// Type values below 0, equal to 2 or 3, or above 7 are rejected. If and else-if programs start
// with one empty branch under the condition, while programs store it, and other types ignore it.
QProg QProg::get_prog(QProgType type, const std::vector<size_t>& qubits, CBitConditionExpression condition) {
    const int kind = static_cast<int>(type);
    if (kind < 0 || kind == 2 || kind == 3 || kind > 7) {
        throw std::runtime_error(circuit_errors::program_type);
    }
    QProg prog;
    prog.m_prog_type = type;
    if (type == QProgType::QIF || type == QProgType::QELSEIF) {
        prog.init_branch_data();
        prog.add_condition_branch(std::move(condition), QProg());
    } else if (type == QProgType::QWHILE) {
        prog.m_while_condition = std::move(condition);
    }
    auto& reg = prog.m_quantum_register;
    FirstSeenIndices listing(reg.qubits);
    for (size_t qubit : qubits) {
        const size_t count = count_through(qubit, "QProg", "qubit");
        if (listing.add(qubit)) {
            reg.size = std::max(reg.size, count);
        }
    }
    // The declared qubits stand until the next append; the rescan then starts from the first element.
    reg.qubits_cached = true;
    return prog;
}

// Only programs with branch data accept branches. A condition equal to an earlier one throws
// before anything is added. The body is a copy flagged as control flow, and the k-th condition
// belongs to the k-th body added.
void QProg::add_condition_branch(CBitConditionExpression condition, const QProg& branch) {
    if (!m_branch_data) {
        throw std::runtime_error(circuit_errors::add_branch_not_branch);
    }
    auto& conditions = m_branch_data->conditions;
    // Equal hashes only suggest the same condition; equal bit texts decide it.
    const auto same = [&condition](const CBitConditionExpression& earlier) {
        return earlier.hash() == condition.hash() && earlier.to_string("") == condition.to_string("");
    };
    if (std::any_of(conditions.begin(), conditions.end(), same)) {
        throw std::runtime_error(circuit_errors::same_condition);
    }
    QProg body(branch);
    body.m_control_flow = true;
    m_operations.emplace_back(std::move(body));
    conditions.push_back(std::move(condition));
    invalidate_caches();
}

// Only checks that this is a branch program; nothing is changed.
void QProg::finished_branch() {
    if (!m_branch_data) {
        throw std::runtime_error(circuit_errors::finish_branch_not_branch);
    }
}

const std::vector<CBitConditionExpression>& QProg::branch_exps() const {
    if (!m_branch_data) {
        throw std::runtime_error(circuit_errors::branch_exps_not_branch);
    }
    return m_branch_data->conditions;
}

}  // namespace Vantor3
