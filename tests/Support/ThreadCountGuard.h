#pragma once

// Sets the OpenMP team size of the calling thread for one scope and restores the previous size when the
// scope ends, also when an assertion fails or an exception leaves it.

#include "Core/Kernels/TeamSizeScope.h"

namespace test_support {

class ThreadCountGuard : public Vantor3::Kernels::TeamSizeScope {
  public:
    using TeamSizeScope::TeamSizeScope;
};

// A team large enough to split every parallel loop, on any machine.
constexpr int many_threads = 4;

}  // namespace test_support
