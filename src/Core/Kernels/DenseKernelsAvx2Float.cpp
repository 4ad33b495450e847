/*
 * Single-precision lane traits for the shared AVX2 dense-gate kernel. A block is eight complex
 * floats (lane_bits 3), split into real and imaginary vectors on load and interleaved again on
 * store. dense_gate_avx2 passes these traits to dense_gate_avx2_entry, which does nothing for
 * target counts outside 2 to 5.
 */
#include "Core/Kernels/DenseKernelsAvx2.h"
#include "Core/Kernels/DenseKernelsAvx2Common.h"

namespace Vantor3::Kernels {
namespace {

struct FloatLanes {
    using Real = float;
    using Vec = __m256;
    struct Split {
        __m256 re, im;
    };
    static constexpr std::size_t lane_bits = 3;

    static Split load(const std::complex<float>* block) {
        const auto* values = reinterpret_cast<const float*>(block);
        // Example: with low = r0 i0 r1 i1 r2 i2 r3 i3, 0x88 takes elements 0 and 2 of each 128-bit
        // half of low and then high, giving r0 r1 r4 r5 r2 r3 r6 r7. 0xDD takes elements 1 and 3
        // for the imaginary parts.
        const __m256 low = _mm256_loadu_ps(values), high = _mm256_loadu_ps(values + 8);
        // The shuffles leave pairs of amplitudes in the order (0 1) (4 5) (2 3) (6 7); the 64-bit
        // permute puts them back.
        return {in_pair_order(_mm256_shuffle_ps(low, high, 0x88)),
                in_pair_order(_mm256_shuffle_ps(low, high, 0xDD))};
    }
    static void store(std::complex<float>* block, const Split& parts) {
        auto* values = reinterpret_cast<float*>(block);
        // The vectors first return to pair order (0 1) (4 5) (2 3) (6 7), so unpacking within each
        // 128-bit half writes r0 i0 through r3 i3 and then r4 i4 through r7 i7.
        const __m256 re = in_pair_order(parts.re), im = in_pair_order(parts.im);
        _mm256_storeu_ps(values, _mm256_unpacklo_ps(re, im));
        _mm256_storeu_ps(values + 8, _mm256_unpackhi_ps(re, im));
    }
    static __m256i lane_sources(const std::uint32_t* source) {
        // Each float is one 32-bit lane, so the sources are used as they are.
        return _mm256_setr_epi32(static_cast<int>(source[0]), static_cast<int>(source[1]),
                                 static_cast<int>(source[2]), static_cast<int>(source[3]),
                                 static_cast<int>(source[4]), static_cast<int>(source[5]),
                                 static_cast<int>(source[6]), static_cast<int>(source[7]));
    }
    static __m256 permute(__m256 v, __m256i sources) { return _mm256_permutevar8x32_ps(v, sources); }
    static __m256 broadcast(const float* x) { return _mm256_broadcast_ss(x); }
    static __m256 load_aligned(const float* x) { return _mm256_load_ps(x); }
    static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    static __m256 fmadd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
    static __m256 fnmadd(__m256 a, __m256 b, __m256 c) { return _mm256_fnmadd_ps(a, b, c); }

  private:
    // Exchanges the middle two 64-bit quarters; its own inverse.
    static __m256 in_pair_order(__m256 v) {
        return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8));
    }
};

}  // namespace

void dense_gate_avx2(std::complex<float>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                     std::size_t target_num, const std::complex<double>* matrix, bool dagger) {
    dense_gate_avx2_entry<FloatLanes>(state, qubit_num, sorted_targets, target_num, matrix, dagger);
}

}  // namespace Vantor3::Kernels
