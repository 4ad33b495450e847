#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/KernelDispatch.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Kernels/PairKernelsAvx2.h"
#include "Core/Kernels/QuadKernelsAvx2.h"
#include "Core/Kernels/TwoQubitKernels.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUErrors.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPUSupport.h"

// QStateCPU's named kernels: each edits the caller's matrix into its inverse's form where the gate is
// daggered, narrows the entries its form reads and runs one raw kernel where every control is 1.

namespace Vantor3 {
namespace {

using qstate_cpu::Matrix;
using qstate_cpu::narrow;
using qstate_cpu::run_one_qubit_kernel;
using qstate_cpu::run_two_qubit_kernel;
using qstate_cpu::with_control_mask;

const qstate_cpu::Qubits no_controls;

void conjugate_transpose_2x2(Matrix& m) {
    std::swap(m[1], m[2]);
    for (size_t i = 0; i < 4; ++i) {
        m[i] = std::conj(m[i]);
    }
}

void conjugate_transpose_4x4(Matrix& m) {
    for (size_t row = 0; row < 4; ++row) {
        for (size_t column = row + 1; column < 4; ++column) {
            std::swap(m[4 * row + column], m[4 * column + row]);
        }
    }
    for (size_t i = 0; i < 16; ++i) {
        m[i] = std::conj(m[i]);
    }
}

// The same matrix with the two bits of its row and column indices exchanged.
Matrix with_swapped_bits_4x4(const Matrix& m) {
    const auto swapped = [](size_t index) { return ((index & 1U) << 1) | (index >> 1); };
    Matrix result(16);
    for (size_t row = 0; row < 4; ++row) {
        for (size_t column = 0; column < 4; ++column) {
            result[4 * swapped(row) + swapped(column)] = m[4 * row + column];
        }
    }
    return result;
}

// The AVX2 pair and quad kernels take a gate when the processor has AVX2 and FMA and the state fills a
// block: where a target or a control lies inside the block the portable loops shuffle every pair, and
// elsewhere the lanes are faster for the arithmetic gates and as fast for the others. The gates that only
// move or negate a part of the amplitudes (X and CNOT under an added control inside the block, Z, S, the
// phases and CZ) stay with the portable loops, which read and write only the amplitudes they change: the
// lanes would move whole blocks and, on one thread, lose to them. A CNOT's own control inside the block
// differs by precision: in single precision the portable loop moves 8-byte amplitudes one by one and the
// lanes are faster (in cache and at 2^24 amplitudes); in double precision it moves whole 16-byte amplitudes,
// only those that change, and stays faster in cache than the lanes.
template <typename T>
bool lanes_take_pairs(size_t qubit_num) {
    return qubit_num >= Kernels::pair_block_bits<T> && is_supported_avx2();
}

template <typename T>
bool any_inside_block(const std::vector<size_t>& qubits) {
    return std::any_of(qubits.begin(), qubits.end(),
                       [](size_t q) { return q < Kernels::pair_block_bits<T>; });
}

// The raw one-qubit kernel, portable or AVX2 (called with the same arguments), where every control is 1.
template <typename T, typename Portable, typename Lanes, typename... Data>
void run_pair_kernel(std::vector<std::complex<T>>& state, size_t qubit_num, Portable portable, Lanes lanes,
                     size_t q, const std::vector<size_t>& controls, const Data&... data) {
    if (lanes_take_pairs<T>(qubit_num)) {
        run_one_qubit_kernel(state, qubit_num, lanes, q, controls, data...);
    } else {
        run_one_qubit_kernel(state, qubit_num, portable, q, controls, data...);
    }
}

// The same for two-qubit kernels.
template <typename T, typename Portable, typename Lanes, typename... Data>
void run_quad_kernel(std::vector<std::complex<T>>& state, size_t qubit_num, Portable portable, Lanes lanes,
                     size_t q0, size_t q1, const std::vector<size_t>& controls, const Data&... data) {
    with_control_mask(controls, [&](std::uint64_t mask) {
        if (lanes_take_pairs<T>(qubit_num) && Kernels::quad_kernels_fit_avx2<T>(qubit_num, q0, q1, mask)) {
            lanes(state.data(), qubit_num, q0, q1, mask, data...);
        } else {
            portable(state.data(), qubit_num, q0, q1, mask, data...);
        }
    });
}

// The overloaded AVX2 entries as callables.
#define VANTOR3_LANE_KERNEL(name) [](auto&&... arguments) { Kernels::name(arguments...); }

}  // namespace

// ---- One qubit ----

template <typename T>
void QStateCPU<T>::_single_qubit_normal_unitary(size_t q, Matrix& matrix, bool dagger) {
    _single_qubit_normal_unitary(q, no_controls, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::_single_qubit_normal_unitary(size_t q, const std::vector<size_t>& controls, Matrix& matrix,
                                                bool dagger) {
    if (dagger) {
        conjugate_transpose_2x2(matrix);
    }
    const std::vector<Amplitude> m = convert(matrix);
    run_pair_kernel(m_state, m_qubit_num, Kernels::one_qubit_matrix<T>,
                    VANTOR3_LANE_KERNEL(one_qubit_matrix_avx2), q, controls, m.data());
}

template <typename T>
void QStateCPU<T>::_X(size_t q, const std::vector<size_t>& controls) {
    if (any_inside_block<T>(controls)) {
        run_one_qubit_kernel(m_state, m_qubit_num, Kernels::one_qubit_x<T>, q, controls);
        return;
    }
    run_pair_kernel(m_state, m_qubit_num, Kernels::one_qubit_x<T>, VANTOR3_LANE_KERNEL(one_qubit_x_avx2), q,
                    controls);
}

template <typename T>
void QStateCPU<T>::_Y(size_t q, const std::vector<size_t>& controls) {
    run_pair_kernel(m_state, m_qubit_num, Kernels::one_qubit_y<T>, VANTOR3_LANE_KERNEL(one_qubit_y_avx2), q,
                    controls);
}

template <typename T>
void QStateCPU<T>::_Z(size_t q, const std::vector<size_t>& controls) {
    run_one_qubit_kernel(m_state, m_qubit_num, Kernels::one_qubit_z<T>, q, controls);
}

template <typename T>
void QStateCPU<T>::_S(size_t q, bool dagger, const std::vector<size_t>& controls) {
    run_one_qubit_kernel(m_state, m_qubit_num, Kernels::one_qubit_s<T>, q, controls, dagger);
}

template <typename T>
void QStateCPU<T>::_H(size_t q, Matrix&, const std::vector<size_t>& controls) {
    run_pair_kernel(m_state, m_qubit_num, Kernels::one_qubit_h<T>, VANTOR3_LANE_KERNEL(one_qubit_h_avx2), q,
                    controls);
}

template <typename T>
void QStateCPU<T>::_U1(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[3] = std::conj(matrix[3]);
    }
    run_one_qubit_kernel(m_state, m_qubit_num, Kernels::one_qubit_phase<T>, q, controls,
                         narrow<T>(matrix[3]));
}

template <typename T>
void QStateCPU<T>::_P(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    _U1(q, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_RZ(size_t q, Matrix& matrix, bool dagger, const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[0] = std::conj(matrix[0]);
        matrix[3] = std::conj(matrix[3]);
    }
    run_pair_kernel(m_state, m_qubit_num, Kernels::one_qubit_diagonal<T>,
                    VANTOR3_LANE_KERNEL(one_qubit_diagonal_avx2), q, controls, narrow<T>(matrix[0]),
                    narrow<T>(matrix[3]));
}

template <typename T>
void QStateCPU<T>::U1(size_t q, double angle, bool dagger) {
    Matrix matrix = {1.0, 0.0, 0.0, {std::cos(angle), std::sin(angle)}};
    _U1(q, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::P(size_t q, double angle, bool dagger) {
    U1(q, angle, dagger);
}

// ---- Two qubits ----

template <typename T>
void QStateCPU<T>::_double_qubit_normal_unitary(size_t q0, size_t q1, Matrix& matrix, bool dagger) {
    _double_qubit_normal_unitary(q0, q1, no_controls, matrix, dagger);
}

template <typename T>
void QStateCPU<T>::_double_qubit_normal_unitary(size_t q0, size_t q1, const std::vector<size_t>& controls,
                                                Matrix& matrix, bool dagger) {
    if (dagger) {
        conjugate_transpose_4x4(matrix);
    }
    if (controls.empty()) {
        // The dense kernels (AVX2, or one product per amplitude for a diagonal matrix) are faster; they
        // take the lower-numbered target as the low bit of the matrix index, where this gate takes q0.
        std::vector<size_t> targets = {q0, q1};
        const Matrix swapped = q0 < q1 ? Matrix{} : with_swapped_bits_4x4(matrix);
        const Matrix& ordered = q0 < q1 ? matrix : swapped;
        Kernels::check_dense_gate_call(m_state.size(), m_qubit_num, targets, no_controls, ordered.size());
        Kernels::apply_dense_gate<T>(m_state, m_qubit_num, targets, no_controls, ordered, false);
        return;
    }
    const std::vector<Amplitude> m = convert(matrix);
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_matrix<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_matrix_avx2), q0, q1, controls, m.data());
}

template <typename T>
void QStateCPU<T>::_CNOT(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    const bool control_inside_block = q0 < Kernels::pair_block_bits<T>;
    if ((control_inside_block && !std::is_same_v<T, float>) || any_inside_block<T>(controls)) {
        run_two_qubit_kernel(m_state, m_qubit_num, Kernels::two_qubit_cnot<T>, q0, q1, controls);
        return;
    }
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_cnot<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_cnot_avx2), q0, q1, controls);
}

template <typename T>
void QStateCPU<T>::_CZ(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    run_two_qubit_kernel(m_state, m_qubit_num, Kernels::two_qubit_cz<T>, q0, q1, controls);
}

template <typename T>
void QStateCPU<T>::_SWAP(size_t q0, size_t q1, const std::vector<size_t>& controls) {
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_swap<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_swap_avx2), q0, q1, controls);
}

