#pragma once

// The AVX2 pair machinery shared by the double and single precision units, which alone include this
// header; internal linkage throughout, as in DenseKernelsAvx2Common.h.
//
// A block is 64 bytes: two vectors v (its first half) and w (its second). Seen as four 128-bit halves or
// eight 64-bit elements, a complex double fills a half and a complex float an element, so one regrouping
// per target serves both precisions: the target on the block's top qubit splits v from w, on the qubit
// below it pairs the 128-bit halves, on the one below that (single precision only) the 64-bit elements.
// The regrouped vectors a0 (target bit 0) and a1 (target bit 1) hold partners in the same lanes.

#include <immintrin.h>

#include <complex>
#include <cstddef>
#include <cstdint>

#include "Core/Kernels/GroupWalk.h"

namespace Vantor3::Kernels {
namespace {

// How far below the block's top qubit the target lies.
enum class Regrouping { whole_vectors = 0, halves = 1, elements = 2 };

template <Regrouping Kind>
inline void regroup(__m256d& first, __m256d& second) {
    const __m256d x = first, y = second;
    if constexpr (Kind == Regrouping::halves) {
        first = _mm256_permute2f128_pd(x, y, 0x20);
        second = _mm256_permute2f128_pd(x, y, 0x31);
    } else if constexpr (Kind == Regrouping::elements) {
        first = _mm256_unpacklo_pd(x, y);
        second = _mm256_unpackhi_pd(x, y);
    }
}

// Regrouping undone: each of the three is its own inverse in this lane order.
template <Regrouping Kind>
inline void ungroup(__m256d& first, __m256d& second) {
    regroup<Kind>(first, second);
}

// Lanes: Real, Vec, block_bits, from_bits(__m256d) -> Vec, to_bits(Vec) -> __m256d, set1, add, mul,
// swap_parts (exchanges the real and imaginary part of every amplitude) and signed_imag(Real x), the
// vector (-x, x, -x, x, ...).
template <class Lanes, Regrouping Kind, class Update>
void update_pair_blocks(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                        std::uint64_t control_mask, const Update& update) {
    using Vec = typename Lanes::Vec;
    // The block's qubits taken as the walk's targets: each group is one block, named by its first amplitude.
    constexpr std::uint64_t block_qubits = (std::uint64_t{1} << Lanes::block_bits) - 1;
    walk_controlled_groups(qubit_num, block_qubits, control_mask,
                           [&](std::uint64_t first, std::int64_t count, std::uint64_t step) {
                               for (std::int64_t j = 0; j < count; ++j) {
                                   const std::uint64_t index = first + static_cast<std::uint64_t>(j) * step;
                                   double* const at = reinterpret_cast<double*>(state + index);
                                   __m256d a0 = _mm256_loadu_pd(at), a1 = _mm256_loadu_pd(at + 4);
                                   regroup<Kind>(a0, a1);
                                   Vec new0 = Lanes::from_bits(a0), new1 = Lanes::from_bits(a1);
                                   update(new0, new1);
                                   a0 = Lanes::to_bits(new0);
                                   a1 = Lanes::to_bits(new1);
                                   ungroup<Kind>(a0, a1);
                                   _mm256_storeu_pd(at, a0);
                                   _mm256_storeu_pd(at + 4, a1);
                               }
                           });
}

template <class Lanes, class Update>
void update_pairs_avx2(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t qubit,
                       std::uint64_t control_mask, const Update& update) {
    switch (Lanes::block_bits - 1 - qubit) {
        case 0:
            update_pair_blocks<Lanes, Regrouping::whole_vectors>(state, qubit_num, control_mask, update);
            break;
        case 1:
            update_pair_blocks<Lanes, Regrouping::halves>(state, qubit_num, control_mask, update);
            break;
        default:
            update_pair_blocks<Lanes, Regrouping::elements>(state, qubit_num, control_mask, update);
            break;
    }
}

// The product m a, per amplitude, as ComplexArithmetic.h's multiply rounds it: re = m.re a.re + m.im (-a.im),
// im = m.re a.im + m.im a.re, each product rounded, then the sum.
template <class Lanes>
struct LaneFactor {
    typename Lanes::Vec real;
    typename Lanes::Vec signed_imag;

    explicit LaneFactor(const std::complex<typename Lanes::Real>& m)
        : real(Lanes::set1(m.real())), signed_imag(Lanes::signed_imag(m.imag())) {}

    typename Lanes::Vec times(typename Lanes::Vec a, typename Lanes::Vec a_swapped) const {
        return Lanes::add(Lanes::mul(real, a), Lanes::mul(signed_imag, a_swapped));
    }
};

template <class Lanes>
void one_qubit_matrix_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                            std::size_t qubit, std::uint64_t control_mask,
                            const std::complex<typename Lanes::Real>* m) {
    using Vec = typename Lanes::Vec;
    const LaneFactor<Lanes> m0(m[0]), m1(m[1]), m2(m[2]), m3(m[3]);
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [&](Vec& a0, Vec& a1) {
        const Vec s0 = Lanes::swap_parts(a0), s1 = Lanes::swap_parts(a1);
        const Vec new0 = Lanes::add(m0.times(a0, s0), m1.times(a1, s1));
        a1 = Lanes::add(m2.times(a0, s0), m3.times(a1, s1));
        a0 = new0;
    });
}

}  // namespace
}  // namespace Vantor3::Kernels
