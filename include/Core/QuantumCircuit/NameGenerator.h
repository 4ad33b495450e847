#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Vantor3 {

// The process-wide source of circuit and program names: the prefix, "_" and a counter of its own
// per prefix, starting at 0. Safe to call from any thread.
class NameGenerator {
  public:
    NameGenerator() = delete;

    static std::string generate(const std::string& prefix);

  private:
    static std::map<std::string, std::uint64_t> counter_;
    static std::mutex mutex_;
};

}  // namespace Vantor3
