#include "Core/Hamiltonian/PauliMasks.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace Vantor3::HamiltonianPauli {

PauliMasks pauli_masks(const PauliTerm& term, size_t qubit_count, const char* caller) {
    PauliMasks masks;
    for (const PauliWithQbit& letter : term.paulis()) {
        const size_t q = letter.qbit();
        if (q >= qubit_count) {
            if (letter.is_Z()) continue;
            throw std::invalid_argument(std::string(caller) + ": the term '" + term.compact_str() + "' has " +
                                        letter.pauli_char() + " on qubit " + std::to_string(q) +
                                        ", but the state has only " + std::to_string(qubit_count) +
                                        " qubits");
        }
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

size_t state_qubit_count(size_t size, const char* caller) {
    if (size == 0) return 0;
    if (!std::has_single_bit(size)) {
        throw std::invalid_argument(std::string(caller) + ": a state must hold 2^n amplitudes, not " +
                                    std::to_string(size));
    }
    return static_cast<size_t>(std::countr_zero(size));
}

}  // namespace Vantor3::HamiltonianPauli
