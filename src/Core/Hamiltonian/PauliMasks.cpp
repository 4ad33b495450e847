/*
 * Reduces a term's letters to the flip, sign and Y-count masks the kernels use, and turns a
 * state's size into its qubit count.
 */
#include "Core/Hamiltonian/PauliMasks.h"

#include <bit>
#include <stdexcept>
#include <string>

#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3::HamiltonianPauli {

PauliMasks pauli_masks(const PauliTerm& term, size_t qubit_count, const char* caller) {
    PauliMasks masks;
    // pivot is overwritten by each X or Y letter, so it keeps the qubit of the last such letter in
    // term order, or 0 when none flips.
    for (const PauliWithQbit& letter : term.paulis()) {
        const size_t q = letter.qbit();
        if (q >= qubit_count) {
            if (letter.is_Z()) continue;
            throw Errors::letter_beyond_state(caller, term.compact_str(), letter.pauli_char(), q, qubit_count);
        }
        // q < qubit_count here, so the shift stays inside 64 bits.
        const std::uint64_t bit = std::uint64_t{1} << q;
        if (letter.is_X() || letter.is_Y()) {
            masks.flip |= bit;
            masks.pivot = q;
        }
        if (letter.is_Y() || letter.is_Z()) masks.sign |= bit;
        if (letter.is_Y()) ++masks.y_count;
    }
    return masks;
}

// Size 8 gives 3 and size 1 gives 0, while size 6 throws.
size_t state_qubit_count(size_t size, const char* caller) {
    if (size == 0) return 0;
    if (!std::has_single_bit(size)) {
        throw Errors::state_size_not_power_of_two(caller, size);
    }
    return static_cast<size_t>(std::countr_zero(size));
}

}  // namespace Vantor3::HamiltonianPauli
