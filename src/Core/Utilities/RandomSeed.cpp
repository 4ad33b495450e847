#include "Core/Utilities/RandomSeed.h"

#include <atomic>
#include <chrono>

namespace Vantor3 {

namespace {

// The finaliser of splitmix64: a bijection of 64-bit words in which every input bit reaches every output
// bit, so that neighbouring clock readings and ordinals give unrelated seeds.
constexpr std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t random_seed(std::uint64_t clock_ticks, std::uint64_t ordinal) {
    // For one clock reading, mix is a bijection of the ordinal and XOR with the reading is one too.
    return mix(clock_ticks ^ mix(ordinal + 0x9e3779b97f4a7c15ULL));
}

std::uint64_t fresh_random_seed() {
    static std::atomic<std::uint64_t> engines_seeded{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return random_seed(now, engines_seeded.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace Vantor3
