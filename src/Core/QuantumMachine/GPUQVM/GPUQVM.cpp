/*
 * Instantiates QuantumState for QStateGPU and runs a program: it checks the shot count, resets
 * traversal state, then runs the passes over the program's qubits.
 */
#include "Core/QuantumMachine/GPUQVM.h"

#include <utility>

#include "Core/QuantumMachine/QuantumStateImpl.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

template class QuantumState<QStateGPU>;

void GPUQVM::run(QProg prog, size_t shots, NoiseModel model) {
    checked_count("GPUQVM::run", "shots", shots);
    reset_traversal();
    const size_t qubit_count = prog.qubits_num();
    run_passes(prog, qubit_count, shots, std::move(model));
}

}  // namespace Vantor3
