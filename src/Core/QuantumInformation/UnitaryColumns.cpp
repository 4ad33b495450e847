#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumInformation/Unitary.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"

namespace Vantor3::QuantumInformation {

namespace {

// Every column is a state of 2^n amplitudes and the matrix holds 4^n entries; far below this the memory
// runs out, and beyond it the sizes cannot even be counted.
constexpr size_t max_simulated_qubits = 30;

// The machine would turn a large program into blocks for every column alike: it is done once, before
// the columns, and their machines walk the result as it stands. Each column's state keeps the size of
// its basis vector, however few qubits the blocks touch.
QProg simulated_program(const QCircuit& circuit, size_t qubit_count) {
    QProg program;
    program << circuit;
    if (LargeProgramPath::suits_run(program, qubit_count, false)) {
        return LargeProgramPath::as_blocks(program);
    }
    return program;
}

void simulate_column(QProg& prepared, const Unitary::Amplitudes& init, Unitary::Amplitudes& out) {
    CPUQVM<double> machine;
    machine.set_large_program_path(false);
    machine.init_state(init);
    machine.run(prepared, 1, NoiseModel());
    out = machine.result().final_state;
}

}  // namespace

Unitary::Unitary(const QCircuit& circuit, State::SystemType) {
    set_kind_tag(kind_unitary);
    const std::vector<size_t> qubits = circuit.qubits();
    const size_t qubit_count = qubits.empty() ? 0 : *std::max_element(qubits.begin(), qubits.end()) + 1;
    if (qubit_count > max_simulated_qubits) {
        throw std::runtime_error("Unitary: a circuit on " + std::to_string(qubit_count) +
                                 " qubits is too large for its unitary matrix");
    }
    const size_t dim = size_t{1} << qubit_count;

    // The pool fills the cores with columns, so each column's kernels run on its own thread alone.
    const size_t worker_count = std::min(dim, static_cast<size_t>(std::max(1, omp_get_max_threads())));
    const QProg program = simulated_program(circuit, qubit_count);
    // A program refreshes its caches on const queries: every worker gets its own copy.
    std::vector<QProg> programs(worker_count, program);
    std::vector<Amplitudes> columns(dim);
    std::vector<std::exception_ptr> failures(dim);
    std::atomic<size_t> next_column{0};
    std::atomic<bool> stop{false};
    const auto work = [&](QProg& own_program) {
        omp_set_num_threads(1);
        // Columns are taken in ascending order, so every column below a failing one has been started and
        // runs to its end.
        while (!stop.load()) {
            const size_t column = next_column.fetch_add(1);
            if (column >= dim) {
                return;
            }
            try {
                Amplitudes basis(dim);
                basis[column] = 1.0;
                simulate_column(own_program, basis, columns[column]);
                if (columns[column].size() != dim) {
                    throw std::runtime_error("Unitary: the simulation of column " + std::to_string(column) +
                                             " gave a state of the wrong size");
                }
            } catch (...) {
                failures[column] = std::current_exception();
                stop.store(true);
            }
        }
    };
    {
        // Leaving this scope, normally or by a failure to start a thread, joins every started worker.
        std::vector<std::jthread> pool;
        try {
            for (size_t w = 0; w < worker_count; ++w) {
                pool.emplace_back(work, std::ref(programs[w]));
            }
        } catch (...) {
            stop.store(true);
            throw;
        }
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    Matrix<std::complex<double>> assembled(dim, dim);
    for (size_t r = 0; r < dim; ++r) {
        for (size_t c = 0; c < dim; ++c) {
            assembled.set(r, c, columns[c][r]);
        }
    }
    take_matrix(std::move(assembled));
}

void Unitary::evolve_cols(QProg& prog, const Amplitudes& init, Amplitudes& out) {
    CPUQVM<double> machine;
    machine.init_state(init);
    machine.run(prog, 1, NoiseModel());
    out = machine.result().final_state;
}

}  // namespace Vantor3::QuantumInformation
