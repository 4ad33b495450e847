// Layering of a circuit of random one- and two-qubit gates over 30 qubits, at 25,000 to 100,000 gates.
// BM_LayersOfGate is the whole query (flat gate list, qubits per gate, layering); BM_SeparateIntoLayers
// only the layering pass over prepared qubit lists. The fitted complexity should come out as N: each
// gate is placed once, by looking up the layers of its own qubits.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Utilities/LayerSeparation.h"

namespace {

using namespace Vantor3;

constexpr size_t kQubits = 30;

QCircuit random_circuit(size_t gates) {
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<size_t> qubit(0, kQubits - 1);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    QCircuit circuit;
    for (size_t g = 0; g < gates; ++g) {
        const size_t a = qubit(rng);
        switch (kind(rng)) {
            case 0:
                circuit << H(a);
                break;
            case 1:
                circuit << RZ(a, angle(rng));
                break;
            default: {
                size_t b = qubit(rng);
                while (b == a) b = qubit(rng);
                circuit << CNOT(a, b);
                break;
            }
        }
    }
    return circuit;
}

void report(benchmark::State& state, size_t gates, size_t layers) {
    state.SetComplexityN(static_cast<std::int64_t>(gates));
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["gates"] =
        benchmark::Counter(static_cast<double>(gates), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LayersOfGate(benchmark::State& state) {
    const auto gates = static_cast<size_t>(state.range(0));
    const QCircuit circuit = random_circuit(gates);
    size_t layers = 0;
    for (auto _ : state) {
        const auto result = circuit.layers_of_gate();
        layers = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    report(state, gates, layers);
}

void BM_SeparateIntoLayers(benchmark::State& state) {
    const auto gates = static_cast<size_t>(state.range(0));
    const auto qubits_of_gates = random_circuit(gates).get_qubits_of_gates();
    size_t layers = 0;
    for (auto _ : state) {
        const auto result = Utils::seperate_into_different_layers(qubits_of_gates);
        layers = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    report(state, gates, layers);
}

}  // namespace

BENCHMARK(BM_LayersOfGate)
    ->RangeMultiplier(2)
    ->Range(25'000, 100'000)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeparateIntoLayers)
    ->RangeMultiplier(2)
    ->Range(25'000, 100'000)
    ->Complexity(benchmark::oAuto)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
