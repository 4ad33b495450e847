#pragma once

// The AVX2 walk over groups of four amplitudes shared by the double and single precision units, which
// alone include this header; internal linkage throughout, as in LanesAvx2.h.
//
// The group's four members come out as four vectors a00, a10, a01, a11 (named as in TwoQubitKernels.h)
// holding partners in the same lanes. Both targets above the block: four blocks, as they stand. One target
// inside it: two blocks, each regrouped on that target. Both inside: the block and the next one not held
// back by a control (the partner block), regrouped on the upper target within each block, then on the
// lower target across the two. Controls inside the block choose lanes, as in PairKernelsAvx2Common.h.

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Core/Kernels/GroupWalk.h"
#include "Core/Kernels/LanesAvx2.h"
#include "Core/Kernels/QuadKernelsAvx2.h"

namespace Vantor3::Kernels {
namespace {

// update(Vec& a00, Vec& a10, Vec& a01, Vec& a11) maps the members lane by lane. Without Corners it neither
// reads nor writes a00 and a11, and with both targets above the block their blocks are left alone.
template <class Lanes, bool Corners = true, class Update>
void update_quads_avx2(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t q0,
                       std::size_t q1, std::uint64_t control_mask, const Update& update) {
    using Vec = typename Lanes::Vec;
    constexpr std::size_t block_bits = Lanes::block_bits;
    const std::uint64_t bit0 = std::uint64_t{1} << q0;
    const std::uint64_t bit1 = std::uint64_t{1} << q1;
    if ((control_mask & (bit0 | bit1)) != 0) {
        return;
    }
    const std::uint64_t block_controls = control_mask & block_mask<Lanes>;
    const std::uint64_t outer_controls = control_mask & ~block_mask<Lanes>;
    const ControlledLanes lanes = ControlledLanes::of<Lanes>(block_controls);
    const auto apply = [&update](__m256d& b00, __m256d& b10, __m256d& b01, __m256d& b11) {
        Vec a00 = Lanes::from_bits(b00), a10 = Lanes::from_bits(b10);
        Vec a01 = Lanes::from_bits(b01), a11 = Lanes::from_bits(b11);
        update(a00, a10, a01, a11);
        b00 = Lanes::to_bits(a00);
        b10 = Lanes::to_bits(a10);
        b01 = Lanes::to_bits(a01);
        b11 = Lanes::to_bits(a11);
    };
    const auto walk = [&](std::uint64_t walked_bits, const auto& group, bool corners = true) {
        walk_block_groups(state, qubit_num, block_mask<Lanes>, walked_bits, outer_controls, group, corners);
    };
    const bool low0 = q0 < block_bits;
    const bool low1 = q1 < block_bits;
    with_flag(block_controls != 0, [&](auto controlled) {
        using Block = BlockInRegisters<decltype(controlled)::value>;
        if (!low0 && !low1 && !Corners) {
            walk(
                bit0 | bit1,
                [&](std::complex<typename Lanes::Real>* at) {
                    Block x10(at + bit0), x01(at + bit1);
                    __m256d unused00 = x10.first, unused11 = x10.first;
                    apply(unused00, x10.first, x01.first, unused11);
                    apply(unused00, x10.second, x01.second, unused11);
                    x10.store(lanes);
                    x01.store(lanes);
                },
                false);
            return;
        }
        if (!low0 && !low1) {
            walk(bit0 | bit1, [&](std::complex<typename Lanes::Real>* at) {
                Block x00(at), x10(at + bit0), x01(at + bit1), x11(at + (bit0 | bit1));
                apply(x00.first, x10.first, x01.first, x11.first);
                apply(x00.second, x10.second, x01.second, x11.second);
                x00.store(lanes);
                x10.store(lanes);
                x01.store(lanes);
                x11.store(lanes);
            });
            return;
        }
        // Two blocks, b at the group's first amplitude and c its partner: regrouped within each block on one
        // target and, with both targets inside the block, across the two on the other. Then b.first,
        // b.second, c.first and c.second hold (within, across) = (0, 0), (1, 0), (0, 1) and (1, 1).
        const bool both_inside = low0 && low1;
        const std::size_t within = both_inside ? std::max(q0, q1) : (low0 ? q0 : q1);
        const std::uint64_t partner_bit =
            both_inside ? quad_partner_block_bit<block_bits>(outer_controls) : (low0 ? bit1 : bit0);
        const Regrouping across =
            both_inside ? regrouping_for<Lanes>(std::min(q0, q1)) : Regrouping::whole_vectors;
        with_regrouping(regrouping_for<Lanes>(within), [&](auto within_kind) {
            with_regrouping(across, [&](auto across_kind) {
                constexpr Regrouping Within = decltype(within_kind)::value;
                constexpr Regrouping Across = decltype(across_kind)::value;
                with_flag(within == q0, [&](auto within_is_q0) {
                    walk(partner_bit, [&](std::complex<typename Lanes::Real>* at) {
                        Block b(at), c(at + partner_bit);
                        regroup<Within>(b.first, b.second);
                        regroup<Within>(c.first, c.second);
                        regroup<Across>(b.first, c.first);
                        regroup<Across>(b.second, c.second);
                        if constexpr (decltype(within_is_q0)::value) {
                            apply(b.first, b.second, c.first, c.second);
                        } else {
                            apply(b.first, c.first, b.second, c.second);
                        }
                        ungroup<Across>(b.first, c.first);
                        ungroup<Across>(b.second, c.second);
                        ungroup<Within>(b.first, b.second);
                        ungroup<Within>(c.first, c.second);
                        b.store(lanes);
                        c.store(lanes);
                    });
                });
            });
        });
    });
}

// Both targets inside the block, for the gates that only move amplitudes: each block's amplitudes are
// permuted in registers, one load and one store per block, where update_quads_avx2 would pair every block
// with a partner block and regroup both twice. Amplitude a of a block takes the value of its amplitude
// source(a); the blocks walked are those where every outer control is 1.
template <class Lanes, class Source>
void permute_within_blocks(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                           std::uint64_t outer_controls, const Source& source) {
    // A block as sixteen 32-bit words, the first eight in one vector and the rest in the other: each new
    // vector gathers its words from both old ones at the same places, then keeps those of the right one.
    constexpr std::size_t words_per_amplitude = 16 >> Lanes::block_bits;
    alignas(32) std::int32_t place[16];
    alignas(32) std::int32_t from_second[16];
    for (std::size_t word = 0; word < 16; ++word) {
        const std::size_t from =
            source(word / words_per_amplitude) * words_per_amplitude + word % words_per_amplitude;
        place[word] = static_cast<std::int32_t>(from % 8);
        from_second[word] = from >= 8 ? -1 : 0;
    }
    const auto load_words = [](const std::int32_t* at) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    };
    const __m256i place_first = load_words(place), place_second = load_words(place + 8);
    const __m256 second_into_first = _mm256_castsi256_ps(load_words(from_second));
    const __m256 second_into_second = _mm256_castsi256_ps(load_words(from_second + 8));
    walk_block_groups(
        state, qubit_num, block_mask<Lanes>, 0, outer_controls, [&](std::complex<typename Lanes::Real>* at) {
            float* const words = reinterpret_cast<float*>(at);
            const __m256 first = _mm256_loadu_ps(words), second = _mm256_loadu_ps(words + 8);
            const __m256 new_first =
                _mm256_blendv_ps(_mm256_permutevar8x32_ps(first, place_first),
                                 _mm256_permutevar8x32_ps(second, place_first), second_into_first);
            const __m256 new_second =
                _mm256_blendv_ps(_mm256_permutevar8x32_ps(first, place_second),
                                 _mm256_permutevar8x32_ps(second, place_second), second_into_second);
            _mm256_storeu_ps(words, new_first);
            _mm256_storeu_ps(words + 8, new_second);
        });
}

// Whether a quad gate with both targets inside the block takes permute_within_blocks: in single precision
// only. A double-precision block holds four amplitudes in two 128-bit pairs, which update_quads_avx2 regroups
// with cheap shuffles; there the lane gathers measured slower (in cache, 0.44 against 0.34 ns per amplitude).
template <class Lanes>
bool both_inside_block(std::size_t q0, std::size_t q1) {
    return std::is_same_v<typename Lanes::Real, float> && q0 < Lanes::block_bits && q1 < Lanes::block_bits;
}

template <class Lanes>
void two_qubit_matrix_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t q0,
                            std::size_t q1, std::uint64_t control_mask,
                            const std::complex<typename Lanes::Real>* m) {
    using Vec = typename Lanes::Vec;
    struct Row {
        LaneFactor<Lanes> f0, f1, f2, f3;
    };
    const Row rows[4] = {
        {LaneFactor<Lanes>(m[0]), LaneFactor<Lanes>(m[1]), LaneFactor<Lanes>(m[2]), LaneFactor<Lanes>(m[3])},
        {LaneFactor<Lanes>(m[4]), LaneFactor<Lanes>(m[5]), LaneFactor<Lanes>(m[6]), LaneFactor<Lanes>(m[7])},
        {LaneFactor<Lanes>(m[8]), LaneFactor<Lanes>(m[9]), LaneFactor<Lanes>(m[10]),
         LaneFactor<Lanes>(m[11])},
        {LaneFactor<Lanes>(m[12]), LaneFactor<Lanes>(m[13]), LaneFactor<Lanes>(m[14]),
         LaneFactor<Lanes>(m[15])}};
    update_quads_avx2<Lanes>(
        state, qubit_num, q0, q1, control_mask, [&](Vec& a00, Vec& a10, Vec& a01, Vec& a11) {
            const Vec old[4] = {a00, a10, a01, a11};
            const Vec swapped[4] = {Lanes::swap_parts(a00), Lanes::swap_parts(a10), Lanes::swap_parts(a01),
                                    Lanes::swap_parts(a11)};
            Vec* const out[4] = {&a00, &a10, &a01, &a11};
            // Summed left to right, as mix_quad sums.
            for (int row = 0; row < 4; ++row) {
                const Row& r = rows[row];
                *out[row] = Lanes::add(
                    Lanes::add(Lanes::add(r.f0.times(old[0], swapped[0]), r.f1.times(old[1], swapped[1])),
                               r.f2.times(old[2], swapped[2])),
                    r.f3.times(old[3], swapped[3]));
            }
        });
}

