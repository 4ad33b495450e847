#pragma once

// What the kernel tests share beyond the common support: states narrowed to a kernel's precision, and
// the tighter tolerance of a kernel checked alone, with no dispatch between it and the reference.

#include <complex>
#include <cstddef>
#include <vector>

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

}  // namespace KernelTestSupport
