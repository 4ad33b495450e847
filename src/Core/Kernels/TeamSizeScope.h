#pragma once

// Sets the OpenMP team size of the calling thread for one scope and restores the previous size when the
// scope ends, also when an exception leaves it.

#include <omp.h>

namespace Vantor3::Kernels {

class TeamSizeScope {
  public:
    explicit TeamSizeScope(int threads) : m_previous(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~TeamSizeScope() { omp_set_num_threads(m_previous); }
    TeamSizeScope(const TeamSizeScope&) = delete;
    TeamSizeScope& operator=(const TeamSizeScope&) = delete;

  private:
    int m_previous;
};

}  // namespace Vantor3::Kernels