template <class Lanes>
void two_qubit_swap_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t q0,
                          std::size_t q1, std::uint64_t control_mask) {
    using Vec = typename Lanes::Vec;
    const std::uint64_t bit0 = std::uint64_t{1} << q0, bit1 = std::uint64_t{1} << q1;
    if (both_inside_block<Lanes>(q0, q1)) {
        if ((control_mask & (bit0 | bit1)) == 0) {
            const std::uint64_t block_controls = control_mask & block_mask<Lanes>;
            permute_within_blocks<Lanes>(
                state, qubit_num, control_mask & ~block_mask<Lanes>, [&](std::size_t a) -> std::size_t {
                    const bool differ = ((a & bit0) != 0) != ((a & bit1) != 0);
                    return (a & block_controls) == block_controls && differ ? a ^ (bit0 | bit1) : a;
                });
        }
        return;
    }
    update_quads_avx2<Lanes, false>(state, qubit_num, q0, q1, control_mask,
                                    [](Vec&, Vec& a10, Vec& a01, Vec&) {
                                        const Vec old10 = a10;
                                        a10 = a01;
                                        a01 = old10;
                                    });
}

template <class Lanes>
void two_qubit_cross_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t q0,
                           std::size_t q1, std::uint64_t control_mask,
                           std::complex<typename Lanes::Real> cross01,
                           std::complex<typename Lanes::Real> cross10) {
    using Vec = typename Lanes::Vec;
    const LaneFactor<Lanes> to01(cross01), to10(cross10);
    update_quads_avx2<Lanes, false>(state, qubit_num, q0, q1, control_mask,
                                    [&](Vec&, Vec& a10, Vec& a01, Vec&) {
                                        const Vec old01 = a01;
                                        a01 = to01.times(a10);
                                        a10 = to10.times(old01);
                                    });
}

