// The transpiler's circuit DAG on a random program of one- and two-qubit gates over 100 qubits, at
// 125,000 to 1,000,000 gates: BM_BuildDag loads the program and builds the edges, BM_Collect2qBlocks
// collects the two-qubit blocks of a built DAG. Both fitted complexities should come out as N. The
// "heap_bytes_per_gate" counter is the resident memory the built DAG adds, per gate.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/DAGQCircuit.h"

namespace {

using namespace Vantor3;

constexpr size_t kQubits = 100;

QProg random_program(size_t gates) {
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<size_t> qubit(0, kQubits - 1);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    QProg prog;
    for (size_t g = 0; g < gates; ++g) {
        const size_t a = qubit(rng);
        if (rng() % 2 == 0) {
            prog << RZ(a, angle(rng));
        } else {
            size_t b = qubit(rng);
            while (b == a) b = qubit(rng);
            prog << CNOT(a, b);
        }
    }
    return prog;
}

double allocated_bytes() { return static_cast<double>(mallinfo2().uordblks); }

void report(benchmark::State& state, size_t gates) {
    state.SetComplexityN(static_cast<std::int64_t>(gates));
    state.counters["gates"] =
        benchmark::Counter(static_cast<double>(gates), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuildDag(benchmark::State& state) {
    const auto gates = static_cast<size_t>(state.range(0));
    const QProg prog = random_program(gates);
    double added = 0;
    for (auto _ : state) {
        const double before = allocated_bytes();
        DAGQCircuit dag;
        dag.from_qprog(prog, false, false);
        dag.build();
        added = allocated_bytes() - before;
        benchmark::DoNotOptimize(dag.node_list.size());
    }
    state.counters["heap_bytes_per_gate"] = added / static_cast<double>(gates);
    report(state, gates);
}

void BM_Collect2qBlocks(benchmark::State& state) {
    const auto gates = static_cast<size_t>(state.range(0));
    DAGQCircuit dag;
    dag.from_qprog(random_program(gates), false, false);
    dag.build();
    size_t blocks = 0;
    for (auto _ : state) {
        blocks = dag.collect_2q_blocks().size();
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    report(state, gates);
}

BENCHMARK(BM_BuildDag)
    ->RangeMultiplier(2)
    ->Range(125000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_Collect2qBlocks)
    ->RangeMultiplier(2)
    ->Range(125000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
