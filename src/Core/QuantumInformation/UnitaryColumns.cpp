#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumInformation/Unitary.h"
// Upward, on purpose: evolve_cols is the one entry of this layer that runs a program on a machine.
#include "Core/QuantumMachine/CPUQVM.h"

namespace Vantor3::QuantumInformation {

void Unitary::evolve_cols(QProg& prog, const Amplitudes& init, Amplitudes& out) {
    CPUQVM<double> machine;
    machine.init_state(init);
    machine.run(prog, 1, NoiseModel());
    out = machine.result().final_state;
}

}  // namespace Vantor3::QuantumInformation
