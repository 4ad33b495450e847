#pragma once

// Portable kernels of a dense 2^k x 2^k gate on k target qubits. They trust their arguments; the checked
// entry is apply_dense_gate (KernelDispatch.h).

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vantor3::CPUKernels {

// The matrix in precision T, replaced by its conjugate transpose when dagger is set: made once per gate
// so that no group pays for the conversion. matrix: dim x dim, row-major.
template <class T>
std::vector<std::complex<T>> working_matrix(std::span<const std::complex<double>> matrix, std::size_t dim,
                                            bool dagger);

// Applies matrix (dim x dim with dim = 2^target_num, row-major, precision T, dagger already applied) to
// the targets of every group whose control bits are all set. Bit j of a matrix index is the value of the
// j-th smallest target. TargetNum is 3, 4 or 5 for the fixed-size kernels, 0 for the general kernel that
// takes any count.
template <class T, std::size_t TargetNum>
void dense_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                       std::size_t target_num, const std::complex<T>* matrix, std::uint64_t control_mask);

}  // namespace Vantor3::CPUKernels
