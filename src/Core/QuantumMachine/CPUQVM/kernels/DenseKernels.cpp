#include "Core/QuantumMachine/CPUQVM/kernels/DenseKernels.h"

#include <array>
#include <type_traits>

#include "Core/QuantumMachine/CPUQVM/kernels/IndexInsertion.h"
#include "Core/QuantumMachine/CPUQVM/kernels/WorkDivision.h"

namespace Vantor3::CPUKernels {

template <class T>
std::vector<std::complex<T>> working_matrix(std::span<const std::complex<double>> matrix, std::size_t dim,
                                            bool dagger) {
    std::vector<std::complex<T>> result(dim * dim);
    for (std::size_t row = 0; row < dim; ++row) {
        for (std::size_t column = 0; column < dim; ++column) {
            const std::complex<double> entry = dagger ? std::conj(matrix[column * dim + row]) : matrix[row * dim + column];
            result[row * dim + column] = {static_cast<T>(entry.real()), static_cast<T>(entry.imag())};
        }
    }
    return result;
}

template <class T, std::size_t TargetNum>
void dense_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                       std::size_t target_num, const std::complex<T>* matrix, std::uint64_t control_mask) {
    constexpr bool fixed = TargetNum != 0;
    // Fixed sizes keep their tables on the stack; the general kernel allocates them once per thread.
    using Offsets = std::conditional_t<fixed, std::array<std::int64_t, (std::size_t{1} << TargetNum)>,
                                       std::vector<std::int64_t>>;
    using Amplitudes = std::conditional_t<fixed, std::array<std::complex<T>, (std::size_t{1} << TargetNum)>,
                                          std::vector<std::complex<T>>>;
    const std::size_t dim = std::size_t{1} << (fixed ? TargetNum : target_num);

    Offsets offsets{};
    if constexpr (!fixed) {
        offsets.resize(dim);
    }
    for (std::size_t j = 0; j < dim; ++j) {
        std::int64_t offset = 0;
        for (std::size_t i = 0; i < target_num; ++i) {
            if ((j >> i) & 1U) {
                offset += std::int64_t{1} << sorted_targets[i];
            }
        }
        offsets[j] = offset;
    }
    const InsertionMasks masks = insertion_masks(sorted_targets, target_num);
    const std::int64_t groups = std::int64_t{1} << (qubit_num - target_num);

    for_each_block(groups, _omp_thread_num(static_cast<std::size_t>(groups)),
                   [&](std::int64_t begin, std::int64_t end) {
        Amplitudes gathered{};
        if constexpr (!fixed) {
            gathered.resize(dim);
        }
        for (std::int64_t group = begin; group < end; ++group) {
            const std::int64_t base = insert_zero_bits<TargetNum>(masks, group);
            if ((static_cast<std::uint64_t>(base) & control_mask) != control_mask) {
                continue;
            }
            for (std::size_t j = 0; j < dim; ++j) {
                gathered[j] = state[base + offsets[j]];
            }
            for (std::size_t row = 0; row < dim; ++row) {
                const std::complex<T>* entries = matrix + row * dim;
                T re = 0, im = 0;
                // Real arithmetic: the complex operator would check every product for NaN.
                for (std::size_t column = 0; column < dim; ++column) {
                    const std::complex<T> m = entries[column], a = gathered[column];
                    re += m.real() * a.real() - m.imag() * a.imag();
                    im += m.real() * a.imag() + m.imag() * a.real();
                }
                state[base + offsets[row]] = {re, im};
            }
        }
    });
}

template std::vector<std::complex<double>> working_matrix<double>(std::span<const std::complex<double>>,
                                                                  std::size_t, bool);
template std::vector<std::complex<float>> working_matrix<float>(std::span<const std::complex<double>>,
                                                                std::size_t, bool);

#define VANTOR3_DENSE_SCALAR(T, K)                                                                    \
    template void dense_gate_scalar<T, K>(std::complex<T>*, std::size_t, const std::size_t*, std::size_t, \
                                          const std::complex<T>*, std::uint64_t);
VANTOR3_DENSE_SCALAR(double, 0)
VANTOR3_DENSE_SCALAR(double, 3)
VANTOR3_DENSE_SCALAR(double, 4)
VANTOR3_DENSE_SCALAR(double, 5)
VANTOR3_DENSE_SCALAR(float, 0)
VANTOR3_DENSE_SCALAR(float, 3)
VANTOR3_DENSE_SCALAR(float, 4)
VANTOR3_DENSE_SCALAR(float, 5)
#undef VANTOR3_DENSE_SCALAR

}  // namespace Vantor3::CPUKernels
