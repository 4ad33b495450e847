#include "Core/QuantumMachine/CPUQVM.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"
#include "Core/QuantumMachine/MachineErrors.h"

namespace Vantor3 {

template <typename T>
void CPUQVM<T>::run(QProg prog, size_t shots, NoiseModel model) {
    this->reset_traversal();
    const size_t qubit_count = prog.qubits_num();
    if (m_large_program_path && LargeProgramPath::suits_run(prog, qubit_count, model.is_enabled())) {
        prog = LargeProgramPath::as_blocks(prog);
    }
    this->run_passes(prog, qubit_count, shots, std::move(model));
}

template <typename T>
typename CPUQVM<T>::Amplitudes& CPUQVM<T>::evolve(const QCircuit& circuit) {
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
    if (state.size() < init.size()) {
        throw std::runtime_error(machine_errors::evolve_initial_state);
    }
    const auto items = static_cast<std::int64_t>(init.size());
    const int threads = Kernels::half_team_thread_count(items);
    Kernels::for_each_block(items, threads, [&state, &init](std::int64_t begin, std::int64_t end) {
        std::copy(init.begin() + begin, init.begin() + end, state.begin() + begin);
    });
    return evolve(circuit);
}

template class CPUQVM<double>;
template class CPUQVM<float>;

}  // namespace Vantor3
