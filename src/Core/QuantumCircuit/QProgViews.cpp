// The read-only views of a program: its operations flat or nested, its gate list, depth and counts, its
// circuit and its layers. The edits of a whole program (remap, fusion) are in QProgEdits.cpp.

#include <iterator>
#include <utility>

#include "Core/QuantumCircuit/GateListMetrics.h"
#include "Core/QuantumCircuit/OperationHandler.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

namespace {
void append_gates(std::vector<QProgOperation>& list, const QCircuit& circuit) {
    // The circuit's gate list is a fresh vector kept alive by the loop, so its gates are moved out
    // instead of copied.
    for (QGate& gate : circuit.gate_operations(false)) {
        list.emplace_back(std::move(gate));
    }
}

void append_all(std::vector<QProgOperation>& list, std::vector<QProgOperation>&& more) {
    // Move iterators move each operation out of `more` onto the end of the list, leaving `more`
    // holding moved-from elements.
    list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}
}  // namespace

// A program whose type is not QPROG returns its operations unchanged. For a QPROG program,
// circuits become their gates and nested QPROG programs are spliced in recursively. Nested
// programs of any other type are kept as single operations with their bodies untouched, so the
// result is flat only down to the first program of another type.
std::vector<QProgOperation> QProg::operations() const {
    if (m_prog_type != QProgType::QPROG) {
        return m_operations;
    }
    std::vector<QProgOperation> result;
    result.reserve(m_operations.size());
    for (const auto& operation : m_operations) {
        std::visit(Overloaded{[&result](const QCircuit& circuit) { append_gates(result, circuit); },
                              [&result, &operation](const QProg& prog) {
                                  if (prog.prog_type() == QProgType::QPROG) {
                                      append_all(result, prog.operations());
                                  } else {
                                      result.push_back(operation);
                                  }
                              },
                              [&result, &operation](const auto&) { result.push_back(operation); }},
                   operation);
    }
    return result;
}

// Unlike operations(), this replaces a nested program of another type with its flattened form, so
// circuits inside its body become gates too. It does not look at this program's own type.
std::vector<QProgOperation> QProg::flatten_operations() const {
    std::vector<QProgOperation> result;
    result.reserve(m_operations.size());
    for (const auto& operation : m_operations) {
        std::visit(Overloaded{[&result](const QCircuit& circuit) { append_gates(result, circuit); },
                              [&result](const QProg& prog) {
                                  if (prog.prog_type() == QProgType::QPROG) {
                                      append_all(result, prog.flatten_operations());
                                  } else {
                                      result.emplace_back(prog.flatten());
                                  }
                              },
                              [&result, &operation](const auto&) { result.push_back(operation); }},
                   operation);
    }
    return result;
}

// A QPROG program is rebuilt through operator<< from its flattened operations. Any other program
// keeps a copy of its fields, and each of its operations is flattened in turn.
QProg QProg::flatten() const {
    if (m_prog_type == QProgType::QPROG) {
        QProg result;
        for (const auto& operation : flatten_operations()) {
            std::visit([&result](const auto& element) { result << element; }, operation);
        }
        // The program built by << starts without this program's control flow, so it is copied
        // across.
        result.m_control_flow = m_control_flow;
        return result;
    }
    QProg result(*this);
    result.m_operations.clear();
    for (const auto& operation : m_operations) {
        // Every operation of a non-QPROG program is taken to be a QProg; std::get throws
        // std::bad_variant_access for any other alternative.
        result.m_operations.emplace_back(std::get<QProg>(operation).flatten());
    }
    return result;
}

std::vector<QGate> QProg::gate_operations(bool only_two_qubit) const {
    return OperationHandler::gate_operations(m_operations, only_two_qubit);
}

// The depth is measured over the gate list alone, so only what gate_operations returns counts
// toward it.
size_t QProg::depth(bool only_two_qubit) const { return gate_list_depth(gate_operations(only_two_qubit)); }

std::unordered_map<std::string, int> QProg::count_ops(bool only_two_qubit) const {
    return gate_list_counts(gate_operations(only_two_qubit));
}

QCircuit QProg::to_circuit() const {
    QCircuit circuit;
    // Only the gates that gate_operations returns reach the circuit, moved out of the temporary
    // list.
    for (QGate& gate : gate_operations(false)) {
        circuit << std::move(gate);
    }
    return circuit;
}

std::vector<std::vector<QProgOperation>> QProg::layers_of_operation(
    std::map<std::string, int> options) const {
    // The options map is taken by value and moved on, so callers passing a temporary pay no copy.
    return OperationHandler::layers_of_operation(m_operations, std::move(options));
}

}  // namespace Vantor3
