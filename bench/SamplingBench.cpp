// Drawing shots on the CPU machine in double precision: a program measured on every qubit runs once
// without noise and its shots are drawn from the final state. bench/peers/run.sh times this against peer
// simulators with the same circuits (bench/peers/workloads.py builds them the same way).
//
// BM_SampleGhz/n/shots: H then a CNOT ladder, (|0...0> + |1...1>) / sqrt(2).
// BM_SampleRandom/n/shots: per layer RY and RZ on every qubit with angles from equidistributed
// sequences, then CZ on a brickwork of neighbours.
// One iteration is one run of the program with all its shots, counts included; the first run of the
// process is a warm-up. Counter peak_bytes: the resident memory the process gained over its start.
//
// --counts_out=PATH writes the counts of the last run, one "bits count" line each (the highest qubit
// first), so that the caller can check the distribution.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "ProcessMemory.h"

namespace {

using namespace Vantor3;

constexpr std::size_t kRandomLayers = 8;
constexpr double kGolden = 0.6180339887498949;
constexpr double kSilver = 0.41421356237309515;

std::string counts_path;

QProg ghz_program(std::size_t n) {
    QProg prog;
    prog << H(0);
    for (std::size_t q = 0; q + 1 < n; ++q) {
        prog << CNOT(q, q + 1);
    }
    return prog;
}

QProg random_program(std::size_t n) {
    QProg prog;
    for (std::size_t layer = 0; layer < kRandomLayers; ++layer) {
        for (std::size_t q = 0; q < n; ++q) {
            const auto k = static_cast<double>(layer * n + q + 1);
            prog << RY(q, 2.0 * std::numbers::pi * std::fmod(k * kGolden, 1.0));
            prog << RZ(q, 2.0 * std::numbers::pi * std::fmod(k * kSilver, 1.0));
        }
        for (std::size_t q = layer % 2; q + 1 < n; q += 2) {
            prog << CZ(q, q + 1);
        }
    }
    return prog;
}

void write_counts(const QResult& result) {
    if (counts_path.empty()) {
        return;
    }
    std::ofstream out(counts_path);
    for (const auto& [bits, count] : result.counts) {
        out << bits << ' ' << count << '\n';
    }
}

template <QProg (*Build)(std::size_t)>
void BM_Sample(benchmark::State& state) {
    static const double start_rss = status_bytes("VmRSS:");
    static bool warmed_up = false;
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto shots = static_cast<std::size_t>(state.range(1));
    QProg prog = Build(n);
    for (std::size_t q = 0; q < n; ++q) {
        prog << QMeasure(Qubit(q), CBit(q));
    }
    CPUQVM<double> qvm;
    if (!warmed_up) {
        qvm.run(prog, shots, NoiseModel());
        warmed_up = true;
    }
    for (auto _ : state) {
        qvm.run(prog, shots, NoiseModel());
        benchmark::DoNotOptimize(qvm.result().counts.size());
    }
    state.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
    write_counts(qvm.result());
}

void BM_SampleGhz(benchmark::State& state) { BM_Sample<ghz_program>(state); }
void BM_SampleRandom(benchmark::State& state) { BM_Sample<random_program>(state); }

void sizes(benchmark::internal::Benchmark* bench) {
    for (int n = 4; n <= 24; ++n) {
        bench->Args({n, 1'000'000});
    }
    bench->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SampleGhz)->Apply(sizes);
BENCHMARK(BM_SampleRandom)->Apply(sizes);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    constexpr std::string_view counts_flag = "--counts_out=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, counts_flag.size()) != counts_flag) {
            std::cerr << "unknown argument: " << arg << '\n';
            return 1;
        }
        counts_path = arg.substr(counts_flag.size());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
