#include "AdjointKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "AdjointTileKernels.h"
#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/KernelDispatch.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/PairKernelsAvx2.h"
#include "TileLayout.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::adjoint_kernels {

namespace {

using adjoint_sweep::Amplitude;
using adjoint_sweep::TileStep;

// One amplitude as the two lanes (real, imaginary) of an SSE2 register, which every x86-64 processor has:
// written out this way the pair loops below take about half the instructions the compiler makes of the
// scalar form. Each part of a rotated amplitude is c x + s y, rounded as the scalar expression would be.
inline __m128d load(const Amplitude* v, std::uint64_t i) {
    return _mm_loadu_pd(reinterpret_cast<const double*>(v + i));
}

inline void store(Amplitude* v, std::uint64_t i, __m128d a) { _mm_storeu_pd(reinterpret_cast<double*>(v + i), a); }

inline __m128d swap_parts(__m128d a) { return _mm_shuffle_pd(a, a, 1); }

// (x, y) -> (x, -y) and (x, y) -> (-x, y).
inline __m128d negate_high(__m128d a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }
inline __m128d negate_low(__m128d a) { return _mm_xor_pd(a, _mm_set_pd(0.0, -0.0)); }

// The overlap's running sums: conj(b) k has real part sum.lane0 + sum.lane1 when sum gathers b * k, and
// imaginary part cross.lane0 - cross.lane1 when cross gathers b * swap_parts(k).
struct OverlapSums {
    __m128d sum = _mm_setzero_pd();
    __m128d cross = _mm_setzero_pd();
};

// A pair adds conj(bra) * (letter ket) at both entries; only the letter's action differs.
template <GateType Letter>
inline void add_pair(__m128d b0, __m128d b1, __m128d k0, __m128d k1, OverlapSums& sums) {
    if constexpr (Letter == GateType::Z) {
        sums.sum = _mm_add_pd(sums.sum, _mm_sub_pd(_mm_mul_pd(b0, k0), _mm_mul_pd(b1, k1)));
        sums.cross =
            _mm_add_pd(sums.cross, _mm_sub_pd(_mm_mul_pd(b0, swap_parts(k0)), _mm_mul_pd(b1, swap_parts(k1))));
    } else if constexpr (Letter == GateType::X) {
        sums.sum = _mm_add_pd(sums.sum, _mm_add_pd(_mm_mul_pd(b0, k1), _mm_mul_pd(b1, k0)));
        sums.cross =
            _mm_add_pd(sums.cross, _mm_add_pd(_mm_mul_pd(b0, swap_parts(k1)), _mm_mul_pd(b1, swap_parts(k0))));
    } else {
        // The sums gather conj(bra0) ket1 - conj(bra1) ket0, which -i turns into the overlap.
        sums.sum = _mm_add_pd(sums.sum, _mm_sub_pd(_mm_mul_pd(b0, k1), _mm_mul_pd(b1, k0)));
        sums.cross =
            _mm_add_pd(sums.cross, _mm_sub_pd(_mm_mul_pd(b0, swap_parts(k1)), _mm_mul_pd(b1, swap_parts(k0))));
    }
}

template <GateType Letter>
inline Amplitude letter_overlap(const OverlapSums& sums) {
    alignas(16) double sum[2];
    alignas(16) double cross[2];
    _mm_store_pd(sum, sums.sum);
    _mm_store_pd(cross, sums.cross);
    const Amplitude gathered(sum[0] + sum[1], cross[0] - cross[1]);
    return Letter == GateType::Y ? Amplitude(gathered.imag(), -gathered.real()) : gathered;
}

// exp(-i angle letter / 2) on the pair (a0, a1), with vc = cos(angle / 2) and vs = sin(angle / 2) in both
// lanes, stored at (v[i0], v[i1]).
template <GateType Letter>
inline void store_rotated(__m128d a0, __m128d a1, __m128d vc, __m128d vs, Amplitude* v, std::uint64_t i0,
                          std::uint64_t i1) {
    if constexpr (Letter == GateType::X) {
        store(v, i0, _mm_add_pd(_mm_mul_pd(vc, a0), _mm_mul_pd(vs, negate_high(swap_parts(a1)))));
        store(v, i1, _mm_add_pd(_mm_mul_pd(vc, a1), _mm_mul_pd(vs, negate_high(swap_parts(a0)))));
    } else if constexpr (Letter == GateType::Y) {
        store(v, i0, _mm_sub_pd(_mm_mul_pd(vc, a0), _mm_mul_pd(vs, a1)));
        store(v, i1, _mm_add_pd(_mm_mul_pd(vs, a0), _mm_mul_pd(vc, a1)));
    } else {
        store(v, i0, _mm_add_pd(_mm_mul_pd(vc, a0), _mm_mul_pd(vs, negate_high(swap_parts(a0)))));
        store(v, i1, _mm_add_pd(_mm_mul_pd(vc, a1), _mm_mul_pd(vs, negate_low(swap_parts(a1)))));
    }
}

// Calls visit(i0, i1) for every pair of a tile of `size` amplitudes that differs in bit `target` and has
// every bit of `controls` set. Blocks of pairs run without the index arithmetic of a bit insertion.
template <typename Visit>
inline void for_each_pair(size_t size, size_t target, std::uint64_t controls, Visit&& visit) {
    const std::uint64_t bit = std::uint64_t{1} << target;
    if (target == 0) {
        for (std::uint64_t i0 = 0; i0 < size; i0 += 2) {
            if ((i0 & controls) == controls) visit(i0, i0 + 1);
        }
        return;
    }
    for (std::uint64_t block = 0; block < size; block += 2 * bit) {
        for (std::uint64_t i0 = block; i0 < block + bit; ++i0) {
            if ((i0 & controls) == controls) visit(i0, i0 | bit);
        }
    }
}

// The overlap over a tile and, when Rotate, the rotation of both tiles in the same walk.
template <GateType Letter, bool Rotate>
Amplitude tile_overlap(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step) {
    const __m128d vc = _mm_set1_pd(step.cos_half);
    const __m128d vs = _mm_set1_pd(step.sin_half);
    OverlapSums sums;
    for_each_pair(size, step.target, step.local_controls, [&](std::uint64_t i0, std::uint64_t i1) {
        const __m128d b0 = load(bra, i0);
        const __m128d b1 = load(bra, i1);
        const __m128d k0 = load(ket, i0);
        const __m128d k1 = load(ket, i1);
        add_pair<Letter>(b0, b1, k0, k1, sums);
        if constexpr (Rotate) {
            store_rotated<Letter>(b0, b1, vc, vs, bra, i0, i1);
            store_rotated<Letter>(k0, k1, vc, vs, ket, i0, i1);
        }
    });
    return letter_overlap<Letter>(sums);
}

template <bool Rotate>
Amplitude portable_overlap_of(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step) {
    switch (step.letter) {
        case GateType::X:
            return tile_overlap<GateType::X, Rotate>(bra, ket, size, step);
        case GateType::Y:
            return tile_overlap<GateType::Y, Rotate>(bra, ket, size, step);
        default:
            return tile_overlap<GateType::Z, Rotate>(bra, ket, size, step);
    }
}

Amplitude overlap_on_tile(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step, bool rotate,
                          bool avx2) {
    if (avx2 && avx2_walk_fits(size, step.target, step.local_controls)) {
        return tile_overlap_avx2(bra, ket, size, step, rotate);
    }
    return tile_overlap_portable(bra, ket, size, step, rotate);
}

// A matrix step on one tile of 2^qubits amplitudes, through the library's own gate kernels (a tile is
// below their serial limit, so they stay on the calling thread) or the engine's AVX2 pair walk.
void apply_matrix(Amplitude* tile, size_t qubits, const TileStep& step, bool avx2) {
    const std::vector<Amplitude>& m = step.matrix;
    switch (step.kind) {
        case TileStep::Kind::diagonal:
            Kernels::one_qubit_diagonal(tile, qubits, step.target, step.local_controls, m[0], m[3]);
            break;
        case TileStep::Kind::exchange:
            if (avx2 && avx2_walk_fits(size_t{1} << qubits, step.target, step.local_controls)) {
                tile_exchange_avx2(tile, size_t{1} << qubits, step.target, step.local_controls);
            } else {
                Kernels::one_qubit_x(tile, qubits, step.target, step.local_controls);
            }
            break;
        case TileStep::Kind::one_qubit:
            if (step.target < Kernels::pair_block_bits<double> && qubits >= Kernels::pair_block_bits<double> &&
                (step.local_controls >> Kernels::pair_block_bits<double>) << Kernels::pair_block_bits<double> ==
                    step.local_controls &&
                avx2) {
                Kernels::one_qubit_matrix_avx2(tile, qubits, step.target, step.local_controls, m.data());
            } else if (avx2 && avx2_walk_fits(size_t{1} << qubits, step.target, step.local_controls)) {
                tile_matrix_avx2(tile, size_t{1} << qubits, step.target, step.local_controls, m.data());
            } else {
                Kernels::one_qubit_matrix(tile, qubits, step.target, step.local_controls, m.data());
            }
            break;
        default: {
            std::vector<size_t> targets = step.local_targets;
            Kernels::apply_dense_gate<double>({tile, size_t{1} << qubits}, qubits, targets, step.local_control_list,
                                              m, false);
            break;
        }
    }
}

}  // namespace