template <class Lanes>
void two_qubit_exchange_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                              std::size_t q0, std::size_t q1, std::uint64_t control_mask,
                              std::complex<typename Lanes::Real> stay01,
                              std::complex<typename Lanes::Real> cross01,
                              std::complex<typename Lanes::Real> cross10,
                              std::complex<typename Lanes::Real> stay10) {
    using Vec = typename Lanes::Vec;
    // The block on (a01, a10), as two_qubit_exchange rounds it.
    const LaneMatrix2x2<Lanes> block(stay01, cross01, cross10, stay10);
    update_quads_avx2<Lanes, false>(state, qubit_num, q0, q1, control_mask,
                                    [&](Vec&, Vec& a10, Vec& a01, Vec&) { block.mix(a01, a10); });
}

}  // namespace
}  // namespace Vantor3::Kernels

// The entries of QuadKernelsAvx2.h for one precision's lanes, defined once per unit.
#define VANTOR3_DEFINE_QUAD_KERNELS_AVX2(LANES)                                                              \
    void two_qubit_matrix_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t q0,      \
                               std::size_t q1, std::uint64_t control_mask,                                   \
                               const std::complex<LANES::Real>* m) {                                         \
        two_qubit_matrix_lanes<LANES>(state, qubit_num, q0, q1, control_mask, m);                            \
    }                                                                                                        \
                                                                                                             \
    void two_qubit_cnot_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t q0,        \
                             std::size_t q1, std::uint64_t control_mask) {                                   \
        two_qubit_cnot_lanes<LANES>(state, qubit_num, q0, q1, control_mask);                                 \
    }                                                                                                        \
                                                                                                             \
    void two_qubit_swap_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t q0,        \
                             std::size_t q1, std::uint64_t control_mask) {                                   \
        two_qubit_swap_lanes<LANES>(state, qubit_num, q0, q1, control_mask);                                 \
    }                                                                                                        \
                                                                                                             \
    void two_qubit_controlled_block_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num,            \
                                         std::size_t q0, std::size_t q1, std::uint64_t control_mask,         \
                                         const std::complex<LANES::Real>* u) {                               \
        two_qubit_controlled_block_lanes<LANES>(state, qubit_num, q0, q1, control_mask, u);                  \
    }                                                                                                        \
                                                                                                             \
    void two_qubit_cross_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t q0,       \
                              std::size_t q1, std::uint64_t control_mask, std::complex<LANES::Real> cross01, \
                              std::complex<LANES::Real> cross10) {                                           \
        two_qubit_cross_lanes<LANES>(state, qubit_num, q0, q1, control_mask, cross01, cross10);              \
    }                                                                                                        \
                                                                                                             \
    void two_qubit_exchange_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t q0,    \
                                 std::size_t q1, std::uint64_t control_mask,                                 \
                                 std::complex<LANES::Real> stay01, std::complex<LANES::Real> cross01,        \
                                 std::complex<LANES::Real> cross10, std::complex<LANES::Real> stay10) {      \
        two_qubit_exchange_lanes<LANES>(state, qubit_num, q0, q1, control_mask, stay01, cross01, cross10,    \
                                        stay10);                                                             \
    }
