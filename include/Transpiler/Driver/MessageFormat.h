#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vantor3 {

// Lists as the transpiler's error messages show them: "[a,b,...], size=n", cut short so that a long list
// cannot swamp the message: at most 8 qubits, 16 names or 4 edges, then ",..." when more follow.
std::string format_vector_for_message(const std::vector<size_t>& qubits);
std::string format_vector_for_message(const std::vector<std::string>& names);
std::string format_vector_for_message(const std::vector<std::vector<int>>& edges);

}  // namespace Vantor3
