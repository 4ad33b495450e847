// Adjoint gradients of a hardware-efficient ansatz: per layer RY and RZ on every qubit, then a CNOT
// ladder; observable H = sum Z_i Z_{i+1} + sum X_i. Arguments: qubits n and layers L. Thread count:
// OMP_NUM_THREADS.
//
// BM_Expectation evaluates E once on the concrete circuit through the expectation service;
// BM_BoundExpectation binds the angles and evaluates E on the circuit they give, as vqc(p).expval... does
// (the way a user gets one value); BM_GradientsAndExpectation is one adjoint call. The ratio of the last two
// is the cost of a gradient in expectation values; BM_GradientOverExpectation reports it directly (counter
// ratio) from both calls timed in the same iterations.
//
// Memory counters, in state vectors of 16 * 2^n bytes, measured over the timed calls:
//   peak_heap_sv: peak of the bytes live through operator new, above those live before the calls;
//   peak_state_vectors_sv: the same over blocks of at least one state vector alone;
//   rss_growth_sv: growth of the process's peak resident set, meaningful only when the case runs alone in
//   its process (--benchmark_filter='BM_GradientsAndExpectation/20/8$').

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <omp.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VariationalQuantumCircuit.h"

namespace {

// Bytes live through operator new, in every block and in blocks of at least large_block bytes (one state
// vector), each with its peak.
struct Tally {
    std::atomic<std::int64_t> live{0};
    std::atomic<std::int64_t> peak{0};

    void add(std::int64_t bytes) {
        const std::int64_t now = live.fetch_add(bytes) + bytes;
        std::int64_t before = peak.load();
        while (now > before && !peak.compare_exchange_weak(before, now)) {
        }
    }
    // Restarts the peak from what is live now and returns that.
    std::int64_t restart() {
        const std::int64_t now = live.load();
        peak.store(now);
        return now;
    }
};

Tally all_blocks;
Tally large_blocks;
std::atomic<size_t> large_block{std::numeric_limits<size_t>::max()};

// Every block carries its size in front, so that an unsized delete can subtract it.
constexpr size_t header = alignof(std::max_align_t);

void* counted_allocation(size_t size) {
    void* block = std::malloc(size + header);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    all_blocks.add(static_cast<std::int64_t>(size));
    if (size >= large_block.load()) large_blocks.add(static_cast<std::int64_t>(size));
    return static_cast<char*>(block) + header;
}

void counted_release(void* p) noexcept {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - header;
    const size_t size = *static_cast<size_t*>(block);
    all_blocks.add(-static_cast<std::int64_t>(size));
    if (size >= large_block.load()) large_blocks.add(-static_cast<std::int64_t>(size));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return counted_allocation(size); }
void* operator new[](size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, size_t) noexcept { counted_release(p); }
void operator delete[](void* p, size_t) noexcept { counted_release(p); }

namespace {

using namespace Vantor3;

void build_ansatz(VariationalQuantumCircuit& vqc, size_t qubits, size_t layers) {
    vqc.set_Param({layers, qubits, 2});
    for (size_t layer = 0; layer < layers; ++layer) {
        for (size_t q = 0; q < qubits; ++q) {
            vqc << RY(q, vqc.Param({layer, q, 0})) << RZ(q, vqc.Param({layer, q, 1}));
        }
        for (size_t q = 0; q + 1 < qubits; ++q) vqc << CNOT(q, q + 1);
    }
}

PauliOperator observable(size_t qubits) {
    std::vector<std::string> texts;
    for (size_t q = 0; q + 1 < qubits; ++q) texts.push_back(fmt::format("Z{} Z{}", q, q + 1));
    for (size_t q = 0; q < qubits; ++q) texts.push_back(fmt::format("X{}", q));
    return PauliOperator(texts, std::vector<std::complex<double>>(texts.size(), 1.0));
}

std::vector<double> random_angles(size_t count) {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<double> values(count);
    for (double& v : values) v = angle(rng);
    return values;
}

double peak_rss_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Runs the timed loop and reports the case and its memory counters.
template <typename Call>
void measure(benchmark::State& state, size_t qubits, size_t layers, Call&& call) {
    const size_t state_vector = 16 * (size_t{1} << qubits);
    large_block.store(state_vector);
    const double rss_before = peak_rss_bytes();
    const std::int64_t all_before = all_blocks.restart();
    const std::int64_t large_before = large_blocks.restart();
    for (auto _ : state) call();
    const auto in_state_vectors = [&](double bytes) { return bytes / static_cast<double>(state_vector); };
    state.counters["n"] = static_cast<double>(qubits);
    state.counters["L"] = static_cast<double>(layers);
    state.counters["threads"] = omp_get_max_threads();
    state.counters["peak_heap_sv"] =
        in_state_vectors(static_cast<double>(all_blocks.peak.load() - all_before));
    state.counters["peak_state_vectors_sv"] =
        in_state_vectors(static_cast<double>(large_blocks.peak.load() - large_before));
    state.counters["rss_growth_sv"] = in_state_vectors(peak_rss_bytes() - rss_before);
    large_block.store(std::numeric_limits<size_t>::max());
}

// The ansatz and observable of a case, with its angles and the concrete circuit they give.
struct Workload {
    size_t qubits;
    size_t layers;
    VariationalQuantumCircuit vqc;
    PauliOperator op;
    std::vector<double> values;
    QProg prog;

