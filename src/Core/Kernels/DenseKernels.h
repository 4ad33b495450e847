#pragma once

// Portable kernels of a dense 2^k x 2^k gate on k target qubits. They trust their arguments; the checked
// entry is apply_dense_gate (KernelDispatch.h).

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vantor3::Kernels {

// The gate matrix in precision T, made once per gate: column by column, real and imaginary parts apart,
// so that a kernel updates all rows of a group with plain independent multiply-adds per column.
template <class T>
struct ColumnMajorMatrix {
    std::vector<T> re, im;  // entry (row, column) at column * dim + row
};

// matrix: dim x dim, row-major; with dagger its conjugate transpose is taken.
template <class T>
ColumnMajorMatrix<T> working_matrix(std::span<const std::complex<double>> matrix, std::size_t dim,
                                    bool dagger);

// Applies the working matrix to the targets of every group whose control bits are all set. Bit j of a
// matrix index is the value of the j-th smallest target. TargetNum is 1 to 5 for the fixed-size kernels,
// 0 for the general kernel that takes any count.
template <class T, std::size_t TargetNum>
void dense_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                       std::size_t target_num, const ColumnMajorMatrix<T>& matrix,
                       std::uint64_t control_mask);

// Whether every entry off the diagonal of the dim x dim row-major matrix is zero.
bool is_diagonal(std::span<const std::complex<double>> matrix, std::size_t dim);

// A diagonal matrix, given by its 2^target_num diagonal entries, applied to every group whose control
// bits are all set: each amplitude of a group is multiplied by the entry of its target bits alone, so a
// pass costs one complex product per amplitude in place of 2^target_num. Entries of exactly 1 leave
// their amplitudes untouched, bit for bit.
template <class T>
void diagonal_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                          std::size_t target_num, const std::vector<std::complex<T>>& diagonal,
                          std::uint64_t control_mask);

}  // namespace Vantor3::Kernels
