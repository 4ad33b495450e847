#include "OperatorInTiles.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "AdjointKernels.h"
#include "AdjointTileKernels.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/WorkDivision.h"
#include "Core/Utilities/Interruption.h"
#include "SweepPlan.h"
#include "TileLayout.h"

namespace Vantor3::adjoint_kernels {

namespace {

using Amplitude = std::complex<double>;
using HamiltonianPauli::PauliMasks;

// The baseline instruction set has no population count; the parity builtin folds the bits with XORs and
// reads the processor's parity flag, several times faster than a counted popcount here.
size_t parity(std::uint64_t bits) { return static_cast<size_t>(__builtin_parityll(bits)); }

// One term on a tile: its masks moved to the tile's local bits, and its factor for either sign.
struct LocalTerm {
    std::uint64_t flip;
    std::uint64_t sign;
    // The whole sign mask: a tile's base has no bit on the tile's own qubits.
    std::uint64_t global_sign;
    Amplitude signed_factor[2];
};

// The terms that flip no qubit are kept apart: their factors are summed per amplitude, so that they cost
// one product per amplitude together.
struct TermGroup {
    std::vector<size_t> qubits;
    std::vector<LocalTerm> flipping;
    std::vector<LocalTerm> diagonal;
};

// The group's diagonal terms on the tile at base, the outside qubits' signs taken into their factors.
void diagonal_terms_at(const std::vector<LocalTerm>& terms, std::uint64_t base,
                       std::vector<DiagonalTerm>& here) {
    here.clear();
    for (const LocalTerm& term : terms) {
        const size_t outside = parity(base & term.global_sign);
        here.push_back({term.sign, {term.signed_factor[outside], term.signed_factor[outside ^ 1U]}});
    }
}

void add_diagonal_terms(const Amplitude* state, Amplitude* out, size_t size,
                        const std::vector<DiagonalTerm>& terms) {
    for (std::uint64_t i = 0; i < size; ++i) {
        Amplitude sum;
        for (const DiagonalTerm& term : terms) sum += term.factor[parity(i & term.sign)];
        out[i] += Kernels::multiply(sum, state[i]);
    }
}

// Groups in term order: a group takes every later term whose flips, with its own, fit the tile; the lowest
// other qubits fill the tile up.
std::vector<TermGroup> group_terms(const std::vector<PauliMasks>& masks,
                                   const std::vector<Amplitude>& factors, size_t qubit_count,
                                   size_t tile_qubits) {
    std::vector<TermGroup> groups;
    std::vector<bool> done(masks.size(), false);
    for (size_t first = 0; first < masks.size(); ++first) {
        if (done[first]) continue;
        std::uint64_t flips = masks[first].flip;
        std::vector<size_t> members;
        for (size_t t = first; t < masks.size(); ++t) {
            const std::uint64_t grown = flips | masks[t].flip;
            if (done[t] || (t != first && static_cast<size_t>(std::popcount(grown)) > tile_qubits)) continue;
            flips = grown;
            members.push_back(t);
            done[t] = true;
        }
        std::uint64_t tile = flips;
        for (size_t q = 0; q < qubit_count && static_cast<size_t>(std::popcount(tile)) < tile_qubits; ++q) {
            tile |= std::uint64_t{1} << q;
        }
        TermGroup group;
        for (size_t q = 0; q < qubit_count; ++q) {
            if ((tile >> q) & 1U) group.qubits.push_back(q);
        }
        for (size_t t : members) {
            (masks[t].flip == 0 ? group.diagonal : group.flipping)
                .push_back({local_bits(masks[t].flip, group.qubits),
                            local_bits(masks[t].sign, group.qubits),
                            masks[t].sign,
                            {factors[t], -factors[t]}});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// out += the group's terms times state, on the tile at base: `here` is scratch for the diagonal terms.
void add_group_on_tile(const TermGroup& group, std::uint64_t base, const Amplitude* state, Amplitude* out,
                       size_t tile_size, bool avx2, std::vector<DiagonalTerm>& here) {
    if (!group.diagonal.empty()) {
        diagonal_terms_at(group.diagonal, base, here);
        if (avx2) {
            add_diagonal_terms_on_tile_avx2(state, out, tile_size, here);
        } else {
            add_diagonal_terms(state, out, tile_size, here);
        }
    }
    for (const LocalTerm& term : group.flipping) {
        // The sign of the qubits outside the tile is the same for the whole tile.
        const size_t outside = parity(base & term.global_sign);
        if (avx2) {
            add_term_on_tile_avx2(state, out, tile_size, term.flip, term.sign, outside, term.signed_factor);
            continue;
        }
        for (std::uint64_t i = 0; i < tile_size; ++i) {
            out[i] +=
                Kernels::multiply(term.signed_factor[outside ^ parity(i & term.sign)], state[i ^ term.flip]);
        }
    }
}

// The masks of the operator's terms on a state of `qubits` qubits, each checked as the caller would check
// it, and their factors: the real part of the coefficient with the phase of the Y letters.
void hermitian_terms(const PauliOperator& op, size_t qubits, const char* caller,
                     std::vector<PauliMasks>& masks, std::vector<Amplitude>& factors) {
    for (const auto& entry : op.indexed_terms()) {
        masks.push_back(HamiltonianPauli::pauli_masks(entry.second, qubits, caller));
        Amplitude phase(1.0, 0.0);
        add_y_phase(masks.back().y_count, phase);
        factors.push_back(entry.second.coef().real() * phase);
    }
}

// Calls visit(group, layout, threads) for each group of the terms on state, with the group's tiles and team,
// checking for an interruption before each group.
template <typename Visit>
void for_each_group(const std::vector<Amplitude>& state, const std::vector<PauliMasks>& masks,
                    const std::vector<Amplitude>& factors, size_t tile_qubits, Visit&& visit) {
    const auto qubit_count = static_cast<size_t>(std::countr_zero(state.size()));
    for (const TermGroup& group : group_terms(masks, factors, qubit_count, tile_qubits)) {
        interruption_point();
        const TileLayout layout(group.qubits, state.size());
        visit(group, layout, engine_thread_count(state.size(), 1 + group.flipping.size()));
    }
}

}  // namespace

void add_operator_in_tiles(const std::vector<Amplitude>& state, const std::vector<PauliMasks>& masks,
                           const std::vector<Amplitude>& factors, std::vector<Amplitude>& out,
                           size_t tile_qubits) {
    const bool avx2 = is_supported_avx2() && state.size() >= 2;
    for_each_group(
        state, masks, factors, tile_qubits,
        [&](const TermGroup& group, const TileLayout& layout, int threads) {
            const size_t tile_size = layout.size;
            const bool in_place = layout.in_place();
            Kernels::run_blocks(layout.tiles, threads, [&](int, std::int64_t begin, std::int64_t end) {
                std::vector<Amplitude> buffer(in_place ? 0 : 2 * tile_size);
                const Amplitude* const local_state = in_place ? state.data() : buffer.data();
                Amplitude* const local_out = in_place ? out.data() : buffer.data() + tile_size;
                std::vector<DiagonalTerm> diagonal_here;
                for (std::int64_t tile = begin; tile < end; ++tile) {
                    const std::uint64_t base = layout.base(tile);
                    if (!in_place) {
                        layout.gather(state.data(), base, buffer.data());
                        layout.gather(out.data(), base, local_out);
                    }
                    add_group_on_tile(group, base, local_state, local_out, tile_size, avx2, diagonal_here);
                    if (!in_place) layout.scatter(local_out, base, out.data());
                }
            });
        });
}

double expectation_in_tiles(const std::vector<Amplitude>& state, const std::vector<PauliMasks>& masks,
                            const std::vector<Amplitude>& factors, size_t tile_qubits) {
    const bool avx2 = is_supported_avx2() && state.size() >= 2;
    double total = 0.0;
    for_each_group(
        state, masks, factors, tile_qubits,
        [&](const TermGroup& group, const TileLayout& layout, int threads) {
            const size_t tile_size = layout.size;
            const bool in_place = layout.in_place();
            // One partial sum per chunk of tiles, the chunks set by the tile count alone and added in chunk
            // order: the value's bits do not depend on the thread count.
            const Kernels::SumChunks chunks = Kernels::sum_chunks(layout.tiles, 1);
            std::vector<double> partials(static_cast<size_t>(chunks.count), 0.0);
            const int team = static_cast<int>(std::min<std::int64_t>(threads, chunks.count));
            Kernels::run_blocks(chunks.count, team, [&](int, std::int64_t first, std::int64_t last) {
                std::vector<Amplitude> gathered(in_place ? 0 : tile_size);
                std::vector<Amplitude> product(tile_size);
                const Amplitude* const local_state = in_place ? state.data() : gathered.data();
                std::vector<DiagonalTerm> diagonal_here;
                for (std::int64_t chunk = first; chunk < last; ++chunk) {
                    double sum = 0.0;
                    for (std::int64_t tile = chunks.begin(chunk); tile < chunks.end(chunk); ++tile) {
                        const std::uint64_t base = layout.base(tile);
                        if (!in_place) layout.gather(state.data(), base, gathered.data());
                        std::fill(product.begin(), product.end(), Amplitude(0.0));
                        add_group_on_tile(group, base, local_state, product.data(), tile_size, avx2,
                                          diagonal_here);
                        for (size_t i = 0; i < tile_size; ++i) {
                            sum += local_state[i].real() * product[i].real() +
                                   local_state[i].imag() * product[i].imag();
                        }
                    }
                    partials[static_cast<size_t>(chunk)] = sum;
                }
            });
            for (double partial : partials) total += partial;
        });
    return total;
}

void operator_times_state(const PauliOperator& op, const std::vector<Amplitude>& psi,
                          std::vector<Amplitude>& lambda) {
    constexpr const char* caller = "evolve_state_by_pauli_operator";
    std::vector<PauliMasks> masks;
    std::vector<Amplitude> factors;
    hermitian_terms(op, HamiltonianPauli::state_qubit_count(psi.size(), caller), caller, masks, factors);
    lambda.assign(psi.size(), 0.0);
    add_operator_in_tiles(psi, masks, factors, lambda, adjoint_sweep::tile_qubits);
}

double hermitian_expectation(const PauliOperator& op, const std::vector<Amplitude>& psi) {
    constexpr const char* caller = "expval_pauli";
    std::vector<PauliMasks> masks;
    std::vector<Amplitude> factors;
    hermitian_terms(op, HamiltonianPauli::state_qubit_count(psi.size(), caller), caller, masks, factors);
    return expectation_in_tiles(psi, masks, factors, adjoint_sweep::tile_qubits);
}

}  // namespace Vantor3::adjoint_kernels
