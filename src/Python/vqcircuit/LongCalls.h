#pragma once

#include <pybind11/pybind11.h>

#include <mutex>

#include "Core/Utilities/Interruption.h"

namespace Vantor3::Python {

// The native state behind this module's objects (variational circuits, their parameter blocks and the
// expressions over them) serves one call at a time. The long calls run without the interpreter lock, so
// every method that touches that state holds this lock (as a call guard), and waits for it without the
// interpreter lock, so that the running call can still take it to check for signals.
class SharedStateLock {
  public:
    SharedStateLock();
    ~SharedStateLock();
    SharedStateLock(const SharedStateLock&) = delete;
    SharedStateLock& operator=(const SharedStateLock&) = delete;

  private:
    std::unique_lock<std::mutex> lock;
};

// Runs Python's signal handlers about every 50 ms from inside a long computation, taking the interpreter
// lock for it; an exception a handler raises (KeyboardInterrupt on Ctrl-C) abandons the computation.
void check_python_signals();

// Runs compute abandonable by Ctrl-C, keeping the interpreter lock: for computations on objects that
// other modules' methods could change meanwhile.
template <typename Compute>
auto interruptible(Compute&& compute) {
    InterruptionScope scope(&check_python_signals);
    return compute();
}

// Runs compute without the interpreter lock, so that other Python threads run meanwhile, and abandonable
// by Ctrl-C. compute must not touch Python objects.
template <typename Compute>
auto without_interpreter_lock(Compute&& compute) {
    return interruptible([&compute] {
        pybind11::gil_scoped_release released;
        return compute();
    });
}

}  // namespace Vantor3::Python
