// Shots per second (the "shots" counter) of a noisy run on CPUQVM<double>: a random 8-qubit program of
// 50 gates (H, RX, RZ, CNOT, CZ) measured on every qubit, with a depolarizing error of p = 0.01 after
// every gate, on each of a two-qubit gate's qubits. Every shot rewrites the program with its own draws
// and simulates it from |0...0>.
//
// Argument "kraus": 0 keeps the error in its Pauli form (each shot inserts the drawn Pauli gates); 1 gives
// the same channel as Kraus matrices (each shot picks a matrix by the probabilities it gives the state).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"

namespace {

using namespace Vantor3;

constexpr size_t kQubits = 8;
constexpr size_t kGates = 50;
constexpr size_t kShots = 1000;
constexpr double kDepolarizing = 0.01;

QProg random_program() {
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<size_t> qubit(0, kQubits - 1);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    QProg prog;
    for (size_t g = 0; g < kGates; ++g) {
        const size_t a = qubit(rng);
        size_t b = qubit(rng);
        while (b == a) b = qubit(rng);
        switch (kind(rng)) {
            case 0:
                prog << H(a);
                break;
            case 1:
                prog << RX(a, angle(rng));
                break;
            case 2:
                prog << RZ(a, angle(rng));
                break;
            case 3:
                prog << CNOT(a, b);
                break;
            default:
                prog << CZ(a, b);
                break;
        }
    }
    for (size_t q = 0; q < kQubits; ++q) prog << QMeasure(Qubit(q), CBit(q));
    return prog;
}

NoiseModel depolarizing_model(bool kraus_form) {
    QuantumError error = depolarizing_error(kDepolarizing);
    if (kraus_form) error = QuantumError(error.karus_matrices());
    NoiseModel model;
    model.add_all_qubit_quantum_error(
        error, {GateType::H, GateType::RX, GateType::RZ, GateType::CNOT, GateType::CZ});
    return model;
}

void BM_NoisyRun(benchmark::State& state) {
    const QProg prog = random_program();
    const NoiseModel model = depolarizing_model(state.range(0) != 0);
    CPUQVM<double> machine;
    for (auto _ : state) {
        machine.run(prog, kShots, model);
        benchmark::DoNotOptimize(machine.result().counts.size());
    }
    state.counters["shots"] =
        benchmark::Counter(static_cast<double>(kShots), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_NoisyRun)->ArgName("kraus")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
