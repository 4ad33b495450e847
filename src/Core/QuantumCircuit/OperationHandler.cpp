/*
 * Collects gates from nested operation lists and renumbers the qubits and classical bits of each
 * operation in such a list. Gates and measurements are rebuilt, not edited, so remap replaces them
 * with copies built on the new numbers. Circuits renumber themselves, and programs are walked
 * recursively before their own registers and conditions are renumbered. The map form of remap
 * leaves unlisted indices alone; the vector form needs an entry for every index the operations
 * use, yet leaves nested program state past the vector unchanged. Oracle matrices follow a
 * renumbering so that reordered qubits keep their roles.
 */
#include "Core/QuantumCircuit/OperationHandler.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

namespace {
// Position of each listed qubit in the ascending order of the list; empty when a qubit repeats.
std::vector<size_t> ascending_ranks(const std::vector<size_t>& qubits) {
    // Rank is the number of listed qubits below this one. Example: {7,2,5} gives {2,0,1}; {3,3,1}
    // gives {1,1,0}, where the repeat shows as a repeated rank and the result is empty.
    std::vector<size_t> ranks;
    for (size_t qubit : qubits) {
        const auto below =
            std::count_if(qubits.begin(), qubits.end(), [qubit](size_t q) { return q < qubit; });
        ranks.push_back(static_cast<size_t>(below));
    }
    std::vector<size_t> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() ? ranks : std::vector<size_t>{};
}

// An oracle on three or more qubits is written over its qubits in ascending order, whatever the order of
// its list. When renumbering changes that order, the matrix's index bits move with their qubits, so the
// gate still acts on each qubit as before.
GateMatrix follow_renumbering(const GateMatrix& matrix, const std::vector<size_t>& old_targets,
                              const std::vector<size_t>& new_targets) {
    const size_t n = old_targets.size();
    // Left as is with fewer than three targets, 32 or more, or a matrix that is not 2^n square.
    if (n < 3 || n >= 32 || matrix.rows() != (Eigen::Index{1} << n) || matrix.cols() != matrix.rows()) {
        return matrix;
    }
    const std::vector<size_t> old_ranks = ascending_ranks(old_targets);
    const std::vector<size_t> new_ranks = ascending_ranks(new_targets);
    // Also left as is when a list repeats a qubit or the ascending order does not change, e.g.
    // {1,4,6} renamed to {0,2,3}.
    if (old_ranks.empty() || new_ranks.empty() || old_ranks == new_ranks) {
        return matrix;
    }
    // moved[i] carries each bit of i from its old rank to its new one. Example: old {0,1,2}, new
    // {5,3,1} give ranks {0,1,2} and {2,1,0}, so index 1 (001) goes to 4 (100) and 3 (011) to 6
    // (110).
    std::vector<Eigen::Index> moved(static_cast<size_t>(matrix.rows()), 0);
    for (Eigen::Index index = 0; index < matrix.rows(); ++index) {
        for (size_t j = 0; j < n; ++j) {
            moved[static_cast<size_t>(index)] |= ((index >> old_ranks[j]) & 1) << new_ranks[j];
        }
    }
    // The bit move maps indices one to one, so each entry of result is written exactly once.
    GateMatrix result(matrix.rows(), matrix.cols());
    for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
        for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
            result(moved[static_cast<size_t>(r)], moved[static_cast<size_t>(c)]) = matrix(r, c);
        }
    }
    return result;
}

// A gate has no setter for its qubit lists, so a renumbered gate is rebuilt through the constructor
// that made it; every other field is carried over.
QGate with_qubits(const QGate& gate, std::vector<size_t> targets, std::vector<size_t> controls) {
    // Oracles keep their matrix, reordered, and get their controls afterwards; the "unknown"
    // branch keeps only the new controls; other kinds go through the typed constructor with their
    // parameters.
    QGate rebuilt;
    if (gate.gate_type() == GateType::ORACLE) {
        const GateMatrix matrix = follow_renumbering(gate.oracle_matrix(), gate.target_qubits(), targets);
        rebuilt = QGate(matrix, std::move(targets));
        rebuilt.control_in_place(controls);
    } else if (gate.name() == "unknown") {
        // A default-built gate has no targets and keeps the name "unknown".
        rebuilt.control_in_place(controls);
    } else {
        rebuilt = QGate(gate.gate_type(), std::move(targets), std::move(controls), gate.parameters());
    }
    // Set last, because each assignment of a new QGate above starts from a fresh gate.
    rebuilt.set_dagger(gate.is_dagger());
    return rebuilt;
}

// Rebuilt on the new qubit and bit, with its read-out error probabilities copied over.
QMeasure with_indices(const QMeasure& measure, size_t qubit, size_t cbit) {
    QMeasure rebuilt{Qubit(qubit), CBit(cbit)};
    rebuilt.set_read_out_error(measure.get_read_out_probs());
    return rebuilt;
}

// Indices absent from the map keep their number, so an empty map changes nothing.
size_t mapped(const std::map<size_t, size_t>& map, size_t index) {
    const auto found = map.find(index);
    return found == map.end() ? index : found->second;
}

