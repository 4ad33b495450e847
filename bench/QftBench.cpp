// Final state of a quantum Fourier transform on the CPU machine in double precision: the program
// prepares the basis state |x> and maps it to sum_k exp(2 pi i x k / 2^n) |k> / 2^(n/2). Thread count:
// OMP_NUM_THREADS. bench/peers/run.sh times this against peer simulators with the same circuit.
//
// Argument: n. One iteration is one run of the program; the first run of the process is a warm-up.
// Counters: max_err, the largest deviation of the final state from the closed form, and peak_bytes,
// the resident memory the process gained over its start.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "ProcessMemory.h"

namespace {

// The same irregular bit pattern as bench/peers/workloads.py, so no amplitude is trivial.
std::uint64_t qft_input(std::size_t n) { return std::uint64_t{0x2D6B5A3} & ((std::uint64_t{1} << n) - 1); }

Vantor3::QCircuit qft_circuit(std::size_t n) {
    Vantor3::QCircuit circuit;
    const auto x = qft_input(n);
    for (std::size_t q = 0; q < n; ++q) {
        if ((x >> q) & 1U) {
            circuit << Vantor3::X(q);
        }
    }
    for (std::size_t j = n; j-- > 0;) {
        circuit << Vantor3::H(j);
        for (std::size_t m = j; m-- > 0;) {
            circuit << Vantor3::CP(m, j, std::numbers::pi / static_cast<double>(std::uint64_t{1} << (j - m)));
        }
    }
    for (std::size_t q = 0; q < n / 2; ++q) {
        circuit << Vantor3::SWAP(q, n - 1 - q);
    }
    return circuit;
}

double max_error(const std::vector<std::complex<double>>& state, std::size_t n) {
    const std::uint64_t dim = std::uint64_t{1} << n;
    const auto x = qft_input(n);
    const double norm = 1.0 / std::sqrt(static_cast<double>(dim));
    double worst = state.size() == dim ? 0.0 : std::numeric_limits<double>::infinity();
    for (std::uint64_t k = 0; k < state.size(); ++k) {
        const double angle =
            2.0 * std::numbers::pi * static_cast<double>((x * k) & (dim - 1)) / static_cast<double>(dim);
        worst = std::max(worst, std::abs(state[k] - std::polar(norm, angle)));
    }
    return worst;
}

void BM_QftFinalState(benchmark::State& state) {
    static const double start_rss = status_bytes("VmRSS:");
    static bool warmed_up = false;
    const auto n = static_cast<std::size_t>(state.range(0));
    const Vantor3::QProg prog(qft_circuit(n));
    Vantor3::CPUQVM<double> qvm;
    if (!warmed_up) {
        qvm.run(prog, 1, Vantor3::NoiseModel());
        warmed_up = true;
    }
    for (auto _ : state) {
        qvm.run(prog, 1, Vantor3::NoiseModel());
        benchmark::DoNotOptimize(qvm.result().final_state.data());
    }
    state.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
    state.counters["max_err"] = max_error(qvm.result().final_state, n);
}

}  // namespace

BENCHMARK(BM_QftFinalState)->DenseRange(4, 26)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
