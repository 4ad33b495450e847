// The unrolling pass. BM_UnrollDag unrolls a DAG of random gates over 12 qubits, every one of them on
// 3 to 6 qubits (a one- or two-target kind under 1 to 5 controls), at 10^4 and 10^5 gates; the "gates"
// counter is source gates per second. BM_UnrollMcx reports, for X under 3 to 10 controls, the gates and
// the two-qubit gates the pass makes of it (time is incidental there).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/InitPass.h"

namespace {

using namespace Vantor3;

constexpr size_t kQubits = 12;

// rng() % 12 picks among 7 one-target and 5 two-target kinds, with angles in [-3, 3). Because
// order is a permutation, a and b are distinct qubits.
QGate random_kind(std::mt19937_64& rng, const std::vector<size_t>& order) {
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    const size_t a = order[0];
    const size_t b = order[1];
    switch (rng() % 12) {
        case 0: return X(a);
        case 1: return Z(a);
        case 2: return P(a, angle(rng));
        case 3: return RX(a, angle(rng));
        case 4: return RY(a, angle(rng));
        case 5: return U3(a, angle(rng), angle(rng), angle(rng));
        case 6: return H(a);
        case 7: return CNOT(a, b);
        case 8: return CZ(a, b);
        case 9: return CP(a, b, angle(rng));
        case 10: return RZZ(a, b, angle(rng));
        default: return SWAP(a, b);
    }
}

DAGQCircuit random_dag(size_t gates) {
    // The fixed seed 35 gives every run the same DAG.
    std::mt19937_64 rng(35);
    std::vector<size_t> order(kQubits);
    std::iota(order.begin(), order.end(), size_t{0});
    DAGQCircuit dag;
    for (size_t g = 0; g < gates; ++g) {
        // Reshuffling before each gate makes targets and controls distinct qubits taken from the
        // front of the permutation.
        std::shuffle(order.begin(), order.end(), rng);
        QGate gate = random_kind(rng, order);
        const size_t targets = gate.target_qubits().size();
        // Three to six qubits in all.
        const size_t width = 3 + rng() % 4;
        // Controls are order[targets..width). A CNOT with width 5 gets 3 controls, and a
        // one-target kind with width 6 gets 5, so counts run from 1 to 5.
        const std::vector<size_t> controls(order.begin() + static_cast<long>(targets),
                                           order.begin() + static_cast<long>(width));
        gate.control_in_place(controls);
        // About half the gates are marked dagger.
        gate.set_dagger(rng() % 2 == 0);
        dag.append_node(gate);
    }
    // build runs once, after every node is appended and before any unrolling.
    dag.build();
    return dag;
}

void BM_UnrollDag(benchmark::State& state) {
    const auto gates = static_cast<size_t>(state.range(0));
    const DAGQCircuit source = random_dag(gates);
    size_t produced = 0;
    for (auto _ : state) {
        // Unrolling rewrites the DAG in place, so each iteration unrolls a fresh copy, made while
        // the timer is paused.
        state.PauseTiming();
        DAGQCircuit dag(source);
        state.ResumeTiming();
        unroll_quantum_circuit(dag);
        produced = dag.get_num_gates();
        benchmark::DoNotOptimize(produced);
    }
    state.counters["gates"] =
        benchmark::Counter(static_cast<double>(gates), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["output_gates"] = static_cast<double>(produced);
}
BENCHMARK(BM_UnrollDag)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnrollMcx(benchmark::State& state) {
    const auto controls = static_cast<size_t>(state.range(0));
    std::vector<size_t> list(controls);
    std::iota(list.begin(), list.end(), size_t{0});
    size_t total = 0;
    size_t two_qubit = 0;
    for (auto _ : state) {
        DAGQCircuit dag;
        // X acts on qubit `controls` under controls 0 to controls-1. For argument 3, X is on qubit
        // 3, controlled by 0, 1 and 2.
        dag.append_node(X(controls).control(list));
        unroll_quantum_circuit(dag);
        const std::vector<QGate> out = dag.gate_list();
        total = out.size();
        // A two-qubit gate here is any output gate whose qubits_num is 2, whether or not it has
        // controls.
        two_qubit = static_cast<size_t>(
            std::count_if(out.begin(), out.end(), [](const QGate& g) { return g.qubits_num() == 2; }));
    }
    state.counters["gates"] = static_cast<double>(total);
    state.counters["two_qubit_gates"] = static_cast<double>(two_qubit);
}
// DenseRange(3, 10) runs the eight control counts 3, 4, …, 10.
BENCHMARK(BM_UnrollMcx)->DenseRange(3, 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
