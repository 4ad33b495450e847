#include "Core/Hamiltonian/PauliKernels.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/Hamiltonian/PauliKernelsAvx2.h"
#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/PairKernelsAvx2.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::HamiltonianPauli {

namespace {

using Complex = std::complex<double>;
using Kernels::insert_zero_bit;

// 0 or 1. The kernels index a pair {x, -x} with it: a branch on the parity of a random sign mask is
// mispredicted half the time.
size_t parity(std::uint64_t index, std::uint64_t sign) {
    return static_cast<size_t>(std::popcount(index & sign) & 1);
}

// The pair kernels walk the state in order and meet each partner E XOR flip out of order, which the
// hardware prefetchers do not follow. Once per cache line of four amplitudes they ask for the partner
// line this many pairs ahead.
constexpr std::int64_t kPartnerPrefetchPairs = 128;

// The partner that iteration k + kPartnerPrefetchPairs will read, when k starts a cache line and that
// iteration exists; otherwise nothing to prefetch.
std::optional<std::uint64_t> partner_to_prefetch(std::int64_t k, std::int64_t pairs, size_t pivot,
                                                 std::uint64_t flip) {
    if ((k & 3) != 0 || k + kPartnerPrefetchPairs >= pairs) return std::nullopt;
    return insert_zero_bit(static_cast<std::uint64_t>(k + kPartnerPrefetchPairs), pivot) ^ flip;
}

// The AVX2 walks take two amplitudes (or pairs) per register and split at even items: from 8 amplitudes
// up every split of sum_blocks and for_each_block is even.
constexpr size_t kAvx2LeastAmplitudes = 8;

bool avx2_takes(size_t size, Kernels::KernelChoice choice) {
    return size >= kAvx2LeastAmplitudes && choice == Kernels::KernelChoice::automatic && is_supported_avx2();
}

size_t qubit_count_of(size_t size) { return static_cast<size_t>(std::countr_zero(size)); }

}  // namespace

void add_pauli_term(const Complex* state, Complex* out, size_t size, const PauliMasks& masks, Complex coef,
                    Complex phase, int team, Kernels::KernelChoice choice) {
    const std::uint64_t flip = masks.flip;
    const std::uint64_t sign = masks.sign;
    const std::int64_t count = static_cast<std::int64_t>(size);
    // One product per amplitude instead of two. For a phase that is a power of i (every term of an
    // operator) the result is the same to the bit: multiplying by 1, -1, i or -i only moves and negates
    // parts. Another phase (a caller's scale) only rounds differently.
    const Complex factor = coef * phase;
    const Complex signed_factor[2] = {factor, -factor};
    if (avx2_takes(size, choice)) {
        // Item u owns the two amplitudes 2u and 2u + 1 of out.
        Kernels::for_each_block(count / 2, team, [&](std::int64_t begin, std::int64_t end) {
            add_pauli_term_avx2(state, out, 2 * static_cast<std::uint64_t>(begin),
                                2 * static_cast<std::uint64_t>(end), flip, sign, signed_factor);
        });
        return;
    }
    if (flip != 0) {
        // Iteration k owns the pair (E, E XOR flip) whose pivot bit is clear in E, so no entry is shared.
        const size_t pivot = masks.pivot;
        const std::int64_t pairs = count / 2;
        // parity(E XOR flip) = parity(E) XOR parity(flip).
        const size_t flip_parity = parity(flip, sign);
        Kernels::for_each_block(pairs, team, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t k = begin; k < end; ++k) {
                if (const auto ahead = partner_to_prefetch(k, pairs, pivot, flip)) {
                    __builtin_prefetch(state + *ahead, 0);
                    __builtin_prefetch(out + *ahead, 1);
                }
                const std::uint64_t e = insert_zero_bit(static_cast<std::uint64_t>(k), pivot);
                const std::uint64_t b = e ^ flip;
                const size_t parity_e = parity(e, sign);
                out[e] += Kernels::multiply(signed_factor[parity_e], state[b]);
                out[b] += Kernels::multiply(signed_factor[parity_e ^ flip_parity], state[e]);
            }
        });
    } else {
        Kernels::for_each_block(count, team, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t j = begin; j < end; ++j) {
                out[j] +=
                    Kernels::multiply(signed_factor[parity(static_cast<std::uint64_t>(j), sign)], state[j]);
            }
        });
    }
}

