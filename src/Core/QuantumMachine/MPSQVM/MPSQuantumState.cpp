/*
 * Explicitly instantiates QuantumState over the MPS state in this unit.
 */
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Core/QuantumMachine/QuantumStateImpl.h"

namespace Vantor3 {

template class QuantumState<QStateMPS>;

}  // namespace Vantor3
