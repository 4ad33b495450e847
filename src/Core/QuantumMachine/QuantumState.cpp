/*
 * Instantiates QuantumState over the CPU state backend, for double and float.
 */
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/QuantumStateImpl.h"

namespace Vantor3 {

template class QuantumState<QStateCPU<double>>;
template class QuantumState<QStateCPU<float>>;

}  // namespace Vantor3
