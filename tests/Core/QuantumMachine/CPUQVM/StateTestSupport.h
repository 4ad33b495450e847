#pragma once

// Small helpers shared by the CPU state tests.

#include <omp.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Core/QuantumMachine/CPUQVM/DenseReference.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"

namespace statecpu_test {

inline std::string runtime_error_text(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// Agreement expected with the dense reference on states of unit norm.
template <typename T>
double tolerance() {
    return std::is_same_v<T, double> ? 1e-12 : 2e-5;
}

// A state started from v, which it also holds for later init_state() calls.
template <typename T>
Vantor3::QStateCPU<T> started_state(const DenseVector& v, std::size_t n) {
    Vantor3::QStateCPU<T> state;
    state.init_state(n, to_std(v));
    return state;
}

// Sets the OpenMP team size for one scope.
class ThreadCount {
  public:
    explicit ThreadCount(int threads) : m_previous(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ThreadCount() { omp_set_num_threads(m_previous); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

  private:
    int m_previous;
};

}  // namespace statecpu_test