    explicit Workload(const benchmark::State& state)
        : qubits(static_cast<size_t>(state.range(0))), layers(static_cast<size_t>(state.range(1))) {
        build_ansatz(vqc, qubits, layers);
        op = observable(qubits);
        values = random_angles(vqc.mutable_parameter_total());
        VQCircuitResultOld generated = vqc.apply_params(values.data(), vqc.get_Param_dims());
        prog = QProg(generated.circuits()[0]);
    }

    double expectation() const {
        const auto threads = static_cast<size_t>(omp_get_max_threads());
        return expval_pauli_operator<double>(prog, op, 0, NoiseModel(), threads, "CPU");
    }

    double bound_expectation() {
        const auto threads = static_cast<size_t>(omp_get_max_threads());
        VQCircuitResultOld bound = vqc.apply_params(values.data(), vqc.get_Param_dims());
        return bound.expval_pauli_operator(op, 0, NoiseModel(), threads, "CPU")[0];
    }
};

void BM_Expectation(benchmark::State& state) {
    const Workload w(state);
    measure(state, w.qubits, w.layers, [&] { benchmark::DoNotOptimize(w.expectation()); });
}

void BM_BoundExpectation(benchmark::State& state) {
    Workload w(state);
    measure(state, w.qubits, w.layers, [&] { benchmark::DoNotOptimize(w.bound_expectation()); });
}

void BM_GradientsAndExpectation(benchmark::State& state) {
    Workload w(state);
    measure(state, w.qubits, w.layers, [&] {
        benchmark::DoNotOptimize(w.vqc.get_gradients_and_expectation(w.values.data(), w.op, ADJOINT_DIFF));
    });
}

// Both calls on the same circuit and observable, alternating within each iteration so that a loaded
// machine slows both alike; ratio is the gradient's total time over the expectation's.
void BM_GradientOverExpectation(benchmark::State& state) {
    Workload w(state);
    using Clock = std::chrono::steady_clock;
    Clock::duration expectation{};
    Clock::duration gradient{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(w.bound_expectation());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(w.vqc.get_gradients_and_expectation(w.values.data(), w.op, ADJOINT_DIFF));
        const auto end = Clock::now();
        expectation += middle - start;
        gradient += end - middle;
    }
    const auto per_call_ms = [&state](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
    };
    state.counters["n"] = static_cast<double>(w.qubits);
    state.counters["L"] = static_cast<double>(w.layers);
    state.counters["threads"] = omp_get_max_threads();
    state.counters["expectation_ms"] = per_call_ms(expectation);
    state.counters["gradient_ms"] = per_call_ms(gradient);
    state.counters["ratio"] = per_call_ms(gradient) / per_call_ms(expectation);
}

void grid(benchmark::internal::Benchmark* b) {
    for (int64_t qubits : {12, 16, 20, 22}) {
        for (int64_t layers : {2, 8}) b->Args({qubits, layers});
    }
}

BENCHMARK(BM_Expectation)->Apply(grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundExpectation)->Apply(grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientsAndExpectation)->Apply(grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientOverExpectation)
    ->Args({16, 4})
    ->Args({20, 4})
    ->Args({22, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
