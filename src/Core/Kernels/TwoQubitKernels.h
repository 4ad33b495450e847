#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/GroupWalk.h"

// Two-qubit kernels over a raw state of 2^qubit_num amplitudes. A group holds four amplitudes named by
// the bit of q0 first and the bit of q1 second: a00, a10 (q0 set), a01 (q1 set), a11. A group is
// updated only when every bit of `control_mask` is set in its base index. Callers guarantee two
// distinct qubits below qubit_num.
namespace Vantor3::Kernels {

template <typename T, typename QuadUpdate>
void update_quads(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                  std::uint64_t control_mask, QuadUpdate update) {
    const std::uint64_t offset0 = std::uint64_t{1} << q0;
    const std::uint64_t offset1 = std::uint64_t{1} << q1;
    walk_controlled_groups(qubit_num, offset0 | offset1, control_mask,
                           [&](std::uint64_t first, std::int64_t count, std::uint64_t step) {
                               // Copies of the run's own, as in update_pairs.
                               std::complex<T>* const a00 = state + first;
                               const std::uint64_t stride0 = offset0, stride1 = offset1;
                               const QuadUpdate local_update = update;
                               for_each_step(count, step, [&](std::uint64_t at) {
                                   local_update(a00[at], a00[at + stride0], a00[at + stride1],
                                                a00[at + stride0 + stride1]);
                               });
                           });
}

// The generic product with q0 as the low bit of the matrix index: rows and columns 0..3 belong to
// a00, a10, a01, a11 in that order.
template <typename T>
inline void mix_quad(const std::complex<T>* m, std::complex<T>& a00, std::complex<T>& a10,
                     std::complex<T>& a01, std::complex<T>& a11) {
    const std::complex<T> old[4] = {a00, a10, a01, a11};
    std::complex<T>* out[4] = {&a00, &a10, &a01, &a11};
    for (int row = 0; row < 4; ++row) {
        const std::complex<T>* r = m + 4 * row;
        *out[row] =
            multiply(r[0], old[0]) + multiply(r[1], old[1]) + multiply(r[2], old[2]) + multiply(r[3], old[3]);
    }
}

template <typename T>
void two_qubit_matrix(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                      std::uint64_t control_mask, const std::complex<T>* m) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [m](std::complex<T>& a00, std::complex<T>& a10, std::complex<T>& a01, std::complex<T>& a11) {
                     mix_quad(m, a00, a10, a01, a11);
                 });
}

// q0 controls an X on q1.
template <typename T>
void two_qubit_cnot(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                    std::uint64_t control_mask) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [](std::complex<T>&, std::complex<T>& a10, std::complex<T>&, std::complex<T>& a11) {
                     std::swap(a10, a11);
                 });
}

template <typename T>
void two_qubit_cz(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                  std::uint64_t control_mask) {
    update_quads(
        state, qubit_num, q0, q1, control_mask,
        [](std::complex<T>&, std::complex<T>&, std::complex<T>&, std::complex<T>& a11) { a11 = -a11; });
}

template <typename T>
void two_qubit_swap(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                    std::uint64_t control_mask) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [](std::complex<T>&, std::complex<T>& a10, std::complex<T>& a01, std::complex<T>&) {
                     std::swap(a10, a01);
                 });
}

// q0 controls the row-major 2x2 block u on q1.
template <typename T>
void two_qubit_controlled_block(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                                std::uint64_t control_mask, const std::complex<T>* u) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [u](std::complex<T>&, std::complex<T>& a10, std::complex<T>&, std::complex<T>& a11) {
                     const std::complex<T> old10 = a10;
                     a10 = multiply(u[0], old10) + multiply(u[1], a11);
                     a11 = multiply(u[2], old10) + multiply(u[3], a11);
                 });
}

// Only a11 changes: a11 <- phase a11.
template <typename T>
void two_qubit_phase(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                     std::uint64_t control_mask, std::complex<T> phase) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [phase](std::complex<T>&, std::complex<T>&, std::complex<T>&, std::complex<T>& a11) {
                     a11 = multiply(phase, a11);
                 });
}

// a01 <- cross01 a10 and a10 <- cross10 a01, with a00 and a11 unchanged.
template <typename T>
void two_qubit_cross(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                     std::uint64_t control_mask, std::complex<T> cross01, std::complex<T> cross10) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [=](std::complex<T>&, std::complex<T>& a10, std::complex<T>& a01, std::complex<T>&) {
                     const std::complex<T> old01 = a01;
                     a01 = multiply(cross01, a10);
                     a10 = multiply(cross10, old01);
                 });
}

// The block that mixes a01 and a10, with a00 and a11 unchanged:
// a01 <- stay01 a01 + cross01 a10;  a10 <- cross10 a01 + stay10 a10.
template <typename T>
void two_qubit_exchange(std::complex<T>* state, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                        std::uint64_t control_mask, std::complex<T> stay01, std::complex<T> cross01,
                        std::complex<T> cross10, std::complex<T> stay10) {
    update_quads(state, qubit_num, q0, q1, control_mask,
                 [=](std::complex<T>&, std::complex<T>& a10, std::complex<T>& a01, std::complex<T>&) {
                     const std::complex<T> old01 = a01;
                     a01 = multiply(stay01, old01) + multiply(cross01, a10);
                     a10 = multiply(cross10, old01) + multiply(stay10, a10);
                 });
}

}  // namespace Vantor3::Kernels
