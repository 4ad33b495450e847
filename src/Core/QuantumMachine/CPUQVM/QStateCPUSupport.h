#pragma once

// What the translation units of QStateCPU share: its limits, its argument checks and the step from a
// list of control qubits to the mask the raw kernels take.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Core/Kernels/GateArgumentChecks.h"

namespace Vantor3::qstate_cpu {

using Matrix = std::vector<std::complex<double>>;
using Qubits = std::vector<std::size_t>;

// 2^n amplitudes are counted in 64 bits.
inline constexpr std::size_t qubit_count_limit = 63;

inline void check_matrix_entries(const Matrix& matrix, std::size_t needed) {
    Kernels::check_matrix_entries(matrix.size(), needed);
}

template <typename T>
std::complex<T> narrow(const std::complex<double>& value) {
    return {static_cast<T>(value.real()), static_cast<T>(value.imag())};
}

// Runs kernel(mask) unless some control lies at 64 or above: such a control is never 1 in any index,
// so the gate acts nowhere, just as a control at or above the qubit count.
template <typename Kernel>
void with_control_mask(const Qubits& controls, Kernel&& kernel) {
    std::uint64_t mask = 0;
    for (const std::size_t control : controls) {
        if (control >= 64) {
            return;
        }
        mask |= std::uint64_t{1} << control;
    }
    kernel(mask);
}

// A raw one-qubit kernel, kernel(state, qubit_num, q, mask, data...), where every control is 1.
template <typename T, typename Kernel, typename... Data>
void run_one_qubit_kernel(std::vector<std::complex<T>>& state, std::size_t qubit_num, Kernel kernel,
                          std::size_t q, const Qubits& controls, const Data&... data) {
    with_control_mask(controls,
                      [&](std::uint64_t mask) { kernel(state.data(), qubit_num, q, mask, data...); });
}

// A raw two-qubit kernel, kernel(state, qubit_num, q0, q1, mask, data...), where every control is 1.
template <typename T, typename Kernel, typename... Data>
void run_two_qubit_kernel(std::vector<std::complex<T>>& state, std::size_t qubit_num, Kernel kernel,
                          std::size_t q0, std::size_t q1, const Qubits& controls, const Data&... data) {
    with_control_mask(controls,
                      [&](std::uint64_t mask) { kernel(state.data(), qubit_num, q0, q1, mask, data...); });
}

}  // namespace Vantor3::qstate_cpu
