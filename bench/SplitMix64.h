#pragma once

// A random stream that the peer scripts under bench/peers reproduce bit for bit, so both sides build the
// same random circuits.

#include <cstdint>
#include <numbers>

class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [-pi, pi).
    double angle() { return (static_cast<double>(next() >> 11) * 0x1.0p-53 * 2 - 1) * std::numbers::pi; }

  private:
    std::uint64_t m_state;
};
