// The chunked pre-translation into the standard gate set on a random list of gates outside the set
// (RYY, RXX, SWAP, ISWAP, MS, RPHI) over 20 qubits: BM_PreHandle at 2,000 gates runs on the calling
// thread and from 2,001 on in ten chunks, so the step between the two shows what the chunks buy; the
// larger sizes show how it scales. BM_BasicSearch plans the chains of every source type of the standard
// library into {CZ, U3}, the per-call cost before any gate is touched.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Equivalence/PreHandle.h"
#include "Transpiler/EquivalenceLibrary.h"

namespace {

using namespace Vantor3;

constexpr size_t kQubits = 20;

std::vector<QGate> outside_gates(size_t count) {
    std::mt19937_64 rng(15103);
    std::uniform_int_distribution<size_t> qubit(0, kQubits - 1);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<QGate> gates;
    gates.reserve(count);
    for (size_t g = 0; g < count; ++g) {
        const size_t a = qubit(rng);
        size_t b = qubit(rng);
        while (b == a) {
            b = qubit(rng);
        }
        switch (rng() % 6) {
            case 0: gates.push_back(RYY(a, b, angle(rng))); break;
            case 1: gates.push_back(RXX(a, b, angle(rng))); break;
            case 2: gates.push_back(SWAP(a, b)); break;
            case 3: gates.push_back(ISWAP(a, b)); break;
            case 4: gates.push_back(MS(a, b)); break;
            default: gates.push_back(RPHI(a, angle(rng), angle(rng))); break;
        }
    }
    return gates;
}

void BM_PreHandle(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const std::vector<QGate> gates = outside_gates(count);
    for (auto _ : state) {
        state.PauseTiming();
        DAGQCircuit dag;
        for (const QGate& gate : gates) {
            dag.append_node(gate);
        }
        state.ResumeTiming();
        pre_handle(dag);
        benchmark::DoNotOptimize(dag.node_list.size());
    }
    state.counters["gates"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PreHandle)->Arg(2000)->Arg(2001)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BasicSearch(benchmark::State& state) {
    const EquivalenceLibrary& library = *EquivalenceLibrary::get_std_library();
    const std::vector<GateType> sources = library.sources();
    const GateTypeSet present(sources.begin(), sources.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.basic_search(present, {GateType::CZ, GateType::U3}));
    }
}
BENCHMARK(BM_BasicSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
