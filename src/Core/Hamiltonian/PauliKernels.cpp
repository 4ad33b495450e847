#include "Core/Hamiltonian/PauliKernels.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/IndexInsertion.h"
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

// Calls body(k) for every pair k of a one-letter pass over size amplitudes, on the team a Pauli pass takes.
template <typename Body>
void for_each_letter_pair(size_t size, const Body& body) {
    const auto pairs = static_cast<std::int64_t>(size / 2);
    Kernels::for_each_block(
        pairs,
        Kernels::pauli_pass_thread_count(static_cast<std::int64_t>(size), Kernels::work_thread_count(pairs)),
        [&body](std::int64_t begin, std::int64_t end) {
            for (std::int64_t k = begin; k < end; ++k) {
                body(k);
            }
        });
}

}  // namespace

void add_pauli_term(const Complex* state, Complex* out, size_t size, const PauliMasks& masks, Complex coef,
                    Complex phase, int team) {
    const std::uint64_t flip = masks.flip;
    const std::uint64_t sign = masks.sign;
    const std::int64_t count = static_cast<std::int64_t>(size);
    // One product per amplitude instead of two. For a phase that is a power of i (every term of an
    // operator) the result is the same to the bit: multiplying by 1, -1, i or -i only moves and negates
    // parts. Another phase (a caller's scale) only rounds differently.
    const Complex factor = coef * phase;
    const Complex signed_factor[2] = {factor, -factor};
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
                              int team) {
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
    const std::uint64_t m = std::uint64_t{1} << q;
    for_each_letter_pair(size, [&](std::int64_t k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        std::swap(state[j], state[j | m]);
    });
}

void apply_y_in_place(Complex* state, size_t size, size_t q) {
    const std::uint64_t m = std::uint64_t{1} << q;
    for_each_letter_pair(size, [&](std::int64_t k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        const Complex zero = state[j];
        const Complex one = state[j | m];
        state[j] = Kernels::times_minus_i(one);
        state[j | m] = Kernels::times_i(zero);
    });
}

void apply_z_in_place(Complex* state, size_t size, size_t q) {
    const std::uint64_t m = std::uint64_t{1} << q;
    for_each_letter_pair(size, [&](std::int64_t k) {
        const std::uint64_t j = insert_zero_bit(static_cast<std::uint64_t>(k), q);
        state[j | m] = -state[j | m];
    });
}

}  // namespace Vantor3::HamiltonianPauli
