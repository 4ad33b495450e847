#include <immintrin.h>

#include <type_traits>

#include "AdjointTileKernels.h"

namespace Vantor3::adjoint_kernels {

namespace {

using adjoint_sweep::TileStep;

// A register holds two amplitudes, each as its (real, imaginary) lanes. For a target above qubit 0 it
// holds the neighbours i0 and i0 + 1, whose partners lie side by side at i0 + bit; on qubit 0 the two
// registers of a block of four are regrouped so that a0 holds the amplitudes with bit 0 clear and a1 the
// others, partners in the same lanes.
template <bool Regroup>
inline void load_pairs(const Amplitude* v, std::uint64_t i0, std::uint64_t i1, __m256d& a0, __m256d& a1) {
    const __m256d x = _mm256_loadu_pd(reinterpret_cast<const double*>(v + i0));
    const __m256d y = _mm256_loadu_pd(reinterpret_cast<const double*>(v + i1));
    if constexpr (Regroup) {
        a0 = _mm256_permute2f128_pd(x, y, 0x20);
        a1 = _mm256_permute2f128_pd(x, y, 0x31);
    } else {
        a0 = x;
        a1 = y;
    }
}

template <bool Regroup>
inline void store_pairs(Amplitude* v, std::uint64_t i0, std::uint64_t i1, __m256d a0, __m256d a1) {
    if constexpr (Regroup) {
        const __m256d x = _mm256_permute2f128_pd(a0, a1, 0x20);
        a1 = _mm256_permute2f128_pd(a0, a1, 0x31);
        a0 = x;
    }
    _mm256_storeu_pd(reinterpret_cast<double*>(v + i0), a0);
    _mm256_storeu_pd(reinterpret_cast<double*>(v + i1), a1);
}

// Calls visit(regroup, i0, i1) for every two registers of pairs: regroup a std::bool_constant that says
// whether they hold a block of four (target 0), i0 and i1 the registers' first amplitudes.
template <typename Visit>
inline void for_each_two_pairs(size_t size, size_t target, std::uint64_t controls, Visit&& visit) {
    if (target == 0) {
        for (std::uint64_t i = 0; i < size; i += 4) {
            if ((i & controls) == controls) visit(std::true_type{}, i, i + 2);
        }
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << target;
    for (std::uint64_t block = 0; block < size; block += 2 * bit) {
        for (std::uint64_t i0 = block; i0 < block + bit; i0 += 2) {
            if ((i0 & controls) == controls) visit(std::false_type{}, i0, i0 | bit);
        }
    }
}

inline __m256d swap_parts(__m256d a) { return _mm256_permute_pd(a, 0x5); }

// As in the portable walk: conj(b) k has real part the sum of sum's lanes when sum gathers b * k, and
// imaginary part lane0 - lane1 + lane2 - lane3 of cross when cross gathers b * swap_parts(k).
struct OverlapSums {
    __m256d sum = _mm256_setzero_pd();
    __m256d cross = _mm256_setzero_pd();
};

template <GateType Letter>
inline void add_pairs(__m256d b0, __m256d b1, __m256d k0, __m256d k1, OverlapSums& sums) {
    if constexpr (Letter == GateType::Z) {
        sums.sum = _mm256_fnmadd_pd(b1, k1, _mm256_fmadd_pd(b0, k0, sums.sum));
        sums.cross = _mm256_fnmadd_pd(b1, swap_parts(k1), _mm256_fmadd_pd(b0, swap_parts(k0), sums.cross));
    } else if constexpr (Letter == GateType::X) {
        sums.sum = _mm256_fmadd_pd(b1, k0, _mm256_fmadd_pd(b0, k1, sums.sum));
        sums.cross = _mm256_fmadd_pd(b1, swap_parts(k0), _mm256_fmadd_pd(b0, swap_parts(k1), sums.cross));
    } else {
        // conj(bra0) ket1 - conj(bra1) ket0, which -i turns into the overlap.
        sums.sum = _mm256_fnmadd_pd(b1, k0, _mm256_fmadd_pd(b0, k1, sums.sum));
        sums.cross = _mm256_fnmadd_pd(b1, swap_parts(k0), _mm256_fmadd_pd(b0, swap_parts(k1), sums.cross));
    }
}

template <GateType Letter>
inline Amplitude letter_overlap(const OverlapSums& sums) {
    alignas(32) double sum[4];
    alignas(32) double cross[4];
    _mm256_store_pd(sum, sums.sum);
    _mm256_store_pd(cross, sums.cross);
    const Amplitude gathered((sum[0] + sum[1]) + (sum[2] + sum[3]),
                             (cross[0] - cross[1]) + (cross[2] - cross[3]));
    return Letter == GateType::Y ? Amplitude(gathered.imag(), -gathered.real()) : gathered;
}

// exp(-i angle letter / 2) on the pairs (a0, a1): c = cos(angle / 2) and s = sin(angle / 2) in every lane,
// plus_minus_s = (s, -s, s, -s) and minus_plus_s its negation.
struct Rotation {
    __m256d c;
    __m256d s;
    __m256d plus_minus_s;
    __m256d minus_plus_s;

    Rotation(double cos_half, double sin_half)
        : c(_mm256_set1_pd(cos_half)),
          s(_mm256_set1_pd(sin_half)),
          plus_minus_s(_mm256_setr_pd(sin_half, -sin_half, sin_half, -sin_half)),
          minus_plus_s(_mm256_setr_pd(-sin_half, sin_half, -sin_half, sin_half)) {}

    template <GateType Letter>
    void apply(__m256d& a0, __m256d& a1) const {
        const __m256d old0 = a0;
        if constexpr (Letter == GateType::X) {
            // a0 - i s a1 and a1 - i s a0: -i (x + i y) is (y, -x).
            a0 = _mm256_fmadd_pd(plus_minus_s, swap_parts(a1), _mm256_mul_pd(c, a0));
            a1 = _mm256_fmadd_pd(plus_minus_s, swap_parts(old0), _mm256_mul_pd(c, a1));
        } else if constexpr (Letter == GateType::Y) {
            a0 = _mm256_fnmadd_pd(s, a1, _mm256_mul_pd(c, a0));
            a1 = _mm256_fmadd_pd(s, old0, _mm256_mul_pd(c, a1));
        } else {
            a0 = _mm256_fmadd_pd(plus_minus_s, swap_parts(a0), _mm256_mul_pd(c, a0));
            a1 = _mm256_fmadd_pd(minus_plus_s, swap_parts(a1), _mm256_mul_pd(c, a1));
        }
    }
};

template <GateType Letter, bool Rotate>
Amplitude overlap_walk(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step) {
    const Rotation rotation(step.cos_half, step.sin_half);
    OverlapSums sums;
    for_each_two_pairs(size, step.target, step.local_controls,
                       [&](auto regroup, std::uint64_t i0, std::uint64_t i1) {
                           constexpr bool by_blocks = decltype(regroup)::value;
                           __m256d b0, b1, k0, k1;
                           load_pairs<by_blocks>(bra, i0, i1, b0, b1);
                           load_pairs<by_blocks>(ket, i0, i1, k0, k1);
                           add_pairs<Letter>(b0, b1, k0, k1, sums);
                           if constexpr (Rotate) {
                               rotation.apply<Letter>(b0, b1);
                               rotation.apply<Letter>(k0, k1);
                               store_pairs<by_blocks>(bra, i0, i1, b0, b1);
                               store_pairs<by_blocks>(ket, i0, i1, k0, k1);
                           }
                       });
    return letter_overlap<Letter>(sums);
}

template <bool Rotate>
Amplitude overlap_of(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step) {
    switch (step.letter) {
        case GateType::X:
            return overlap_walk<GateType::X, Rotate>(bra, ket, size, step);
        case GateType::Y:
            return overlap_walk<GateType::Y, Rotate>(bra, ket, size, step);
        default:
            return overlap_walk<GateType::Z, Rotate>(bra, ket, size, step);
    }
}

template <bool FlipsNeighbours>
void add_term_walk(const Amplitude* state, Amplitude* out, size_t size, std::uint64_t flip,
                   std::uint64_t sign, size_t outside, const Amplitude factor[2]) {
    // The factor of each register, by the sign of its first amplitude: the second's sign differs from it
    // when the sign mask holds bit 0.
    const size_t second = static_cast<size_t>(sign & 1U);
    __m256d real[2], imag[2];
    for (size_t first = 0; first < 2; ++first) {
        const Amplitude f0 = factor[first], f1 = factor[first ^ second];
        real[first] = _mm256_setr_pd(f0.real(), f0.real(), f1.real(), f1.real());
        imag[first] = _mm256_setr_pd(f0.imag(), f0.imag(), f1.imag(), f1.imag());
    }
    for (std::uint64_t i = 0; i < size; i += 2) {
        const size_t first = outside ^ static_cast<size_t>(__builtin_parityll(i & sign));
        __m256d source;
        if constexpr (FlipsNeighbours) {
            // i ^ flip and (i + 1) ^ flip are neighbours in the other order.
            const __m256d swapped =
                _mm256_loadu_pd(reinterpret_cast<const double*>(state + ((i ^ flip) & ~std::uint64_t{1})));
            source = _mm256_permute2f128_pd(swapped, swapped, 0x01);
        } else {
            source = _mm256_loadu_pd(reinterpret_cast<const double*>(state + (i ^ flip)));
        }
        const __m256d product =
            _mm256_fmaddsub_pd(real[first], source, _mm256_mul_pd(imag[first], swap_parts(source)));
        double* const at = reinterpret_cast<double*>(out + i);
        _mm256_storeu_pd(at, _mm256_add_pd(_mm256_loadu_pd(at), product));
    }
}

inline __m256d pack(const Amplitude& first, const Amplitude& second) {
    return _mm256_setr_pd(first.real(), first.imag(), second.real(), second.imag());
}

}  // namespace

Amplitude tile_overlap_avx2(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step, bool rotate) {
    return rotate ? overlap_of<true>(bra, ket, size, step) : overlap_of<false>(bra, ket, size, step);
}

void tile_matrix_avx2(Amplitude* tile, size_t size, size_t target, std::uint64_t local_controls,
                      const Amplitude* m) {
    const __m256d r0 = _mm256_set1_pd(m[0].real()), i0 = _mm256_set1_pd(m[0].imag());
    const __m256d r1 = _mm256_set1_pd(m[1].real()), i1 = _mm256_set1_pd(m[1].imag());
    const __m256d r2 = _mm256_set1_pd(m[2].real()), i2 = _mm256_set1_pd(m[2].imag());
    const __m256d r3 = _mm256_set1_pd(m[3].real()), i3 = _mm256_set1_pd(m[3].imag());
    for_each_two_pairs(size, target, local_controls, [&](auto regroup, std::uint64_t at0, std::uint64_t at1) {
        constexpr bool by_blocks = decltype(regroup)::value;
        __m256d a0, a1;
        load_pairs<by_blocks>(tile, at0, at1, a0, a1);
        const __m256d s0 = swap_parts(a0), s1 = swap_parts(a1);
        // A row (x, y) times (a0, a1) as the real parts of x and y times the pairs, and their imaginary
        // parts times the swapped pairs: the real lanes take the difference, the imaginary lanes the sum.
        const __m256d new0 = _mm256_addsub_pd(_mm256_fmadd_pd(r1, a1, _mm256_mul_pd(r0, a0)),
                                              _mm256_fmadd_pd(i1, s1, _mm256_mul_pd(i0, s0)));
        const __m256d new1 = _mm256_addsub_pd(_mm256_fmadd_pd(r3, a1, _mm256_mul_pd(r2, a0)),
                                              _mm256_fmadd_pd(i3, s1, _mm256_mul_pd(i2, s0)));
        store_pairs<by_blocks>(tile, at0, at1, new0, new1);
    });
}

void tile_exchange_avx2(Amplitude* tile, size_t size, size_t target, std::uint64_t local_controls) {
    for_each_two_pairs(size, target, local_controls, [&](auto regroup, std::uint64_t at0, std::uint64_t at1) {
        constexpr bool by_blocks = decltype(regroup)::value;
        __m256d a0, a1;
        load_pairs<by_blocks>(tile, at0, at1, a0, a1);
        store_pairs<by_blocks>(tile, at0, at1, a1, a0);
    });
}

void add_diagonal_terms_on_tile_avx2(const Amplitude* state, Amplitude* out, size_t size,
                                     const std::vector<DiagonalTerm>& terms) {
    // Each term's factors for a register, by the sign of its first amplitude, packed as the register is.
    struct BySign {
        __m256d first_sign[2];
    };
    std::vector<BySign> packed(terms.size());
    for (size_t t = 0; t < terms.size(); ++t) {
        const DiagonalTerm& term = terms[t];
        const size_t second = static_cast<size_t>(term.sign & 1U);
        packed[t].first_sign[0] = pack(term.factor[0], term.factor[second]);
        packed[t].first_sign[1] = pack(term.factor[1], term.factor[1 ^ second]);
    }
    for (std::uint64_t i = 0; i < size; i += 2) {
        __m256d sum = _mm256_setzero_pd();
        for (size_t t = 0; t < terms.size(); ++t) {
            sum = _mm256_add_pd(sum, packed[t].first_sign[__builtin_parityll(i & terms[t].sign)]);
        }
        const __m256d source = _mm256_loadu_pd(reinterpret_cast<const double*>(state + i));
        const __m256d product = _mm256_fmaddsub_pd(_mm256_movedup_pd(sum), source,
                                                   _mm256_mul_pd(_mm256_permute_pd(sum, 0xF), swap_parts(source)));
        double* const at = reinterpret_cast<double*>(out + i);
        _mm256_storeu_pd(at, _mm256_add_pd(_mm256_loadu_pd(at), product));
    }
}

void add_term_on_tile_avx2(const Amplitude* state, Amplitude* out, size_t size, std::uint64_t flip,
                           std::uint64_t sign, size_t outside, const Amplitude factor[2]) {
    if (flip & 1U) {
        add_term_walk<true>(state, out, size, flip, sign, outside, factor);
    } else {
        add_term_walk<false>(state, out, size, flip, sign, outside, factor);
    }
}

}  // namespace Vantor3::adjoint_kernels
