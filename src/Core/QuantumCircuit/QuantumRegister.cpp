/*
 * Builds a named register of qubits. An empty name is replaced by a numbered default, and an empty
 * qubit list is replaced by consecutive indices from zero. A given list must be exactly the
 * register's size.
 */
#include "Core/QuantumCircuit/QuantumRegister.h"

#include <atomic>
#include <cstdint>
#include <numeric>
#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {
// Registers are built on several threads at once (parallel tasks copy programs), so the counter is atomic.
std::atomic<std::uint64_t> default_name_counter{0};
}  // namespace

QuantumRegister::QuantumRegister(int size, std::string name, std::vector<size_t> qubits)
    : name(std::move(name)), size(static_cast<size_t>(size)) {
    if (size < 0) {
        throw std::invalid_argument(circuit_errors::register_negative_size);
    }
    if (!qubits.empty() && qubits.size() != this->size) {
        VANTOR3_THROW(circuit_errors::register_qubit_count);
    }
    if (this->name.empty()) {
        // Default names are numbered across all registers in the order they are built, so the
        // first unnamed one is "QuantumRegister0".
        this->name = "QuantumRegister" + std::to_string(default_name_counter.fetch_add(1));
    }
    if (qubits.empty()) {
        this->qubits.resize(this->size);
        // For example, a register of size 3 gets qubits {0, 1, 2}.
        std::iota(this->qubits.begin(), this->qubits.end(), size_t{0});
    } else {
        this->qubits = std::move(qubits);
    }
}

}  // namespace Vantor3
