// Dense gates on k targets over a 2^n state: AVX2 against the portable kernels, for target positions that
// select each lane layout, in double and single precision, on one thread and on all of them, beside a
// streaming copy of the same state (the memory-bandwidth roofline).
//
// Arguments: n, k, number of low targets (qubits 0, 1, 2; the others are the highest qubits), 1 to force
// the portable kernels, 1 for a control qubit (n/2), and the team size. Counters: ns_per_amp and
// x_roofline (see StateRoofline.h), floating-point operations per second (8 * 2^k per amplitude) and the
// bytes a full pass reads and writes per second.

#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <vector>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/KernelDispatch.h"
#include "StateRoofline.h"

namespace {

using Vantor3::Bench::BM_StreamingCopy;
using Vantor3::Kernels::KernelChoice;

std::vector<std::complex<double>> random_matrix(std::size_t dim) {
    std::mt19937_64 engine(1);
    std::normal_distribution<double> normal;
    std::vector<std::complex<double>> matrix(dim * dim);
    for (auto& entry : matrix) {
        entry = {normal(engine), normal(engine)};
    }
    return matrix;
}

template <class T>
void BM_DenseGate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto k = static_cast<std::size_t>(state.range(1));
    const auto low = static_cast<std::size_t>(state.range(2));
    const auto choice = state.range(3) != 0 ? KernelChoice::force_scalar : KernelChoice::automatic;
    const std::vector<std::size_t> controls =
        state.range(4) != 0 ? std::vector<std::size_t>{n / 2} : std::vector<std::size_t>{};
    const Vantor3::Kernels::TeamSizeScope team(static_cast<int>(state.range(5)));
    if (low > k || (choice == KernelChoice::automatic && !Vantor3::is_supported_avx2())) {
        state.SkipWithError("layout not applicable on this processor");
        return;
    }
    std::vector<std::size_t> targets;
    for (std::size_t q = 0; q < low; ++q) {
        targets.push_back(q);
    }
    for (std::size_t q = n - 1; targets.size() < k; --q) {
        targets.push_back(q);
    }
    const auto matrix = random_matrix(std::size_t{1} << k);
    std::vector<std::complex<T>> amplitudes(std::size_t{1} << n, std::complex<T>(T(1) / T(1 << 10)));
    const double copy_seconds = Vantor3::Bench::roofline_seconds(amplitudes);
    const double seconds = Vantor3::Bench::timed_iterations(state, [&] {
        auto listed = targets;
        Vantor3::Kernels::apply_dense_gate<T>(amplitudes, n, listed, controls, matrix, false, choice);
        benchmark::DoNotOptimize(amplitudes.data());
    });
    Vantor3::Bench::report_against_roofline(state, amplitudes.size(), seconds, copy_seconds);
    const double amps = static_cast<double>(amplitudes.size());
    state.counters["flops"] = benchmark::Counter(amps * 8.0 * static_cast<double>(std::size_t{1} << k),
                                                 benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] =
        benchmark::Counter(amps * 2.0 * sizeof(std::complex<T>),
                           benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::OneK::kIs1024);
}

void fixed_size_arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "k", "low", "scalar", "controls", "threads"});
    for (const int k : {3, 4, 5}) {
        for (const int threads : {1, Vantor3::Bench::all_threads()}) {
            for (const int low : {0, 1, 2, 3}) {
                for (const int scalar : {0, 1}) {
                    bench->Args({24, k, low, scalar, 0, threads});
                }
            }
            bench->Args({24, k, 0, 1, 1, threads});
        }
    }
}

// Outside 3..5 targets there is no AVX2 kernel: fixed-size portable kernels for 1 and 2, the general one
// for 6.
void general_arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "k", "low", "scalar", "controls", "threads"});
    for (const int k : {1, 2, 6}) {
        for (const int threads : {1, Vantor3::Bench::all_threads()}) {
            bench->Args({24, k, 0, 0, 0, threads});
            bench->Args({24, k, 1, 0, 0, threads});
        }
    }
}

void copy_arguments(benchmark::internal::Benchmark* bench) { Vantor3::Bench::copy_arguments(bench, {24}); }

}  // namespace

BENCHMARK_TEMPLATE(BM_StreamingCopy, double)
    ->Apply(copy_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_TEMPLATE(BM_StreamingCopy, float)
    ->Apply(copy_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_TEMPLATE(BM_DenseGate, double)
    ->Apply(fixed_size_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_TEMPLATE(BM_DenseGate, float)
    ->Apply(fixed_size_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_TEMPLATE(BM_DenseGate, double)
    ->Apply(general_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_TEMPLATE(BM_DenseGate, float)
    ->Apply(general_arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
