/*
 * Turns a largest used index into a count of indices, refusing any index past largest_index.
 */
#include "Core/QuantumCircuit/IndexLimit.h"

#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"

namespace Vantor3 {

// Returns how many indices run from 0 through index, e.g. 4 gives 5; owner and what only name the
// source in the error.
size_t count_through(size_t index, std::string_view owner, std::string_view what) {
    if (index > largest_index) {
        throw std::runtime_error(circuit_errors::index_too_large(owner, what, index, largest_index));
    }
    return index + 1;
}

}  // namespace Vantor3
