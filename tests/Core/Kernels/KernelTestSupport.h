#pragma once

// What the kernel tests share beyond the common support: states narrowed to a kernel's precision, and
// the tighter tolerance of a kernel checked alone, with no dispatch between it and the reference.

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Core/Kernels/CpuFeatures.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Support/ThreadCountGuard.h"

namespace KernelTestSupport {

using namespace test_support;
using Amplitudes = std::vector<std::complex<double>>;

template <class T>
std::vector<std::complex<T>> narrowed(const Amplitudes& state) {
    std::vector<std::complex<T>> result(state.size());
    for (std::size_t i = 0; i < state.size(); ++i) {
        result[i] = {static_cast<T>(state[i].real()), static_cast<T>(state[i].imag())};
    }
    return result;
}

template <class T>
constexpr double kernel_tolerance() {
    return sizeof(T) == sizeof(double) ? 1e-12 : 1e-5;
}

// The AVX2 kernels promise the portable kernels' results to the bit.
template <class T>
bool same_bits(const std::vector<std::complex<T>>& a, const std::vector<std::complex<T>>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

// A suite of AVX2 kernel tests, skipped on a processor without AVX2 and FMA.
class Avx2KernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Vantor3::is_supported_avx2()) {
            GTEST_SKIP() << "the processor has no AVX2 and FMA";
        }
    }
};

}  // namespace KernelTestSupport
