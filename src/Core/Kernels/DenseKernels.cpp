/*
 * Scalar kernels for dense and diagonal gates on a state of 2^qubit_num amplitudes, taken in
 * groups of 2^target_num amplitudes that differ only in their target bits. working_matrix turns
 * the row-major double matrix, optionally daggered, into split column-major arrays in precision T.
 * dense_gate_scalar builds one ScalarDenseGate, whose offset table and insertion masks locate the
 * amplitudes of any group, and for_each_block hands ranges of groups to threads that call
 * apply_groups. diagonal_gate_scalar precomputes offsets and factors for the entries other than 1
 * and multiplies those amplitudes in place.
 */
#include "Core/Kernels/DenseKernels.h"

#include <array>
#include <type_traits>

#include "Core/Kernels/ComplexArithmetic.h"
#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::Kernels {

namespace {

// Fixed sizes keep their tables on the stack; the general kernel allocates them, once per thread.
template <class Element, std::size_t TargetNum>
using Table = std::conditional_t<TargetNum != 0, std::array<Element, (std::size_t{1} << TargetNum)>,
                                 std::vector<Element>>;

// For fixed sizes this returns a zero-filled std::array of 2^TargetNum entries and ignores dim;
// for the general kernel it returns a vector of dim zeros.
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
ColumnMajorMatrix<T> working_matrix(std::span<const std::complex<double>> matrix, std::size_t dim,
                                    bool dagger) {
    // Entry (row, column) comes from matrix[row * dim + column], or with dagger from the conjugate
    // of matrix[column * dim + row], and is stored at column * dim + row. Example with dim 2 and
    // dagger: entry (0, 1) is the conjugate of input element 2.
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

namespace {

// One gate's data, shared read-only by the threads.
template <class T, std::size_t TargetNum>
class ScalarDenseGate {
  public:
    ScalarDenseGate(std::complex<T>* state, const std::size_t* sorted_targets, std::size_t target_num,
                    const ColumnMajorMatrix<T>& matrix, std::uint64_t control_mask)
        : state_(state),
          dim_(std::size_t{1} << target_num),
          offsets_(make_table<std::int64_t, TargetNum>(dim_)),
          masks_(insertion_masks(sorted_targets, target_num)),
          matrix_re_(matrix.re.data()),
          matrix_im_(matrix.im.data()),
          control_mask_(control_mask) {
        // offsets_[j] is the distance from a group's base index to the amplitude whose target bits
        // spell j, with bit i of j standing for qubit sorted_targets[i]. Example with targets {1,
        // 3}: j = 3 gives 2 + 8 = 10.
        for (std::size_t j = 0; j < dim_; ++j) {
            std::int64_t offset = 0;
            for (std::size_t i = 0; i < target_num; ++i) {
                if ((j >> i) & 1U) {
                    offset += std::int64_t{1} << sorted_targets[i];
                }
            }
            offsets_[j] = offset;
        }
    }

    void apply_groups(std::int64_t begin, std::int64_t end) const {
        // A fixed size makes dim a compile-time constant, giving the loops below a constant trip
        // count; only the general kernel reads dim_.
        const std::size_t dim = TargetNum != 0 ? std::size_t{1} << TargetNum : dim_;
        // Scratch tables are made once per apply_groups call and reused for every group in its
        // range.
        auto in_re = make_table<T, TargetNum>(dim), in_im = make_table<T, TargetNum>(dim);
        auto out_re = make_table<T, TargetNum>(dim), out_im = make_table<T, TargetNum>(dim);
        for (std::int64_t group = begin; group < end; ++group) {
            const std::int64_t base_index = insert_zero_bits<TargetNum>(masks_, group);
            // Only groups whose base index has every control bit set are updated; with
            // control_mask 0, every group is.
            if ((static_cast<std::uint64_t>(base_index) & control_mask_) != control_mask_) {
                continue;
            }
            std::complex<T>* const base = state_ + base_index;
            // Every input is gathered before any output is written, because the outputs overwrite
            // those same amplitudes.
            for (std::size_t j = 0; j < dim; ++j) {
                in_re[j] = base[offsets_[j]].real();
                in_im[j] = base[offsets_[j]].imag();
                out_re[j] = 0;
                out_im[j] = 0;
            }
            // Column by column, every row at once: independent multiply-adds the compiler can vectorise.
            for (std::size_t column = 0; column < dim; ++column) {
                const T a_re = in_re[column], a_im = in_im[column];
                const T* const m_re = matrix_re_ + column * dim;
                const T* const m_im = matrix_im_ + column * dim;
                for (std::size_t row = 0; row < dim; ++row) {
                    // These are the real and imaginary parts of out[row] += m(row, column) * a,
                    // expanded from (m_re + i m_im)(a_re + i a_im).
                    out_re[row] += m_re[row] * a_re - m_im[row] * a_im;
                    out_im[row] += m_re[row] * a_im + m_im[row] * a_re;
                }
            }
            for (std::size_t j = 0; j < dim; ++j) {
                base[offsets_[j]] = {out_re[j], out_im[j]};
            }
        }
    }

  private:
    std::complex<T>* state_;
    std::size_t dim_;
    Table<std::int64_t, TargetNum> offsets_;
    InsertionMasks masks_;
    const T* matrix_re_;
    const T* matrix_im_;
    std::uint64_t control_mask_;
};

}  // namespace

template <class T, std::size_t TargetNum>
void dense_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                       std::size_t target_num, const ColumnMajorMatrix<T>& matrix,
                       std::uint64_t control_mask) {
    const ScalarDenseGate<T, TargetNum> gate(state, sorted_targets, target_num, matrix, control_mask);
    // qubit_num must be at least target_num. groups << target_num is 2^qubit_num, so the thread
    // count follows the amplitude count: 10 qubits and 3 targets give 128 groups of 8 amplitudes.
    const std::int64_t groups = std::int64_t{1} << (qubit_num - target_num);
    for_each_block(groups, state_pass_thread_count(groups << target_num),
                   [&gate](std::int64_t begin, std::int64_t end) { gate.apply_groups(begin, end); });
}

bool is_diagonal(std::span<const std::complex<double>> matrix, std::size_t dim) {
    for (std::size_t row = 0; row < dim; ++row) {
        for (std::size_t column = 0; column < dim; ++column) {
            // The comparison is exact: any nonzero rounding residue off the diagonal makes the
            // matrix count as dense. With dim 0 the result is true.
            if (row != column && matrix[row * dim + column] != std::complex<double>(0.0)) {
                return false;
            }
        }
    }
    return true;
}

template <class T>
void diagonal_gate_scalar(std::complex<T>* state, std::size_t qubit_num, const std::size_t* sorted_targets,
                          std::size_t target_num, const std::vector<std::complex<T>>& diagonal,
                          std::uint64_t control_mask) {
    // Amplitudes whose entry is exactly 1 stay as they are, and are not even read: a block of phase gates
    // leaves many entries at 1.
    std::vector<std::int64_t> offsets;
    std::vector<std::complex<T>> factors;
    for (std::size_t j = 0; j < (std::size_t{1} << target_num); ++j) {
        // The comparison is exact, so an entry that differs from 1 only by rounding is still
        // applied.
        if (diagonal[j] == std::complex<T>(1)) {
            continue;
        }
        std::int64_t offset = 0;
        for (std::size_t i = 0; i < target_num; ++i) {
            if ((j >> i) & 1U) {
                offset += std::int64_t{1} << sorted_targets[i];
            }
        }
        offsets.push_back(offset);
        factors.push_back(diagonal[j]);
    }
    // Every entry is 1, so the gate is the identity; the state is left alone and for_each_block is
    // never called.
    if (offsets.empty()) {
        return;
    }
    const InsertionMasks masks = insertion_masks(sorted_targets, target_num);
    const std::int64_t groups = std::int64_t{1} << (qubit_num - target_num);
    for_each_block(groups, state_pass_thread_count(groups << target_num),
                   [&](std::int64_t begin, std::int64_t end) {
                       for (std::int64_t group = begin; group < end; ++group) {
                           const std::int64_t base_index = insert_zero_bits(masks, group);
                           if ((static_cast<std::uint64_t>(base_index) & control_mask) != control_mask) {
                               continue;
                           }
                           std::complex<T>* const base = state + base_index;
                           // Only the kept entries are visited; for example, a 3-target diagonal
                           // with 6 entries equal to 1 does 2 products per group.
                           for (std::size_t j = 0; j < offsets.size(); ++j) {
                               base[offsets[j]] = multiply(factors[j], base[offsets[j]]);
                           }
                       }
                   });
}

// The templates are defined only in this unit, so each precision used elsewhere must be
// instantiated here.
template void diagonal_gate_scalar<double>(std::complex<double>*, std::size_t, const std::size_t*,
                                           std::size_t, const std::vector<std::complex<double>>&,
                                           std::uint64_t);
template void diagonal_gate_scalar<float>(std::complex<float>*, std::size_t, const std::size_t*, std::size_t,
                                          const std::vector<std::complex<float>>&, std::uint64_t);

template ColumnMajorMatrix<double> working_matrix<double>(std::span<const std::complex<double>>, std::size_t,
                                                          bool);
template ColumnMajorMatrix<float> working_matrix<float>(std::span<const std::complex<double>>, std::size_t,
                                                        bool);

// Instantiates the general kernel (TargetNum 0) and the fixed sizes 1 to 5 for both precisions.
#define VANTOR3_DENSE_SCALAR(T, K)                                                                        \
    template void dense_gate_scalar<T, K>(std::complex<T>*, std::size_t, const std::size_t*, std::size_t, \
                                          const ColumnMajorMatrix<T>&, std::uint64_t);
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

}  // namespace Vantor3::Kernels
