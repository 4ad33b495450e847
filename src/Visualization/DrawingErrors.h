#pragma once

#include <cstddef>
#include <string>

// The texts of the errors the text drawing throws or reports, in one place.
namespace Vantor3::drawing_errors {

inline constexpr const char* unknown_node_type = "Unknown QProgNodeType";
inline std::string no_wire(size_t qubit) {
    return "the picture has no wire for qubit " + std::to_string(qubit);
}
inline std::string output_file(const std::string& file_name) {
    return "Can NOT open the output file: " + file_name;
}

}  // namespace Vantor3::drawing_errors
