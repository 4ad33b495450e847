#pragma once

// Kernels that multiply a flattened matrix held in the state vector from the right by a one- or
// two-qubit matrix: each applies the transpose of the given matrix to its qubits. They trust their
// arguments; the checked entries are in KernelDispatch.h.

#include <complex>
#include <cstddef>

namespace Vantor3::Kernels {

// matrix: 2 x 2, row-major, in precision T. New (a0, a1) = (m00 a0 + m10 a1, m01 a0 + m11 a1), where a1
// is the amplitude with the qubit set. Parallel above 512 pairs.
template <class T>
void fused_single_qubit_kernel(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                               const std::complex<T>* matrix);

// matrix: 4 x 4, row-major, in precision T; local index j = j0 + 2 j1 with j0 the bit of low_qubit and j1
// that of high_qubit (distinct, in either numeric order). New A_r = sum_c m_cr A_c. On the calling thread.
template <class T>
void fused_double_qubit_kernel(std::complex<T>* state, std::size_t qubit_num, std::size_t low_qubit,
                               std::size_t high_qubit, const std::complex<T>* matrix);

}  // namespace Vantor3::Kernels
