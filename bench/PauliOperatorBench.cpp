// Pauli operators of random terms, every qubit carrying I, X, Y or Z with equal chance.
// BM_BuildFromLetterStrings: 100,000 letter strings of 64 qubits (two key words) read into one operator.
// BM_BuildFromTerms: the same count of prepared terms pushed one by one: the merge by key and the index
// bookkeeping without the reading of text.
// BM_MultiplyOperators: the product of two 1,000-term operators on 8 qubits, one million term products
// merging into at most 4^8 = 65,536 distinct strings, and on 64 qubits, where none of them merge.

#include <benchmark/benchmark.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"

namespace {

using namespace Vantor3;
using Term = HamiltonianPauli::PauliTerm;

std::vector<std::string> random_letter_strings(size_t count, size_t qubits, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> letter(0, 3);
    std::vector<std::string> strings(count, std::string(qubits, 'I'));
    for (std::string& s : strings) {
        for (char& c : s) c = "IXYZ"[letter(rng)];
    }
    return strings;
}

std::vector<std::complex<double>> random_coefficients(size_t count, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<std::complex<double>> coefs(count);
    for (auto& c : coefs) c = {value(rng), value(rng)};
    return coefs;
}

PauliOperator random_operator(size_t terms, size_t qubits, std::uint64_t seed) {
    return PauliOperator(random_letter_strings(terms, qubits, seed), random_coefficients(terms, seed + 1),
                         false);
}

void report_terms(benchmark::State& state, size_t terms) {
    state.counters["terms"] =
        benchmark::Counter(static_cast<double>(terms), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuildFromLetterStrings(benchmark::State& state) {
    const auto terms = static_cast<size_t>(state.range(0));
    const auto qubits = static_cast<size_t>(state.range(1));
    const auto strings = random_letter_strings(terms, qubits, 11);
    const auto coefs = random_coefficients(terms, 12);
    size_t stored = 0;
    for (auto _ : state) {
        const PauliOperator op(strings, coefs, false);
        stored = op.indexed_terms().size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["stored"] = static_cast<double>(stored);
    report_terms(state, terms);
}

void BM_BuildFromTerms(benchmark::State& state) {
    const auto terms = static_cast<size_t>(state.range(0));
    const auto qubits = static_cast<size_t>(state.range(1));
    const PauliOperator source = random_operator(terms, qubits, 21);
    const std::vector<Term> prepared = source.terms();
    size_t stored = 0;
    for (auto _ : state) {
        PauliOperator op;
        for (const Term& term : prepared) op.push_back(term);
        stored = op.indexed_terms().size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["stored"] = static_cast<double>(stored);
    report_terms(state, terms);
}

void BM_MultiplyOperators(benchmark::State& state) {
    const auto terms = static_cast<size_t>(state.range(0));
    const auto qubits = static_cast<size_t>(state.range(1));
    const PauliOperator left = random_operator(terms, qubits, 31);
    const PauliOperator right = random_operator(terms, qubits, 41);
    size_t stored = 0;
    for (auto _ : state) {
        const PauliOperator product = left * right;
        stored = product.indexed_terms().size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["products"] =
        benchmark::Counter(static_cast<double>(terms * terms), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_BuildFromLetterStrings)
    ->ArgNames({"terms", "qubits"})
    ->Args({100'000, 64})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromTerms)
    ->ArgNames({"terms", "qubits"})
    ->Args({100'000, 64})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyOperators)
    ->ArgNames({"terms", "qubits"})
    ->Args({1'000, 8})
    ->Args({1'000, 64})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
