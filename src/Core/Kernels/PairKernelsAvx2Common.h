#pragma once

// The AVX2 walk over amplitude pairs shared by the double and single precision units, which alone include
// this header; internal linkage throughout, as in LanesAvx2.h.
//
// A target inside the block pairs amplitudes of one block: it is loaded, regrouped on the target and
// updated as two vectors a0 and a1. A target above the block pairs whole blocks, whose vectors are partners
// lane by lane as they stand. Controls above the block choose the blocks walked; controls inside it choose
// lanes, and the other lanes are written back as they were read.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Core/Kernels/GroupWalk.h"
#include "Core/Kernels/LanesAvx2.h"
#include "Core/Kernels/QuadKernelsAvx2Common.h"

namespace Vantor3::Kernels {
namespace {

// Lanes: as in LanesAvx2.h. update(Vec& a0, Vec& a1) maps partners lane by lane.
template <class Lanes, class Update>
void update_pairs_avx2(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t qubit,
                       std::uint64_t control_mask, const Update& update) {
    using Vec = typename Lanes::Vec;
    const std::uint64_t target_bit = std::uint64_t{1} << qubit;
    if ((control_mask & target_bit) != 0) {
        return;
    }
    const std::uint64_t block_controls = control_mask & block_mask<Lanes>;
    const std::uint64_t outer_controls = control_mask & ~block_mask<Lanes>;
    const ControlledLanes lanes = ControlledLanes::of<Lanes>(block_controls);
    with_flag(block_controls != 0, [&](auto controlled) {
        using Block = BlockInRegisters<decltype(controlled)::value>;
        if (qubit >= Lanes::block_bits) {
            walk_block_groups(state, qubit_num, block_mask<Lanes>, target_bit, outer_controls, [&](auto* at) {
                Block zero(at), one(at + target_bit);
                Vec v0 = Lanes::from_bits(zero.first), v1 = Lanes::from_bits(one.first);
                Vec w0 = Lanes::from_bits(zero.second), w1 = Lanes::from_bits(one.second);
                update(v0, v1);
                update(w0, w1);
                zero.first = Lanes::to_bits(v0);
                zero.second = Lanes::to_bits(w0);
                one.first = Lanes::to_bits(v1);
                one.second = Lanes::to_bits(w1);
                zero.store(lanes);
                one.store(lanes);
            });
            return;
        }
        with_regrouping(regrouping_for<Lanes>(qubit), [&](auto kind) {
            constexpr Regrouping Kind = decltype(kind)::value;
            walk_block_groups(state, qubit_num, block_mask<Lanes>, 0, outer_controls, [&](auto* at) {
                Block block(at);
                regroup<Kind>(block.first, block.second);
                Vec a0 = Lanes::from_bits(block.first), a1 = Lanes::from_bits(block.second);
                update(a0, a1);
                block.first = Lanes::to_bits(a0);
                block.second = Lanes::to_bits(a1);
                ungroup<Kind>(block.first, block.second);
                block.store(lanes);
            });
        });
    });
}

template <class Lanes>
void two_qubit_controlled_block_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                                      std::size_t q0, std::size_t q1, std::uint64_t control_mask,
                                      const std::complex<typename Lanes::Real>* u);

template <class Lanes>
void one_qubit_matrix_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                            std::size_t qubit, std::uint64_t control_mask,
                            const std::complex<typename Lanes::Real>* m) {
    using Vec = typename Lanes::Vec;
    // Under a control inside the block the pair walk would throw half its products away: as the block the
    // lowest such control holds on the target, only the pairs that change are multiplied.
    const std::uint64_t block_controls = control_mask & block_mask<Lanes>;
    if (block_controls != 0 && (control_mask & (std::uint64_t{1} << qubit)) == 0) {
        const std::uint64_t control_bit = block_controls & (~block_controls + 1);
        const auto control = static_cast<std::size_t>(__builtin_ctzll(control_bit));
        if (quad_kernels_fit_avx2<typename Lanes::Real>(qubit_num, control, qubit,
                                                        control_mask & ~control_bit)) {
            two_qubit_controlled_block_lanes<Lanes>(state, qubit_num, control, qubit,
                                                    control_mask & ~control_bit, m);
            return;
        }
    }
    const LaneMatrix2x2<Lanes> matrix(m[0], m[1], m[2], m[3]);
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask,
                             [&](Vec& a0, Vec& a1) { matrix.mix(a0, a1); });
}

// The Hadamard as one_qubit_h rounds it: the sum and the difference, each times 1/sqrt(2) rounded to Real.
template <class Lanes>
void one_qubit_h_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t qubit,
                       std::uint64_t control_mask) {
    using Vec = typename Lanes::Vec;
    const Vec factor = Lanes::set1(static_cast<typename Lanes::Real>(0.7071067811865476));
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [&](Vec& a0, Vec& a1) {
        const Vec sum = Lanes::add(a0, a1);
        a1 = Lanes::mul(Lanes::sub(a0, a1), factor);
        a0 = Lanes::mul(sum, factor);
    });
}

