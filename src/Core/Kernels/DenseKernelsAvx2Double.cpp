/*
 * Double-precision lane traits for the shared AVX2 dense-gate kernel. A block is four complex
 * doubles (lane_bits 2), loaded as one vector of real parts and one of imaginary parts and stored
 * back interleaved. dense_gate_avx2 passes these traits to dense_gate_avx2_entry, which does
 * nothing for target counts outside 2 to 5.
 */
#include "Core/Kernels/DenseKernelsAvx2.h"
#include "Core/Kernels/DenseKernelsAvx2Common.h"

namespace Vantor3::Kernels {
namespace {

struct DoubleLanes {
    using Real = double;
    using Vec = __m256d;
    struct Split {
        __m256d re, im;
    };
    static constexpr std::size_t lane_bits = 2;

    static Split load(const std::complex<double>* block) {
        const auto* values = reinterpret_cast<const double*>(block);
        // These are unaligned loads, so the state needs no 32-byte alignment. Example: with low =
        // r0 i0 r1 i1 and high = r2 i2 r3 i3, unpacklo gives r0 r2 r1 r3.
        const __m256d low = _mm256_loadu_pd(values), high = _mm256_loadu_pd(values + 4);
        // The unpacks leave the amplitudes in lane order 0, 2, 1, 3; the permute puts them back.
        return {_mm256_permute4x64_pd(_mm256_unpacklo_pd(low, high), 0xD8),
                _mm256_permute4x64_pd(_mm256_unpackhi_pd(low, high), 0xD8)};
    }
    static void store(std::complex<double>* block, const Split& parts) {
        auto* values = reinterpret_cast<double*>(block);
        // The order 0, 2, 1, 3 is its own inverse: r0 r1 r2 r3 becomes r0 r2 r1 r3, so the unpacks
        // rebuild r0 i0 r1 i1 and r2 i2 r3 i3.
        const __m256d re = _mm256_permute4x64_pd(parts.re, 0xD8), im = _mm256_permute4x64_pd(parts.im, 0xD8);
        _mm256_storeu_pd(values, _mm256_unpacklo_pd(re, im));
        _mm256_storeu_pd(values + 4, _mm256_unpackhi_pd(re, im));
    }
    // A double lane is two 32-bit lanes for the general cross-lane permute.
    static __m256i lane_sources(const std::uint32_t* source) {
        // Example: source lane 3 becomes 32-bit indices 6 and 7.
        return _mm256_setr_epi32(static_cast<int>(2 * source[0]), static_cast<int>(2 * source[0] + 1),
                                 static_cast<int>(2 * source[1]), static_cast<int>(2 * source[1] + 1),
                                 static_cast<int>(2 * source[2]), static_cast<int>(2 * source[2] + 1),
                                 static_cast<int>(2 * source[3]), static_cast<int>(2 * source[3] + 1));
    }
    static __m256d permute(__m256d v, __m256i sources) {
        return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(v), sources));
    }
    static __m256d broadcast(const double* x) { return _mm256_broadcast_sd(x); }
    // This load needs 32-byte alignment; the kernel's per-lane matrix rows start at multiples of
    // four doubles in an alignas(32) array.
    static __m256d load_aligned(const double* x) { return _mm256_load_pd(x); }
    static __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
    static __m256d fmadd(__m256d a, __m256d b, __m256d c) { return _mm256_fmadd_pd(a, b, c); }
    static __m256d fnmadd(__m256d a, __m256d b, __m256d c) { return _mm256_fnmadd_pd(a, b, c); }
};

}  // namespace

void dense_gate_avx2(std::complex<double>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                     std::size_t target_num, const std::complex<double>* matrix, bool dagger) {
    dense_gate_avx2_entry<DoubleLanes>(state, qubit_num, sorted_targets, target_num, matrix, dagger);
}

}  // namespace Vantor3::Kernels
