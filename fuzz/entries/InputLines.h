#pragma once

// Fuzz inputs that hold several texts put one per line.

#include <string>
#include <vector>

namespace fuzz_entries {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace fuzz_entries
