#pragma once

#include <cstddef>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/GPUQVM/QStateGPU.h"
#include "Core/QuantumMachine/QResult.h"
#include "Core/QuantumMachine/QuantumState.h"

namespace Vantor3 {

// The GPU machine: runs programs over shots on the GPU state backend, with the run loop of CPUQVM<double>
// (programs run gate by gate, without the block path of large programs). After a run,
// result().final_state holds a copy of the last pass's device state. Construction throws
// std::runtime_error when no GPU can be reached; callers take that as "no usable GPU". run refuses shot
// counts as CPUQVM::run does.
class GPUQVM : public QuantumState<QStateGPU> {
  public:
    void run(QProg prog, size_t shots, NoiseModel model);
    QResult& result() { return m_result; }
    const QResult& result() const { return m_result; }
};

}  // namespace Vantor3
