/*
 * Applies a dense gate matrix to a vector of complex amplitudes with plain scalar loops.
 * working_matrix first turns a row-major double matrix into separate real and imaginary
 * column-major arrays in the state's precision, conjugate-transposed if asked. dense_gate_scalar
 * then applies that matrix to every group of amplitudes that share their non-target bits, skipping
 * groups that fail the control mask. The targets arrive sorted. A fixed target count of one to
 * five keeps the tables on the stack, while a count of zero selects the general path, sized at run
 * time.
 */
#include "Core/QuantumMachine/CPUQVM/kernels/DenseKernels.h"

#include <array>
#include <type_traits>

#include "Core/QuantumMachine/CPUQVM/kernels/IndexInsertion.h"
#include "Core/QuantumMachine/CPUQVM/kernels/WorkDivision.h"

namespace Vantor3::CPUKernels {

namespace {

// Fixed sizes keep their tables on the stack; the general kernel allocates them, once per thread.
template <class Element, std::size_t TargetNum>
using Table = std::conditional_t<TargetNum != 0, std::array<Element, (std::size_t{1} << TargetNum)>,
                                 std::vector<Element>>;

template <class Element, std::size_t TargetNum>
Table<Element, TargetNum> make_table(std::size_t dim) {
    if constexpr (TargetNum != 0) {
        return {};
    } else {
        return std::vector<Element>(dim);
    }
}

}  // namespace

template <class T>
ColumnMajorMatrix<T> working_matrix(std::span<const std::complex<double>> matrix, std::size_t dim, bool dagger) {
    // Column c of the result fills slots c*dim to c*dim+dim-1 in both arrays, which is the layout
    // dense_gate_scalar walks. With dagger, entry (row, column) is the conjugate of input entry
    // (column, row); for dim 2, result (0,1) comes from the conjugate of input index 2.
    ColumnMajorMatrix<T> result{std::vector<T>(dim * dim), std::vector<T>(dim * dim)};
    for (std::size_t row = 0; row < dim; ++row) {
        for (std::size_t column = 0; column < dim; ++column) {
            const std::complex<double> entry =
                dagger ? std::conj(matrix[column * dim + row]) : matrix[row * dim + column];
            result.re[column * dim + row] = static_cast<T>(entry.real());
            result.im[column * dim + row] = static_cast<T>(entry.imag());
        }
    }
    return result;
}

template <class T, std::size_t TargetNum>
void dense_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                       std::size_t target_num, const ColumnMajorMatrix<T>& matrix, std::uint64_t control_mask) {
    // A nonzero TargetNum fixes the size at compile time; otherwise target_num gives it.
    const std::size_t dim = TargetNum != 0 ? std::size_t{1} << TargetNum : std::size_t{1} << target_num;
    auto offsets = make_table<std::int64_t, TargetNum>(dim);
    // offsets[j] is the distance of local index j from the group's base, where bit i of j selects
    // target sorted_targets[i]. For example, targets {1, 3} give offsets 0, 2, 8 and 10.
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
    const T* const matrix_re = matrix.re.data();
    const T* const matrix_im = matrix.im.data();
    // Each group is one setting of the non-target bits; for example, 10 qubits and 3 targets give
    // 128 groups of 8 amplitudes.
    const std::int64_t groups = std::int64_t{1} << (qubit_num - target_num);

    for_each_block(groups, _omp_thread_num(static_cast<std::size_t>(groups)),
                   [&](std::int64_t begin, std::int64_t end) {
        // The tables are made once per block, not once per group, so the general path allocates
        // only once for each block.
        auto in_re = make_table<T, TargetNum>(dim), in_im = make_table<T, TargetNum>(dim);
        auto out_re = make_table<T, TargetNum>(dim), out_im = make_table<T, TargetNum>(dim);
        for (std::int64_t group = begin; group < end; ++group) {
            std::complex<T>* const base = state + insert_zero_bits<TargetNum>(masks, group);
            // The base index has every target bit clear, so a group runs only where all bits of
            // control_mask are set among its other bits. A zero mask lets every group run.
            if ((static_cast<std::uint64_t>(base - state) & control_mask) != control_mask) {
                continue;
            }
            // All inputs are copied out before any write, so writing the results back in place
            // never feeds a changed amplitude into a later row.
            for (std::size_t j = 0; j < dim; ++j) {
                in_re[j] = base[offsets[j]].real();
                in_im[j] = base[offsets[j]].imag();
                out_re[j] = 0;
                out_im[j] = 0;
            }
            // Column by column, every row at once: independent multiply-adds the compiler can vectorise.
            for (std::size_t column = 0; column < dim; ++column) {
                const T a_re = in_re[column], a_im = in_im[column];
                const T* const m_re = matrix_re + column * dim;
                const T* const m_im = matrix_im + column * dim;
                for (std::size_t row = 0; row < dim; ++row) {
                    out_re[row] += m_re[row] * a_re - m_im[row] * a_im;
                    out_im[row] += m_re[row] * a_im + m_im[row] * a_re;
                }
            }
            for (std::size_t j = 0; j < dim; ++j) {
                base[offsets[j]] = {out_re[j], out_im[j]};
            }
        }
    });
}

// working_matrix is built for both state precisions.
template ColumnMajorMatrix<double> working_matrix<double>(std::span<const std::complex<double>>, std::size_t, bool);
template ColumnMajorMatrix<float> working_matrix<float>(std::span<const std::complex<double>>, std::size_t, bool);

#define VANTOR3_DENSE_SCALAR(T, K)                                                                        \
    template void dense_gate_scalar<T, K>(std::complex<T>*, std::size_t, const std::size_t*, std::size_t, \
                                          const ColumnMajorMatrix<T>&, std::uint64_t);
// Scalar kernels are instantiated for the general path (0) and for fixed counts one to five, in
// each precision.
VANTOR3_DENSE_SCALAR(double, 0)
VANTOR3_DENSE_SCALAR(double, 1)
VANTOR3_DENSE_SCALAR(double, 2)
VANTOR3_DENSE_SCALAR(double, 3)
VANTOR3_DENSE_SCALAR(double, 4)
VANTOR3_DENSE_SCALAR(double, 5)
VANTOR3_DENSE_SCALAR(float, 0)
VANTOR3_DENSE_SCALAR(float, 1)
VANTOR3_DENSE_SCALAR(float, 2)
VANTOR3_DENSE_SCALAR(float, 3)
VANTOR3_DENSE_SCALAR(float, 4)
VANTOR3_DENSE_SCALAR(float, 5)
#undef VANTOR3_DENSE_SCALAR

}  // namespace Vantor3::CPUKernels
