/*
 * Decides whether the AVX2 kernels may run. read_cpuid_words collects CPUID leaf 1 ECX, leaf 7 EBX
 * and, when OSXSAVE is set, XCR0, and avx2_usable judges those words alone. On other architectures
 * every word stays zero, so the answer is false. is_supported_avx2 keeps the result for the rest
 * of the process.
 */
#include "Core/Kernels/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Vantor3 {
namespace Kernels {

namespace {

constexpr std::uint32_t fma_bit = 1U << 12;
constexpr std::uint32_t osxsave_bit = 1U << 27;
constexpr std::uint32_t avx_bit = 1U << 28;
constexpr std::uint32_t avx2_bit = 1U << 5;
constexpr std::uint64_t sse_and_avx_state = 0x6;

#if defined(__x86_64__) || defined(__i386__)
// XGETBV is written out as an instruction so that this unit needs no XSAVE code-generation flag; it is
// only executed once OSXSAVE says the instruction exists.
std::uint64_t read_xcr0() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

CpuidWords read_cpuid_words() {
    CpuidWords words;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    words.max_standard_leaf = __get_cpuid_max(0, nullptr);
    if (words.max_standard_leaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        words.leaf1_ecx = ecx;
    }
    if (words.max_standard_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        words.leaf7_ebx = ebx;
    }
    // XCR0 is read only when OSXSAVE is set; otherwise it stays 0 and avx2_usable fails its state
    // test.
    if ((words.leaf1_ecx & osxsave_bit) != 0) {
        words.xcr0 = read_xcr0();
    }
    return words;
}
#else
CpuidWords read_cpuid_words() { return {}; }
#endif

}  // namespace

bool avx2_usable(const CpuidWords& words) {
    // Without leaf 7, leaf7_ebx was never read, so AVX2 cannot be confirmed.
    if (words.max_standard_leaf < 7) {
        return false;
    }
    const std::uint32_t leaf1_needed = fma_bit | osxsave_bit | avx_bit;
    return (words.leaf1_ecx & leaf1_needed) == leaf1_needed && (words.leaf7_ebx & avx2_bit) != 0 &&
           (words.xcr0 & sse_and_avx_state) == sse_and_avx_state;
}

}  // namespace Kernels

bool is_supported_avx2() {
    // A function-local static is initialised once, even if threads race on the first call.
    static const bool is_supported = Kernels::avx2_usable(Kernels::read_cpuid_words());
    return is_supported;
}

}  // namespace Vantor3
