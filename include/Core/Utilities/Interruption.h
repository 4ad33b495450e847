#pragma once

namespace Vantor3 {

// Long computations call interruption_point() between their steps (gates, Pauli terms, parameter groups),
// on the thread that started them and never inside a parallel region. A host that wants such a
// computation abandonable (the Python bindings, on Ctrl-C) installs a check for its thread with an
// InterruptionScope; the check throws to abandon the computation. Without a check the call does nothing.
using InterruptionCheck = void (*)();

void interruption_point();

// Installs a check for the current thread for its lifetime, restoring the one before it.
class InterruptionScope {
  public:
    explicit InterruptionScope(InterruptionCheck check);
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

  private:
    InterruptionCheck previous;
};

}  // namespace Vantor3
