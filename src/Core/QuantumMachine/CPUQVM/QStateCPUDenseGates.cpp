// The dense multi-qubit gates and the fused-gate kernels of QStateCPU: thin members that check their
// arguments once (GateArgumentChecks.h), leaving everything as it was when they throw, and hand the work to
// the kernel entries of KernelDispatch.h.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "Core/Kernels/GateArgumentChecks.h"
#include "Core/Kernels/KernelDispatch.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"

namespace Vantor3 {
namespace {

using Matrix = std::vector<std::complex<double>>;
using Kernels::KernelChoice;

// In calc-unitary mode the transpose is applied; the caller's matrix takes it only once the gate has gone
// through, so a rejected call leaves the matrix as it was too.
template <typename T>
void dense_gate_in_mode(std::vector<std::complex<T>>& state, size_t qubit_num, bool calc_unitary,
                        std::vector<size_t>& targets, const std::vector<size_t>& controls, Matrix& matrix,
                        bool dagger, KernelChoice choice) {
    // The check runs before anything changes, so a throw leaves the state as it was.
    Kernels::check_dense_gate_call(state.size(), qubit_num, targets, controls, matrix.size());
    if (!calc_unitary) {
        Kernels::apply_dense_gate<T>(state, qubit_num, targets, controls, matrix, dagger, choice);
        return;
    }
    // The transpose is taken row for column: a 2 x 2 matrix [a, b, c, d] becomes [a, c, b, d].
    Matrix transposed = QStateCPU<T>::vectorize_matrix(matrix);
    Kernels::apply_dense_gate<T>(state, qubit_num, targets, controls, transposed, dagger, choice);
    matrix = std::move(transposed);
}

// The portable kernel for exactly target_num targets, without the calc-unitary transpose.
template <typename T>
void fixed_size_gate(size_t target_num, std::vector<std::complex<T>>& state, size_t qubit_num,
                     std::vector<size_t>& targets, const Matrix& matrix, bool dagger,
                     const std::vector<size_t>& controls) {
    // The target count is checked first. The message appends the expected count, such as 3, to the
    // fixed text.
    if (targets.size() != target_num) {
        throw std::runtime_error(qstate_cpu_errors::fixed_target_count + std::to_string(target_num));
    }
    Kernels::check_dense_gate_call(state.size(), qubit_num, targets, controls, matrix.size());
    // The scalar kernel is always chosen, and m_calc_unitary is never consulted, so calc-unitary
    // mode applies the matrix untransposed here.
    Kernels::apply_dense_gate<T>(state, qubit_num, targets, controls, matrix, dagger,
                                 KernelChoice::force_scalar);
}

}  // namespace

template <typename T>
void QStateCPU<T>::apply_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger) {
    const std::vector<size_t> no_controls;
    // With no controls, the kernel dispatch may choose its own implementation. apply_control_gate
    // below always forces the scalar one.
    dense_gate_in_mode(m_state, m_qubit_num, m_calc_unitary, targets, no_controls, matrix, dagger,
                       KernelChoice::automatic);
}

template <typename T>
void QStateCPU<T>::apply_control_gate(std::vector<size_t>& targets, const std::vector<size_t>& controls,
                                      Matrix& matrix, bool dagger) {
    dense_gate_in_mode(m_state, m_qubit_num, m_calc_unitary, targets, controls, matrix, dagger,
                       KernelChoice::force_scalar);
}

template <typename T>
void QStateCPU<T>::_three_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                                     const std::vector<size_t>& controls) {
    // The three, four and five qubit forms differ only in the target count they demand. The other
    // argument checks are those of check_dense_gate_call.
    fixed_size_gate(3, m_state, m_qubit_num, targets, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_four_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                                    const std::vector<size_t>& controls) {
    fixed_size_gate(4, m_state, m_qubit_num, targets, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_five_qubit_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger,
                                    const std::vector<size_t>& controls) {
    fixed_size_gate(5, m_state, m_qubit_num, targets, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::single_qubit_gate_fusion(size_t q, Matrix& matrix) {
    // The check runs first and throws before the kernel touches the state. No calc-unitary
    // transpose is applied on this path.
    Kernels::check_one_qubit_fusion(m_state.size(), m_qubit_num, q, matrix.size());
    Kernels::single_qubit_gate_fusion<T>(m_state, m_qubit_num, q, matrix);
}

template <typename T>
void QStateCPU<T>::double_qubit_gate_fusion(size_t q0, size_t q1, Matrix& matrix) {
    // Both qubits and the matrix size are validated together before the kernel runs.
    Kernels::check_two_qubit_fusion(m_state.size(), m_qubit_num, q0, q1, matrix.size());
    Kernels::double_qubit_gate_fusion<T>(m_state, m_qubit_num, q0, q1, matrix);
}

template <typename T>
void QStateCPU<T>::triple_qubit_gate_fusion(size_t q0, size_t q1, Matrix& matrix) {
    Kernels::check_two_qubit_fusion(m_state.size(), m_qubit_num, q0, q1, matrix.size());
    // Takes the same two qubits and passes the same check as the two-qubit fusion before its own
    // kernel runs.
    Kernels::triple_qubit_gate_fusion<T>(m_state, m_qubit_num, q0, q1, matrix);
}

// Each member defined in this unit needs a line here. Without it, the double and float versions
// are never emitted and other units calling them fail to link.
#define VANTOR3_DENSE_GATE_MEMBERS(T)                                                                \
    template void QStateCPU<T>::apply_gate(std::vector<size_t>&, Matrix&, bool);                     \
    template void QStateCPU<T>::apply_control_gate(std::vector<size_t>&, const std::vector<size_t>&, \
                                                   Matrix&, bool);                                   \
    template void QStateCPU<T>::_three_qubit_gate(std::vector<size_t>&, Matrix&, bool,               \
                                                  const std::vector<size_t>&);                       \
    template void QStateCPU<T>::_four_qubit_gate(std::vector<size_t>&, Matrix&, bool,                \
                                                 const std::vector<size_t>&);                        \
    template void QStateCPU<T>::_five_qubit_gate(std::vector<size_t>&, Matrix&, bool,                \
                                                 const std::vector<size_t>&);                        \
    template void QStateCPU<T>::single_qubit_gate_fusion(size_t, Matrix&);                           \
    template void QStateCPU<T>::double_qubit_gate_fusion(size_t, size_t, Matrix&);                   \
    template void QStateCPU<T>::triple_qubit_gate_fusion(size_t, size_t, Matrix&);
VANTOR3_DENSE_GATE_MEMBERS(double)
VANTOR3_DENSE_GATE_MEMBERS(float)
#undef VANTOR3_DENSE_GATE_MEMBERS

}  // namespace Vantor3
