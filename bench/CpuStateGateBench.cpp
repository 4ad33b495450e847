// One- and two-qubit gates of the CPU state vector against the memory-bandwidth roofline: H, RX, RZ,
// CNOT, CZ, SWAP and a controlled RY through the public gate dispatch of QStateCPU, in double and single
// precision, on one thread and on all of them, beside a streaming copy of the same state.
//
// Arguments: n (qubits), threads (1 or all), and the placement of the gate's qubits. A one-qubit gate acts
// on qubit 0, 1 or 2 (inside the 64-byte block of amplitudes, or just above it in double precision) for
// placements 0 to 2, on qubit n-1 for 3. A two-qubit gate (control first) acts on qubits 0 and 1 for
// placement 0, n-1 and n-2 for 1, 0 and n-1 for 2, n-1 and 0 for 3. Counters: ns_per_amp, the time of one
// gate over 2^n, and x_roofline, the time of one gate over the time of one streaming copy of the same state
// on the same team, measured by the same run just before the gate's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "StateRoofline.h"

namespace {

using Vantor3::GateType;
using Vantor3::QStateCPU;
using Vantor3::Bench::BM_StreamingCopy;
using Matrix = std::vector<std::complex<double>>;

enum class Gate { H, RX, RZ, CNOT, CZ, SWAP, CRY };

constexpr bool acts_on_one_qubit(Gate gate) {
    return gate == Gate::H || gate == Gate::RX || gate == Gate::RZ;
}

constexpr double angle = 0.3;

Matrix rotation_x() {
    const double c = std::cos(angle / 2), s = std::sin(angle / 2);
    return {c, {0, -s}, {0, -s}, c};
}

Matrix rotation_z() { return {std::polar(1.0, -angle / 2), 0, 0, std::polar(1.0, angle / 2)}; }

Matrix rotation_y() {
    const double c = std::cos(angle / 2), s = std::sin(angle / 2);
    return {c, -s, s, c};
}

// The named two-qubit kernels read no matrix entries; the dispatch still takes a 4x4.
Matrix identity_4x4() {
    Matrix m(16);
    for (int i = 0; i < 4; ++i) {
        m[5 * i] = 1;
    }
    return m;
}

template <class T>
void apply(QStateCPU<T>& qstate, Gate gate, std::size_t first, std::size_t second) {
    // A fresh matrix per call: the dispatch may rewrite the one it is given.
    switch (gate) {
        case Gate::H: {
            Matrix m(4);
            qstate.apply_single_gate(first, m, false, GateType::H);
            break;
        }
        case Gate::RX: {
            Matrix m = rotation_x();
            qstate.apply_single_gate(first, m, false, GateType::RX);
            break;
        }
        case Gate::RZ: {
            Matrix m = rotation_z();
            qstate.apply_single_gate(first, m, false, GateType::RZ);
            break;
        }
        case Gate::CNOT: {
            Matrix m = identity_4x4();
            qstate.apply_double_gate(first, second, m, false, GateType::CNOT);
            break;
        }
        case Gate::CZ: {
            Matrix m = identity_4x4();
            qstate.apply_double_gate(first, second, m, false, GateType::CZ);
            break;
        }
        case Gate::SWAP: {
            Matrix m = identity_4x4();
            qstate.apply_double_gate(first, second, m, false, GateType::SWAP);
            break;
        }
        case Gate::CRY: {
            Matrix m = rotation_y();
            qstate.apply_single_gate_with_control(second, {first}, m, false, GateType::RY);
            break;
        }
    }
}

// The equal superposition: every amplitude of the same modest size, so no run meets subnormal numbers.
template <class T>
QStateCPU<T> uniform_state(std::size_t n) {
    QStateCPU<T> qstate(n);
    qstate.init_state();
    auto& amplitudes = qstate.current_state();
    std::fill(amplitudes.begin(), amplitudes.end(), std::complex<T>(T(1) / std::sqrt(T(amplitudes.size()))));
    return qstate;
}

template <class T, Gate gate>
void BM_Gate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Vantor3::Kernels::TeamSizeScope team(static_cast<int>(state.range(1)));
    const auto placement = static_cast<std::size_t>(state.range(2));
    // Control (or the one target) first, target second.
    const std::size_t one_qubit[] = {0, 1, 2, n - 1};
    const std::size_t two_qubits[][2] = {{0, 1}, {n - 1, n - 2}, {0, n - 1}, {n - 1, 0}};
    const std::size_t first = acts_on_one_qubit(gate) ? one_qubit[placement] : two_qubits[placement][0];
    const std::size_t second = two_qubits[placement][1];

    QStateCPU<T> qstate = uniform_state<T>(n);
    const double copy_seconds = Vantor3::Bench::roofline_seconds(qstate.current_state());
    const double seconds = Vantor3::Bench::timed_iterations(state, [&] {
        apply(qstate, gate, first, second);
        benchmark::DoNotOptimize(qstate.current_state().data());
    });
    Vantor3::Bench::report_against_roofline(state, qstate.current_state().size(), seconds, copy_seconds);
}

void gate_arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "threads", "placement"});
    for (const int n : {20, 24}) {
        for (const int threads : {1, Vantor3::Bench::all_threads()}) {
            for (int placement = 0; placement < 4; ++placement) {
                bench->Args({n, threads, placement});
            }
        }
    }
}

void copy_arguments(benchmark::internal::Benchmark* bench) {
    Vantor3::Bench::copy_arguments(bench, {20, 24});
}

}  // namespace

#define VANTOR3_GATE_BENCH(T, gate)             \
    BENCHMARK_TEMPLATE2(BM_Gate, T, Gate::gate) \
        ->Apply(gate_arguments)                 \
        ->Unit(benchmark::kMicrosecond)         \
        ->UseManualTime()

BENCHMARK_TEMPLATE(BM_StreamingCopy, double)
    ->Apply(copy_arguments)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
VANTOR3_GATE_BENCH(double, H);
VANTOR3_GATE_BENCH(double, RX);
VANTOR3_GATE_BENCH(double, CNOT);
VANTOR3_GATE_BENCH(double, RZ);
VANTOR3_GATE_BENCH(double, CZ);
VANTOR3_GATE_BENCH(double, SWAP);
VANTOR3_GATE_BENCH(double, CRY);
BENCHMARK_TEMPLATE(BM_StreamingCopy, float)
    ->Apply(copy_arguments)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
VANTOR3_GATE_BENCH(float, H);
VANTOR3_GATE_BENCH(float, RX);
VANTOR3_GATE_BENCH(float, CNOT);
VANTOR3_GATE_BENCH(float, RZ);
VANTOR3_GATE_BENCH(float, CZ);
VANTOR3_GATE_BENCH(float, SWAP);
VANTOR3_GATE_BENCH(float, CRY);

BENCHMARK_MAIN();
