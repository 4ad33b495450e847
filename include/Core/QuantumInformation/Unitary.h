#pragma once

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumInformation/MatrixInterface.h"

namespace Vantor3::QuantumInformation {

// Something that describes the state of a quantum system.
class State {
  public:
    enum class SystemType : int {
        unspecified = 0,
        qubits = 1,
    };

    virtual ~State() = default;

    virtual void repair_dim() = 0;
    virtual Matrix<std::complex<double>> get_state_data() const = 0;
    virtual Matrix<std::complex<double>> get_density_matrix() const = 0;
    virtual int get_state_type() const = 0;
};

// The unitary matrix of a circuit or of a gate, computed in one of two ways:
// - from a circuit alone, by applying its gates to every basis column at once (GateListUnitary.h). Rows
//   and columns are in state-vector order (bit q of an index is qubit q) over the qubits 0 .. the
//   highest the circuit uses.
// - from an ordered qubit list and a gate or circuit, algebraically. Rows and columns are in list order:
//   the first listed qubit is the most significant bit. The list must hold each of 0 .. n-1 once.
// Every entry of the matrix is stored. The system type is carried for callers; no result depends on it.
class Unitary : public SquareMatrix<std::complex<double>>, public State {
  public:
    using Amplitudes = std::vector<std::complex<double>>;

    // Barriers and waits are left out, as a machine leaves them out; a gate controlled by one of its
    // targets fails with "Repeated qubit positions found.".
    Unitary(const QCircuit& circuit, State::SystemType type);
    Unitary(std::vector<size_t> all_qbits_with_order, const QGate& gate, State::SystemType type);
    Unitary(std::vector<size_t> all_qbits_with_order, const QCircuit& circuit, State::SystemType type);

    // One column: the final state of a one-shot run of the program on a fresh CPU machine that starts
    // from `init`.
    static void evolve_cols(QProg& prog, const Amplitudes& init, Amplitudes& out);

    // The gate's full matrix (controls and dagger applied) extended to every listed qubit, in list
    // order. A barrier gives the identity.
    static Matrix<std::complex<double>> from_gate(std::vector<size_t>& all_qbits_with_order,
                                                  const QGate& gate, State::SystemType type);
    // The product of the matrices of the circuit's gates, with its dagger and control marks applied, the
    // first gate rightmost; the identity for a circuit without gates.
    static Matrix<std::complex<double>> from_circuit(std::vector<size_t>& all_qbits_with_order,
                                                     const QCircuit& circuit, State::SystemType type);
    // The gate's full matrix over its qubits in ascending order (the lowest on bit 0), as a sparse matrix
    // with every entry stored.
    static Matrix<std::complex<double>> matrix_from_gate(const QGate& gate);
    // The 8 x 8 Toffoli matrix in list order: the first two listed qubits control an X on the third, so
    // it is the identity with rows 6 and 7 exchanged. Every entry is stored (kind tag 4).
    static Matrix<std::complex<double>> toffoli_matrix();
    // The greatest control or target qubit of the circuit's gates; 0 without gates.
    static size_t get_circuit_max_qbit_idx(const QCircuit& circuit);

    Eigen::MatrixXcd to_eigen() const;

    void repair_dim() override {}
    Matrix<std::complex<double>> get_state_data() const override;
    Matrix<std::complex<double>> get_density_matrix() const override;
    int get_state_type() const override { return state_type_unitary; }

  private:
    static constexpr int state_type_unitary = 2;

    void take_matrix(Matrix<std::complex<double>>&& matrix);
};

}  // namespace Vantor3::QuantumInformation
