#include "Core/Hamiltonian/PauliKernelsAvx2.h"

#include <immintrin.h>

#include "Core/Kernels/IndexInsertion.h"

namespace Vantor3::HamiltonianPauli {

namespace {

using Complex = std::complex<double>;

// A register holds two amplitudes, each as its (real, imaginary) lanes.
inline __m256d load(const Complex* at) { return _mm256_loadu_pd(reinterpret_cast<const double*>(at)); }

inline __m256d swap_parts(__m256d a) { return _mm256_permute_pd(a, 0x5); }

inline __m256d swap_amplitudes(__m256d a) { return _mm256_permute2f128_pd(a, a, 0x01); }

inline size_t parity(std::uint64_t bits) { return static_cast<size_t>(__builtin_parityll(bits)); }

// The sign bits that negate a register's first amplitude when first is 1 and its second when second is 1.
inline __m256d sign_bits(size_t first, size_t second) {
    const double a = first != 0 ? -0.0 : 0.0;
    const double b = second != 0 ? -0.0 : 0.0;
    return _mm256_setr_pd(a, a, b, b);
}

// state[j ^ flip] and state[(j + 1) ^ flip] for an even j: with bit 0 in flip they lie side by side in the
// other order.
template <bool FlipsNeighbours>
inline __m256d partners(const Complex* state, std::uint64_t j, std::uint64_t flip) {
    if constexpr (FlipsNeighbours) {
        return swap_amplitudes(load(state + ((j ^ flip) & ~std::uint64_t{1})));
    } else {
        return load(state + (j ^ flip));
    }
}

// The walks meet the partners out of order, which the hardware prefetchers do not follow: once per cache
// line of four amplitudes they ask for the partners this many amplitudes (or pairs) ahead.
constexpr std::uint64_t kPrefetchAhead = 256;

inline void prefetch(const Complex* at) { _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0); }

template <bool FlipsNeighbours>
void add_term_walk(const Complex* state, Complex* out, std::uint64_t begin, std::uint64_t end,
                   std::uint64_t flip, std::uint64_t sign, const Complex factor[2]) {
    // The factor of each register by the parity of its first amplitude; its second's differs when the sign
    // mask holds bit 0. A product rounds as the portable multiply does: re = f.re s.re + (-f.im) s.im,
    // im = f.re s.im + f.im s.re, each product rounded, then the sum (this unit fuses nothing).
    const size_t second = static_cast<size_t>(sign & 1U);
    __m256d real[2], signed_imag[2];
    for (size_t first = 0; first < 2; ++first) {
        const Complex f0 = factor[first], f1 = factor[first ^ second];
        real[first] = _mm256_setr_pd(f0.real(), f0.real(), f1.real(), f1.real());
        signed_imag[first] = _mm256_setr_pd(-f0.imag(), f0.imag(), -f1.imag(), f1.imag());
    }
    for (std::uint64_t j = begin; j < end; j += 2) {
        if ((j & 3U) == 0 && j + kPrefetchAhead < end) {
            prefetch(state + ((j + kPrefetchAhead) ^ flip));
        }
        const size_t first = parity(j & sign);
        const __m256d source = partners<FlipsNeighbours>(state, j, flip);
        const __m256d product = _mm256_add_pd(_mm256_mul_pd(real[first], source),
                                              _mm256_mul_pd(signed_imag[first], swap_parts(source)));
        double* const at = reinterpret_cast<double*>(out + j);
        _mm256_storeu_pd(at, _mm256_add_pd(_mm256_loadu_pd(at), product));
    }
}

// Where a pair's two amplitudes lie: the same (nothing flips), neighbours (only qubit 0 flips), or in
// runs of at least two apart, in the same order or, with qubit 0 among the flipped, the other order. Only
// the runs meet their partners out of order.
enum class PairLayout { diagonal, neighbours, runs_kept, runs_reversed };

// Two pairs per step: a holds their first amplitudes r(k) and r(k + 1), b their partners, and signs the
// sign bits of sigma(r) in the same lanes.
template <PairLayout Layout>
inline void load_two_pairs(const Complex* state, std::uint64_t k, const PauliMasks& masks, __m256d& a,
                           __m256d& b, __m256d& signs) {
    if constexpr (Layout == PairLayout::neighbours) {
        const std::uint64_t r = 2 * k;
        const __m256d x = load(state + r), y = load(state + r + 2);
        a = _mm256_permute2f128_pd(x, y, 0x20);
        b = _mm256_permute2f128_pd(x, y, 0x31);
        signs = sign_bits(parity(r & masks.sign), parity((r + 2) & masks.sign));
    } else {
        const std::uint64_t r = Layout == PairLayout::diagonal ? k : Kernels::insert_zero_bit(k, masks.pivot);
        const size_t first = parity(r & masks.sign);
        a = load(state + r);
        if constexpr (Layout == PairLayout::diagonal) {
            b = a;
        } else {
            b = partners<Layout == PairLayout::runs_reversed>(state, r, masks.flip);
        }
        signs = sign_bits(first, first ^ static_cast<size_t>(masks.sign & 1U));
    }
}

inline double lane_sum(__m256d v, __m256d lane_signs) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_xor_pd(v, lane_signs));
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

