#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QProgOperation.h"

namespace Vantor3 {

// The algorithms over operation lists, written once for both list shapes: `Element` is
// `QCircuitOperation` (a circuit's list) or `QProgOperation` (a program's list).
class OperationHandler {
  public:
    // Every gate in order, nested circuits (with their marks applied) and programs opened; with the
    // flag, only gates of exactly two qubits (controls plus targets).
    template <typename Element>
    static std::vector<QGate> gate_operations(const std::vector<Element>& list, bool only_two_qubit);

    // Renumbers qubits and classical bits in place; an index without an entry stays. Nested programs
    // follow completely: operations, branch and loop conditions and their cached registers.
    template <typename Element>
    static void remap(std::vector<Element>& list, const std::map<size_t, size_t>& qubit_map,
                      const std::map<size_t, size_t>& cbit_map);
    // Entry i of a vector is the new index of old index i; an index past the end is refused with
    // std::out_of_range. Circuit lists ignore the classical-bit vector.
    template <typename Element>
    static void remap(std::vector<Element>& list, const std::vector<int>& qubit_vector,
                      const std::vector<int>& cbit_vector);

    // The display expansion: circuits and plain programs opened as far as the options ask ("all"
    // non-zero: completely; otherwise by name, 0 not at all, 1 completely, other values one level, a
    // circuit's own dagger and control marks applied), branch programs turned into QIF / QELSEIF /
    // QELSE / QENDIF markers around their bodies, Kraus operations left out. Loop programs stay one
    // node.
    template <typename Element>
    static std::vector<QProgOperation> expand_circuit(const std::vector<Element>& list,
                                                      std::map<std::string, int>& options);

    // The expansion cut into layers of nodes that share no qubit.
    template <typename Element>
    static std::vector<std::vector<QProgOperation>> layers_of_operation(const std::vector<Element>& list,
                                                                        std::map<std::string, int> options);
};

}  // namespace Vantor3
