// Adjoint gradients of a hardware-efficient ansatz: per layer RY and RZ on every qubit, then a CNOT
// ladder; observable H = sum Z_i Z_{i+1} + sum X_i. BM_ForwardSimulation evolves the same circuit once,
// so the ratio of the two times is the cost of a gradient in forward simulations.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <omp.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/Variational/VariationalQuantumCircuit.h"

namespace {

using namespace Vantor3;

void build_ansatz(VariationalQuantumCircuit& vqc, size_t qubits, size_t layers) {
    vqc.set_Param({layers, qubits, 2});
    for (size_t layer = 0; layer < layers; ++layer) {
        for (size_t q = 0; q < qubits; ++q) {
            vqc << RY(q, vqc.Param({layer, q, 0})) << RZ(q, vqc.Param({layer, q, 1}));
        }
        for (size_t q = 0; q + 1 < qubits; ++q) vqc << CNOT(q, q + 1);
    }
}

PauliOperator observable(size_t qubits) {
    std::vector<std::string> texts;
    for (size_t q = 0; q + 1 < qubits; ++q) texts.push_back(fmt::format("Z{} Z{}", q, q + 1));
    for (size_t q = 0; q < qubits; ++q) texts.push_back(fmt::format("X{}", q));
    return PauliOperator(texts, std::vector<std::complex<double>>(texts.size(), 1.0));
}

std::vector<double> random_angles(size_t count) {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<double> values(count);
    for (double& v : values) v = angle(rng);
    return values;
}

void report(benchmark::State& state, size_t qubits, size_t layers, size_t parameters) {
    state.counters["qubits"] = static_cast<double>(qubits);
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["params"] = static_cast<double>(parameters);
    state.counters["threads"] = omp_get_max_threads();
}

void BM_AdjointGradient(benchmark::State& state) {
    const auto qubits = static_cast<size_t>(state.range(0));
    const auto layers = static_cast<size_t>(state.range(1));
    VariationalQuantumCircuit vqc;
    build_ansatz(vqc, qubits, layers);
    const PauliOperator op = observable(qubits);
    const std::vector<double> values = random_angles(vqc.mutable_parameter_total());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vqc.get_gradients_and_expectation(values.data(), op, ADJOINT_DIFF));
    }
    report(state, qubits, layers, values.size());
}

void BM_ForwardSimulation(benchmark::State& state) {
    const auto qubits = static_cast<size_t>(state.range(0));
    const auto layers = static_cast<size_t>(state.range(1));
    VariationalQuantumCircuit vqc;
    build_ansatz(vqc, qubits, layers);
    const std::vector<double> values = random_angles(vqc.mutable_parameter_total());
    VQCircuitResultOld generated = vqc.apply_params(values.data(), vqc.get_Param_dims());
    const QCircuit& circuit = generated.circuits()[0];
    for (auto _ : state) {
        CPUQVM<double> machine;
        machine.state().init_state(qubits, {});
        benchmark::DoNotOptimize(machine.evolve(circuit).data());
    }
    report(state, qubits, layers, values.size());
}

void grid(benchmark::internal::Benchmark* b) {
    for (int64_t qubits : {12, 14, 16, 18, 20}) {
        for (int64_t layers : {1, 4}) b->Args({qubits, layers});
    }
}

BENCHMARK(BM_AdjointGradient)->Apply(grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardSimulation)->Apply(grid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
