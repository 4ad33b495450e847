#pragma once

// What the CPU state tests share beyond the common support: a state started from a given vector.

#include <cstddef>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Support/ThreadCountGuard.h"

namespace test_support {

// A state started from v, which it also holds for later init_state() calls.
template <typename T>
Vantor3::QStateCPU<T> started_state(const Vec& v, std::size_t n) {
    Vantor3::QStateCPU<T> state;
    state.init_state(n, to_std(v));
    return state;
}

}  // namespace test_support
