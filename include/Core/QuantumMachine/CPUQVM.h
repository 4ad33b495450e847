#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/QResult.h"
#include "Core/QuantumMachine/QuantumState.h"

namespace Vantor3 {

// The CPU machine: runs programs over shots on a state vector in precision T and evolves given states
// by circuits. Each pass starts from the held initial state (see init_state) or |0...0>.
//
// After a run, result().final_state holds the last pass's state: CPUQVM<double> moves its state there,
// leaving current_state() empty until the next start; CPUQVM<float> hands over a widened copy.
//
// Large programs (run: more than 10 qubits; evolve: at least 18 qubits and more than 1000 gates) of
// unitaries on at most five qubits, noiseless and with measurements only at the end of their qubits,
// are transpiled (wide gates unrolled, two-qubit blocks resynthesised) and simulated as dense gates over
// blocks of up to 4 qubits. The state is that of the gate-by-gate walk, global phase included, up to
// rounding.
template <typename T>
class CPUQVM : public QuantumState<QStateCPU<T>> {
  public:
    using Amplitudes = std::vector<std::complex<T>>;

    // Without noise, a program in which no gate follows a measurement on its qubit, with no Kraus
    // operation, branch or loop, is evolved once and every shot drawn from its final probabilities;
    // any other program is walked once per shot. A branch or loop program given here runs as one.
    // With an enabled noise model every shot runs its own noisy rewrite of the program (NoiseCircuit),
    // which refuses Kraus operations, branches and loops. A shot count above PTRDIFF_MAX (a negative
    // number wrapped to a size_t) is refused with std::invalid_argument before the machine changes.
    void run(QProg prog, size_t shots, NoiseModel model);
    // Applies the circuit to the current state as it stands; neither the walk state nor the result is
    // reset. There must be a state to evolve: call init_state first (a run of CPUQVM<double> hands its
    // state to the result, so after one init_state is needed again). Without one, std::runtime_error.
    Amplitudes& evolve(const QCircuit& circuit);
    // Copies `init` over the first amplitudes of the current state, which must hold at least as many,
    // then evolves. Needs init_state first, as above: the copy does not size the state.
    Amplitudes& evolve(const QCircuit& circuit, const Amplitudes& init);

    // On by default. Off, every program is walked gate by gate: for a caller that has already turned a
    // program into blocks, or that compares against the plain walk.
    void set_large_program_path(bool enabled) { m_large_program_path = enabled; }

    QResult& result() { return this->m_result; }
    const QResult& result() const { return this->m_result; }
    Amplitudes& current_state() { return this->m_backend.current_state(); }

  private:
    bool m_large_program_path = true;
};

extern template class CPUQVM<double>;
extern template class CPUQVM<float>;

}  // namespace Vantor3
