#pragma once

// The AVX2 dense-gate machinery shared by the double and single precision units, which alone include
// this header. Everything here has internal linkage, so no function built for AVX2 can replace a
// baseline one at link time; for the same reason nothing here calls a standard-library function.
//
// A block is 64 bytes of consecutive amplitudes: 4 doubles' worth of complex numbers (qubits 0 and 1) or
// 8 floats' (qubits 0, 1 and 2). Every load and store moves one whole block, split into a vector of real
// parts and a vector of imaginary parts, lane i holding amplitude i of the block.
//
// The layout follows from the number L of targets among the block's qubits (the low targets). A work item
// is the 2^(lane_bits - L) groups that differ only in the free low qubits; it reads 2^(k - L) blocks. Each
// output block holds, lane by lane, one row of one group of the item, so every lane does useful work:
// the column vectors bring each lane its own group's amplitude of a column, and the matrix vectors bring
// each lane the entry of its own row (with no low target, one broadcast entry serves all lanes).

#include <immintrin.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::Kernels {
namespace {

// Lanes, the precision traits: Real, Vec, Split {Vec re, im}, lane_bits, and
//   load(const std::complex<Real>*) -> Split, store(std::complex<Real>*, const Split&),
//   lane_sources(const std::uint32_t* source_of_lane) -> __m256i, permute(Vec, __m256i),
//   broadcast(const Real*), load_aligned(const Real*), mul, fmadd, fnmadd.
template <class Lanes, std::size_t K, std::size_t LowTargets>
class DenseAvx2Kernel {
    using Real = typename Lanes::Real;
    using Vec = typename Lanes::Vec;
    using Split = typename Lanes::Split;

    static constexpr std::size_t lanes = std::size_t{1} << Lanes::lane_bits;
    static constexpr std::size_t dim = std::size_t{1} << K;
    static constexpr std::size_t blocks = std::size_t{1} << (K - LowTargets);
    static constexpr std::size_t low_values = std::size_t{1} << LowTargets;
    static constexpr std::size_t item_shift = Lanes::lane_bits - LowTargets;
    static constexpr bool broadcast_matrix = LowTargets == 0;
    static constexpr std::size_t matrix_reals = broadcast_matrix ? 2 * dim * dim : 2 * lanes * blocks * dim;
    // Four output blocks at a time give eight independent chains of fused multiply-adds.
    static constexpr std::size_t rows_at_once = blocks < 4 ? blocks : 4;

  public:
    DenseAvx2Kernel(const std::size_t* sorted_targets, const std::complex<double>* matrix, bool dagger) {
        const auto* entries = reinterpret_cast<const double*>(matrix);
        std::uint32_t low_mask = 0;
        for (std::size_t i = 0; i < LowTargets; ++i) {
            low_mask |= 1U << sorted_targets[i];
        }
        // Matrix index bits held by lane `lane` of a block, and the lane that holds matrix-index bits
        // `value`.
        auto low_bits_of_lane = [&](std::size_t lane) {
            std::size_t value = 0;
            for (std::size_t i = 0; i < LowTargets; ++i) {
                value |= ((lane >> sorted_targets[i]) & 1U) << i;
            }
            return value;
        };
        auto lane_of_low_bits = [&](std::size_t value) {
            std::uint32_t lane = 0;
            for (std::size_t i = 0; i < LowTargets; ++i) {
                lane |= static_cast<std::uint32_t>((value >> i) & 1U) << sorted_targets[i];
            }
            return lane;
        };
        auto store_entry = [&](std::size_t position, std::size_t row, std::size_t column,
                               std::size_t stride) {
            const std::size_t source = dagger ? column * dim + row : row * dim + column;
            const double imag = entries[2 * source + 1];
            matrix_[position] = static_cast<Real>(entries[2 * source]);
            matrix_[position + stride] = static_cast<Real>(dagger ? -imag : imag);
        };

        for (std::size_t row_block = 0; row_block < blocks; ++row_block) {
            for (std::size_t column = 0; column < dim; ++column) {
                const std::size_t slot = (row_block * dim + column) * 2;
                if constexpr (broadcast_matrix) {
                    store_entry(slot, row_block, column, 1);
                } else {
                    for (std::size_t lane = 0; lane < lanes; ++lane) {
                        const std::size_t row = (row_block << LowTargets) | low_bits_of_lane(lane);
                        store_entry(slot * lanes + lane, row, column, lanes);
                    }
                }
            }
        }
        for (std::size_t value = 0; value < low_values; ++value) {
            std::uint32_t sources[lanes];
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                sources[lane] = (static_cast<std::uint32_t>(lane) & ~low_mask) | lane_of_low_bits(value);
            }
            column_sources_[value] = Lanes::lane_sources(sources);
        }
        for (std::size_t block = 0; block < blocks; ++block) {
            std::int64_t offset = 0;
            for (std::size_t i = 0; i + LowTargets < K; ++i) {
                if ((block >> i) & 1U) {
                    offset += std::int64_t{1} << sorted_targets[LowTargets + i];
                }
            }
            block_offsets_[block] = offset;
        }
        masks_ = insertion_masks(sorted_targets, K);
    }

