/*
 * Checks the AVX2 usability decision made from raw CPUID-style words, and that the live probe
 * gives a repeatable answer. Each table case starts from a word set that passes and then takes
 * away one processor bit or operating-system state bit, so every requirement is shown to be
 * necessary on its own.
 */
#include <gtest/gtest.h>

#include "Core/Kernels/CpuFeatures.h"

using namespace Vantor3;
using namespace Vantor3::Kernels;

namespace {

constexpr std::uint32_t fma = 1U << 12, osxsave = 1U << 27, avx = 1U << 28, avx2 = 1U << 5;

TEST(CpuKernelFeatures, Avx2NeedsProcessorBitsAndOperatingSystemState) {
    // The four words are, as the case labels read them, the highest leaf, the word holding
    // fma/osxsave/avx, the word holding avx2, and the enabled-state mask.
    const CpuidWords everything{13, fma | osxsave | avx, avx2, 0x7};
    struct Case {
        const char* what;
        CpuidWords words;
        bool usable;
    };
    // Case 0x6 still passes, so only mask bits 0x2 and 0x4 matter; dropping either one (0x5 or
    // 0x3) fails.
    const Case cases[] = {
        {"everything present", everything, true},
        {"only SSE and AVX state", {13, fma | osxsave | avx, avx2, 0x6}, true},
        {"highest leaf below 7", {6, fma | osxsave | avx, avx2, 0x7}, false},
        {"no AVX2", {13, fma | osxsave | avx, 0, 0x7}, false},
        {"no FMA", {13, osxsave | avx, avx2, 0x7}, false},
        {"no AVX", {13, fma | osxsave, avx2, 0x7}, false},
        {"XSAVE not enabled by the OS", {13, fma | avx, avx2, 0x7}, false},
        {"AVX state not enabled", {13, fma | osxsave | avx, avx2, 0x3}, false},
        {"SSE state not enabled", {13, fma | osxsave | avx, avx2, 0x5}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(avx2_usable(c.words), c.usable) << c.what;
    }
}

// The expected value differs from host to host, so only repeatability is checked.
TEST(CpuKernelFeatures, ProbeAnswersTheSameEveryTime) {
    const bool first = is_supported_avx2();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(is_supported_avx2(), first);
    }
}

}  // namespace