template <typename T>
void QStateCPU<T>::_CU(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[10] = std::conj(matrix[10]);
        matrix[15] = std::conj(matrix[15]);
        std::swap(matrix[11], matrix[14]);
        matrix[11] = std::conj(matrix[11]);
        matrix[14] = std::conj(matrix[14]);
    }
    const Amplitude block[4] = {narrow<T>(matrix[10]), narrow<T>(matrix[11]), narrow<T>(matrix[14]),
                                narrow<T>(matrix[15])};
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_controlled_block<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_controlled_block_avx2), q0, q1, controls,
                    static_cast<const Amplitude*>(block));
}

template <typename T>
void QStateCPU<T>::_CP(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (matrix.size() < 16) {
        throw std::runtime_error(qstate_cpu_errors::cp_matrix_size);
    }
    _CR(q0, q1, matrix, dagger, controls);
}

template <typename T>
void QStateCPU<T>::_CR(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                       const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[15] = std::conj(matrix[15]);
    }
    run_two_qubit_kernel(m_state, m_qubit_num, Kernels::two_qubit_phase<T>, q0, q1, controls,
                         narrow<T>(matrix[15]));
}

template <typename T>
void QStateCPU<T>::_iSWAP(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                          const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[6] = {0.0, -1.0};
        matrix[9] = {0.0, -1.0};
    }
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_cross<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_cross_avx2), q0, q1, controls, narrow<T>(matrix[6]),
                    narrow<T>(matrix[9]));
}

