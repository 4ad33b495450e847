#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/GroupWalk.h"

// One-qubit kernels over a raw state of 2^qubit_num amplitudes. Each pair (a0, a1) differs in bit
// `qubit`; a pair is updated only when every bit of `control_mask` is set in its index, so mask 0
// updates every pair. Callers guarantee qubit < qubit_num and a mask without the target's bit.
namespace Vantor3::Kernels {

template <typename T, typename PairUpdate>
void update_pairs(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                  std::uint64_t control_mask, PairUpdate update) {
    const std::uint64_t offset = std::uint64_t{1} << qubit;
    const auto walk = [&](auto stride) {
        walk_controlled_groups(
            qubit_num, offset, control_mask,
            [&](std::uint64_t first, std::int64_t count, std::uint64_t step) {
                // Copies of the run's own, which the compiler keeps in registers: the shared ones it
                // would read again after every store into the state, which might alias them for all it
                // knows.
                std::complex<T>* const a0 = state + first;
                const PairUpdate local_update = update;
                for_each_step(count, step, [&](std::uint64_t at) { local_update(a0[at], a0[at + stride]); });
            });
    };
    // With the target on qubit 0, or on qubit 1 under a control on qubit 0, each partner lies inside the
    // run: told the distance, the compiler vectorises without the run-time overlap check such runs fail.
    switch (offset) {
        case 1:
            walk(std::integral_constant<std::uint64_t, 1>{});
            break;
        case 2:
            walk(std::integral_constant<std::uint64_t, 2>{});
            break;
        default:
            walk(offset);
            break;
    }
}

// (a0, a1) <- m (a0, a1) for the row-major 2x2 matrix m.
template <typename T>
inline void mix_pair(const std::complex<T>* m, std::complex<T>& a0, std::complex<T>& a1) {
    const std::complex<T> old0 = a0;
    const std::complex<T> old1 = a1;
    a0 = multiply(m[0], old0) + multiply(m[1], old1);
    a1 = multiply(m[2], old0) + multiply(m[3], old1);
}

template <typename T>
void one_qubit_matrix(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                      std::uint64_t control_mask, const std::complex<T>* m) {
    // The entries by value: through the pointer they would be read again for every pair.
    update_pairs(state, qubit_num, qubit, control_mask,
                 [entries = std::array<std::complex<T>, 4>{m[0], m[1], m[2], m[3]}](
                     std::complex<T>& a0, std::complex<T>& a1) { mix_pair(entries.data(), a0, a1); });
}

template <typename T>
void one_qubit_x(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                 std::uint64_t control_mask) {
    update_pairs(state, qubit_num, qubit, control_mask,
                 [](std::complex<T>& a0, std::complex<T>& a1) { std::swap(a0, a1); });
}

template <typename T>
void one_qubit_y(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                 std::uint64_t control_mask) {
    update_pairs(state, qubit_num, qubit, control_mask, [](std::complex<T>& a0, std::complex<T>& a1) {
        const std::complex<T> old0 = a0;
        a0 = times_minus_i(a1);
        a1 = times_i(old0);
    });
}

template <typename T>
void one_qubit_z(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                 std::uint64_t control_mask) {
    update_pairs(state, qubit_num, qubit, control_mask,
                 [](std::complex<T>&, std::complex<T>& a1) { a1 = -a1; });
}

// a1 <- i a1, or -i a1 for the inverse.
template <typename T>
void one_qubit_s(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit, std::uint64_t control_mask,
                 bool inverse) {
    if (inverse) {
        update_pairs(state, qubit_num, qubit, control_mask,
                     [](std::complex<T>&, std::complex<T>& a1) { a1 = times_minus_i(a1); });
    } else {
        update_pairs(state, qubit_num, qubit, control_mask,
                     [](std::complex<T>&, std::complex<T>& a1) { a1 = times_i(a1); });
    }
}

// The Hadamard as one real factor: 1/sqrt(2) rounded to T.
template <typename T>
void one_qubit_h(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                 std::uint64_t control_mask) {
    const T factor = static_cast<T>(0.7071067811865476);
    update_pairs(state, qubit_num, qubit, control_mask, [factor](std::complex<T>& a0, std::complex<T>& a1) {
        const std::complex<T> old0 = a0;
        a0 = (old0 + a1) * factor;
        a1 = (old0 - a1) * factor;
    });
}

// diag(1, phase): only a1 changes.
template <typename T>
void one_qubit_phase(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                     std::uint64_t control_mask, std::complex<T> phase) {
    update_pairs(state, qubit_num, qubit, control_mask,
                 [phase](std::complex<T>&, std::complex<T>& a1) { a1 = multiply(phase, a1); });
}

// diag(d0, d1).
template <typename T>
void one_qubit_diagonal(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                        std::uint64_t control_mask, std::complex<T> d0, std::complex<T> d1) {
    update_pairs(state, qubit_num, qubit, control_mask, [d0, d1](std::complex<T>& a0, std::complex<T>& a1) {
        a0 = multiply(d0, a0);
        a1 = multiply(d1, a1);
    });
}

}  // namespace Vantor3::Kernels
