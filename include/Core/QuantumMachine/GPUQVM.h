#pragma once

#include <cstddef>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/QResult.h"

namespace Vantor3 {

// The GPU state-vector machine, with the run and result of CPUQVM<double>. This build carries no GPU
// backend, so a GPUQVM cannot be made: construction throws std::runtime_error, which callers take as
// "no usable GPU" (the expectation service then computes on the CPU).
class GPUQVM {
  public:
    GPUQVM();

    void run(QProg prog, size_t shots, NoiseModel model);
    QResult& result() { return m_result; }
    const QResult& result() const { return m_result; }

  private:
    QResult m_result;
};

}  // namespace Vantor3
