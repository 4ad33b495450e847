#pragma once

// The AVX2 lane machinery of the pair and quad kernels, which alone include this header; internal linkage
// throughout, as in DenseKernelsAvx2Common.h.
//
// A block is 64 bytes: two vectors v (its first half) and w (its second). Seen as four 128-bit halves or
// eight 64-bit elements, a complex double fills a half and a complex float an element, so one regrouping
// per qubit serves both precisions: a qubit on the block's top bit splits v from w, the qubit below it
// pairs the 128-bit halves, the one below that (single precision only) the 64-bit elements. Regrouping two
// vectors on a qubit leaves that qubit's 0 side in the first and its 1 side in the second, partners in the
// same lanes.
//
// Every lane operation rounds as ComplexArithmetic.h does, and the units that include this header are
// built without contraction into fused multiply-adds, so the kernels equal the portable ones bit for bit.

#include <immintrin.h>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "Core/Kernels/GroupWalk.h"

namespace Vantor3::Kernels {
namespace {

// How far below the block's top bit a qubit lies.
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

// Each regrouping is its own inverse in this lane order.
template <Regrouping Kind>
inline void ungroup(__m256d& first, __m256d& second) {
    regroup<Kind>(first, second);
}

struct DoubleLanes {
    using Real = double;
    using Vec = __m256d;
    static constexpr std::size_t block_bits = 2;

    static __m256d from_bits(__m256d bits) { return bits; }
    static __m256d to_bits(__m256d v) { return v; }
    static __m256d set1(double x) { return _mm256_set1_pd(x); }
    // (-x, x, -x, x): x on the imaginary parts, -x on the real ones.
    static __m256d signed_imag(double x) { return _mm256_setr_pd(-x, x, -x, x); }
    static __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
    static __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
    static __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
    // Exchanges the real and imaginary part of every amplitude.
    static __m256d swap_parts(__m256d a) { return _mm256_permute_pd(a, 0x5); }
    // Flips the sign bits of the real parts, of the imaginary parts, or of both.
    static __m256d flip_real(__m256d a) { return _mm256_xor_pd(a, _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0)); }
    static __m256d flip_imag(__m256d a) { return _mm256_xor_pd(a, _mm256_setr_pd(0.0, -0.0, 0.0, -0.0)); }
    static __m256d negate(__m256d a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
};

struct FloatLanes {
    using Real = float;
    using Vec = __m256;
    static constexpr std::size_t block_bits = 3;

    static __m256 from_bits(__m256d bits) { return _mm256_castpd_ps(bits); }
    static __m256d to_bits(__m256 v) { return _mm256_castps_pd(v); }
    static __m256 set1(float x) { return _mm256_set1_ps(x); }
    static __m256 signed_imag(float x) { return _mm256_setr_ps(-x, x, -x, x, -x, x, -x, x); }
    static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
    static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    static __m256 swap_parts(__m256 a) { return _mm256_permute_ps(a, 0xB1); }
    static __m256 flip_real(__m256 a) {
        return _mm256_xor_ps(a, _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f));
    }
    static __m256 flip_imag(__m256 a) {
        return _mm256_xor_ps(a, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
    }
    static __m256 negate(__m256 a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
};

template <class Lanes>
inline constexpr std::uint64_t block_mask = (std::uint64_t{1} << Lanes::block_bits) - 1;

template <class Lanes>
inline Regrouping regrouping_for(std::size_t qubit) {
    return static_cast<Regrouping>(Lanes::block_bits - 1 - qubit);
}

// i a and -i a as times_i and times_minus_i form them: the parts exchanged, one sign flipped.
template <class Lanes>
inline typename Lanes::Vec times_i(typename Lanes::Vec a) {
    return Lanes::flip_real(Lanes::swap_parts(a));
}

template <class Lanes>
inline typename Lanes::Vec times_minus_i(typename Lanes::Vec a) {
    return Lanes::flip_imag(Lanes::swap_parts(a));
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

    typename Lanes::Vec times(typename Lanes::Vec a) const { return times(a, Lanes::swap_parts(a)); }
};

// The row-major 2x2 matrix m on the pair (a0, a1), rounded as mix_pair (OneQubitKernels.h) rounds it.
template <class Lanes>
struct LaneMatrix2x2 {
    LaneFactor<Lanes> m0, m1, m2, m3;

    LaneMatrix2x2(const std::complex<typename Lanes::Real>& e0, const std::complex<typename Lanes::Real>& e1,
                  const std::complex<typename Lanes::Real>& e2, const std::complex<typename Lanes::Real>& e3)
        : m0(e0), m1(e1), m2(e2), m3(e3) {}

    void mix(typename Lanes::Vec& a0, typename Lanes::Vec& a1) const {
        const typename Lanes::Vec s0 = Lanes::swap_parts(a0), s1 = Lanes::swap_parts(a1);
        const typename Lanes::Vec new0 = Lanes::add(m0.times(a0, s0), m1.times(a1, s1));
        a1 = Lanes::add(m2.times(a0, s0), m3.times(a1, s1));
        a0 = new0;
    }
};

// The lanes of a block, in its own layout, whose amplitudes have every control bit inside the block set:
// only those take a gate's new values, the others keep theirs.
struct ControlledLanes {
    __m256d first;
    __m256d second;

    template <class Lanes>
    static ControlledLanes of(std::uint64_t block_controls) {
        constexpr std::size_t elements_per_amplitude = sizeof(std::complex<typename Lanes::Real>) / 8;
        alignas(32) std::int64_t selected[8];
        for (std::size_t element = 0; element < 8; ++element) {
            const std::uint64_t amplitude = element / elements_per_amplitude;
            selected[element] = (amplitude & block_controls) == block_controls ? -1 : 0;
        }
        return {_mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(selected))),
                _mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(selected + 4)))};
    }

    // The block's new vectors where selected, its old ones elsewhere.
    void keep_unselected(__m256d old_first, __m256d old_second, __m256d& first_out,
                         __m256d& second_out) const {
        first_out = _mm256_blendv_pd(old_first, first_out, first);
        second_out = _mm256_blendv_pd(old_second, second_out, second);
    }
};