    void run(std::complex<Real>* state, std::size_t qubit_num) const {
        const std::int64_t groups = std::int64_t{1} << (qubit_num - K);
        // The thread count follows the amplitudes, not the (fewer) work items.
        for_each_block(groups >> item_shift, state_pass_thread_count(groups << K),
                       [&](std::int64_t begin, std::int64_t end) {
                           for (std::int64_t item = begin; item < end; ++item) {
                               apply_item(state + insert_zero_bits<K>(masks_, item << item_shift));
                           }
                       });
    }

  private:
    Vec matrix_part(std::size_t row_block, std::size_t column, std::size_t part) const {
        const std::size_t slot = (row_block * dim + column) * 2 + part;
        if constexpr (broadcast_matrix) {
            return Lanes::broadcast(&matrix_[slot]);
        } else {
            return Lanes::load_aligned(&matrix_[slot * lanes]);
        }
    }

    // group: the amplitude at the base index of the item's first group.
    void apply_item(std::complex<Real>* group) const {
        Split input[blocks];
        for (std::size_t block = 0; block < blocks; ++block) {
            input[block] = Lanes::load(group + block_offsets_[block]);
        }
        Split permuted[broadcast_matrix ? 1 : dim];
        const Split* columns = input;
        if constexpr (!broadcast_matrix) {
            for (std::size_t block = 0; block < blocks; ++block) {
                for (std::size_t value = 0; value < low_values; ++value) {
                    const __m256i sources = column_sources_[value];
                    permuted[block * low_values + value] = {Lanes::permute(input[block].re, sources),
                                                            Lanes::permute(input[block].im, sources)};
                }
            }
            columns = permuted;
        }
        // Every amplitude of the item has been read; the stores below may overwrite them.
        for (std::size_t first = 0; first < blocks; first += rows_at_once) {
            Vec re[rows_at_once], im[rows_at_once];
            for (std::size_t j = 0; j < rows_at_once; ++j) {
                const Vec m_re = matrix_part(first + j, 0, 0), m_im = matrix_part(first + j, 0, 1);
                re[j] = Lanes::fnmadd(m_im, columns[0].im, Lanes::mul(m_re, columns[0].re));
                im[j] = Lanes::fmadd(m_re, columns[0].im, Lanes::mul(m_im, columns[0].re));
            }
            for (std::size_t column = 1; column < dim; ++column) {
                const Split& a = columns[column];
                for (std::size_t j = 0; j < rows_at_once; ++j) {
                    const Vec m_re = matrix_part(first + j, column, 0),
                              m_im = matrix_part(first + j, column, 1);
                    re[j] = Lanes::fmadd(m_re, a.re, re[j]);
                    im[j] = Lanes::fmadd(m_im, a.re, im[j]);
                    re[j] = Lanes::fnmadd(m_im, a.im, re[j]);
                    im[j] = Lanes::fmadd(m_re, a.im, im[j]);
                }
            }
            for (std::size_t j = 0; j < rows_at_once; ++j) {
                Lanes::store(group + block_offsets_[first + j], Split{re[j], im[j]});
            }
        }
    }

    alignas(32) Real matrix_[matrix_reals];
    __m256i column_sources_[low_values];
    std::int64_t block_offsets_[blocks];
    InsertionMasks masks_;
};

template <class Lanes, std::size_t K, std::size_t LowTargets>
void run_layout(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                const std::size_t* sorted_targets, const std::complex<double>* matrix, bool dagger) {
    const DenseAvx2Kernel<Lanes, K, LowTargets> kernel(sorted_targets, matrix, dagger);
    kernel.run(state, qubit_num);
}

template <class Lanes, std::size_t K, std::size_t... LowTargets>
void run_for_low_targets(std::size_t low_targets, std::complex<typename Lanes::Real>* state,
                         std::size_t qubit_num, const std::size_t* sorted_targets,
                         const std::complex<double>* matrix, bool dagger,
                         std::index_sequence<LowTargets...>) {
    ((low_targets == LowTargets
          ? run_layout<Lanes, K, LowTargets>(state, qubit_num, sorted_targets, matrix, dagger)
          : void()),
     ...);
}

template <class Lanes, std::size_t K>
void run_for_targets(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                     const std::size_t* sorted_targets, const std::complex<double>* matrix, bool dagger) {
    std::size_t low_targets = 0;
    while (low_targets < K && sorted_targets[low_targets] < Lanes::lane_bits) {
        ++low_targets;
    }
    run_for_low_targets<Lanes, K>(
        low_targets, state, qubit_num, sorted_targets, matrix, dagger,
        std::make_index_sequence<(Lanes::lane_bits < K ? Lanes::lane_bits : K) + 1>{});
}

template <class Lanes>
void dense_gate_avx2_entry(std::complex<typename Lanes::Real>* state, std::size_t qubit_num,
                           const std::size_t* sorted_targets, std::size_t target_num,
                           const std::complex<double>* matrix, bool dagger) {
    switch (target_num) {
        case 2:
            run_for_targets<Lanes, 2>(state, qubit_num, sorted_targets, matrix, dagger);
            break;
        case 3:
            run_for_targets<Lanes, 3>(state, qubit_num, sorted_targets, matrix, dagger);
            break;
        case 4:
            run_for_targets<Lanes, 4>(state, qubit_num, sorted_targets, matrix, dagger);
            break;
        case 5:
            run_for_targets<Lanes, 5>(state, qubit_num, sorted_targets, matrix, dagger);
            break;
        default:
            break;
    }
}

}  // namespace
}  // namespace Vantor3::Kernels
