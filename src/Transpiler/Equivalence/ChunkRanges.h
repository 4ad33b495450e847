#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Vantor3::equivalence {

// [begin, end) of each of `chunks` consecutive chunks of ceil(n / chunks) items, the last ones shorter;
// every bound is clamped to n, so surplus chunks are empty.
inline std::vector<std::pair<size_t, size_t>> chunk_ranges(size_t n, size_t chunks) {
    const size_t size = (n + chunks - 1) / chunks;
    std::vector<std::pair<size_t, size_t>> ranges;
    ranges.reserve(chunks);
    for (size_t k = 0; k < chunks; ++k) {
        const size_t begin = std::min(k * size, n);
        ranges.emplace_back(begin, std::min(begin + size, n));
    }
    return ranges;
}

}  // namespace Vantor3::equivalence
