// The CPU machine's large-program path on two 24-qubit programs: a hardware-efficient circuit of 20
// layers (RY and RZ on every qubit, then a CNOT ladder) and the quantum Fourier transform.
//
// BM_Run* time one run of a program walked gate by gate, as it stands: the original (the direct path),
// its gate-fused form and its block-collected form. BM_Fuse, BM_CollectBlocks and BM_TranspileAndCollect
// time the rewrites alone. BM_RunLargeProgramPath is what `CPUQVM::run` does by default (transpilation at
// level 2 without a chip, block collection, then the run); BM_RunCollectionAlone is the same run with
// block collection alone in place of both rewrites.
// Counter `gates` is the number of gates simulated. On a shared machine, interleave repetitions and read
// the medians:
//   LargeProgramBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                     --benchmark_display_aggregates_only=true

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"

namespace {

using namespace Vantor3;

constexpr size_t qubits = 24;

enum Shape : std::int64_t { hardware_efficient = 0, fourier = 1 };

QProg hardware_efficient_program(size_t layers) {
    std::mt19937_64 rng(24);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    QProg prog;
    for (size_t layer = 0; layer < layers; ++layer) {
        for (size_t q = 0; q < qubits; ++q) {
            prog << RY(q, angle(rng)) << RZ(q, angle(rng));
        }
        for (size_t q = 0; q + 1 < qubits; ++q) {
            prog << CNOT(q, q + 1);
        }
    }
    return prog;
}

QProg fourier_program() {
    QProg prog;
    for (size_t target = qubits; target-- > 0;) {
        prog << H(target);
        for (size_t control = target; control-- > 0;) {
            prog << CP(control, target, std::numbers::pi / std::pow(2.0, double(target - control)));
        }
    }
    for (size_t q = 0; q < qubits / 2; ++q) {
        prog << SWAP(q, qubits - 1 - q);
    }
    return prog;
}

QProg program(const benchmark::State& state) {
    return state.range(0) == hardware_efficient ? hardware_efficient_program(20) : fourier_program();
}

void count(benchmark::State& state, const QProg& simulated) {
    state.counters["gates"] = static_cast<double>(simulated.gate_operations(false).size());
    state.counters["threads"] = omp_get_max_threads();
    state.SetLabel(state.range(0) == hardware_efficient ? "hardware-efficient, 20 layers" : "QFT");
}

void run_loop(benchmark::State& state, const QProg& prog, bool large_program_path) {
    for (auto _ : state) {
        CPUQVM<double> machine;
        machine.set_large_program_path(large_program_path);
        machine.run(prog, 1, NoiseModel());
        benchmark::DoNotOptimize(machine.result().final_state.data());
    }
}

void BM_RunDirect(benchmark::State& state) {
    const QProg prog = program(state);
    run_loop(state, prog, false);
    count(state, prog);
}

void BM_RunFused(benchmark::State& state) {
    QProg fused = program(state);
    fused.fusion();
    run_loop(state, fused, false);
    count(state, fused);
}

void BM_RunBlocks(benchmark::State& state) {
    const QProg blocks = program(state).collect_nq_blocks(LargeProgramPath::block_qubits);
    run_loop(state, blocks, false);
    count(state, blocks);
}

void BM_RunLargeProgramPath(benchmark::State& state) {
    const QProg prog = program(state);
    run_loop(state, prog, true);
    count(state, LargeProgramPath::as_blocks(prog));
}

void BM_RunCollectionAlone(benchmark::State& state) {
    const QProg prog = program(state);
    for (auto _ : state) {
        CPUQVM<double> machine;
        machine.set_large_program_path(false);
        machine.run(prog.collect_nq_blocks(LargeProgramPath::block_qubits), 1, NoiseModel());
        benchmark::DoNotOptimize(machine.result().final_state.data());
    }
    count(state, prog.collect_nq_blocks(LargeProgramPath::block_qubits));
}

void BM_TranspileAndCollect(benchmark::State& state) {
    const QProg prog = program(state);
    QProg blocks;
    for (auto _ : state) {
        blocks = LargeProgramPath::as_blocks(prog);
    }
    count(state, blocks);
}

void BM_Fuse(benchmark::State& state) {
    const QProg prog = program(state);
    QProg fused;
    for (auto _ : state) {
        fused = prog;
        fused.fusion();
    }
    count(state, fused);
}

void BM_CollectBlocks(benchmark::State& state) {
    const QProg prog = program(state);
    QProg blocks;
    for (auto _ : state) {
        blocks = prog.collect_nq_blocks(LargeProgramPath::block_qubits);
    }
    count(state, blocks);
}

void shapes(benchmark::internal::Benchmark* b) {
    b->Arg(hardware_efficient)->Arg(fourier)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RunDirect)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_RunFused)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_RunBlocks)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_RunLargeProgramPath)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_RunCollectionAlone)->Apply(shapes)->Iterations(1);
BENCHMARK(BM_Fuse)->Apply(shapes);
BENCHMARK(BM_CollectBlocks)->Apply(shapes);
BENCHMARK(BM_TranspileAndCollect)->Apply(shapes);

}  // namespace

BENCHMARK_MAIN();
