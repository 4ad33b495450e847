/*
 * Runs whole programs on the CPU machine and evolves its current state through circuits, for
 * double and float amplitudes. run checks the shot count, resets the traversal, and may swap the
 * program for its block form from LargeProgramPath before handing it to the passes. Both evolve
 * overloads first require a started state. The overload taking an initial vector copies it over
 * the front of the current state and then calls the plain overload, which may also route a large
 * circuit through blocks.
 */
#include "Core/QuantumMachine/CPUQVM.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"
#include "Core/QuantumMachine/MachineErrors.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

template <typename T>
void CPUQVM<T>::run(QProg prog, size_t shots, NoiseModel model) {
    checked_count("CPUQVM::run", "shots", shots);
    this->reset_traversal();
    const size_t qubit_count = prog.qubits_num();
    // The qubit count is read before any rewrite into blocks, so the passes get the count of the
    // program as written.
    if (m_large_program_path && LargeProgramPath::suits_run(prog, qubit_count, model.is_enabled())) {
        prog = LargeProgramPath::as_blocks(prog);
    }
    this->run_passes(prog, qubit_count, shots, std::move(model));
}

namespace {

// A state to evolve is one that a start (init_state) sized to its qubit count; a new machine has none, and
// a run of CPUQVM<double> leaves none behind.
template <typename T>
void require_started(const QStateCPU<T>& backend, const std::vector<std::complex<T>>& state) {
    const size_t qubits = backend.qubits_num();
    // The qubits >= 64 test keeps the shift defined. Otherwise the size must match exactly: for
    // example, 3 qubits need 8 amplitudes.
    if (state.empty() || qubits >= 64 || state.size() != (size_t{1} << qubits)) {
        throw std::runtime_error(machine_errors::evolve_without_state);
    }
}

}  // namespace

template <typename T>
typename CPUQVM<T>::Amplitudes& CPUQVM<T>::evolve(const QCircuit& circuit) {
    require_started(this->m_backend, current_state());
    if (m_large_program_path && LargeProgramPath::suits_evolve(circuit)) {
        this->process_circuit(LargeProgramPath::as_blocks(circuit));
    } else {
        this->process_circuit(circuit);
    }
    return current_state();
}

template <typename T>
typename CPUQVM<T>::Amplitudes& CPUQVM<T>::evolve(const QCircuit& circuit, const Amplitudes& init) {
    Amplitudes& state = current_state();
    require_started(this->m_backend, state);
    // A shorter init overwrites only the leading amplitudes. With a state of 8 and an init of 4,
    // indices 0 to 3 take init's values and indices 4 to 7 keep theirs.
    if (state.size() < init.size()) {
        throw std::runtime_error(machine_errors::evolve_initial_state);
    }
    const auto items = static_cast<std::int64_t>(init.size());
    const int threads = Kernels::half_team_thread_count(items);
    // Each block covers its own index range, so no two threads write the same amplitude.
    Kernels::for_each_block(items, threads, [&state, &init](std::int64_t begin, std::int64_t end) {
        std::copy(init.begin() + begin, init.begin() + end, state.begin() + begin);
    });
    // The size is unchanged by the copy, so the second require_started in this call passes again.
    return evolve(circuit);
}

template class CPUQVM<double>;
template class CPUQVM<float>;

}  // namespace Vantor3