void add_identity_term(const Complex* state, Complex* out, size_t size, Complex coef, Complex scale,
                       int team) {
    const Complex factor = scale * coef;
    const std::int64_t count = static_cast<std::int64_t>(size);
    Kernels::for_each_block(count, team, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t j = begin; j < end; ++j) out[j] += factor * state[j];
    });
}

double pauli_term_expectation(const Complex* state, size_t size, const PauliMasks& masks, Complex phase,
                              int team, Kernels::KernelChoice choice) {
    const std::uint64_t flip = masks.flip;
    const std::uint64_t sign = masks.sign;
    const size_t pivot = masks.pivot;
    const std::int64_t count = static_cast<std::int64_t>(flip != 0 ? size / 2 : size);
    const double sigma[2] = {1.0, -1.0};
    // A pair (r, v = r XOR flip) adds sigma(r) Re(phase w) + sigma(v) Re(phase conj(w)) with
    // w = conj(state[r]) state[v], and sigma(v) = sigma(r) sigma(flip): that is sigma(r) 2 Re(phase) Re(w)
    // when sigma(flip) = 1 and -sigma(r) 2 Im(phase) Im(w) when sigma(flip) = -1. An amplitude alone
    // (nothing flips) adds sigma(j) Re(phase) |state[j]|^2.
    const bool flip_odd = parity(flip, sign) != 0;
    const double real_weight = flip_odd ? 0.0 : 2.0 * phase.real();
    const double imag_weight = flip_odd ? -2.0 * phase.imag() : 0.0;
    if (avx2_takes(size, choice)) {
        const double real_factor = flip != 0 ? real_weight : phase.real();
        return Kernels::sum_blocks<double>(count, team, [&](std::int64_t begin, std::int64_t end) {
            const Complex sums = pauli_pair_overlap_avx2(state, static_cast<std::uint64_t>(begin),
                                                         static_cast<std::uint64_t>(end), masks);
            return real_factor * sums.real() + imag_weight * sums.imag();
        });
    }
    if (flip != 0) {
        return Kernels::sum_blocks<double>(count, team, [&](std::int64_t begin, std::int64_t end) {
            double partial = 0.0;
            for (std::int64_t k = begin; k < end; ++k) {
                if (const auto ahead = partner_to_prefetch(k, count, pivot, flip)) {
                    __builtin_prefetch(state + *ahead, 0);
                }
                const std::uint64_t r = insert_zero_bit(static_cast<std::uint64_t>(k), pivot);
                const Complex w = Kernels::multiply(std::conj(state[r]), state[r ^ flip]);
                partial += sigma[parity(r, sign)] * (real_weight * w.real() + imag_weight * w.imag());
            }
            return partial;
        });
    }
    return Kernels::sum_blocks<double>(count, team, [&](std::int64_t begin, std::int64_t end) {
        double partial = 0.0;
        for (std::int64_t k = begin; k < end; ++k) {
            partial += sigma[parity(static_cast<std::uint64_t>(k), sign)] * phase.real() *
                       (state[k].real() * state[k].real() + state[k].imag() * state[k].imag());
        }
        return partial;
    });
}

void apply_x_in_place(Complex* state, size_t size, size_t q) {
    if (avx2_takes(size, Kernels::KernelChoice::automatic)) {
        Kernels::one_qubit_x_avx2(state, qubit_count_of(size), q, 0);
    } else {
        Kernels::one_qubit_x(state, qubit_count_of(size), q, 0);
    }
}

void apply_y_in_place(Complex* state, size_t size, size_t q) {
    if (avx2_takes(size, Kernels::KernelChoice::automatic)) {
        Kernels::one_qubit_y_avx2(state, qubit_count_of(size), q, 0);
    } else {
        Kernels::one_qubit_y(state, qubit_count_of(size), q, 0);
    }
}

// Only the half with the qubit set changes: the portable loop touches no more than it must.
void apply_z_in_place(Complex* state, size_t size, size_t q) {
    Kernels::one_qubit_z(state, qubit_count_of(size), q, 0);
}

}  // namespace Vantor3::HamiltonianPauli
