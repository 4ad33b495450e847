// Level-2 optimisation (two-qubit block resynthesis repeated to its fixpoint) on QFT-n for n = 10..50
// and on random two-local circuits of 10 to 50 qubits and 10^3 to 10^5 gates. Only the pass is timed;
// the DAG is built from the circuit outside the timing. Counters: the gates and two-qubit gates before
// and after, and the two-qubit counts in a CZ (or CNOT) basis, each two-qubit gate counted as the
// number of CZ the shared two-qubit decomposer needs for it. bench/peers/optimisation.py builds the
// same circuits (the same splitmix64 stream) for the peer's transpiler.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "SplitMix64.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"
#include "Transpiler/OptimizationPass.h"

namespace {

using namespace Vantor3;

// H and controlled phases on every pair, then the qubit reversal.
std::vector<QGate> qft(size_t n) {
    std::vector<QGate> gates;
    for (size_t i = 0; i < n; ++i) {
        gates.push_back(H(i));
        for (size_t j = i + 1; j < n; ++j) {
            gates.push_back(CP(j, i, std::numbers::pi / std::pow(2.0, static_cast<double>(j - i))));
        }
    }
    for (size_t i = 0; i < n / 2; ++i) {
        gates.push_back(SWAP(i, n - 1 - i));
    }
    return gates;
}

// Layers of RY and RZ on every qubit followed by CNOTs between neighbours of a random matching, until the
// circuit holds `length` gates.
std::vector<QGate> two_local(size_t n, size_t length) {
    SplitMix64 rng(n * 7919 + length);
    std::vector<QGate> gates;
    gates.reserve(length);
    while (gates.size() < length) {
        for (size_t q = 0; q < n && gates.size() < length; ++q) {
            gates.push_back(RY(q, rng.angle()));
            if (gates.size() < length) {
                gates.push_back(RZ(q, rng.angle()));
            }
        }
        const size_t offset = rng.next() % 2;
        for (size_t q = offset; q + 1 < n && gates.size() < length; q += 2) {
            gates.push_back(rng.next() % 2 == 0 ? CNOT(q, q + 1) : CNOT(q + 1, q));
        }
    }
    return gates;
}

DAGQCircuit built(const std::vector<QGate>& gates) {
    DAGQCircuit dag;
    for (const QGate& gate : gates) {
        dag.append_node(gate);
    }
    dag.build();
    return dag;
}

size_t two_qubit_count(const std::vector<QGate>& gates) {
    size_t count = 0;
    for (const QGate& gate : gates) {
        count += gate.qubits_num() == 2 ? 1 : 0;
    }
    return count;
}

size_t cz_count(const std::vector<QGate>& gates) {
    const TwoQubitBasisDecomposer& decomposer = TwoQubitBasisDecomposer::getInstance();
    size_t count = 0;
    for (const QGate& gate : gates) {
        if (gate.qubits_num() == 2) {
            count += static_cast<size_t>(decomposer.num_basis_gates(Eigen::Matrix4cd(gate.matrix(true))));
        }
    }
    return count;
}

const TranspilationParameter& level_two() {
    static const TranspilationParameter parameter({}, "default", "default", "default", "default", "default",
                                                  "default", 2, {}, {});
    return parameter;
}

void optimise(benchmark::State& state, const std::vector<QGate>& gates) {
    const OptimizationPass pass("pre", 2);
    std::vector<QGate> after;
    for (auto _ : state) {
        state.PauseTiming();
        DAGQCircuit dag = built(gates);
        state.ResumeTiming();
        pass.operate(dag, level_two());
        state.PauseTiming();
        after = dag.gate_list();
        state.ResumeTiming();
    }
    state.counters["gates_before"] = static_cast<double>(gates.size());
    state.counters["2q_before"] = static_cast<double>(two_qubit_count(gates));
    state.counters["cz_before"] = static_cast<double>(cz_count(gates));
    state.counters["gates_after"] = static_cast<double>(after.size());
    state.counters["2q_after"] = static_cast<double>(two_qubit_count(after));
    state.counters["cz_after"] = static_cast<double>(cz_count(after));
}

void BM_Level2_Qft(benchmark::State& state) { optimise(state, qft(static_cast<size_t>(state.range(0)))); }

void BM_Level2_TwoLocal(benchmark::State& state) {
    optimise(state, two_local(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1))));
}

BENCHMARK(BM_Level2_Qft)->DenseRange(10, 50, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level2_TwoLocal)
    ->Args({10, 1000})
    ->Args({20, 10000})
    ->Args({50, 10000})
    ->Args({50, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
