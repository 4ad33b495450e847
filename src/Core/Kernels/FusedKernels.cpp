/*
 * Applies a one- or two-qubit matrix, transposed, to a state vector in place, for double and
 * single precision. Each kernel turns a group index into the base amplitude index of its group by
 * opening zero bits at the qubit positions with insert_zero_bits. It then reads the group's 2 or 4
 * amplitudes and writes back their products with the transposed matrix. The single-qubit kernel
 * hands blocks of groups to for_each_block; the two-qubit kernel walks every group on the calling
 * thread.
 */
#include "Core/Kernels/FusedKernels.h"

#include "Core/Kernels/IndexInsertion.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::Kernels {

template <class T>
void fused_single_qubit_kernel(std::complex<T>* state, std::size_t qubit_num, std::size_t qubit,
                               const std::complex<T>* matrix) {
    // The writes below take column 0 (m00, m10) for the new a0 and column 1 for the new a1, which
    // applies the transpose of the row-major matrix.
    const std::complex<T> m00 = matrix[0], m01 = matrix[1], m10 = matrix[2], m11 = matrix[3];
    // Distance between the two amplitudes of a pair: qubit 2 gives 4.
    const std::int64_t stride = std::int64_t{1} << qubit;
    const InsertionMasks masks = insertion_masks(&qubit, 1);
    // One group per pair: 3 qubits give 4 pairs.
    const std::int64_t groups = std::int64_t{1} << (qubit_num - 1);
    // The thread count is sized by the amplitudes touched, two per pair.
    for_each_block(groups, state_pass_thread_count(groups << 1), [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t group = begin; group < end; ++group) {
            // Example: qubit 1 and group 3 (binary 11) give base 101 = 5, whose partner is 7.
            const std::int64_t base = insert_zero_bits<1>(masks, group);
            // Both old values are read before either write, since each new amplitude needs both.
            const std::complex<T> a0 = state[base], a1 = state[base + stride];
            state[base] = m00 * a0 + m10 * a1;
            state[base + stride] = m01 * a0 + m11 * a1;
        }
    });
}

template <class T>
void fused_double_qubit_kernel(std::complex<T>* state, std::size_t qubit_num, std::size_t low_qubit,
                               std::size_t high_qubit, const std::complex<T>* matrix) {
    // Sorted only to build the masks. The offsets below keep the given order, so bit 0 of the
    // local index follows low_qubit even when it is the higher-numbered qubit.
    const std::size_t sorted[2] = {low_qubit < high_qubit ? low_qubit : high_qubit,
                                   low_qubit < high_qubit ? high_qubit : low_qubit};
    const InsertionMasks masks = insertion_masks(sorted, 2);
    // offset[r] is the distance of local index r, with bit 0 on low_qubit and bit 1 on high_qubit.
    // Example: low_qubit 3 and high_qubit 1 give 0, 8, 2, 10.
    const std::int64_t offset[4] = {0, std::int64_t{1} << low_qubit, std::int64_t{1} << high_qubit,
                                    (std::int64_t{1} << low_qubit) + (std::int64_t{1} << high_qubit)};
    // Four amplitudes per group, so 2^(qubit_num - 2) groups.
    const std::int64_t groups = std::int64_t{1} << (qubit_num - 2);
    for (std::int64_t group = 0; group < groups; ++group) {
        std::complex<T>* base = state + insert_zero_bits<2>(masks, group);
        // All four are read before any write, since every new value needs every old one.
        const std::complex<T> a0 = base[offset[0]], a1 = base[offset[1]], a2 = base[offset[2]],
                              a3 = base[offset[3]];
        for (std::size_t r = 0; r < 4; ++r) {
            // matrix[4c + r] is m_cr, column r of the row-major matrix, so the new A_r = sum_c
            // m_cr A_c.
            base[offset[r]] = matrix[r] * a0 + matrix[4 + r] * a1 + matrix[8 + r] * a2 + matrix[12 + r] * a3;
        }
    }
}

// Explicit instantiations, so callers that see only the header's declarations link against these
// two precisions.
template void fused_single_qubit_kernel<double>(std::complex<double>*, std::size_t, std::size_t,
                                                const std::complex<double>*);
template void fused_single_qubit_kernel<float>(std::complex<float>*, std::size_t, std::size_t,
                                               const std::complex<float>*);
template void fused_double_qubit_kernel<double>(std::complex<double>*, std::size_t, std::size_t, std::size_t,
                                                const std::complex<double>*);
template void fused_double_qubit_kernel<float>(std::complex<float>*, std::size_t, std::size_t, std::size_t,
                                               const std::complex<float>*);

}  // namespace Vantor3::Kernels
