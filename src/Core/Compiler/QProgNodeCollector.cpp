/*
 * Collects parsed program nodes into a stack of open blocks, keeping beside each block a count of
 * the gates placed in it and a running total of nodes made, capped at max_nodes. Gates are checked
 * against the accepted names and the declared qubit total, then built through the creator
 * registered for their name; measures, barriers, if- and while-nodes go straight into the
 * innermost block. Closing a block folds its gates and circuits into one circuit, applies controls
 * and then dagger, and appends it to the enclosing block at a weight of its gates times its
 * controls. The totals given to set_qbit_total and set_cbit_total bound every later qubit and bit
 * check.
 */
#include "Core/Compiler/QProgNodeCollector.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

namespace VantorCompiler {

namespace Errors = CompilerParser::Errors;
using Vantor3::GateType;
using Vantor3::QCircuit;
using Vantor3::QGate;

namespace {

// Every spelling that add_qgate and entry_of accept; a name outside this list is refused before
// any creator is looked up, even when a creator exists for it.
const char* const accepted_names[] = {
    "H",       "T",         "S",           "X",        "Y",          "Z",       "I",       "X1",      "Y1",
    "Z1",      "P",         "PHASE",       "RX",       "RY",         "RZ",      "U0",      "U1",      "U2",
    "U3",      "U4",        "CZ",          "CNOT",     "CX",         "SWAP",    "ISWAP",   "CP",      "CU",
    "RXX",     "RYY",       "RZZ",         "RZX",      "TOFFOLI",    "CCX",     "SDG",     "SX",      "SXDG",
    "SXdg",    "sxdg",      "DCX",         "CS",       "cs",         "CSDG",    "CSdg",    "CCZ",     "ECR",
    "R",       "XXMinusYY", "xx_minus_yy", "XXPlusYY", "xx_plus_yy", "r",       "ecr",     "ccz",     "csdg",
    "dcx",     "sx",        "sdg",         "h",        "t",          "s",       "x",       "y",       "z",
    "i",       "id",        "x1",          "y1",       "z1",         "p",       "phase",   "rx",      "ry",
    "rz",      "u0",        "u1",          "u2",       "u3",         "u4",      "cz",      "cnot",    "cx",
    "swap",    "iswap",     "cp",          "rxx",      "ryy",        "rzz",     "rzx",     "toffoli", "ccx",
    "cu",      "v",         "V",           "W",        "w",          "CH",      "ch",      "crx",     "cry",
    "crz",     "CRX",       "CRY",         "CRZ",      "CSWAP",      "cswap",   "CSX",     "csx",     "CU1",
    "cu1",     "CU3",       "cu3",         "cphase",   "CPHASE",     "CY",      "C3X",     "C3SQRTX", "cy",
    "c3x",     "c3sqrtx",   "C4X",         "c4x",      "RC3X",       "RCCX",    "rc3x",    "rccx",    "TDG",
    "Sdg",     "tdg",       "Tdg",         "RPhi",     "RPHI",       "BARRIER", "barrier", "CR",      "cr",
    "SQISWAP", "ECHO",      "IDLE",
};

}  // namespace

// Starts with one open block, the outermost, with a gate count of zero; the block stack and the
// count stack are pushed and popped together, so they stay the same depth.
QProgNodeCollector::QProgNodeCollector(std::shared_ptr<Vantor3::DebugCallTree> callTree)
    : m_callTree(std::move(callTree)) {
    m_accepted_names.insert(std::begin(accepted_names), std::end(accepted_names));
    m_blocks.emplace_back();
    m_block_gates.push_back(0);
    prepare_create_gate_fun();
}

QProgNodeCollector::QProgNodeCollector() : QProgNodeCollector(nullptr) {}

// The innermost open block, which is the whole program once every nested block is closed.
std::vector<QProgNodeVariant>& QProgNodeCollector::get_nodes() { return m_blocks.back(); }

// Drops the innermost block's last node; its charge against max_nodes and the block's gate count
// are left as they were.
void QProgNodeCollector::pop_nodes() { m_blocks.back().pop_back(); }

bool QProgNodeCollector::is_supported(const std::string& name) const {
    return m_accepted_names.count(name) > 0;
}

// Alternate spellings are tried first, then the traits table by exact, case-sensitive name,
// skipping unnamed entries; e.g. "rphi" gives RPHI from the first list, and a name found in
// neither gives GATE_NOP.
GateType QProgNodeCollector::get_gate_type_by_name(std::string name) {
    // The traits table names neither the other spellings of RPHI nor the controlled rotations, which it
    // keeps as unnamed codes.
    static constexpr std::pair<std::string_view, GateType> other_names[] = {
        {"RPhi", GateType::RPHI}, {"rphi", GateType::RPHI}, {"CRX", GateType::CRX},
        {"CRY", GateType::CRY},   {"CRZ", GateType::CRZ},
    };
    for (const auto& [other_name, type] : other_names) {
        if (name == other_name) {
            return type;
        }
    }
    for (const Vantor3::GateTraits& traits : Vantor3::gate_traits_table) {
        if (!traits.name.empty() && traits.name == name) {
            return traits.type;
        }
    }
    return GateType::GATE_NOP;
}

// Bounding the total by max_nodes also bounds add_barrier_all_qbit, which builds one index per
// qubit.
void QProgNodeCollector::set_qbit_total(size_t total) {
    if (total > Errors::max_nodes) {
        throw Errors::register_too_large("QINIT", total);
    }
    m_qubit_total = total;
}

void QProgNodeCollector::set_cbit_total(size_t total) {
    if (total > Errors::max_nodes) {
        throw Errors::register_too_large("CREG", total);
    }
    m_cbit_total = total;
}

// Written as a subtraction so no sum can overflow; it relies on m_nodes_made never passing
// max_nodes, which charge keeps. E.g. with 3 nodes of room left, a count of 4 throws.
void QProgNodeCollector::ensure_room(size_t count) const {
    if (count > Errors::max_nodes - m_nodes_made) {
        throw Errors::too_many_nodes();
    }
}

void QProgNodeCollector::charge(size_t count) {
    ensure_room(count);
    m_nodes_made += count;
}

// Only a bare gate raises the block's gate count; a circuit from a closed block brings its gates
// in through end_add_block_qprog_nodes instead.
void QProgNodeCollector::append(QProgNodeVariant node, size_t weight) {
    charge(weight);
    if (std::holds_alternative<QGate>(node)) {
        ++m_block_gates.back();
    }
    m_blocks.back().push_back(std::move(node));
}

void QProgNodeCollector::call(const std::string& key, const std::vector<size_t>& qubits,
                              const std::vector<double>& params) {
    // at throws std::out_of_range for a name with no creator, which add_qgate turns into a
    // gate-creation error.
    m_create_gate_fun.at(key)(qubits, params);
}

// Checks run in order name, qubit indices, creation, so an unsupported name is reported even when
// its qubits are also out of range; any standard exception from building the gate is rethrown as a
// gate-creation error carrying its message.
void QProgNodeCollector::add_qgate(const std::string& name, const std::vector<size_t>& qubits,
                                   const std::vector<double>& params) {
    if (!is_supported(name)) {
        throw Errors::gate_not_supported(name);
    }
    check_qubits(qubits);
    try {
        call(name, qubits, params);
    } catch (const std::exception& error) {
        throw Errors::gate_creation_failed(error.what());
    }
}

// Looks the creator up once so repeated calls can skip the name checks; null when the name is not
// accepted or has no creator.
const QProgNodeCollector::GateEntry* QProgNodeCollector::entry_of(const std::string& name) const {
    const auto found = m_create_gate_fun.find(name);
    return is_supported(name) && found != m_create_gate_fun.end() ? &found->second : nullptr;
}

// The entry comes from entry_of, so only the qubit check and the creation remain.
void QProgNodeCollector::add_qgate(const GateEntry& entry, const std::vector<size_t>& qubits,
                                   const std::vector<double>& params) {
    check_qubits(qubits);
    try {
        entry(qubits, params);
    } catch (const std::exception& error) {
        throw Errors::gate_creation_failed(error.what());
    }
}

// Each index must be below the declared qubit total; e.g. with 3 qubits, index 3 is refused, and
// with a total of zero any index is. An empty list passes.
void QProgNodeCollector::check_qubits(const std::vector<size_t>& qubits) const {
    for (const size_t qubit : qubits) {
        if (qubit >= m_qubit_total) {
            throw Errors::too_few_qubits();
        }
    }
}

// The classical bit must be below the CREG total; e.g. with 2 bits, bit 2 throws.
void QProgNodeCollector::add_measure_literal(size_t qubit, size_t cbit) {
    if (cbit >= m_cbit_total) {
        throw Errors::too_few_cbits();
    }
    append(Vantor3::QMeasure(qubit, cbit));
}

// Room is checked before the index list is allocated, so a total that could not be charged never
// builds it; the list is 0, 1, up to total minus one.
void QProgNodeCollector::add_barrier_all_qbit() {
    ensure_room(m_qubit_total);
    std::vector<size_t> qubits(m_qubit_total);
    for (size_t q = 0; q < m_qubit_total; ++q) {
        qubits[q] = q;
    }
    add_barrier_literal(qubits);
}

void QProgNodeCollector::add_barrier_literal(const std::vector<size_t>& qubits) {
    check_qubits(qubits);
    // A barrier holds every qubit it names, so it counts as that many nodes.
    const size_t weight = std::max<size_t>(qubits.size(), 1);
    ensure_room(weight);
    append(Vantor3::QGateImplementation::getInstance().implement(GateType::BARRIER, qubits, {}, {}), weight);
}

// Always refuses, whatever the qubit: the message is printed and then thrown as unsupported input.
void QProgNodeCollector::add_reset_literal(size_t) {
    std::cerr << Errors::reset_not_supported;
    throw CompilerParser::UnsupportedInputError(Errors::reset_not_supported);
}

// Opens a nested block with its own gate count; each call needs a matching
// end_add_block_qprog_nodes.
void QProgNodeCollector::start_add_block_qprog_nodes() {
    m_blocks.emplace_back();
    m_block_gates.push_back(0);
}

// The weight is the gate count times the control count, taking at least one of each; e.g. 5 gates
// under 3 controls weigh 15, and an empty block weighs 1. The division test refuses a product that
// would pass max_nodes before it is formed.
size_t QProgNodeCollector::fold_weight(size_t gates, size_t controls) {
    const size_t factor = std::max<size_t>(controls, 1);
    if (gates > Errors::max_nodes / factor) {
        throw Errors::too_many_nodes();
    }
    return std::max<size_t>(gates * factor, 1);
}

// Room for the folded weight is checked before any node is moved out of the block, so a refusal
// leaves the block whole.
void QProgNodeCollector::end_add_block_qprog_nodes(const std::vector<size_t>& controls, bool dagger) {
    const size_t gates = m_block_gates.back();
    const size_t weight = fold_weight(gates, controls.size());
    ensure_room(weight);
    QCircuit circuit;
    for (QProgNodeVariant& node : m_blocks.back()) {
        if (auto* gate = std::get_if<QGate>(&node)) {
            circuit << std::move(*gate);
        } else if (auto* nested = std::get_if<QCircuit>(&node)) {
            circuit << std::move(*nested);
        } else {
            // Only gates and circuits can be folded; any other node in the block, such as a
            // measure, is refused.
            throw Errors::not_in_circuit();
        }
    }
    // Controls are applied before the dagger.
    if (!controls.empty()) {
        circuit.control_in_place(controls);
    }
    if (dagger) {
        circuit.dagger_in_place();
    }
    // The nested block is popped before the append so the circuit lands in the enclosing block;
    // its gate count then joins the enclosing count, so an outer control multiplies gates at every
    // depth. E.g. 2 gates under 3 controls weigh 6 here, and the outer block's count rises by 2.
    m_blocks.pop_back();
    m_block_gates.pop_back();
    append(std::move(circuit), weight);
    m_block_gates.back() += gates;
}

// If and while nodes are copied into shared ownership and charged at append's default weight.
void QProgNodeCollector::add_qif_literal(const QIFNode& node) { append(std::make_shared<QIFNode>(node)); }

void QProgNodeCollector::add_qwhile_literal(const QWhileNode& node) {
    append(std::make_shared<QWhileNode>(node));
}

}  // namespace VantorCompiler
