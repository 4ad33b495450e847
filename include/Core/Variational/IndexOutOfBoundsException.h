#pragma once

#include <exception>

namespace Vantor3 {

// Raised by position lookups of parameter blocks and gradient records. It deliberately carries no text of
// its own, so what() is the standard base-class text.
class IndexOutOfBoundsException : public std::exception {};

}  // namespace Vantor3
