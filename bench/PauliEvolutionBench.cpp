// Pauli terms against a state of 2^n amplitudes, in time per amplitude per term (the "per_amp_term"
// counter, e.g. "2.5ns"), beside a streaming copy of the same state (its counter is the time per
// amplitude): the memory-bandwidth roofline.
//
// Arguments: n and the OpenMP thread count set before the call. evolve_state_by_pauli_operator runs each
// term on half of those threads (the "team" counter), so its all-thread case compares with the copy on
// that many threads as well as on all of them. A term reads the state and reads and writes the output
// (48 bytes per amplitude); the copy reads the state and writes the output (32 bytes, 48 with the
// write-allocate read); a term's expectation only reads the state (16 bytes).

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/Hamiltonian/PauliOperator.h"

namespace {

using namespace Vantor3;
using Amplitudes = std::vector<std::complex<double>>;

constexpr size_t kTerms = 4;

// Normalised, with every amplitude non-zero.
Amplitudes random_state(size_t qubits) {
    const std::int64_t size = std::int64_t{1} << qubits;
    Amplitudes state(static_cast<size_t>(size));
    const double norm = 1.0 / std::sqrt(static_cast<double>(size));
#pragma omp parallel
    {
        std::mt19937_64 rng(static_cast<std::uint64_t>(omp_get_thread_num()));
        std::uniform_real_distribution<double> part(0.5, 1.5);
#pragma omp for schedule(static)
        for (std::int64_t j = 0; j < size; ++j) {
            state[static_cast<size_t>(j)] = std::complex<double>(part(rng), part(rng)) * norm;
        }
    }
    return state;
}

// Every qubit carries I, X, Y or Z with equal chance, so a term almost surely flips some qubit: the pair
// kernel, which reads each amplitude's partner through the flip mask.
PauliOperator random_operator(size_t qubits) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> letter(0, 3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<std::string> strings(kTerms, std::string(qubits, 'I'));
    std::vector<std::complex<double>> coefs(kTerms);
    for (size_t t = 0; t < kTerms; ++t) {
        for (char& c : strings[t]) c = "IXYZ"[letter(rng)];
        coefs[t] = {value(rng), value(rng)};
    }
    return PauliOperator(strings, coefs, false);
}

void report(benchmark::State& state, size_t amplitudes, size_t terms, int threads) {
    state.counters["threads"] = threads;
    state.counters["per_amp_term"] =
        benchmark::Counter(static_cast<double>(amplitudes * terms),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StreamingCopy(benchmark::State& state) {
    const auto qubits = static_cast<size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const Amplitudes source = random_state(qubits);
    Amplitudes target(source.size());
    const auto size = static_cast<std::int64_t>(source.size());
    for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::int64_t j = 0; j < size; ++j)
            target[static_cast<size_t>(j)] = source[static_cast<size_t>(j)];
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report(state, source.size(), 1, threads);
}

void BM_EvolveByPauliOperator(benchmark::State& state) {
    const auto qubits = static_cast<size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const Amplitudes source = random_state(qubits);
    const PauliOperator op = random_operator(qubits);
    Amplitudes out(source.size());
    omp_set_num_threads(threads);
    for (auto _ : state) {
        evolve_state_by_pauli_operator(source, op, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, source.size(), op.indexed_terms().size(), threads);
    state.counters["team"] = std::max(1, threads / 2);
}

void BM_ExpvalPauli(benchmark::State& state) {
    const auto qubits = static_cast<size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const Amplitudes source = random_state(qubits);
    const auto terms = random_operator(qubits).terms();
    for (auto _ : state) {
        for (const auto& term : terms) {
            benchmark::DoNotOptimize(expval_pauli(source, term, static_cast<size_t>(threads), 1.0));
        }
    }
    report(state, source.size(), terms.size(), threads);
}

void arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "threads"});
    const int all = omp_get_num_procs();
    for (const int n : {20, 24}) {
        bench->Args({n, 1});
        bench->Args({n, all});
    }
}

void copy_arguments(benchmark::internal::Benchmark* bench) {
    arguments(bench);
    const int half = omp_get_num_procs() / 2;
    if (half > 1) {
        for (const int n : {20, 24}) bench->Args({n, half});
    }
}

}  // namespace

BENCHMARK(BM_StreamingCopy)->Apply(copy_arguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EvolveByPauliOperator)->Apply(arguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpvalPauli)->Apply(arguments)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
