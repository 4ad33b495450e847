// Hardware instruction streams: writing a program of native operations as JSON and reading it back.
// Run: build/bench/InstructionStreamBench (configure with -DVANTOR3_BUILD_BENCHMARKS=ON).
// Counters: peak_bytes, the peak resident memory the call added beyond its input.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "ProcessMemory.h"
#include "Transpiler/InstructionStreamReader.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;

constexpr size_t qubit_count = 20;

// Builds a chip description with fixed gate and echo durations, putting each neighbouring pair (q,
// q+1) in group q % 2, so that (0,1) is in group 0, (1,2) in group 1, (2,3) in group 0 and so on.
ChipBackend chip() {
    ChipBackend backend;
    backend.single_gate_duration = 30;
    backend.double_gate_duration = 60;
    backend.echo_duration = 40;
    for (size_t q = 0; q + 1 < qubit_count; ++q) {
        backend.pair_groups[{q, q + 1}] = static_cast<int>(q % 2);
    }
    return backend;
}

// `entries` native operations on 20 qubits: RPHI with arbitrary angles, CZ on neighbours, ECHO and IDLE;
// then every qubit measured.
QProg native_program(size_t entries) {
    // A fixed seed, so every run and both benchmarks see the same program for the same entry
    // count.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    auto& gates = QGateImplementation::getInstance();
    QProg prog;
    for (size_t i = 0; i < entries; ++i) {
        const size_t q = rng() % qubit_count;
        // Of the eight outcomes, two give CZ, one ECHO, one IDLE and four RPHI; q = 19 pairs CZ
        // with qubit 0.
        switch (rng() % 8) {
            case 0:
            case 1:
                prog << gates.implement(GateType::CZ, {q, (q + 1) % qubit_count}, {}, {});
                break;
            case 2:
                prog << gates.implement(GateType::ECHO, {q}, {}, {0.5});
                break;
            case 3:
                // Idle lengths run from 0 to 99.
                prog << gates.implement(GateType::IDLE, {q}, {}, {static_cast<double>(rng() % 100)});
                break;
            default:
                prog << gates.implement(GateType::RPHI, {q}, {}, {angle(rng), angle(rng)});
                break;
        }
    }
    for (size_t q = 0; q < qubit_count; ++q) {
        prog << QMeasure(Qubit(q), CBit(q));
    }
    return prog;
}

void BM_WriteStream(benchmark::State& state) {
    QProg prog = native_program(static_cast<size_t>(state.range(0)));
    const ChipBackend backend = chip();
    const bool grouped = state.range(1) != 0;
    // Restarting the peak after the program is built makes peak_bytes count only what the writes
    // add above the resident memory measured next.
    reset_peak_resident();
    const double start_rss = status_bytes("VmRSS:");
    size_t text_bytes = 0;
    for (auto _ : state) {
        const std::string text = prog.to_instruction(backend, 0, grouped, false);
        // Every iteration writes the same program, so the last size stands for all.
        text_bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // Items count only the `entries` operations, not the 20 measurements appended after them.
    state.SetItemsProcessed(state.range(0) * state.iterations());
    state.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
    state.counters["text_bytes"] = static_cast<double>(text_bytes);
}
BENCHMARK(BM_WriteStream)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_ReadStream(benchmark::State& state) {
    // The text is produced before the peak is reset, so its memory falls in the baseline rather
    // than in peak_bytes.
    const std::string text =
        native_program(static_cast<size_t>(state.range(0))).to_instruction(chip(), 0, false, false);
    reset_peak_resident();
    const double start_rss = status_bytes("VmRSS:");
    for (auto _ : state) {
        QProg prog = instruction_to_qprog(text, 0, state.range(1) != 0);
        benchmark::DoNotOptimize(prog);
    }
    // The counter is the high-water mark after both iterations, minus the resident memory before
    // them.
    state.SetItemsProcessed(state.range(0) * state.iterations());
    state.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
}
BENCHMARK(BM_ReadStream)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
