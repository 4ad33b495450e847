// The MPS backend on low-entanglement states. bench/peers/mps.py times the first two against a peer's
// matrix-product-state simulator on the same circuits and checks the fidelity between the two states.
//
// BM_MPSGhz/n:             H(0) and CNOT(i, i + 1) down the chain.
// BM_MPSIsing/n:           10 Trotter steps of a transverse-field Ising chain from |0...0>: per step
//                          RZZ(2 J dt) on the even bonds, then the odd ones, then RX(2 h dt) on every qubit,
//                          J = h = 1, dt = 0.2.
// BM_MPSTwoQubitGate/chi:  one random two-qubit gate on the middle bond of a chain whose bonds hold chi
//                          values, the split that dominates every entangling gate.
//
// One iteration builds the state from |0...0>. Counters: max_bond, the largest bond of the final chain;
// peak_bytes, the resident memory the process gained over its start. With VANTOR3_MPS_DUMP set to a
// folder, the final chain of every benchmark is written there as <name>-<arg>.bin for the fidelity check:
// n, then per site the rows and columns and the two entries (complex doubles, row-major), then per bond
// its size and values, all little-endian 64-bit, with site q holding qubit q.

#include <benchmark/benchmark.h>

#include <Eigen/QR>
#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumMachine/ExecutorSupport.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "ProcessMemory.h"

namespace {

using Vantor3::GateType;
using Vantor3::QStateMPS;
using Flat = std::vector<std::complex<double>>;

Flat gate_matrix(GateType type, std::vector<size_t> targets, const std::vector<double>& parameters) {
    return Vantor3::executor::row_major(Vantor3::QGate(type, std::move(targets), parameters).matrix(false));
}

QStateMPS zero_state(size_t n) {
    QStateMPS state;
    state.set_qubits_num(n);
    state.init_state();
    return state;
}

void ghz(QStateMPS& state) {
    static const Flat h = gate_matrix(GateType::H, {0}, {});
    static const Flat cnot = gate_matrix(GateType::CNOT, {0, 1}, {});
    state.apply_single_gate(0, h, false, GateType::H);
    for (size_t q = 0; q + 1 < state.qubits_num(); ++q) {
        state.apply_double_gate(q, q + 1, cnot, false, GateType::CNOT);
    }
}

void ising(QStateMPS& state) {
    constexpr int steps = 10;
    constexpr double dt = 0.2;
    static const Flat zz = gate_matrix(GateType::RZZ, {0, 1}, {2 * dt});
    static const Flat x = gate_matrix(GateType::RX, {0}, {2 * dt});
    const size_t n = state.qubits_num();
    for (int step = 0; step < steps; ++step) {
        for (size_t parity : {0, 1}) {
            for (size_t q = parity; q + 1 < n; q += 2) {
                state.apply_double_gate(q, q + 1, zz, false, GateType::RZZ);
            }
        }
        for (size_t q = 0; q < n; ++q) {
            state.apply_single_gate(q, x, false, GateType::RX);
        }
    }
}

const double start_rss = status_bytes("VmRSS:");

Eigen::Index max_bond(const QStateMPS& state) {
    Eigen::Index largest = 1;
    for (const auto& bond : state.lambdas()) {
        largest = std::max(largest, bond.size());
    }
    return largest;
}

void dump(QStateMPS state, const std::string& name) {
    const char* folder = std::getenv("VANTOR3_MPS_DUMP");
    if (folder == nullptr) {
        return;
    }
    state.move_all_qubits_to_sorted_ordering();
    std::ofstream out(std::string(folder) + "/" + name + ".bin", std::ios::binary);
    const auto word = [&out](std::uint64_t value) { out.write(reinterpret_cast<const char*>(&value), 8); };
    word(state.qubits_num());
    for (const auto& site : state.gammas()) {
        word(static_cast<std::uint64_t>(site.matrices[0].rows()));
        word(static_cast<std::uint64_t>(site.matrices[0].cols()));
        for (const auto& entry : site.matrices) {
            out.write(reinterpret_cast<const char*>(entry.data()),
                      static_cast<std::streamsize>(entry.size() * sizeof(std::complex<double>)));
        }
    }
    for (const auto& bond : state.lambdas()) {
        word(static_cast<std::uint64_t>(bond.size()));
        out.write(reinterpret_cast<const char*>(bond.data()), static_cast<std::streamsize>(bond.size() * 8));
    }
}

template <void (*Circuit)(QStateMPS&)>
void BM_MPSCircuit(benchmark::State& bench, const char* name) {
    const auto n = static_cast<size_t>(bench.range(0));
    QStateMPS state;
    for (auto _ : bench) {
        state = zero_state(n);
        Circuit(state);
        benchmark::DoNotOptimize(state.lambdas().data());
    }
    bench.counters["max_bond"] = static_cast<double>(max_bond(state));
    bench.counters["peak_bytes"] = status_bytes("VmHWM:") - start_rss;
    dump(state, std::string(name) + "-" + std::to_string(n));
}

void BM_MPSGhz(benchmark::State& bench) { BM_MPSCircuit<ghz>(bench, "ghz"); }
void BM_MPSIsing(benchmark::State& bench) { BM_MPSCircuit<ising>(bench, "ising"); }

// A chain of 8 qubits whose middle bond holds chi values: random states of the two halves' first
// log2(chi) qubits paired by CNOTs.
void BM_MPSTwoQubitGate(benchmark::State& bench) {
    const auto chi = static_cast<size_t>(bench.range(0));
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal;
    size_t half = 0;
    while ((size_t{1} << half) < chi) {
        ++half;
    }
    const size_t n = 2 * half + 2;
    QStateMPS state;
    state.set_qubits_num(n);
    Flat amplitudes(size_t{1} << n);
    double norm = 0.0;
    for (auto& a : amplitudes) {
        a = {normal(rng), normal(rng)};
        norm += std::norm(a);
    }
    for (auto& a : amplitudes) {
        a /= std::sqrt(norm);
    }
    state.init_state(n, amplitudes);
    state.init_state();
    state.move_all_qubits_to_sorted_ordering();
    Eigen::MatrixXcd random(4, 4);
    for (Eigen::Index i = 0; i < random.size(); ++i) {
        random.data()[i] = {normal(rng), normal(rng)};
    }
    const Eigen::MatrixXcd u = Eigen::HouseholderQR<Eigen::MatrixXcd>(random).householderQ();
    Flat gate;
    for (Eigen::Index r = 0; r < 4; ++r) {
        for (Eigen::Index c = 0; c < 4; ++c) {
            gate.push_back(u(r, c));
        }
    }
    const size_t middle = n / 2 - 1;
    for (auto _ : bench) {
        state.apply_double_gate(middle, middle + 1, gate, false, GateType::ORACLE);
    }
    bench.counters["split_side"] = static_cast<double>(2 * chi);
}

}  // namespace

BENCHMARK(BM_MPSGhz)->RangeMultiplier(2)->Range(32, 256)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MPSIsing)->Arg(32)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MPSTwoQubitGate)
    ->RangeMultiplier(2)
    ->Range(2, 256)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
