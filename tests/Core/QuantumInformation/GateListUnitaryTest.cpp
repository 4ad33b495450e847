/*
 * Tests `gate_list_unitary`, which multiplies a list of gates into one matrix over a given block
 * of qubits. It is compared with the reference product from the test support, on random lists.
 * `make_local_gate` and `apply_local_gate` are checked the same way with bit positions reversed.
 * An empty list gives the identity, and a qubit outside the block or a gate controlled by its own
 * target is refused with the messages shown.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Support/Assertions.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumInformation/GateListUnitary.h"

namespace {

using namespace Vantor3;
using namespace Vantor3::QuantumInformation;
using test_support::Qubits;
using test_support::matrices_near;

TEST(GateListUnitary, RandomListsEqualTheTextbookProduct) {
    // Fixed seeds make the random trials repeat exactly from run to run.
    std::mt19937_64 rng(2027);
    for (int trial = 0; trial < 30; ++trial) {
        const std::vector<QGate> gates =
            test_support::random_gates(rng, 4, 12, {.wide = true, .projectors = true});
        // The block is exactly the qubits the gates use, so every qubit of a gate is listed and
        // the refusal path is not taken.
        const Qubits in_use = test_support::qubits_in_use(gates);
        EXPECT_TRUE(
            matrices_near(gate_list_unitary(gates, in_use), test_support::unitary(gates, in_use), 1e-12))
            << trial;
    }
}

// A block's bit positions need not follow the qubit order: here they run against it.
TEST(GateListUnitary, LaidOutGatesFollowAnyPositionMap) {
    std::mt19937_64 rng(7);
    const size_t n = 3;
    // Maps qubit q to bit position n-1-q, so on 3 qubits 0↔2 swap and 1 stays. The reference below
    // is given the qubit list {2,1,0} to match.
    const auto reversed = [&](size_t qubit) { return n - 1 - qubit; };
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<QGate> gates = test_support::random_gates(rng, n, 8, {.wide = true});
        // The reference reads a wide oracle in the order of its bit positions, which here runs against the
        // qubit order the oracle is written in.
        std::erase_if(gates, [](const QGate& gate) {
            return gate.gate_type() == GateType::ORACLE && gate.target_qubits().size() >= 3;
        });
        const Eigen::VectorXcd start = test_support::random_state(n, rng);
        // The state vector is copied out and updated in place, gate by gate, then read back
        // through an `Eigen::Map` without another copy.
        std::vector<std::complex<double>> state(start.data(), start.data() + start.size());
        for (const QGate& gate : gates) {
            apply_local_gate(state, n, make_local_gate(gate, reversed));
        }
        const Eigen::VectorXcd expected = test_support::apply(gates, {2, 1, 0}, start);
        const Eigen::VectorXcd actual = Eigen::Map<Eigen::VectorXcd>(state.data(), start.size());
        EXPECT_TRUE(matrices_near(actual, expected, 1e-12)) << trial;
    }
}

TEST(GateListUnitary, NoGatesGiveTheIdentity) {
    // No gates over two qubits give the 4x4 identity. An empty block gives the 1x1 identity (2^0 =
    // 1).
    EXPECT_TRUE(matrices_near(gate_list_unitary({}, {3, 5}), Eigen::MatrixXcd::Identity(4, 4)));
    EXPECT_TRUE(matrices_near(gate_list_unitary({}, {}), Eigen::MatrixXcd::Identity(1, 1)));
}

TEST(GateListUnitary, UnlistedQubitIsRefused) {
    // Qubit 3 of the CNOT is not in {0,1}, so the block has no position for it.
    EXPECT_EQ(test_support::error_text([] {
                  gate_list_unitary({CNOT(0, 3)}, {0, 1});
              }),
              "Error: qubit 3 of a gate is not among the block's qubits.");
}

TEST(GateListUnitary, GateControlledByItsOwnTargetIsRefused) {
    EXPECT_EQ(test_support::error_text([] {
                  // X with qubit 1 as both target and control lists the same position twice, which
                  // is refused.
                  gate_list_unitary({QGate(GateType::X, {1}, {1}, {})}, {0, 1});
              }),
              "Repeated qubit positions found.");
}

}  // namespace
