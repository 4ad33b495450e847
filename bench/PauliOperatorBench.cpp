// Pauli operators of random terms. Argument "letters": 0 puts I, X, Y or Z with equal chance on every
// qubit (dense strings); k > 0 puts X, Y or Z on k distinct random qubits (k-local terms).
// BM_BuildFromLetterStrings: 100,000 dense letter strings of 64 qubits (two key words) read into one
// operator.
// BM_BuildFromTerms: 100,000 prepared terms on 64 qubits pushed one by one: the merge by key and the index
// bookkeeping without the reading of text.
// BM_MultiplyOperators: the product of two 1,000-term operators, one million term products: dense on 8
// qubits, merging into at most 4^8 = 65,536 distinct strings, and 4-local on 64 qubits, where almost none
// merge. (Dense strings on 64 qubits would give a million 64-letter terms, some gigabytes.)

#include <benchmark/benchmark.h>

#include <algorithm>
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

PauliOperator random_operator(size_t terms, size_t qubits, size_t letters, std::uint64_t seed) {
    if (letters == 0) {
        return PauliOperator(random_letter_strings(terms, qubits, seed), random_coefficients(terms, seed + 1),
                             false);
    }
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> letter(0, 2);
    std::vector<size_t> all_qubits(qubits);
    for (size_t q = 0; q < qubits; ++q) all_qubits[q] = q;
    const auto coefs = random_coefficients(terms, seed + 1);
    std::vector<PauliOperator::TermTuple> tuples;
    tuples.reserve(terms);
    for (size_t t = 0; t < terms; ++t) {
        std::shuffle(all_qubits.begin(), all_qubits.end(), rng);
        std::string text;
        for (size_t j = 0; j < letters; ++j) text += "XYZ"[letter(rng)];
        tuples.emplace_back(text, std::vector<size_t>(all_qubits.begin(), all_qubits.begin() + letters),
                            coefs[t]);
    }
    return PauliOperator(tuples);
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
    const auto letters = static_cast<size_t>(state.range(2));
    const PauliOperator source = random_operator(terms, qubits, letters, 21);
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
    const auto letters = static_cast<size_t>(state.range(2));
    const PauliOperator left = random_operator(terms, qubits, letters, 31);
    const PauliOperator right = random_operator(terms, qubits, letters, 41);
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
    ->ArgNames({"terms", "qubits", "letters"})
    ->Args({100'000, 64, 0})
    ->Args({100'000, 64, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyOperators)
    ->ArgNames({"terms", "qubits", "letters"})
    ->Args({1'000, 8, 0})
    ->Args({1'000, 64, 4})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
