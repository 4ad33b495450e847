#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

class DeviceQPU;

// The GPU state-vector backend of the executor: the state lives on the GPUs of one DeviceQPU, which the
// backend owns and which reserves the devices at the first start. Bit q of an amplitude index is the
// value of qubit q; matrices are flat and row-major, the dagger flag apart. Construction fails with the
// device runtime's text when no device can be reached.
class QStateGPU {
  public:
    using Matrix = std::vector<std::complex<double>>;

    QStateGPU();
    ~QStateGPU();
    QStateGPU(const QStateGPU&) = delete;
    QStateGPU& operator=(const QStateGPU&) = delete;

    size_t qubits_num() const { return m_qubit_num; }
    void set_qubits_num(size_t n) { m_qubit_num = n; }
    // 2^n while an initial state is held, 0 otherwise.
    size_t get_qstate_size() const;

    // Per-shot start: the held initial state while one is held, |0...0> otherwise.
    void init_state();
    // Holds v as the initial state of every later init_state() and starts from it; the qubit count
    // becomes log2 of its size whatever n says, and a size that is no power of two (or below 2) is
    // refused with nothing changed. An empty v starts from |0...0> of n qubits and ends the holding.
    void init_state(size_t n, const std::vector<std::complex<double>>& v);
    // A copy of the device state; the devices keep it.
    std::vector<std::complex<double>> get_state_vector();

    // One- and two-qubit gates: the kind chooses the kernel. Two-qubit kinds read q0 as the low bit of
    // the matrix index (the control of CNOT, CU and CP).
    void apply_single_gate(size_t q, Matrix& matrix, bool dagger, GateType type);
    void apply_single_gate_with_control(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                        bool dagger, GateType type);
    void apply_double_gate(size_t q0, size_t q1, Matrix& matrix, bool dagger, GateType type);
    void apply_double_gate_with_control(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                        Matrix& matrix, bool dagger, GateType type);
    // A 2^k x 2^k matrix (at most 5 targets) whose index bit j is the j-th smallest target, whatever order
    // the targets are listed in, as on the CPU.
    void apply_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger);
    void apply_control_gate(std::vector<size_t>& targets, const std::vector<size_t>& controls, Matrix& matrix,
                            bool dagger);

    bool apply_measure(size_t q);
    void apply_reset(size_t q);
    void pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probs);
    // ||K psi||^2 for a row-major K on one qubit (2x2) or two (4x4, the first listed qubit as the low bit
    // of its index), evaluated on a host copy; the state is not changed.
    double get_expectation_value(std::vector<size_t> qubits, Matrix& K);
    // The devices choose their own parallelism; the executor's thread count does not apply.
    virtual void set_parallel_threads_size(size_t) {}

  private:
    std::vector<std::complex<double>> m_init_state;
    size_t m_qubit_num = 0;
    bool m_holding = false;
    std::unique_ptr<DeviceQPU> m_device;
};

}  // namespace Vantor3
