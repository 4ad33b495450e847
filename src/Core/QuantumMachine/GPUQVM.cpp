/*
 * In this build the GPU machine cannot be built or run: its constructor and run each throw a
 * runtime_error naming the function.
 */
#include "Core/QuantumMachine/GPUQVM.h"

#include <stdexcept>
#include <string>

namespace Vantor3 {

namespace {

[[noreturn]] void no_gpu_device(const char* function) {
    throw std::runtime_error(std::string(function) +
                             ": no GPU device can be used: this build of the library has no GPU backend.");
}

}  // namespace

GPUQVM::GPUQVM() { no_gpu_device("GPUQVM"); }

void GPUQVM::run(QProg, size_t, NoiseModel) { no_gpu_device("GPUQVM::run"); }

}  // namespace Vantor3
