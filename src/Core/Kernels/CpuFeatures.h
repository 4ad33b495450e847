#pragma once

#include <cstdint>

namespace Vantor3 {

// True when the processor has AVX2 and FMA and the operating system saves the AVX register state.
// Probed once per process; every later call returns the same answer.
bool is_supported_avx2();

namespace Kernels {

// The processor words the AVX2 decision rests on.
struct CpuidWords {
    std::uint32_t max_standard_leaf = 0;
    std::uint32_t leaf1_ecx = 0;  // FMA (bit 12), OSXSAVE (bit 27), AVX (bit 28)
    std::uint32_t leaf7_ebx = 0;  // AVX2 (bit 5)
    std::uint64_t xcr0 = 0;       // SSE state (bit 1) and AVX state (bit 2) enabled by the OS
};

// The decision itself, apart from the instructions that read the words, so that it can be tested.
bool avx2_usable(const CpuidWords& words);

}  // namespace Kernels
}  // namespace Vantor3
