/*
 * Walks a program tree and hands each gate, Kraus operation and measure to a handler that
 * subclasses supply, because the base handlers throw. process_program dispatches branch, loop and
 * plain programs. Circuits are walked through walk_circuit, which keeps the current dagger flag
 * and control stack in m_traversal. A separate pre-pass over the same tree collects measured
 * qubits and classical bits and clears optimize_measure whenever a shot-by-shot walk is needed.
 * All of this shares m_traversal, so reset_traversal is needed before a fresh walk.
 */
#include "Core/QuantumCircuit/QProgProcessor.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <variant>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

bool all_set(const std::vector<bool>& values) {
    return std::all_of(values.begin(), values.end(), [](bool value) { return value; });
}

bool contains(const std::vector<size_t>& list, size_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void QProgProcessor::process_gate(const QGate&) { VANTOR3_THROW(circuit_errors::subclass_must_implement); }

void QProgProcessor::process_karus(const Karus&) { VANTOR3_THROW(circuit_errors::subclass_must_implement); }

void QProgProcessor::process_measure(const QMeasure&) {
    VANTOR3_THROW(circuit_errors::subclass_must_implement);
}

// Gives the values of the listed classical bits. Branches and loops treat their condition as
// holding when every value returned is true.
std::vector<bool> QProgProcessor::get_cbit_vals(std::vector<size_t>&) {
    VANTOR3_THROW(circuit_errors::subclass_must_implement);
}

// A circuit with no operations visits nothing. Under reverse, positions run from count-1 down to
// 0.
template <typename Visit>
void QProgProcessor::walk_circuit(const QCircuit& circuit, bool reverse, Visit&& visit) {
    const auto& operations = circuit.operations();
    const auto& marks = circuit.control_marks();
    const size_t stack_size = m_traversal.control_stack.size();
    const size_t count = operations.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t position = reverse ? count - 1 - step : step;
        // The first mark beyond a position holds every control that covers it.
        const auto covering = std::find_if(marks.begin(), marks.end(),
                                           [position](const auto& mark) { return mark.first > position; });
        if (covering != marks.end()) {
            m_traversal.control_stack.insert(m_traversal.control_stack.end(), covering->second.begin(),
                                             covering->second.end());
        }
        visit(position, operations[position]);
        // Shrinking back to the size saved at entry drops this position's controls, so they never
        // cover the next position or the caller.
        m_traversal.control_stack.resize(stack_size);
    }
}

void QProgProcessor::process_circuit(const QCircuit& circuit) {
    const bool enclosing_dagger = m_traversal.dagger;
    walk_circuit(circuit, enclosing_dagger,
                 [this, &circuit, enclosing_dagger](size_t position, const auto& operation) {
                     // The enclosing flag and the position's own flag cancel, so a daggered gate
                     // inside a daggered circuit runs undaggered: true != true is false.
                     m_traversal.dagger = enclosing_dagger != circuit.is_dagger(position);
                     std::visit(Overloaded{[this](const QGate& gate) { process_gate(gate); },
                                           [this](const QCircuit& nested) { process_circuit(nested); }},
                                operation);
                 });
    // Restored so that operations after this circuit see the enclosing flag again.
    m_traversal.dagger = enclosing_dagger;
}

void QProgProcessor::process_operation(const QProgOperation& operation) {
    std::visit(Overloaded{[this](const QGate& gate) { process_gate(gate); },
                          [this](const QCircuit& circuit) { process_circuit(circuit); },
                          [this](const Karus& karus) { process_karus(karus); },
                          [this](const QMeasure& measure) { process_measure(measure); },
                          [this](const QProg& prog) { process_program(prog); }},
               operation);
}

void QProgProcessor::process_operations(const std::vector<QProgOperation>& operations, bool reverse) {
    if (reverse) {
        std::for_each(operations.rbegin(), operations.rend(),
                      [this](const auto& op) { process_operation(op); });
    } else {
        std::for_each(operations.begin(), operations.end(),
                      [this](const auto& op) { process_operation(op); });
    }
}

void QProgProcessor::process_program(const QProg& prog) {
    switch (prog.prog_type()) {
        case QProgType::QIF:
            process_qif_prog(prog);
            break;
        case QProgType::QWHILE:
            process_qwhile_prog(prog);
            break;
        default:
            process_operations(prog.operation_list(), false);
            break;
    }
}

// Conditions and branches match by index, and only the first branch whose condition holds runs. An
// unconditional branch always holds, so it runs if it is reached; when no condition holds, nothing
// runs.
void QProgProcessor::process_qif_prog(const QProg& prog) {
    const auto& conditions = prog.branch_exps();
    const auto& branches = prog.operation_list();
    for (size_t n = 0; n < conditions.size(); ++n) {
        if (!conditions[n].unconditional()) {
            std::vector<size_t> cbits = conditions[n].cbits();
            if (!all_set(get_cbit_vals(cbits))) {
                continue;
            }
        }
        process_program(std::get<QProg>(branches.at(n)));
        return;
    }
}

