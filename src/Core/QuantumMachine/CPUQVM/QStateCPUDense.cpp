/*
 * Defines QStateCPU's dense apply_gate and apply_control_gate by passing the whole state as a span
 * to CPUKernels::apply_dense_gate. The call includes the qubit count, targets, controls (an empty
 * list for apply_gate), matrix and dagger flag. Nothing is checked or transposed here. Both
 * members are explicitly instantiated for double and float below.
 */
#include <span>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/kernels/KernelDispatch.h"

namespace Vantor3 {

template <typename T>
void QStateCPU<T>::apply_gate(std::vector<size_t>& targets, Matrix& matrix, bool dagger) {
    CPUKernels::apply_dense_gate<T>(std::span(m_state), m_qubit_num, targets, {}, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::apply_control_gate(std::vector<size_t>& targets, const std::vector<size_t>& controls,
                                      Matrix& matrix, bool dagger) {
    CPUKernels::apply_dense_gate<T>(std::span(m_state), m_qubit_num, targets, controls, matrix, dagger);
}

template void QStateCPU<double>::apply_gate(std::vector<size_t>&, Matrix&, bool);
template void QStateCPU<float>::apply_gate(std::vector<size_t>&, Matrix&, bool);
template void QStateCPU<double>::apply_control_gate(std::vector<size_t>&, const std::vector<size_t>&, Matrix&,
                                                    bool);
template void QStateCPU<float>::apply_control_gate(std::vector<size_t>&, const std::vector<size_t>&, Matrix&,
                                                   bool);

}  // namespace Vantor3
