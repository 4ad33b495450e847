#pragma once

// The innermost walks of the adjoint engine over one tile, in a portable form (SSE2, which every x86-64
// processor has) and an AVX2/FMA form that takes two pairs of amplitudes per instruction. The AVX2 forms
// fuse products into sums and gather the overlap in another order, so their results differ from the
// portable ones in the last bits (within 1e-15 relative to the tile's norm), never more.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SweepPlan.h"

namespace Vantor3::adjoint_kernels {

using adjoint_sweep::Amplitude;

// The overlap <bra| (local controls all 1) letter(target) |ket> over a tile of `size` amplitudes and, when
// rotate, exp(-i angle letter / 2) on both tiles in the same walk (step: an overlap kind).
Amplitude tile_overlap_portable(Amplitude* bra, Amplitude* ket, size_t size,
                                const adjoint_sweep::TileStep& step, bool rotate);

// Whether the AVX2 walks take a tile of `size` amplitudes with this target and these local controls: two
// neighbouring pairs go into one register, so no control may tell them apart.
bool avx2_walk_fits(size_t size, size_t target, std::uint64_t local_controls);

// The forms below need AVX2 and FMA, and avx2_walk_fits.
Amplitude tile_overlap_avx2(Amplitude* bra, Amplitude* ket, size_t size, const adjoint_sweep::TileStep& step,
                            bool rotate);

// The row-major 2x2 matrix m on the pairs of a tile that differ in target, where every control is 1.
void tile_matrix_avx2(Amplitude* tile, size_t size, size_t target, std::uint64_t local_controls,
                      const Amplitude* m);

// The exchange of the pairs of a tile that differ in target, where every control is 1 (a controlled X).
void tile_exchange_avx2(Amplitude* tile, size_t size, size_t target, std::uint64_t local_controls);

// A diagonal Pauli term on a tile: factor[parity(i & sign)] at local index i, the sign of the qubits
// outside the tile already taken into the factor.
struct DiagonalTerm {
    std::uint64_t sign;
    Amplitude factor[2];
};

// out[i] += (sum over the terms of factor[parity(i & sign)]) * state[i] over a tile of `size` >= 2
// amplitudes: one product per amplitude however many diagonal terms there are.
void add_diagonal_terms_on_tile_avx2(const Amplitude* state, Amplitude* out, size_t size,
                                     const std::vector<DiagonalTerm>& terms);

// out[i] += factor[outside ^ parity(i & sign)] * state[i ^ flip] over a tile of `size` >= 2 amplitudes.
void add_term_on_tile_avx2(const Amplitude* state, Amplitude* out, size_t size, std::uint64_t flip,
                           std::uint64_t sign, size_t outside, const Amplitude factor[2]);

}  // namespace Vantor3::adjoint_kernels
