/*
 * Builds the texts the kernel argument checks throw. Functions format the numbers of the fault
 * into the message with fmt::format, and inline constants hold the texts that have nothing to fill
 * in.
 */
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>

// The texts of the errors the checks in front of the shared kernels throw, in one place.
namespace Vantor3::kernel_errors {

inline std::string state_not_started(std::size_t amplitudes, std::size_t qubit_num) {
    // Shows the amplitude count held and the exponent it should be a power of.
    return fmt::format("Error: the state vector holds {} amplitudes, which is not 2^{}: start the state first.",
                       amplitudes, qubit_num);
}
inline std::string qubit_out_of_range(std::size_t qubit, std::size_t qubit_num) {
    return fmt::format("Error: qubit {} is out of range for {} qubits.", qubit, qubit_num);
}
inline std::string too_few_matrix_entries(std::size_t entries, std::size_t needed) {
    return fmt::format("Error: the gate matrix has {} entries, fewer than the {} it needs.", entries, needed);
}
// Inline, so every unit that includes the header shares one definition.
inline constexpr const char* no_target = "Error: a gate needs at least one target qubit.";
inline std::string repeated_target(std::size_t target) {
    return fmt::format("Error: target qubit {} is repeated.", target);
}
inline constexpr const char* matrix_not_square = "Matrix size is not a perfect square.";
inline std::string matrix_side(std::size_t targets, std::size_t dim, std::size_t side) {
    // dim fills the needed side twice and side the actual one twice: 2 targets with side 3 read
    // "needs a 4x4 matrix, not 3x3".
    return fmt::format("Error: a gate on {} target qubits needs a {}x{} matrix, not {}x{}.", targets, dim, dim,
                       side, side);
}
inline constexpr const char* same_two_qubits = "Error: a two-qubit gate needs two different qubits.";

}  // namespace Vantor3::kernel_errors
