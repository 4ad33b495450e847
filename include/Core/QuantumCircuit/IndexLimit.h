#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

namespace Vantor3 {

// Qubit and classical-bit counts are the largest index plus one, so the largest size_t is no index:
// its count would wrap to 0.
inline constexpr size_t largest_index = std::numeric_limits<size_t>::max() - 1;

// `index` + 1. An index past `largest_index` is refused with std::runtime_error, in a text naming
// `owner` ("Gate H", "QMeasure", ...) and `what` ("qubit", "classical bit").
size_t count_through(size_t index, std::string_view owner, std::string_view what);

inline void check_indices(const std::vector<size_t>& indices, std::string_view owner, std::string_view what) {
    for (size_t index : indices) {
        count_through(index, owner, what);
    }
}

// The new indices of a remap map.
inline void check_indices(const std::map<size_t, size_t>& map, std::string_view owner, std::string_view what) {
    for (const auto& entry : map) {
        count_through(entry.second, owner, what);
    }
}

}  // namespace Vantor3