template <class Lanes>
void one_qubit_x_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t qubit,
                       std::uint64_t control_mask) {
    using Vec = typename Lanes::Vec;
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [](Vec& a0, Vec& a1) {
        const Vec old0 = a0;
        a0 = a1;
        a1 = old0;
    });
}

template <class Lanes>
void one_qubit_y_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t qubit,
                       std::uint64_t control_mask) {
    using Vec = typename Lanes::Vec;
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [](Vec& a0, Vec& a1) {
        const Vec old0 = a0;
        a0 = times_minus_i<Lanes>(a1);
        a1 = times_i<Lanes>(old0);
    });
}

template <class Lanes>
void one_qubit_diagonal_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                              std::size_t qubit, std::uint64_t control_mask,
                              std::complex<typename Lanes::Real> d0, std::complex<typename Lanes::Real> d1) {
    using Vec = typename Lanes::Vec;
    const LaneFactor<Lanes> factor0(d0), factor1(d1);
    update_pairs_avx2<Lanes>(state, qubit_num, qubit, control_mask, [&](Vec& a0, Vec& a1) {
        a0 = factor0.times(a0);
        a1 = factor1.times(a1);
    });
}

// q0 controls an X on q1. With q0 above the block, as the X under one more control: only the blocks where
// q0 is 1 are read and written.
template <class Lanes>
void two_qubit_cnot_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num, std::size_t q0,
                          std::size_t q1, std::uint64_t control_mask) {
    using Vec = typename Lanes::Vec;
    const std::uint64_t bit0 = std::uint64_t{1} << q0;
    if (q0 >= Lanes::block_bits) {
        if ((control_mask & bit0) == 0) {
            one_qubit_x_lanes<Lanes>(state, qubit_num, q1, control_mask | bit0);
        }
        return;
    }
    const std::uint64_t bit1 = std::uint64_t{1} << q1;
    if (both_inside_block<Lanes>(q0, q1)) {
        if ((control_mask & (bit0 | bit1)) == 0) {
            const std::uint64_t block_controls = (control_mask & block_mask<Lanes>) | bit0;
            permute_within_blocks<Lanes>(state, qubit_num, control_mask & ~block_mask<Lanes>,
                                         [&](std::size_t a) -> std::size_t {
                                             return (a & block_controls) == block_controls ? a ^ bit1 : a;
                                         });
        }
        return;
    }
    update_quads_avx2<Lanes>(state, qubit_num, q0, q1, control_mask, [](Vec&, Vec& a10, Vec&, Vec& a11) {
        const Vec old10 = a10;
        a10 = a11;
        a11 = old10;
    });
}

// q0 controls the 2x2 block u on q1; with q0 above the block, as the one-qubit matrix under one more control.
template <class Lanes>
void two_qubit_controlled_block_lanes(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                                      std::size_t q0, std::size_t q1, std::uint64_t control_mask,
                                      const std::complex<typename Lanes::Real>* u) {
    using Vec = typename Lanes::Vec;
    const std::uint64_t bit0 = std::uint64_t{1} << q0;
    if (q0 >= Lanes::block_bits) {
        if ((control_mask & bit0) == 0) {
            one_qubit_matrix_lanes<Lanes>(state, qubit_num, q1, control_mask | bit0, u);
        }
        return;
    }
    const LaneMatrix2x2<Lanes> block(u[0], u[1], u[2], u[3]);
    update_quads_avx2<Lanes>(state, qubit_num, q0, q1, control_mask,
                             [&](Vec&, Vec& a10, Vec&, Vec& a11) { block.mix(a10, a11); });
}

}  // namespace
}  // namespace Vantor3::Kernels

// The entries of PairKernelsAvx2.h for one precision's lanes, defined once per unit.
#define VANTOR3_DEFINE_PAIR_KERNELS_AVX2(LANES)                                                              \
    void one_qubit_matrix_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t qubit,   \
                               std::uint64_t control_mask, const std::complex<LANES::Real>* m) {             \
        one_qubit_matrix_lanes<LANES>(state, qubit_num, qubit, control_mask, m);                             \
    }                                                                                                        \
                                                                                                             \
    void one_qubit_h_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask) {                                                      \
        one_qubit_h_lanes<LANES>(state, qubit_num, qubit, control_mask);                                     \
    }                                                                                                        \
                                                                                                             \
    void one_qubit_x_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask) {                                                      \
        one_qubit_x_lanes<LANES>(state, qubit_num, qubit, control_mask);                                     \
    }                                                                                                        \
                                                                                                             \
    void one_qubit_y_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t qubit,        \
                          std::uint64_t control_mask) {                                                      \
        one_qubit_y_lanes<LANES>(state, qubit_num, qubit, control_mask);                                     \
    }                                                                                                        \
                                                                                                             \
    void one_qubit_diagonal_avx2(std::complex<LANES::Real>* state, std::size_t qubit_num, std::size_t qubit, \
                                 std::uint64_t control_mask, std::complex<LANES::Real> d0,                   \
                                 std::complex<LANES::Real> d1) {                                             \
        one_qubit_diagonal_lanes<LANES>(state, qubit_num, qubit, control_mask, d0, d1);                      \
    }
