/*
 * Flattens circuit or program operation lists into program nodes and groups those nodes into
 * layers. expand_circuit walks the list once: it copies gates and measurements and drops Karus
 * entries. It turns each QIF program into QIF, QELSEIF or QELSE markers, each followed by its
 * expanded branch, and a closing QENDIF, and opens named circuits and plain programs as far as the
 * options map says. layers_of_operation runs that expansion, collects the qubits each node
 * touches, and lets Utils::seperate_into_different_layers group node positions into layers.
 */
#include <iterator>

#include "Core/QuantumCircuit/OperationHandler.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/Utilities/LayerSeparation.h"

namespace Vantor3 {

namespace {
// Moves each gate into its own node, keeping their order.
void append_gates(std::vector<QProgOperation>& nodes, std::vector<QGate>&& gates) {
    for (QGate& gate : gates) {
        nodes.emplace_back(std::move(gate));
    }
}

// A nonzero "all" entry overrides every per-name setting; a missing key or 0 leaves those settings
// in force.
bool open_completely(const std::map<std::string, int>& options) {
    const auto all = options.find("all");
    return all != options.end() && all->second != 0;
}
}  // namespace

// options is passed on to every recursive call, so nested circuits are looked up by their own
// names at each level.
template <typename Element>
std::vector<QProgOperation> OperationHandler::expand_circuit(const std::vector<Element>& list,
                                                             std::map<std::string, int>& options) {
    const bool completely = open_completely(options);
    std::vector<QProgOperation> nodes;
    // How far a circuit or plain program of this name is opened: 0 not, 1 completely, else one level.
    auto opening = [&options, completely](const std::string& name) {
        if (completely) {
            return 1;
        }
        const auto found = options.find(name);
        // A name missing from the map stays closed; any value other than 0 and 1, negative ones
        // included, opens one level.
        return found == options.end() ? 0 : found->second;
    };
    auto append_expansion = [&nodes](std::vector<QProgOperation>&& more) {
        nodes.insert(nodes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    // Condition i and body i share a position: entry i of the operation list must be a QProg, or
    // std::get throws. Branch bodies are always expanded, whatever the options say.
    auto expand_branches = [&](const QProg& prog) {
        const auto& conditions = prog.branch_exps();
        const std::vector<size_t> qubits = prog.qubits();
        for (size_t i = 0; i < conditions.size(); ++i) {
            if (i == 0) {
                nodes.emplace_back(QProg::get_prog(QProgType::QIF, qubits, conditions[0]));
            } else if (conditions[i].unconditional()) {
                nodes.emplace_back(QProg::get_prog(QProgType::QELSE, qubits, CBitConditionExpression()));
            } else {
                nodes.emplace_back(QProg::get_prog(QProgType::QELSEIF, qubits, conditions[i]));
            }
            const QProg& body = std::get<QProg>(prog.operation_list().at(i));
            append_expansion(expand_circuit(body.operations(), options));
        }
        // Each QIF block ends with one QENDIF marker, with or without an else branch.
        nodes.emplace_back(QProg::get_prog(QProgType::QENDIF, qubits, CBitConditionExpression()));
    };
    // A circuit or plain program: one node, its gates, or the expansion of its list one level down.
    auto open = [&](const auto& node, auto&& one_level) {
        const int depth = opening(node.name());
        if (depth == 0) {
            nodes.emplace_back(node);
        } else if (depth == 1) {
            // Replaced by the flat gate list that gate_operations(false) returns for the node.
            append_gates(nodes, node.gate_operations(false));
        } else {
            // The children are expanded again with the same options, so each child is kept,
            // flattened or opened by its own name.
            append_expansion(expand_circuit(one_level(), options));
        }
    };
    for (const auto& element : list) {
        std::visit(
            Overloaded{[&](const QGate& gate) { nodes.emplace_back(gate); },
                       [&](const QMeasure& measure) { nodes.emplace_back(measure); }, [](const Karus&) {},
                       [&](const QCircuit& circuit) {
                           // One level applies the circuit's own dagger and control marks.
                           open(circuit, [&circuit] { return circuit.operations_with_marks(); });
                       },
                       [&](const QProg& prog) {
                           // Conditional blocks are always unrolled into markers; program kinds
                           // other than QIF and QPROG stay whole.
                           if (prog.prog_type() == QProgType::QIF) {
                               expand_branches(prog);
                               return;
                           }
                           if (prog.prog_type() != QProgType::QPROG) {
                               nodes.emplace_back(prog);
                               return;
                           }
                           open(prog, [&prog] { return prog.operations(); });
                       }},
            element);
    }
    return nodes;
}

template <typename Element>
std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(
    const std::vector<Element>& list, std::map<std::string, int> options) {
    // options arrives as a copy, so the expansion works on this copy and not on the caller's map.
    const std::vector<QProgOperation> nodes = expand_circuit(list, options);
    std::vector<std::vector<size_t>> qubit_sets;
    qubit_sets.reserve(nodes.size());
    for (const auto& node : nodes) {
        // For gates and circuits, control qubits count among the qubits a node touches.
        qubit_sets.push_back(
            std::visit(Overloaded{[](const QGate& gate) {
                                      auto qubits = gate.qubits();
                                      auto controls = gate.control_qubits();
                                      qubits.insert(qubits.end(), controls.begin(), controls.end());
                                      return qubits;
                                  },
                                  [](const QCircuit& circuit) {
                                      auto qubits = circuit.qubits();
                                      auto controls = circuit.control_qubits();
                                      qubits.insert(qubits.end(), controls.begin(), controls.end());
                                      return qubits;
                                  },
                                  [](const auto& other) { return other.qubits(); }},
                       node));
    }
    std::vector<std::vector<QProgOperation>> layers;
    // Each returned group of positions becomes one layer, in the order given; nodes are copied out
    // of the expanded list.
    for (const auto& positions : Utils::seperate_into_different_layers(qubit_sets)) {
        auto& layer = layers.emplace_back();
        layer.reserve(positions.size());
        for (size_t position : positions) {
            layer.push_back(nodes[position]);
        }
    }
    return layers;
}

// The templates are defined in this file, so only these four instantiations link from other files.
template std::vector<QProgOperation> OperationHandler::expand_circuit(const std::vector<QCircuitOperation>&,
                                                                      std::map<std::string, int>&);
template std::vector<QProgOperation> OperationHandler::expand_circuit(const std::vector<QProgOperation>&,
                                                                      std::map<std::string, int>&);
template std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(
    const std::vector<QCircuitOperation>&, std::map<std::string, int>);
template std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(
    const std::vector<QProgOperation>&, std::map<std::string, int>);

}  // namespace Vantor3
