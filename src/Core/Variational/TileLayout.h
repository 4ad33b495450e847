#pragma once

// Where the amplitudes of a tile lie: a tile is every assignment of a few qubits under one base index, the
// other qubits' bits. The adjoint engine's passes copy a tile into a local buffer, work on it there and
// copy it back.
//
// Internal linkage on purpose, as in Core/Kernels/WorkDivision.h.

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Kernels/IndexInsertion.h"

namespace Vantor3::adjoint_kernels {

struct TileLayout {
    size_t size;
    std::int64_t tiles;
    Kernels::InsertionMasks masks;
    // The offset of each local index from the tile's base (bit j of a local index is qubits[j]); left empty
    // when one tile is the whole state, which is then worked on in place.
    std::vector<std::uint64_t> offsets;

    // qubits: ascending; amplitudes: the state's length, a power of two with every qubit inside it.
    TileLayout(const std::vector<size_t>& qubits, size_t amplitudes)
        : size(size_t{1} << qubits.size()),
          tiles(static_cast<std::int64_t>(amplitudes >> qubits.size())),
          masks(Kernels::insertion_masks(qubits.data(), qubits.size())) {
        if (in_place()) return;
        offsets.assign(size, 0);
        // Each offset is that of the index without its lowest bit, plus that bit's qubit.
        for (size_t local = 1; local < size; ++local) {
            offsets[local] = offsets[local & (local - 1)] | std::uint64_t{1} << qubits[std::countr_zero(local)];
        }
    }

    bool in_place() const { return tiles == 1; }

    std::uint64_t base(std::int64_t tile) const {
        return static_cast<std::uint64_t>(Kernels::insert_zero_bits(masks, tile));
    }

    void gather(const std::complex<double>* state, std::uint64_t base, std::complex<double>* local) const {
        const std::complex<double>* source = state + base;
        for (size_t i = 0; i < size; ++i) local[i] = source[offsets[i]];
    }

    void scatter(const std::complex<double>* local, std::uint64_t base, std::complex<double>* state) const {
        std::complex<double>* target = state + base;
        for (size_t i = 0; i < size; ++i) target[offsets[i]] = local[i];
    }
};

// The bits of mask on the tile's qubits, moved to their local places.
inline std::uint64_t local_bits(std::uint64_t mask, const std::vector<size_t>& qubits) {
    std::uint64_t local = 0;
    for (size_t j = 0; j < qubits.size(); ++j) {
        if ((mask >> qubits[j]) & 1U) local |= std::uint64_t{1} << j;
    }
    return local;
}

}  // namespace Vantor3::adjoint_kernels
