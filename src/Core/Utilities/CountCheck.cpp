/*
 * Raises, out of line, the std::invalid_argument that checked_count throws for a negative count or
 * one above largest_count.
 */
#include "Core/Utilities/CountCheck.h"

#include <stdexcept>

#include "Core/Utilities/UtilityErrors.h"

namespace Vantor3 {

void refuse_negative_count(std::string_view function, std::string_view name, std::int64_t count) {
    throw std::invalid_argument(utility_errors::negative_count(function, name, count));
}

void refuse_wrapped_count(std::string_view function, std::string_view name, std::uint64_t count) {
    // The message also states largest_count beside the rejected value.
    throw std::invalid_argument(utility_errors::wrapped_count(function, name, count, largest_count));
}

}  // namespace Vantor3
