#pragma once

// What the state-vector benchmarks share: the team size of a run, the streaming copy that serves as
// their memory-bandwidth roofline, and the counters that put a gate beside it.
//
// A gate that updates every amplitude in place reads and writes the whole state once; a copy of the
// state into a second buffer moves the same bytes with no arithmetic at all, so no gate that touches
// every amplitude can beat it by much once the state lives in main memory.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Core/Kernels/TeamSizeScope.h"
#include "Core/Kernels/WorkDivision.h"

namespace Vantor3::Bench {

// The team size "all threads" stands for: the OpenMP default when the program starts, so that
// OMP_NUM_THREADS still caps it.
inline int all_threads() {
    static const int threads = std::max(1, omp_get_max_threads());
    return threads;
}

// Copies the state block by block, on the team the gate kernels take for a pass over as many amplitudes,
// so the roofline and the gates run on the same threads over the same memory.
template <class T>
void streaming_copy(const std::complex<T>* source, std::complex<T>* target, std::size_t amplitudes) {
    const auto items = static_cast<std::int64_t>(amplitudes);
    Kernels::for_each_block(items, Kernels::state_pass_thread_count(items),
                            [source, target](std::int64_t begin, std::int64_t end) {
                                std::memcpy(target + begin, source + begin,
                                            static_cast<std::size_t>(end - begin) * sizeof(*source));
                            });
}

// The buffer the copies write into: one per precision for the whole run, so that only its first use
// pays for the page faults.
template <class T>
std::complex<T>* copy_target(std::size_t amplitudes) {
    static std::vector<std::complex<T>> target;
    if (target.size() < amplitudes) {
        target.resize(amplitudes);
    }
    return target.data();
}

// Seconds one streaming copy of the state takes on the current team: the median of seven copies, after
// two that wake the team and warm the caches as the gate's own first iterations do.
template <class T>
double roofline_seconds(const std::vector<std::complex<T>>& state) {
    std::complex<T>* const target = copy_target<T>(state.size());
    for (int copy = 0; copy < 2; ++copy) {
        streaming_copy(state.data(), target, state.size());
    }
    std::vector<double> seconds;
    for (int copy = 0; copy < 7; ++copy) {
        const auto start = std::chrono::steady_clock::now();
        streaming_copy(state.data(), target, state.size());
        benchmark::ClobberMemory();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(seconds.begin(), seconds.begin() + 3, seconds.end());
    return seconds[3];
}

// Runs body() once per iteration of the benchmark loop and reports the steady-clock time of each call
// as the iteration's time (register the benchmark with UseManualTime()). Returns the mean seconds per
// call.
template <class Body>
double timed_iterations(benchmark::State& state, Body&& body) {
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        benchmark::ClobberMemory();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    return total / static_cast<double>(state.iterations());
}

// ns_per_amp: the time of one iteration over the amplitude count, in nanoseconds. x_roofline: the time
// of one iteration over the time of one streaming copy of the same state on the same team, measured by
// the same run. Plain numbers (the console abbreviates small ones: 250m is 0.25).
inline void report_against_roofline(benchmark::State& state, std::size_t amplitudes, double seconds,
                                    double copy_seconds) {
    state.counters["ns_per_amp"] = seconds * 1e9 / static_cast<double>(amplitudes);
    state.counters["x_roofline"] = seconds / copy_seconds;
    state.counters["threads"] = omp_get_max_threads();
}

// The roofline itself, over a state of 2^n equal amplitudes. Arguments: n, threads. Besides the counters
// of the gates it reports GBps, the gigabytes read and written per second.
template <class T>
void BM_StreamingCopy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Kernels::TeamSizeScope team(static_cast<int>(state.range(1)));
    const std::vector<std::complex<T>> source(std::size_t{1} << n, std::complex<T>(T(1) / T(1 << 10)));
    const double copy_seconds = roofline_seconds(source);
    std::complex<T>* const target = copy_target<T>(source.size());
    const double seconds = timed_iterations(state, [&] {
        streaming_copy(source.data(), target, source.size());
        benchmark::DoNotOptimize(target);
    });
    report_against_roofline(state, source.size(), seconds, copy_seconds);
    state.counters["GBps"] = 2.0 * static_cast<double>(source.size() * sizeof(source[0])) / seconds * 1e-9;
}

// Every n with one thread and with all of them.
inline void copy_arguments(benchmark::internal::Benchmark* bench, std::initializer_list<int> sizes) {
    bench->ArgNames({"n", "threads"});
    for (const int n : sizes) {
        for (const int threads : {1, all_threads()}) {
            bench->Args({n, threads});
        }
    }
}

}  // namespace Vantor3::Bench
