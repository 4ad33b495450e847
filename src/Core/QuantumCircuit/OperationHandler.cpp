#include "Core/QuantumCircuit/OperationHandler.h"

#include <stdexcept>

#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/Utilities/LayerSeparation.h"

namespace Vantor3 {

namespace {
// A gate has no setter for its qubit lists, so a renumbered gate is rebuilt through the constructor
// that made it; every other field is carried over.
QGate with_qubits(const QGate& gate, std::vector<size_t> targets, std::vector<size_t> controls) {
    QGate rebuilt;
    if (gate.gate_type() == GateType::ORACLE) {
        rebuilt = QGate(gate.oracle_matrix(), std::move(targets));
        rebuilt.control_in_place(controls);
    } else if (gate.name() == "unknown") {
        // A default-built gate has no targets and keeps the name "unknown".
        rebuilt.control_in_place(controls);
    } else {
        rebuilt = QGate(gate.gate_type(), std::move(targets), std::move(controls), gate.parameters());
    }
    rebuilt.set_dagger(gate.is_dagger());
    return rebuilt;
}

QMeasure with_indices(const QMeasure& measure, size_t qubit, size_t cbit) {
    QMeasure rebuilt{Qubit(qubit), CBit(cbit)};
    rebuilt.set_read_out_error(measure.get_read_out_probs());
    return rebuilt;
}

size_t mapped(const std::map<size_t, size_t>& map, size_t index) {
    const auto found = map.find(index);
    return found == map.end() ? index : found->second;
}

// Entry `index` of a remap vector, refused when past the end or negative.
size_t entry(const std::vector<int>& vector, size_t index, const char* what) {
    const int value = vector.at(index);
    if (value < 0) {
        throw std::invalid_argument(std::string(what) + " contains negative values.");
    }
    return static_cast<size_t>(value);
}

// For the state of nested programs (register caches, conditions): indices past the vector are not in
// use by any operation and keep their numbers.
size_t entry_or_same(const std::vector<int>& vector, size_t index) {
    return index < vector.size() && vector[index] >= 0 ? static_cast<size_t>(vector[index]) : index;
}

template <typename Map>
std::vector<size_t> map_all(const std::vector<size_t>& list, Map&& map) {
    std::vector<size_t> result;
    result.reserve(list.size());
    for (size_t index : list) {
        result.push_back(map(index));
    }
    return result;
}

void append_gates(std::vector<QProgOperation>& nodes, std::vector<QGate>&& gates) {
    for (QGate& gate : gates) {
        nodes.emplace_back(std::move(gate));
    }
}

bool open_completely(const std::map<std::string, int>& options) {
    const auto all = options.find("all");
    return all != options.end() && all->second != 0;
}
}  // namespace

template <typename Element>
std::vector<QGate> OperationHandler::gate_operations(const std::vector<Element>& list, bool only_two_qubit) {
    std::vector<QGate> gates;
    auto take_all = [&gates](std::vector<QGate>&& more) {
        gates.insert(gates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    for (const auto& element : list) {
        std::visit(Overloaded{[&](const QGate& gate) {
                                  if (!only_two_qubit || gate.qubits_num() == 2) {
                                      gates.push_back(gate);
                                  }
                              },
                              [&](const QCircuit& circuit) { take_all(circuit.gate_operations(only_two_qubit)); },
                              [&](const QProg& prog) { take_all(prog.gate_operations(only_two_qubit)); },
                              [](const Karus&) {}, [](const QMeasure&) {}},
                   element);
    }
    return gates;
}

template <typename Element>
void OperationHandler::remap(std::vector<Element>& list, const std::map<size_t, size_t>& qubit_map,
                             const std::map<size_t, size_t>& cbit_map) {
    auto new_qubit = [&qubit_map](size_t qubit) { return mapped(qubit_map, qubit); };
    auto new_cbit = [&cbit_map](size_t bit) { return mapped(cbit_map, bit); };
    for (auto& element : list) {
        std::visit(Overloaded{[&](QGate& gate) {
                                  gate = with_qubits(gate, map_all(gate.target_qubits(), new_qubit),
                                                     map_all(gate.control_qubits(), new_qubit));
                              },
                              [&](QCircuit& circuit) { circuit.remap(qubit_map); },
                              [&](Karus& karus) {
                                  karus = Karus(map_all(karus.qubits(), new_qubit), karus.karus_matrices());
                              },
                              [&](QMeasure& measure) {
                                  measure = with_indices(measure, new_qubit(measure.get_qubit()),
                                                         new_cbit(measure.get_cbit().index));
                              },
                              [&](QProg& prog) {
                                  remap(prog.m_operations, qubit_map, cbit_map);
                                  prog.remap_own_state(new_qubit, new_cbit);
                              }},
                   element);
    }
}

template <typename Element>
void OperationHandler::remap(std::vector<Element>& list, const std::vector<int>& qubit_vector,
                             const std::vector<int>& cbit_vector) {
    auto new_qubit = [&qubit_vector](size_t qubit) { return entry(qubit_vector, qubit, "remap_qubits"); };
    auto new_cbit = [&cbit_vector](size_t bit) { return entry(cbit_vector, bit, "remap_cbits"); };
    for (auto& element : list) {
        std::visit(Overloaded{[&](QGate& gate) {
                                  auto controls = map_all(gate.control_qubits(), new_qubit);
                                  auto targets = map_all(gate.target_qubits(), new_qubit);
                                  gate = with_qubits(gate, std::move(targets), std::move(controls));
                              },
                              [&](QCircuit& circuit) {
                                  std::map<size_t, size_t> qubit_map;
                                  for (size_t qubit : circuit.qubits()) {
                                      if (qubit >= qubit_vector.size()) {
                                          throw std::out_of_range("remap qubits size error.");
                                      }
                                      const size_t target = entry(qubit_vector, qubit, "remap_qubits");
                                      if (target != qubit) {
                                          qubit_map[qubit] = target;
                                      }
                                  }
                                  circuit.remap(qubit_map);
                              },
                              [&](Karus& karus) {
                                  karus = Karus(map_all(karus.qubits(), new_qubit), karus.karus_matrices());
                              },
                              [&](QMeasure& measure) {
                                  const size_t qubit = new_qubit(measure.get_qubit());
                                  const size_t bit = new_cbit(measure.get_cbit().index);
                                  measure = with_indices(measure, qubit, bit);
                              },
                              [&](QProg& prog) {
                                  remap(prog.m_operations, qubit_vector, cbit_vector);
                                  prog.remap_own_state(
                                      [&qubit_vector](size_t qubit) { return entry_or_same(qubit_vector, qubit); },
                                      [&cbit_vector](size_t bit) { return entry_or_same(cbit_vector, bit); });
                              }},
                   element);
    }
}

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
        return found == options.end() ? 0 : found->second;
    };
    auto append_expansion = [&nodes](std::vector<QProgOperation>&& more) {
        nodes.insert(nodes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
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
        nodes.emplace_back(QProg::get_prog(QProgType::QENDIF, qubits, CBitConditionExpression()));
    };
    for (const auto& element : list) {
        std::visit(Overloaded{[&](const QGate& gate) { nodes.emplace_back(gate); },
                              [&](const QMeasure& measure) { nodes.emplace_back(measure); },
                              [](const Karus&) {},
                              [&](const QCircuit& circuit) {
                                  const int depth = opening(circuit.name());
                                  if (depth == 0) {
                                      nodes.emplace_back(circuit);
                                  } else if (depth == 1) {
                                      append_gates(nodes, circuit.gate_operations(false));
                                  } else {
                                      // One level, with the circuit's own dagger and control marks applied.
                                      append_expansion(expand_circuit(circuit.operations_with_marks(), options));
                                  }
                              },
                              [&](const QProg& prog) {
                                  if (prog.prog_type() == QProgType::QIF) {
                                      expand_branches(prog);
                                      return;
                                  }
                                  if (prog.prog_type() != QProgType::QPROG) {
                                      nodes.emplace_back(prog);
                                      return;
                                  }
                                  const int depth = opening(prog.name());
                                  if (depth == 0) {
                                      nodes.emplace_back(prog);
                                  } else if (depth == 1) {
                                      append_gates(nodes, prog.gate_operations(false));
                                  } else {
                                      append_expansion(expand_circuit(prog.operations(), options));
                                  }
                              }},
                   element);
    }
    return nodes;
}

template <typename Element>
std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(const std::vector<Element>& list,
                                                                                std::map<std::string, int> options) {
    const std::vector<QProgOperation> nodes = expand_circuit(list, options);
    std::vector<std::vector<size_t>> qubit_sets;
    qubit_sets.reserve(nodes.size());
    for (const auto& node : nodes) {
        qubit_sets.push_back(std::visit(Overloaded{[](const QGate& gate) {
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
    for (const auto& positions : Utils::seperate_into_different_layers(qubit_sets)) {
        auto& layer = layers.emplace_back();
        layer.reserve(positions.size());
        for (size_t position : positions) {
            layer.push_back(nodes[position]);
        }
    }
    return layers;
}

template std::vector<QGate> OperationHandler::gate_operations(const std::vector<QCircuitOperation>&, bool);
template std::vector<QGate> OperationHandler::gate_operations(const std::vector<QProgOperation>&, bool);
template void OperationHandler::remap(std::vector<QCircuitOperation>&, const std::map<size_t, size_t>&,
                                      const std::map<size_t, size_t>&);
template void OperationHandler::remap(std::vector<QProgOperation>&, const std::map<size_t, size_t>&,
                                      const std::map<size_t, size_t>&);
template void OperationHandler::remap(std::vector<QCircuitOperation>&, const std::vector<int>&,
                                      const std::vector<int>&);
template void OperationHandler::remap(std::vector<QProgOperation>&, const std::vector<int>&,
                                      const std::vector<int>&);
template std::vector<QProgOperation> OperationHandler::expand_circuit(const std::vector<QCircuitOperation>&,
                                                                      std::map<std::string, int>&);
template std::vector<QProgOperation> OperationHandler::expand_circuit(const std::vector<QProgOperation>&,
                                                                      std::map<std::string, int>&);
template std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(
    const std::vector<QCircuitOperation>&, std::map<std::string, int>);
template std::vector<std::vector<QProgOperation>> OperationHandler::layers_of_operation(
    const std::vector<QProgOperation>&, std::map<std::string, int>);

}  // namespace Vantor3
