/*
 * Tests the interruption hook: InterruptionScope installs a check function that interruption_point
 * calls, and restores the one before when the scope ends. The checks count their calls in
 * thread_local counters, and interrupt_after_some_checks throws once the count passes a limit. The
 * tests cover nesting, OpenMP parallel regions and a CPUQVM evolve that is stopped and then run
 * again.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <stdexcept>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/Utilities/Interruption.h"

namespace {

using namespace Vantor3;

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// thread_local, so a check on an OpenMP worker would raise that worker's own counter, which the
// parallel test sums up.
thread_local int checks = 0;
thread_local int checks_before_interrupt = 0;

void count_check() { ++checks; }

void interrupt_after_some_checks() {
    if (++checks > checks_before_interrupt) throw Interrupted();
}

TEST(InterruptionTest, ScopesInstallTheirCheckAndRestoreTheOneBefore) {
    checks = 0;
    // No scope is installed yet, so no check runs.
    interruption_point();
    EXPECT_EQ(checks, 0);
    {
        InterruptionScope outer(&count_check);
        interruption_point();
        {
            InterruptionScope inner(&interrupt_after_some_checks);
            checks_before_interrupt = 1;
            // checks goes from 1 to 2, which passes the limit of 1 and throws.
            EXPECT_THROW(interruption_point(), Interrupted);
        }
        interruption_point();
        // One call from the outer check, one from the throwing inner check and one after the inner
        // scope restored count_check.
        EXPECT_EQ(checks, 3);
    }
    interruption_point();
    // After the outer scope ends, no check runs and the count stays at 3.
    EXPECT_EQ(checks, 3);
}

TEST(InterruptionTest, NoCheckRunsInsideAParallelRegionNorOnOtherThreads) {
    checks = 0;
    InterruptionScope scope(&count_check);
    int outside_checks = 0;
#pragma omp parallel num_threads(2)
    {
        interruption_point();
#pragma omp atomic
        outside_checks += checks;
    }
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(outside_checks, 0);
}

TEST(InterruptionTest, AnInterruptedEvolutionStopsBetweenGatesAndTheMachineRunsAgain) {
    QCircuit circuit;
    for (size_t q = 0; q < 6; ++q) circuit << H(q) << RZ(q, 0.1 * static_cast<double>(q + 1));
    CPUQVM<double> reference;
    reference.state().init_state(6, {});
    const auto expected = reference.evolve(circuit);

    CPUQVM<double> machine;
    machine.state().init_state(6, {});
    {
        checks = 0;
        checks_before_interrupt = 5;
        InterruptionScope scope(&interrupt_after_some_checks);
        EXPECT_THROW(machine.evolve(circuit), Interrupted);
        // Five checks pass under the limit of 5 and the sixth throws.
        EXPECT_EQ(checks, 6);
    }
    // The state is reset before running again, and the result must equal the uninterrupted
    // reference.
    machine.state().init_state(6, {});
    EXPECT_EQ(machine.evolve(circuit), expected);
}

}  // namespace
