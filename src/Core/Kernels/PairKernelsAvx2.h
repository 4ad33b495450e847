#pragma once

// AVX2 forms of the one-qubit kernels of OneQubitKernels.h, for any target and any controls. Where the
// target's partners or a control lie inside a 64-byte block of amplitudes (qubits 0 and 1 in double, 0 to 2
// in single precision) the portable loops shuffle every pair, or test every amplitude, and stay
// arithmetic-bound; these update whole blocks in registers and keep the lanes a control leaves out.
//
// Each amplitude gets the portable kernels' own roundings in their own order (no fused multiply-adds),
// so the results are equal bit for bit. Callers guarantee AVX2 and FMA, pair_block_bits<T> <= qubit_num,
// qubit < qubit_num and controls below 64; a control on the target leaves the state unchanged.

#include <complex>
#include <cstddef>
#include <cstdint>

namespace Vantor3::Kernels {

template <class T>
inline constexpr std::size_t pair_block_bits = sizeof(T) == sizeof(double) ? 2 : 3;

#define VANTOR3_PAIR_KERNELS_AVX2(T)                                                               \
    void one_qubit_matrix_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,   \
                               std::uint64_t control_mask, const std::complex<T>* m);              \
    void one_qubit_h_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask);                                             \
    void one_qubit_x_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask);                                             \
    void one_qubit_y_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask);                                             \
    void one_qubit_diagonal_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit, \
                                 std::uint64_t control_mask, std::complex<T> d0, std::complex<T> d1);
VANTOR3_PAIR_KERNELS_AVX2(double)
VANTOR3_PAIR_KERNELS_AVX2(float)
#undef VANTOR3_PAIR_KERNELS_AVX2

}  // namespace Vantor3::Kernels
