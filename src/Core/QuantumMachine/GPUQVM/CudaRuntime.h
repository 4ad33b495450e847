#pragma once

// The CUDA runtime behind the device runtime interface; built only by nvcc.

#include "Core/QuantumMachine/GPUQVM/DeviceRuntime.h"

namespace QCuda {

DeviceRuntime& cuda_runtime();

}  // namespace QCuda
