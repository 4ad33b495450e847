#pragma once

// AVX2 forms of the two-qubit kernels of TwoQubitKernels.h, for any placement of the targets and controls.
// Where a target or a control lies inside a 64-byte block of amplitudes (as in PairKernelsAvx2.h) the
// portable loops shuffle or test every amplitude and stay arithmetic-bound; these update whole blocks in
// registers.
//
// Each amplitude gets the portable kernels' own roundings in their own order, so the results are equal
// bit for bit. Callers guarantee AVX2 and FMA, two distinct targets below qubit_num, controls below 64 and
// quad_kernels_fit_avx2; a control on a target leaves the state unchanged.

#include <complex>
#include <cstddef>
#include <cstdint>

#include "Core/Kernels/PairKernelsAvx2.h"

namespace Vantor3::Kernels {

// The lowest qubit at or above the block that no control holds at 1: with both targets inside the block,
// the kernels pair each block with the one this bit away. Internal linkage, as in WorkDivision.h.
template <std::size_t BlockBits>
static constexpr std::uint64_t quad_partner_block_bit(std::uint64_t outer_controls) {
    std::uint64_t bit = std::uint64_t{1} << BlockBits;
    while ((outer_controls & bit) != 0) {
        bit <<= 1;
    }
    return bit;
}

// Whether the state is large enough for the kernels: a whole block and, with both targets inside it, a
// partner block.
template <class T>
static constexpr bool quad_kernels_fit_avx2(std::size_t qubit_num, std::size_t q0, std::size_t q1,
                                            std::uint64_t control_mask) {
    constexpr std::size_t block_bits = pair_block_bits<T>;
    if (qubit_num < block_bits || qubit_num >= 64) {
        return false;
    }
    if (q0 >= block_bits || q1 >= block_bits) {
        return true;
    }
    const std::uint64_t outer_controls = control_mask & ~((std::uint64_t{1} << block_bits) - 1);
    return quad_partner_block_bit<block_bits>(outer_controls) < (std::uint64_t{1} << qubit_num);
}

#define VANTOR3_QUAD_KERNELS_AVX2(T)                                                                         \
    void two_qubit_matrix_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0,                \
                               std::size_t q1, std::uint64_t control_mask, const std::complex<T>* m);        \
    void two_qubit_cnot_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,  \
                             std::uint64_t control_mask);                                                    \
    void two_qubit_swap_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,  \
                             std::uint64_t control_mask);                                                    \
    void two_qubit_controlled_block_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0,      \
                                         std::size_t q1, std::uint64_t control_mask,                         \
                                         const std::complex<T>* u);                                          \
    void two_qubit_cross_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1, \
                              std::uint64_t control_mask, std::complex<T> cross01, std::complex<T> cross10); \
    void two_qubit_exchange_avx2(std::complex<T>* state, std::size_t qubit_num, std::size_t q0,              \
                                 std::size_t q1, std::uint64_t control_mask, std::complex<T> stay01,         \
                                 std::complex<T> cross01, std::complex<T> cross10, std::complex<T> stay10);
VANTOR3_QUAD_KERNELS_AVX2(double)
VANTOR3_QUAD_KERNELS_AVX2(float)
#undef VANTOR3_QUAD_KERNELS_AVX2

}  // namespace Vantor3::Kernels
