#include "Core/QuantumMachine/CPUQVM.h"

#include <omp.h>

#include <algorithm>
#include <stdexcept>

#include "Core/QuantumMachine/CPUQVM/kernels/WorkDivision.h"

namespace Vantor3 {

template <typename T>
void CPUQVM<T>::run(QProg prog, size_t shots, NoiseModel model) {
    if (model.is_enabled()) {
        throw std::runtime_error("CPUQVM::run: noisy runs are not available in this build.");
    }
    this->reset_traversal();
    const size_t qubit_count = prog.qubits_num();
    if (prog.control_flow()) {
        this->set_optimize_status(false);
    }
    this->pre_process_program(prog);

    QResult& result = this->m_result;
    result.qubits.resize(qubit_count);
    for (size_t q = 0; q < qubit_count; ++q) {
        result.qubits[q] = q;
    }
    result.shots = 0;
    result.cbit_values.clear();
    result.counts.clear();

    auto& backend = this->m_backend;
    const auto run_pass = [&] {
        backend.set_qubits_num(qubit_count);
        backend.init_state();
        this->process_program(prog);
        result.final_state = backend.get_state_vector();
    };
    if (this->is_optimize_measure()) {
        run_pass();
        this->measure_noncollapsing(shots);
        return;
    }
    for (size_t shot = 0; shot < shots; ++shot) {
        run_pass();
        result.store_measure_result();
    }
}

template <typename T>
typename CPUQVM<T>::Amplitudes& CPUQVM<T>::evolve(const QCircuit& circuit) {
    this->process_circuit(circuit);
    return current_state();
}

template <typename T>
typename CPUQVM<T>::Amplitudes& CPUQVM<T>::evolve(const QCircuit& circuit, const Amplitudes& init) {
    Amplitudes& state = current_state();
    if (state.size() < init.size()) {
        throw std::runtime_error(
            "CPUQVM::evolve: the initial state holds more amplitudes than the current state.");
    }
    // State evolution keeps to half of the available threads.
    const auto items = static_cast<std::int64_t>(init.size());
    const int threads = items > CPUKernels::serial_item_limit ? std::max(1, omp_get_max_threads() / 2) : 1;
    CPUKernels::for_each_block(items, threads, [&state, &init](std::int64_t begin, std::int64_t end) {
        std::copy(init.begin() + begin, init.begin() + end, state.begin() + begin);
    });
    return evolve(circuit);
}

template class CPUQVM<double>;
template class CPUQVM<float>;

}  // namespace Vantor3