// Entry `index` of a remap vector, refused when past the end or negative.
size_t entry(const std::vector<int>& vector, size_t index, const char* what) {
    // vector.at throws std::out_of_range past the end, and a negative entry throws
    // invalid_argument naming the vector. Example: {2,0,1} maps 0 to 2, 1 to 0 and 2 to 1; index 3
    // throws.
    const int value = vector.at(index);
    if (value < 0) {
        throw std::invalid_argument(circuit_errors::remap_negative(what));
    }
    return static_cast<size_t>(value);
}

// For the state of nested programs (register caches, conditions): indices past the vector are not in
// use by any operation and keep their numbers.
size_t entry_or_same(const std::vector<int>& vector, size_t index) {
    // Negative entries count as unset here too, so those indices keep their numbers.
    return index < vector.size() && vector[index] >= 0 ? static_cast<size_t>(vector[index]) : index;
}

// Maps each index in order; the result has the list's length and holds repeats if the map produces
// them.
template <typename Map>
std::vector<size_t> map_all(const std::vector<size_t>& list, Map&& map) {
    std::vector<size_t> result;
    result.reserve(list.size());
    for (size_t index : list) {
        result.push_back(map(index));
    }
    return result;
}

}  // namespace

// only_two_qubit is tested at the leaves and passed down, so nested gates are filtered the same
// way; measurements and Karus entries give no gates.
template <typename Element>
std::vector<QGate> OperationHandler::gate_operations(const std::vector<Element>& list, bool only_two_qubit) {
    std::vector<QGate> gates;
    auto take_all = [&gates](std::vector<QGate>&& more) {
        gates.insert(gates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    for (const auto& element : list) {
        std::visit(
            Overloaded{[&](const QGate& gate) {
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
    // Qubits and bits missing from either map keep their number; circuits take only the qubit map.
    auto new_qubit = [&qubit_map](size_t qubit) { return mapped(qubit_map, qubit); };
    auto new_cbit = [&cbit_map](size_t bit) { return mapped(cbit_map, bit); };
    for (auto& element : list) {
        std::visit(Overloaded{[&](QGate& gate) {
                                  gate = with_qubits(gate, map_all(gate.target_qubits(), new_qubit),
                                                     map_all(gate.control_qubits(), new_qubit));
                              },
                              [&](QCircuit& circuit) { circuit.remap(qubit_map); },
                              [&](Karus& karus) {
                                  // Rebuilt with the same matrices on the mapped qubits.
                                  karus = Karus(map_all(karus.qubits(), new_qubit), karus.karus_matrices());
                              },
                              [&](QMeasure& measure) {
                                  measure = with_indices(measure, new_qubit(measure.get_qubit()),
                                                         new_cbit(measure.get_cbit().index));
                              },
                              [&](QProg& prog) {
                                  // Inner operations first, then the program's own register and
                                  // condition state, with the same mapping functions.
                                  remap(prog.m_operations, qubit_map, cbit_map);
                                  prog.remap_own_state(new_qubit, new_cbit);
                              }},
                   element);
    }
}

template <typename Element>
void OperationHandler::remap(std::vector<Element>& list, const std::vector<int>& qubit_vector,
                             const std::vector<int>& cbit_vector) {
    // Strict lookups: a missing or negative entry throws partway through, with earlier elements of
    // the list already renumbered.
    auto new_qubit = [&qubit_vector](size_t qubit) { return entry(qubit_vector, qubit, "remap_qubits"); };
    auto new_cbit = [&cbit_vector](size_t bit) { return entry(cbit_vector, bit, "remap_cbits"); };
    for (auto& element : list) {
        std::visit(
            Overloaded{[&](QGate& gate) {
                           auto controls = map_all(gate.control_qubits(), new_qubit);
                           auto targets = map_all(gate.target_qubits(), new_qubit);
                           gate = with_qubits(gate, std::move(targets), std::move(controls));
                       },
                       [&](QCircuit& circuit) {
                           std::map<size_t, size_t> qubit_map;
                           for (size_t qubit : circuit.qubits()) {
                               // Each circuit qubit must lie inside the vector; only qubits whose
                               // number changes go into the map, so an identity vector gives an
                               // empty map.
                               if (qubit >= qubit_vector.size()) {
                                   throw std::out_of_range(circuit_errors::remap_qubits_size);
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
                           // Nested operations are looked up strictly like the outer list; the
                           // program's own state uses entry_or_same, so indices past the vector
                           // keep their numbers.
                           remap(prog.m_operations, qubit_vector, cbit_vector);
                           prog.remap_own_state(
                               [&qubit_vector](size_t qubit) { return entry_or_same(qubit_vector, qubit); },
                               [&cbit_vector](size_t bit) { return entry_or_same(cbit_vector, bit); });
                       }},
            element);
    }
}

// Explicit instantiations for both element lists; no other element type links from other files.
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

}  // namespace Vantor3
