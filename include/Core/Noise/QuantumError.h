#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Noise/NoiseUtils.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QCircuit.h"

namespace Vantor3 {

// Which form of a QuantumError the noisy walker uses.
enum class NoiseOpType : std::int32_t {
    KARUS_MATRICES = 1,
    PAULI_OPS = 2,
};

// One error channel on one or two qubits, in Kraus form, in Pauli form (Pauli string -> weight), or
// carrying both, the form in use being `error_type()`. Kraus matrices are flat and column-major.
class QuantumError {
  public:
    // Pauli form: keys over X, Y, Z, I; relative weights of a draw, non-negative with a positive sum.
    explicit QuantumError(const PauliWeights& ops);
    // Kraus form: matrices of one common size; completeness is not checked.
    explicit QuantumError(const KarusMatrices& karus_matrices);

    size_t qubit_num() const { return m_qubit_num; }
    NoiseOpType error_type() const { return m_error_type; }
    const PauliWeights& error_ops() const { return m_error_ops; }

    KarusMatrices karus_matrices() const { return m_karus_matrices; }
    KarusMatrices one_qubit_karus_matrices() const { return m_karus_matrices; }
    // Every K_i (x) K_j, simplified.
    KarusMatrices two_qubit_karus_matrices() const;
    // Replaces the Kraus list (and, when it is not empty, the qubit count); the form is kept.
    void set_karus_matrices(const KarusMatrices& karus_matrices);

    // The Kraus operation on these qubits. A one-qubit channel on two qubits acts on each of them
    // independently (K (x) K), as a one-qubit Pauli error does in `error_circuit`.
    Karus error_karus(const std::vector<size_t>& qubits) const;
    // The Pauli gates of one random draw from `error_ops`, in letter order, letter k on qubits[k];
    // 'I' gives no gate, so the circuit may be empty. One qubit needs a one-qubit error; two qubits
    // take a two-qubit error or a one-qubit error drawn independently on each.
    QCircuit error_circuit(const std::vector<size_t>& qubits) const;

    // this channel, then other
    QuantumError compose(const QuantumError& other) const;
    // other channel, then this; one-qubit errors only
    QuantumError expand(const QuantumError& other) const;
    // the channel applied twice
    void compose_inplace();
    void expand_inplace();
    // Two-qubit error, this on the first qubit and other on the second; one-qubit errors of one form.
    QuantumError tensor(const QuantumError& other) const;
    void tensor_inplace();

  private:
    static QuantumError tensor_of(const QuantumError& first, const QuantumError& second);

    size_t m_qubit_num = 0;
    NoiseOpType m_error_type = NoiseOpType::KARUS_MATRICES;
    KarusMatrices m_karus_matrices;
    PauliWeights m_error_ops;
};

}  // namespace Vantor3
