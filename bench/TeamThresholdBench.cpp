// Where a team of threads starts to pay for one gate pass: the same gate on small states, on one thread
// and on all of them, for the kernel families whose loops take their team from Kernels::WorkDivision.h.
// Below the serial limit both runs stay on one thread; above it the team runs, and the smallest n at
// which the team's ns_per_amp beats the single thread's says where the limit belongs.
//
// Arguments: n (qubits), threads (1 or all). Counter: ns_per_amp, the time of one gate over 2^n.

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "StateRoofline.h"

namespace {

using Vantor3::GateType;
using Vantor3::QStateCPU;
using Matrix = std::vector<std::complex<double>>;

enum class Pass { pairs_high, pairs_low, quads, dense_two_targets };

Matrix rotation_x() {
    const double c = std::cos(0.15), s = std::sin(0.15);
    return {c, {0, -s}, {0, -s}, c};
}

// A generic 4x4 (no structure the dispatch could take a shortcut on).
Matrix generic_4x4() {
    Matrix m(16);
    for (int i = 0; i < 16; ++i) {
        m[static_cast<std::size_t>(i)] = {std::cos(0.3 * i) / 2, std::sin(0.7 * i) / 2};
    }
    return m;
}

void apply(QStateCPU<double>& qstate, Pass pass, std::size_t n) {
    switch (pass) {
        case Pass::pairs_high: {
            Matrix m = rotation_x();
            qstate.apply_single_gate(n - 1, m, false, GateType::RX);
            break;
        }
        case Pass::pairs_low: {
            Matrix m = rotation_x();
            qstate.apply_single_gate(0, m, false, GateType::RX);
            break;
        }
        case Pass::quads: {
            Matrix m(16);
            qstate.apply_double_gate(n - 1, n - 2, m, false, GateType::CNOT);
            break;
        }
        case Pass::dense_two_targets: {
            Matrix m = generic_4x4();
            qstate.apply_double_gate(1, n - 1, m, false, GateType::ORACLE);
            break;
        }
    }
}

template <Pass pass>
void BM_TeamThreshold(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Vantor3::Kernels::TeamSizeScope team(static_cast<int>(state.range(1)));
    QStateCPU<double> qstate(n);
    qstate.init_state();
    const double seconds = Vantor3::Bench::timed_iterations(state, [&] {
        apply(qstate, pass, n);
        benchmark::DoNotOptimize(qstate.current_state().data());
    });
    state.counters["ns_per_amp"] = seconds * 1e9 / static_cast<double>(std::size_t{1} << n);
}

void threshold_arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "threads"});
    for (int n = 10; n <= 20; ++n) {
        for (const int threads : {1, Vantor3::Bench::all_threads()}) {
            bench->Args({n, threads});
        }
    }
}

}  // namespace

#define VANTOR3_THRESHOLD_BENCH(pass)                \
    BENCHMARK_TEMPLATE(BM_TeamThreshold, Pass::pass) \
        ->Apply(threshold_arguments)                 \
        ->Unit(benchmark::kMicrosecond)              \
        ->UseManualTime()

VANTOR3_THRESHOLD_BENCH(pairs_high);
VANTOR3_THRESHOLD_BENCH(pairs_low);
VANTOR3_THRESHOLD_BENCH(quads);
VANTOR3_THRESHOLD_BENCH(dense_two_targets);

BENCHMARK_MAIN();
