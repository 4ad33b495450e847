#include "vqcircuit/LongCalls.h"

#include <chrono>
#include <stdexcept>

#include "vqcircuit/VqcircuitErrors.h"

namespace py = pybind11;

namespace Vantor3::Python {

namespace {

std::mutex& shared_state_mutex() {
    static std::mutex mutex;
    return mutex;
}

// A signal handler runs on the thread that holds the lock; a method it calls on these objects would
// otherwise wait for that thread forever, or change the state under the running computation.
thread_local bool holding_shared_state = false;

}  // namespace

SharedStateLock::SharedStateLock() {
    if (holding_shared_state) {
        throw std::runtime_error(vqcircuit_errors::busy);
    }
    lock = std::unique_lock<std::mutex>(shared_state_mutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        py::gil_scoped_release released;
        lock.lock();
    }
    holding_shared_state = true;
}

SharedStateLock::~SharedStateLock() { holding_shared_state = false; }

void check_python_signals() {
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point last_check{};
    const Clock::time_point now = Clock::now();
    if (now - last_check < std::chrono::milliseconds(50)) {
        return;
    }
    last_check = now;
    py::gil_scoped_acquire acquired;
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
}

}  // namespace Vantor3::Python