Amplitude tile_overlap_portable(Amplitude* bra, Amplitude* ket, size_t size, const TileStep& step,
                                bool rotate) {
    return rotate ? portable_overlap_of<true>(bra, ket, size, step)
                  : portable_overlap_of<false>(bra, ket, size, step);
}

bool avx2_walk_fits(size_t size, size_t target, std::uint64_t local_controls) {
    const std::uint64_t neighbour = target == 0 ? 2U : 1U;
    return size >= 4 && (local_controls & neighbour) == 0;
}

int engine_thread_count(size_t amplitudes, size_t walks) {
    return Kernels::state_pass_thread_count(static_cast<std::int64_t>(amplitudes * std::max<size_t>(walks, 1)));
}

double real_inner_product(const StateVector& bra, const StateVector& ket) {
    const auto n = static_cast<std::int64_t>(bra.size());
    const Amplitude* b = bra.data();
    const Amplitude* k = ket.data();
    return Kernels::sum_blocks<double>(n, engine_thread_count(bra.size(), 1),
                                       [b, k](std::int64_t begin, std::int64_t end) {
                                           double sum = 0.0;
                                           for (std::int64_t i = begin; i < end; ++i)
                                               sum += b[i].real() * k[i].real() + b[i].imag() * k[i].imag();
                                           return sum;
                                       });
}

