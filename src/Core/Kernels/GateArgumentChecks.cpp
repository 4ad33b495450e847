/*
 * Validates gate arguments before any kernel touches the state, throwing std::runtime_error with
 * texts from kernel_errors. The small checks cover state size, one qubit, matrix entries and
 * targets, and they compose into per-call checks. check_dense_gate_call and the one-qubit fusion
 * check run the state-size check first, then the qubit and matrix checks. The two-qubit fusion
 * check does the same, except with fewer than 2 qubits, when it returns at once. Each check
 * returns or throws at its first fault and modifies nothing.
 */
#include "Core/Kernels/GateArgumentChecks.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "Core/Kernels/KernelErrors.h"

namespace Vantor3::Kernels {

void check_state_size(std::size_t amplitudes, std::size_t qubit_num) {
    // qubit_num is tested first so the shift never reaches 64 or more bits. Example: 3 qubits need
    // exactly 8 amplitudes.
    if (qubit_num >= 64 || amplitudes != std::uint64_t{1} << qubit_num) {
        throw std::runtime_error(kernel_errors::state_not_started(amplitudes, qubit_num));
    }
}

void check_qubit(std::size_t qubit, std::size_t qubit_num) {
    if (qubit >= qubit_num) {
        throw std::runtime_error(kernel_errors::qubit_out_of_range(qubit, qubit_num));
    }
}

void check_matrix_entries(std::size_t entries, std::size_t needed) {
    if (entries < needed) {
        throw std::runtime_error(kernel_errors::too_few_matrix_entries(entries, needed));
    }
}

void check_targets(const std::vector<std::size_t>& targets, std::size_t qubit_num) {
    if (targets.empty()) {
        throw std::runtime_error(kernel_errors::no_target);
    }
    // One bit per qubit already listed. check_qubit runs before the shift, so with qubit_num below
    // 64 the shift stays in range.
    std::uint64_t seen = 0;
    for (const std::size_t target : targets) {
        check_qubit(target, qubit_num);
        // Example: targets {2, 0, 2} throw at the second 2.
        if ((seen >> target) & 1U) {
            throw std::runtime_error(kernel_errors::repeated_target(target));
        }
        seen |= std::uint64_t{1} << target;
    }
}

void check_dense_gate(std::size_t qubit_num, const std::vector<std::size_t>& targets,
                      const std::vector<std::size_t>& controls, std::size_t matrix_entries) {
    check_targets(targets, qubit_num);
    for (const std::size_t control : controls) {
        check_qubit(control, qubit_num);
    }
    // The double square root may land one off for large counts, so the two loops correct it to the
    // exact integer floor square root. Example: 16 gives 4. 15 gives 3, and 9 != 15 throws as not
    // square.
    auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(matrix_entries)));
    while (side * side > matrix_entries) {
        --side;
    }
    while ((side + 1) * (side + 1) <= matrix_entries) {
        ++side;
    }
    if (side * side != matrix_entries) {
        throw std::runtime_error(kernel_errors::matrix_not_square);
    }
    // k targets need a side of 2^k. A 9-entry matrix on 2 targets passes the square test with side
    // 3, then fails here against 4.
    const std::size_t dim = std::size_t{1} << targets.size();
    if (side != dim) {
        throw std::runtime_error(kernel_errors::matrix_side(targets.size(), dim, side));
    }
}

void check_dense_gate_call(std::size_t amplitudes, std::size_t qubit_num,
                           const std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
                           std::size_t matrix_entries) {
    check_state_size(amplitudes, qubit_num);
    check_dense_gate(qubit_num, targets, controls, matrix_entries);
}

void check_one_qubit_fusion(std::size_t amplitudes, std::size_t qubit_num, std::size_t qubit,
                            std::size_t matrix_entries) {
    check_state_size(amplitudes, qubit_num);
    check_qubit(qubit, qubit_num);
    // A 2 x 2 matrix, the first 4 entries read.
    check_matrix_entries(matrix_entries, 4);
}

void check_two_qubit_fusion(std::size_t amplitudes, std::size_t qubit_num, std::size_t q0, std::size_t q1,
                            std::size_t matrix_entries) {
    // Returns before every check, matching the entries, which change nothing with fewer than 2
    // qubits. A state of any size then passes.
    if (qubit_num < 2) {
        return;
    }
    check_state_size(amplitudes, qubit_num);
    check_qubit(q0, qubit_num);
    check_qubit(q1, qubit_num);
    if (q0 == q1) {
        throw std::runtime_error(kernel_errors::same_two_qubits);
    }
    // A 4 x 4 matrix, the first 16 entries read.
    check_matrix_entries(matrix_entries, 16);
}

}  // namespace Vantor3::Kernels
