#pragma once

#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

#include "Core/Noise/QuantumError.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// The noise of a run: which errors follow which gate types on which qubits, and the read-out matrix
// of measurements per qubit. Row r of a read-out matrix holds the probabilities of reading 0 and 1
// when the outcome is r. Only single-qubit and two-qubit gate types carry errors; a two-qubit entry
// holds e (x) e for each registered one-qubit error e. Qubit -1 in an entry stands for every qubit.
class NoiseModel {
  public:
    using ReadOutMatrix = std::vector<std::vector<double>>;

    // An empty qubit list means every qubit (every pair, for a two-qubit type).
    void add_quantum_error(const QuantumError& error, GateType type, std::vector<size_t> qubits);
    void add_quantum_error(const QuantumError& error, std::vector<GateType> types,
                           std::vector<size_t> qubits);
    void add_all_qubit_quantum_error(const QuantumError& error, GateType type);
    void add_all_qubit_quantum_error(const QuantumError& error, std::vector<GateType> types);
    // Replaces an earlier matrix for the same qubit; qubit -1 serves every qubit without its own.
    void add_read_out_error(const ReadOutMatrix& matrix, int qubit);
    void add_all_qubit_read_out_error(const ReadOutMatrix& matrix);

    // The registration steps behind add_quantum_error.
    void set_single_gate_error(GateType type, const QuantumError& error, const std::vector<size_t>& qubits);
    void set_double_gate_error(GateType type, const QuantumError& error, const std::vector<size_t>& qubits);
    void update_error_tuple(GateType type, int qubit, const QuantumError& error);
    void update_error_tuple(GateType type, int qubit_a, int qubit_b, const QuantumError& error);

    bool is_enabled() const;
    // `qubits` is the gate's own qubit list, controls first (QGate::qubits()).
    bool check(GateType type, std::vector<size_t> qubits) const;
    // The errors of the first matching entry, in registration order.
    std::vector<QuantumError> get_quantum_error(GateType type, const std::vector<size_t>& qubits) const;
    const std::map<int, ReadOutMatrix>& read_out_errors() const { return m_read_out_errors; }

  private:
    std::map<GateType, std::vector<size_t>> m_single_gate_qubits;
    std::map<GateType, std::vector<size_t>> m_double_gate_qubits;
    std::map<int, ReadOutMatrix> m_read_out_errors;
    std::vector<std::tuple<GateType, int, std::vector<QuantumError>>> m_single_gate_errors;
    std::vector<std::tuple<GateType, int, int, std::vector<QuantumError>>> m_double_gate_errors;
};

}  // namespace Vantor3
