#pragma once

#include <string>

namespace Vantor3 {

// A print option's value, 0 when the key is missing. Reading never inserts the key, so printing leaves
// the shared options as they were.
int print_option(const std::string& key);

}  // namespace Vantor3