// An empty loop returns before its condition is checked. The bits are read again before each run,
// and the run that reaches max_loop_times throws instead of reading them once more.
void QProgProcessor::process_qwhile_prog(const QProg& prog) {
    const auto& operations = prog.operation_list();
    if (operations.empty()) {
        return;
    }
    if (!prog.while_condition()) {
        throw std::runtime_error(circuit_errors::loop_without_condition);
    }
    std::vector<size_t> cbits = prog.while_condition()->cbits();
    const QProg& body = std::get<QProg>(operations.front());
    for (size_t runs = 1; all_set(get_cbit_vals(cbits)); ++runs) {
        process_program(body);
        if (runs == max_loop_times) {
            throw std::runtime_error(circuit_errors::loop_limit(max_loop_times));
        }
    }
}

void QProgProcessor::pre_process_operation(const QProgOperation& operation) {
    std::visit(Overloaded{[this](const QGate& gate) { pre_process_gate(gate); },
                          [this](const QCircuit& circuit) { pre_process_circuit(circuit); },
                          // A Kraus operation picks its branch at random: every shot must walk it.
                          [this](const Karus&) { m_traversal.optimize_measure = false; },
                          [this](const QMeasure& measure) { pre_process_measure(measure); },
                          [this](const QProg& prog) { pre_process_program(prog); }},
               operation);
}

// Stops at the first operation after optimize_measure has been cleared, since nothing can set it
// again.
void QProgProcessor::pre_process_program(const QProg& prog) {
    if (prog.prog_type() != QProgType::QPROG) {
        // Branches and loops read classical bits that only a measuring walk stores.
        m_traversal.optimize_measure = false;
        return;
    }
    for (const auto& operation : prog.operation_list()) {
        if (!m_traversal.optimize_measure) {
            return;
        }
        pre_process_operation(operation);
    }
}

void QProgProcessor::pre_process_circuit(const QCircuit& circuit) {
    walk_circuit(circuit, false, [this](size_t, const auto& operation) {
        if (!m_traversal.optimize_measure) {
            return;
        }
        std::visit(Overloaded{[this](const QGate& gate) { pre_process_gate(gate); },
                              [this](const QCircuit& nested) { pre_process_circuit(nested); }},
                   operation);
    });
}

// Before any measure there is nothing to test. Afterwards, a gate that touches a measured qubit
// through its controls, its targets or an enclosing circuit's controls clears the flag.
void QProgProcessor::pre_process_gate(const QGate& gate) {
    const auto& measured = m_traversal.measured_qubits;
    if (measured.empty()) {
        return;
    }
    const auto is_measured = [&measured](size_t qubit) { return contains(measured, qubit); };
    const auto& stack = m_traversal.control_stack;
    const std::vector<size_t> controls = gate.control_qubits();
    const std::vector<size_t> targets = gate.target_qubits();
    if (std::any_of(controls.begin(), controls.end(), is_measured) ||
        std::any_of(stack.begin(), stack.end(), is_measured) ||
        std::any_of(targets.begin(), targets.end(), is_measured)) {
        m_traversal.optimize_measure = false;
    }
}

// measured_cbits and measured_qubits are kept index-aligned; a classical bit measured a second
// time points at the newer qubit instead of adding an entry.
void QProgProcessor::pre_process_measure(const QMeasure& measure) {
    // Read-out errors are drawn per measured shot, which sampling from the final state does not do.
    if (measure.get_read_out_probs() != std::vector<std::vector<double>>{{1.0, 0.0}, {0.0, 1.0}}) {
        m_traversal.optimize_measure = false;
    }
    const size_t qubit = measure.get_qubit();
    const size_t cbit = measure.get_cbit().index;
    auto& cbits = m_traversal.measured_cbits;
    const auto found = std::find(cbits.begin(), cbits.end(), cbit);
    if (found != cbits.end()) {
        m_traversal.measured_qubits[static_cast<size_t>(found - cbits.begin())] = qubit;
    } else {
        cbits.push_back(cbit);
        m_traversal.measured_qubits.push_back(qubit);
    }
}

// Every walk and pre-pass starts from no dagger, no controls and optimize_measure true.
void QProgProcessor::reset_traversal() {
    m_traversal.dagger = false;
    m_traversal.control_stack.clear();
    m_traversal.optimize_measure = true;
    m_traversal.measured_qubits.clear();
    m_traversal.measured_cbits.clear();
}

}  // namespace Vantor3