template <typename T>
void QStateCPU<T>::_iSWAP_theta(size_t q0, size_t q1, Matrix& matrix, bool dagger,
                                const std::vector<size_t>& controls) {
    if (dagger) {
        matrix[6] = std::conj(matrix[6]);
        matrix[9] = std::conj(matrix[9]);
    }
    run_quad_kernel(m_state, m_qubit_num, Kernels::two_qubit_exchange<T>,
                    VANTOR3_LANE_KERNEL(two_qubit_exchange_avx2), q0, q1, controls, narrow<T>(matrix[5]),
                    narrow<T>(matrix[6]), narrow<T>(matrix[9]), narrow<T>(matrix[10]));
}

#undef VANTOR3_LANE_KERNEL

#define VANTOR3_NAMED_GATE_MEMBERS(T)                                                                     \
    template void QStateCPU<T>::_single_qubit_normal_unitary(size_t, Matrix&, bool);                      \
    template void QStateCPU<T>::_single_qubit_normal_unitary(size_t, const std::vector<size_t>&, Matrix&, \
                                                             bool);                                       \
    template void QStateCPU<T>::_X(size_t, const std::vector<size_t>&);                                   \
    template void QStateCPU<T>::_Y(size_t, const std::vector<size_t>&);                                   \
    template void QStateCPU<T>::_Z(size_t, const std::vector<size_t>&);                                   \
    template void QStateCPU<T>::_S(size_t, bool, const std::vector<size_t>&);                             \
    template void QStateCPU<T>::_H(size_t, Matrix&, const std::vector<size_t>&);                          \
    template void QStateCPU<T>::_U1(size_t, Matrix&, bool, const std::vector<size_t>&);                   \
    template void QStateCPU<T>::_P(size_t, Matrix&, bool, const std::vector<size_t>&);                    \
    template void QStateCPU<T>::_RZ(size_t, Matrix&, bool, const std::vector<size_t>&);                   \
    template void QStateCPU<T>::U1(size_t, double, bool);                                                 \
    template void QStateCPU<T>::P(size_t, double, bool);                                                  \
    template void QStateCPU<T>::_double_qubit_normal_unitary(size_t, size_t, Matrix&, bool);              \
    template void QStateCPU<T>::_double_qubit_normal_unitary(size_t, size_t, const std::vector<size_t>&,  \
                                                             Matrix&, bool);                              \
    template void QStateCPU<T>::_CNOT(size_t, size_t, const std::vector<size_t>&);                        \
    template void QStateCPU<T>::_CZ(size_t, size_t, const std::vector<size_t>&);                          \
    template void QStateCPU<T>::_SWAP(size_t, size_t, const std::vector<size_t>&);                        \
    template void QStateCPU<T>::_CU(size_t, size_t, Matrix&, bool, const std::vector<size_t>&);           \
    template void QStateCPU<T>::_CP(size_t, size_t, Matrix&, bool, const std::vector<size_t>&);           \
    template void QStateCPU<T>::_CR(size_t, size_t, Matrix&, bool, const std::vector<size_t>&);           \
    template void QStateCPU<T>::_iSWAP(size_t, size_t, Matrix&, bool, const std::vector<size_t>&);        \
    template void QStateCPU<T>::_iSWAP_theta(size_t, size_t, Matrix&, bool, const std::vector<size_t>&);
VANTOR3_NAMED_GATE_MEMBERS(double)
VANTOR3_NAMED_GATE_MEMBERS(float)
#undef VANTOR3_NAMED_GATE_MEMBERS

}  // namespace Vantor3
