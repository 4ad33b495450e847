#include "Core/QuantumMachine/CPUQVM.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Core/Kernels/WorkDivision.h"
#include "Core/Noise/NoiseCircuit.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"

namespace Vantor3 {

template <typename T>
void CPUQVM<T>::run(QProg prog, size_t shots, NoiseModel model) {
    this->reset_traversal();
    const size_t qubit_count = prog.qubits_num();
    if (m_large_program_path && LargeProgramPath::suits_run(prog, qubit_count, model.is_enabled())) {
        prog = LargeProgramPath::as_blocks(prog);
    }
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
    const auto run_pass = [&](const QProg& pass) {
        backend.set_qubits_num(qubit_count);
        backend.init_state();
        this->process_program(pass);
        result.final_state = backend.get_state_vector();
    };
    if (model.is_enabled()) {
        // Every shot is its own trajectory: the rewriter draws that shot's Pauli errors, and the walk of
        // its output draws the Kraus branches and read-out values. The rewriter belongs to this run, so
        // noisy runs on other threads cannot disturb it.
        this->set_optimize_status(false);
        NoiseCircuit rewriter(std::move(model));
        for (size_t shot = 0; shot < shots; ++shot) {
            run_pass(rewriter.rewrite(prog));
            result.store_measure_result();
        }
        return;
    }
    if (this->is_optimize_measure()) {
        run_pass(prog);
        this->measure_noncollapsing(shots);
        return;
    }
    for (size_t shot = 0; shot < shots; ++shot) {
        run_pass(prog);
        result.store_measure_result();
    }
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
        throw std::runtime_error(
            "CPUQVM::evolve: the initial state holds more amplitudes than the current state.");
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