template <PairLayout Layout>
Complex overlap_walk(const Complex* state, std::uint64_t begin, std::uint64_t end, const PauliMasks& masks) {
    // With a = (ar, ai) and b = (br, bi) per amplitude: a b gives (ar br, ai bi), whose sum is
    // Re(conj(a) b), and a times b's parts exchanged (ar bi, ai br), whose difference is Im(conj(a) b).
    __m256d real_sum = _mm256_setzero_pd();
    __m256d imag_sum = _mm256_setzero_pd();
    for (std::uint64_t k = begin; k < end; k += 2) {
        if (Layout >= PairLayout::runs_kept && (k & 3U) == 0 && k + kPrefetchAhead < end) {
            prefetch(state + (Kernels::insert_zero_bit(k + kPrefetchAhead, masks.pivot) ^ masks.flip));
        }
        __m256d a, b, signs;
        load_two_pairs<Layout>(state, k, masks, a, b, signs);
        const __m256d signed_b = _mm256_xor_pd(b, signs);
        real_sum = _mm256_fmadd_pd(a, signed_b, real_sum);
        if constexpr (Layout != PairLayout::diagonal) {
            imag_sum = _mm256_fmadd_pd(a, swap_parts(signed_b), imag_sum);
        }
    }
    return {lane_sum(real_sum, _mm256_setzero_pd()),
            lane_sum(imag_sum, _mm256_setr_pd(0.0, -0.0, 0.0, -0.0))};
}

}  // namespace

void add_pauli_term_avx2(const Complex* state, Complex* out, std::uint64_t begin, std::uint64_t end,
                         std::uint64_t flip, std::uint64_t sign, const Complex factor[2]) {
    if ((flip & 1U) != 0) {
        add_term_walk<true>(state, out, begin, end, flip, sign, factor);
    } else {
        add_term_walk<false>(state, out, begin, end, flip, sign, factor);
    }
}

Complex pauli_pair_overlap_avx2(const Complex* state, std::uint64_t begin, std::uint64_t end,
                                const PauliMasks& masks) {
    if (masks.flip == 0) {
        return overlap_walk<PairLayout::diagonal>(state, begin, end, masks);
    }
    if (masks.pivot == 0) {
        return overlap_walk<PairLayout::neighbours>(state, begin, end, masks);
    }
    if ((masks.flip & 1U) != 0) {
        return overlap_walk<PairLayout::runs_reversed>(state, begin, end, masks);
    }
    return overlap_walk<PairLayout::runs_kept>(state, begin, end, masks);
}

}  // namespace Vantor3::HamiltonianPauli