void run_window(const adjoint_sweep::Window& window, StateVector& ket, StateVector* bra,
                std::vector<std::complex<double>>& overlaps) {
    const TileLayout layout(window.qubits, ket.size());
    const size_t tile_size = layout.size;
    const size_t vectors = bra == nullptr ? 1 : 2;
    const int threads = engine_thread_count(ket.size(), window.steps.size() * vectors);
    Amplitude* const states[2] = {ket.data(), bra == nullptr ? nullptr : bra->data()};
    // One row of overlap sums per chunk of tiles, the chunks set by the tile count alone and added up in
    // chunk order once the tiles are done: the overlaps' bits do not depend on the thread count.
    const size_t qubits = window.qubits.size();
    const size_t slots = overlaps.size();
    const Kernels::SumChunks chunks = Kernels::sum_chunks(layout.tiles, 1);
    std::vector<Amplitude> partials(static_cast<size_t>(chunks.count) * slots);
    const bool in_place = layout.in_place();
    const bool avx2 = is_supported_avx2();
    const int team = static_cast<int>(std::min<std::int64_t>(threads, chunks.count));
    Kernels::run_blocks(chunks.count, team, [&](int, std::int64_t first, std::int64_t last) {
        std::vector<Amplitude> buffer(in_place ? 0 : vectors * tile_size);
        Amplitude* const local[2] = {in_place ? states[0] : buffer.data(),
                                     in_place ? states[1] : buffer.data() + tile_size};
        for (std::int64_t chunk = first; chunk < last; ++chunk) {
            Amplitude* const partial = partials.data() + static_cast<size_t>(chunk) * slots;
            for (std::int64_t tile = chunks.begin(chunk); tile < chunks.end(chunk); ++tile) {
                const std::uint64_t base = layout.base(tile);
                for (size_t v = 0; v < vectors && !in_place; ++v) layout.gather(states[v], base, local[v]);
                for (const TileStep& step : window.steps) {
                    if ((base & step.outside_controls) != step.outside_controls) continue;
                    if (step.kind == TileStep::Kind::overlap ||
                        step.kind == TileStep::Kind::overlap_then_rotate) {
                        const bool rotate = step.kind == TileStep::Kind::overlap_then_rotate;
                        partial[step.slot] +=
                            overlap_on_tile(local[1], local[0], tile_size, step, rotate, avx2);
                    } else {
                        for (size_t v = 0; v < vectors; ++v) apply_matrix(local[v], qubits, step, avx2);
                    }
                }
                for (size_t v = 0; v < vectors && !in_place; ++v) layout.scatter(local[v], base, states[v]);
            }
        }
    });
    for (size_t chunk = 0; chunk < static_cast<size_t>(chunks.count); ++chunk) {
        for (size_t slot = 0; slot < slots; ++slot) overlaps[slot] += partials[chunk * slots + slot];
    }
}

}  // namespace Vantor3::adjoint_kernels
