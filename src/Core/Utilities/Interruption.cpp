#include "Core/Utilities/Interruption.h"

#include <omp.h>

namespace Vantor3 {

namespace {

thread_local InterruptionCheck installed_check = nullptr;

}  // namespace

void interruption_point() {
    // An exception must not leave a parallel region, whose first thread is the one the check belongs to.
    if (installed_check != nullptr && omp_get_level() == 0) installed_check();
}

InterruptionScope::InterruptionScope(InterruptionCheck check) : previous(installed_check) {
    installed_check = check;
}

InterruptionScope::~InterruptionScope() { installed_check = previous; }

}  // namespace Vantor3
