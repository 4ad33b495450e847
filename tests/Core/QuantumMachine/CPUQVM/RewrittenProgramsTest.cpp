// Gate fusion and block collection rewrite programs into fewer, denser gates; the machine must reach the
// same final state from the rewritten program as from the original, global phase included.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM.h"

namespace {

using namespace Vantor3;
using Amplitudes = std::vector<std::complex<double>>;

Amplitudes final_state(const QProg& prog, size_t qubit_count) {
    CPUQVM<double> machine;
    // A random start shows more than |0...0> would.
    std::mt19937_64 rng(qubit_count);
    const Eigen::VectorXcd start = test_support::random_state(qubit_count, rng);
    machine.init_state(Amplitudes(start.data(), start.data() + start.size()));
    machine.run(prog, 1, NoiseModel());
    return machine.result().final_state;
}

double distance(const Amplitudes& a, const Amplitudes& b) {
    EXPECT_EQ(a.size(), b.size());
    double squared = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        squared += std::norm(a[i] - b[i]);
    }
    return std::sqrt(squared);
}

QProg program_of(const std::vector<QGate>& gates, size_t qubit_count) {
    QProg prog;
    for (const QGate& gate : gates) {
        prog << gate;
    }
    // Every qubit gets a gate, so that the rewritten program spans the same qubits.
    for (size_t q = 0; q < qubit_count; ++q) {
        prog << I(q);
    }
    return prog;
}

TEST(RewrittenProgramsOnTheMachine, FusedProgramsReachTheSameState) {
    std::mt19937_64 rng(404);
    const test_support::GateMix mix{.wide = true, .barriers = true, .projectors = true};
    for (const size_t n : {3, 6, 9, 12}) {
        for (int trial = 0; trial < 2; ++trial) {
            const QProg original = program_of(test_support::random_gates(rng, n, 60, mix), n);
            QProg fused = original;
            fused.fusion();
            EXPECT_LT(distance(final_state(fused, n), final_state(original, n)), 1e-10) << n << " qubits";
        }
    }
}

TEST(RewrittenProgramsOnTheMachine, CollectedProgramsReachTheSameState) {
    std::mt19937_64 rng(405);
    for (const size_t n : {3, 6, 9, 12}) {
        for (const int limit : {2, 4}) {
            const QProg original =
                program_of(test_support::random_gates(rng, n, 60, {.barriers = true}), n);
            const QProg collected = original.collect_nq_blocks(limit);
            EXPECT_LT(distance(final_state(collected, n), final_state(original, n)), 1e-10)
                << n << " qubits, blocks of " << limit;
        }
    }
}

}  // namespace
