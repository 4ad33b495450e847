// Text pictures of random programs through the program printer: 20 qubits with 10^4 and 10^5 one- and
// two-qubit gates, 200 qubits with 2,000 gates, each at line width 120 and 0 (no wrapping), and one
// gate between qubits 0 and 10^6. The cost should grow with the size of the picture: "bytes" is the
// text written, "peak_rss_MB" the process's peak resident memory so far (run one case per process
// with --benchmark_filter to read it per case).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <sstream>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/VantorOptions.h"
#include "ProcessMemory.h"
#include "Visualization/StreamPrinters.h"

namespace {

using namespace Vantor3;

QProg random_program(size_t qubits, size_t gates) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<size_t> qubit(0, qubits - 1);
    std::uniform_int_distribution<int> kind(0, 3);
    QProg prog(qubits);
    for (size_t g = 0; g < gates; ++g) {
        const size_t a = qubit(rng);
        switch (kind(rng)) {
            case 0:
                prog << H(a);
                break;
            case 1:
                prog << RZ(a, 0.25);
                break;
            default: {
                size_t b = qubit(rng);
                while (b == a) {
                    b = qubit(rng);
                }
                prog << CNOT(a, b);
                break;
            }
        }
    }
    return prog;
}

void print_program(benchmark::State& state, const QProg& prog, int linewidth) {
    VantorOptions::cout_options["linewidth"] = linewidth;
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        out << prog;
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["output"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1024);
    state.counters["peak_rss_MB"] = status_bytes("VmHWM:") / (1024.0 * 1024.0);
}

void BM_PrintRandomProgram(benchmark::State& state) {
    const QProg prog =
        random_program(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
    print_program(state, prog, static_cast<int>(state.range(2)));
}
BENCHMARK(BM_PrintRandomProgram)
    ->ArgNames({"qubits", "gates", "linewidth"})
    ->Args({20, 10000, 120})
    ->Args({20, 10000, 0})
    ->Args({20, 100000, 120})
    ->Args({20, 100000, 0})
    ->Args({200, 2000, 120})
    ->Args({200, 2000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_PrintGateBetweenFarQubits(benchmark::State& state) {
    QProg prog;
    prog << CNOT(0, 1000000);
    print_program(state, prog, 120);
}
BENCHMARK(BM_PrintGateBetweenFarQubits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
