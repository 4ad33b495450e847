#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace Vantor3 {

// Process-wide print options, read by key at every print so a caller's change takes effect at once.
struct VantorOptions {
    static std::unordered_map<std::string, int> cout_options;
    static std::mutex cout_mutex;
};

}  // namespace Vantor3
