/*
 * Routes dense and fused gate calls to their kernels and instantiates the entries for double and
 * float. apply_dense_gate sorts the targets and builds a control bit mask. It then picks the
 * diagonal kernel, the AVX2 kernel, or a scalar dense kernel sized by the target count. The fusion
 * entries narrow the double-precision matrix into a fixed array in the state's precision and pass
 * it to the fused kernels. Arguments are only asserted here.
 */
#include "Core/Kernels/KernelDispatch.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/DenseKernels.h"
#include "Core/Kernels/DenseKernelsAvx2.h"
#include "Core/Kernels/FusedKernels.h"

namespace Vantor3::Kernels {

namespace {

// Rounds the real and imaginary part of each of the first Entries entries to T separately. It
// reads those entries unchecked, so the caller ensures matrix.size() >= Entries, as the asserts
// state.
template <class T, std::size_t Entries>
std::array<std::complex<T>, Entries> narrowed(std::span<const std::complex<double>> matrix) {
    std::array<std::complex<T>, Entries> result;
    for (std::size_t i = 0; i < Entries; ++i) {
        result[i] = {static_cast<T>(matrix[i].real()), static_cast<T>(matrix[i].imag())};
    }
    return result;
}

template <class T>
void two_qubit_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t low_qubit,
                      std::size_t high_qubit, std::span<const std::complex<double>> matrix) {
    // With fewer than 2 qubits nothing changes, and the early return comes before the assert, so
    // debug builds check nothing either.
    if (qubit_num < 2) {
        return;
    }
    assert(state.size() == std::size_t{1} << qubit_num && low_qubit < qubit_num && high_qubit < qubit_num &&
           low_qubit != high_qubit && matrix.size() >= 16);
    // The narrowed array lives on this frame for the whole kernel call.
    const auto m = narrowed<T, 16>(matrix);
    fused_double_qubit_kernel(state.data(), qubit_num, low_qubit, high_qubit, m.data());
}

}  // namespace

template <class T>
void apply_dense_gate(std::span<std::complex<T>> state, std::size_t qubit_num,
                      std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
                      std::span<const std::complex<double>> matrix, bool dagger, KernelChoice choice) {
    // Sorted in place, so the caller sees the targets ascending. Bit j of a matrix index follows
    // the j-th smallest target, and sorting makes duplicates adjacent for the assert's
    // adjacent_find.
    std::sort(targets.begin(), targets.end());
    const std::size_t target_num = targets.size();
    assert(
        qubit_num < 64 && state.size() == std::size_t{1} << qubit_num && target_num > 0 &&
        targets.back() < qubit_num && std::adjacent_find(targets.begin(), targets.end()) == targets.end() &&
        matrix.size() == std::size_t{1} << (2 * target_num) &&
        std::all_of(controls.begin(), controls.end(), [qubit_num](std::size_t c) { return c < qubit_num; }));

    const std::size_t dim = std::size_t{1} << target_num;
    // Example: controls {0, 3} give 0b1001 = 9; a repeated control sets the same bit again.
    std::uint64_t control_mask = 0;
    for (const std::size_t control : controls) {
        control_mask |= std::uint64_t{1} << control;
    }
    // Only the automatic choice looks for a diagonal; force_scalar always takes the dense path.
    if (choice == KernelChoice::automatic && is_diagonal(matrix, dim)) {
        std::vector<std::complex<T>> diagonal(dim);
        for (std::size_t j = 0; j < dim; ++j) {
            // Row j, column j. With dagger the conjugate transpose of a diagonal matrix is just
            // its conjugated diagonal.
            const std::complex<double> entry = dagger ? std::conj(matrix[j * dim + j]) : matrix[j * dim + j];
            diagonal[j] = {static_cast<T>(entry.real()), static_cast<T>(entry.imag())};
        }
        // The diagonal kernel takes the control mask, so controlled gates take this path too.
        diagonal_gate_scalar<T>(state.data(), qubit_num, targets.data(), target_num, diagonal, control_mask);
        return;
    }
    // The AVX2 kernels move whole 64-byte blocks: 8 amplitudes in single precision.
    if (target_num >= 2 && target_num <= 5 && qubit_num >= 3 && controls.empty() &&
        choice == KernelChoice::automatic && is_supported_avx2()) {
        // Gets the double-precision matrix and dagger as they stand; the working matrix below is
        // built only for the scalar kernels.
        dense_gate_avx2(state.data(), qubit_num, targets.data(), target_num, matrix.data(), dagger);
        return;
    }
    // Built once with dagger applied and shared by every scalar size below.
    const auto m = working_matrix<T>(matrix, dim, dagger);
    // Forwards the same arguments to whichever sized kernel the switch picks.
    const auto run = [&](auto kernel) {
        kernel(state.data(), qubit_num, targets.data(), target_num, m, control_mask);
    };
    // Sizes up to 5 targets have kernels of their own: compile-time tables and loops cost less per group.
    switch (target_num) {
        case 1:
            run(dense_gate_scalar<T, 1>);
            break;
        case 2:
            run(dense_gate_scalar<T, 2>);
            break;
        case 3:
            run(dense_gate_scalar<T, 3>);
            break;
        case 4:
            run(dense_gate_scalar<T, 4>);
            break;
        case 5:
            run(dense_gate_scalar<T, 5>);
            break;
        default:
            // Size 0 is the general kernel for 6 or more targets, reading the count at run time.
            run(dense_gate_scalar<T, 0>);
            break;
    }
}

template <class T>
void single_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t qubit,
                              std::span<const std::complex<double>> matrix) {
    // Asserted only: the checks ran in the public entry.
    assert(state.size() == std::size_t{1} << qubit_num && qubit < qubit_num && matrix.size() >= 4);
    const auto m = narrowed<T, 4>(matrix);
    fused_single_qubit_kernel(state.data(), qubit_num, qubit, m.data());
}

template <class T>
void double_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t q0,
                              std::size_t q1, std::span<const std::complex<double>> matrix) {
    // q0 stays the low bit of the matrix index, whatever its number.
    two_qubit_fusion(state, qubit_num, q0, q1, matrix);
}

template <class T>
void triple_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t q0,
                              std::size_t q1, std::span<const std::complex<double>> matrix) {
    // The lower-numbered qubit becomes the low bit: q0 4 and q1 1 give low 1 and high 4.
    two_qubit_fusion(state, qubit_num, std::min(q0, q1), std::max(q0, q1), matrix);
}

// Instantiates all four entries for one precision. The macro is undefined after its two uses.
#define VANTOR3_KERNEL_ENTRIES(T)                                                                         \
    template void apply_dense_gate<T>(std::span<std::complex<T>>, std::size_t, std::vector<std::size_t>&, \
                                      const std::vector<std::size_t>&,                                    \
                                      std::span<const std::complex<double>>, bool, KernelChoice);         \
    template void single_qubit_gate_fusion<T>(std::span<std::complex<T>>, std::size_t, std::size_t,       \
                                              std::span<const std::complex<double>>);                     \
    template void double_qubit_gate_fusion<T>(std::span<std::complex<T>>, std::size_t, std::size_t,       \
                                              std::size_t, std::span<const std::complex<double>>);        \
    template void triple_qubit_gate_fusion<T>(std::span<std::complex<T>>, std::size_t, std::size_t,       \
                                              std::size_t, std::span<const std::complex<double>>);
VANTOR3_KERNEL_ENTRIES(double)
VANTOR3_KERNEL_ENTRIES(float)
#undef VANTOR3_KERNEL_ENTRIES

}  // namespace Vantor3::Kernels
