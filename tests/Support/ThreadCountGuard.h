#pragma once

// Sets the OpenMP team size of the calling thread for one scope and restores the previous size when the
// scope ends, also when an assertion fails or an exception leaves it.

#include <omp.h>

namespace test_support {

class ThreadCountGuard {
  public:
    explicit ThreadCountGuard(int threads) : m_previous(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ThreadCountGuard() { omp_set_num_threads(m_previous); }
    ThreadCountGuard(const ThreadCountGuard&) = delete;
    ThreadCountGuard& operator=(const ThreadCountGuard&) = delete;

  private:
    int m_previous;
};

// A team large enough to split every parallel loop, on any machine.
constexpr int many_threads = 4;

}  // namespace test_support
