#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vantor3 {

// The qubits a circuit or program uses. Its owner treats it as a cache of the qubits its operations
// touch: `qubits_cached` says whether `qubits` and `size` are current, and programs rescan only the
// operations past `scanned_ops`.
struct QuantumRegister {
    // An empty qubit list means 0 .. size-1; a non-empty one must hold exactly `size` qubits. An empty
    // name is replaced by "QuantumRegister" and a process-wide number.
    QuantumRegister(int size, std::string name, std::vector<size_t> qubits);

    std::string name;
    size_t size;
    std::vector<size_t> qubits;
    bool qubits_cached = false;
    size_t scanned_ops = 0;
};

}  // namespace Vantor3