// One block of amplitudes in registers, loaded from and stored back to the state, with its controlled
// lanes restored when Controlled.
template <bool Controlled>
struct BlockInRegisters {
    double* at;
    __m256d first;
    __m256d second;
    __m256d old_first;
    __m256d old_second;

    template <class Real>
    explicit BlockInRegisters(std::complex<Real>* amplitude)
        : at(reinterpret_cast<double*>(amplitude)),
          first(_mm256_loadu_pd(at)),
          second(_mm256_loadu_pd(at + 4)),
          old_first(first),
          old_second(second) {}

    void store(const ControlledLanes& lanes) {
        if constexpr (Controlled) {
            lanes.keep_unselected(old_first, old_second, first, second);
        }
        _mm256_storeu_pd(at, first);
        _mm256_storeu_pd(at + 4, second);
    }
};

// Calls group(first) for the first amplitude of every group of blocks: a block, or with `walked_bits` (qubits
// above the block) the blocks at first + every combination of those bits, wherever every outer control is 1.
//
// On one thread the hardware prefetchers leave these loops well short of the memory's bandwidth: a single
// stream of in-place updates keeps too few loads in flight. Each group asks for the blocks this many bytes
// ahead of its own, and a long run is walked as its two halves side by side, so that the prefetchers follow
// two streams (one stream with the prefetches ran at 0.80 of a streaming copy, two at 0.65). Without
// `corners` the group reads neither its first block nor the one at every walked bit, and neither is asked
// for: a prefetch would fetch what the gate leaves alone.
inline constexpr std::uint64_t prefetch_bytes_ahead = 2048;

template <class Real, class Group>
void walk_block_groups(std::complex<Real>* state, std::size_t qubit_num, std::uint64_t block_bits_mask,
                       std::uint64_t walked_bits, std::uint64_t outer_controls, const Group& group,
                       bool corners = true) {
    walk_controlled_groups(
        qubit_num, block_bits_mask | walked_bits, outer_controls,
        [&](std::uint64_t first, std::int64_t count, std::uint64_t step) {
            const std::uint64_t stride_bytes = step * sizeof(std::complex<Real>);
            const std::uint64_t ahead =
                step * std::max<std::uint64_t>(1, prefetch_bytes_ahead / stride_bytes);
            const auto visit = [&](std::int64_t j) {
                std::complex<Real>* const at = state + first + static_cast<std::uint64_t>(j) * step;
                // Prefetches never fault, so the groups past the run's end are asked for too.
                const std::complex<Real>* const next = at + ahead;
                std::uint64_t member = walked_bits;
                do {
                    if (corners || (member != 0 && member != walked_bits)) {
                        _mm_prefetch(reinterpret_cast<const char*>(next + member), _MM_HINT_T0);
                    }
                    member = (member - 1) & walked_bits;
                } while (member != walked_bits);
                group(at);
            };
            const std::int64_t half = walks_two_streams(count, step) ? count / 2 : 0;
            for (std::int64_t j = 0; j < half; ++j) {
                visit(j);
                visit(half + j);
            }
            for (std::int64_t j = 2 * half; j < count; ++j) {
                visit(j);
            }
        });
}

// Calls body(std::integral_constant<Regrouping, ...>) for the run-time kind.
template <class Body>
inline void with_regrouping(Regrouping kind, Body&& body) {
    switch (kind) {
        case Regrouping::whole_vectors:
            body(std::integral_constant<Regrouping, Regrouping::whole_vectors>{});
            break;
        case Regrouping::halves:
            body(std::integral_constant<Regrouping, Regrouping::halves>{});
            break;
        default:
            body(std::integral_constant<Regrouping, Regrouping::elements>{});
            break;
    }
}

// Calls body(std::bool_constant<value>{}).
template <class Body>
inline void with_flag(bool value, Body&& body) {
    if (value) {
        body(std::true_type{});
    } else {
        body(std::false_type{});
    }
}

}  // namespace
}  // namespace Vantor3::Kernels
