#pragma once

// AVX2 forms of one_qubit_matrix and, in single precision, one_qubit_h (OneQubitKernels.h) for a target
// whose partners lie in the same 64-byte block of amplitudes: qubits 0 and 1 in double, 0 to 2 in single
// precision. There the portable loops shuffle every pair and stay arithmetic-bound; these load the block
// as two vectors, regroup them into the two halves of its pairs in registers and store them back. (The
// portable double Hadamard needs no shuffle and is as fast; with a control inside the block, half the
// block's arithmetic would be thrown away, and the portable loops are as fast there too.)
//
// Each amplitude gets the portable kernels' own roundings in their own order (no fused multiply-adds),
// so the results are equal bit for bit. Callers guarantee AVX2 and FMA, qubit < pair_block_bits<T> <=
// qubit_num, and control qubits all at or above pair_block_bits<T>.

#include <complex>
#include <cstddef>
#include <cstdint>

namespace Vantor3::Kernels {

template <class T>
inline constexpr std::size_t pair_block_bits = sizeof(T) == sizeof(double) ? 2 : 3;

void one_qubit_matrix_avx2(std::complex<double>* state, std::size_t qubit_num, std::size_t qubit,
                           std::uint64_t control_mask, const std::complex<double>* m);
void one_qubit_matrix_avx2(std::complex<float>* state, std::size_t qubit_num, std::size_t qubit,
                           std::uint64_t control_mask, const std::complex<float>* m);

void one_qubit_h_avx2(std::complex<float>* state, std::size_t qubit_num, std::size_t qubit,
                      std::uint64_t control_mask);

}  // namespace Vantor3::Kernels
