#pragma once

#include <variant>

namespace Vantor3 {

// Raised where a gate parameter has to be an expression but holds a plain number: the same type as a
// failed variant access, with the text callers match on.
class UnexpectedIndex : public std::bad_variant_access {
  public:
    const char* what() const noexcept override { return "Unexpected index"; }
};

}  // namespace Vantor3
