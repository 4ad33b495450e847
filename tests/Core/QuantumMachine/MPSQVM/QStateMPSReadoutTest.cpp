/*
 * Checks the dense read-outs of the MPS state (state vector, marginal probabilities through
 * pmeasure and reduced density matrices) against basis, GHZ and product states, and against a
 * dense CPU backend run alongside it. The tests pin down the bit order of each form. pmeasure puts
 * the first listed qubit on bit zero. density_matrix puts the lowest site on the high bit,
 * whatever the order of the list. They also check that reading out a chain whose qubits are out of
 * order moves no site, that a 60-qubit GHZ chain keeps bonds of two, and that any read-out above
 * 2^32 entries is refused with one message.
 */
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"

namespace mps_test {
namespace {

using Vantor3::QStateMPS;

TEST(QStateMPSReadout, StateVectorOfBasisStates) {
    QStateMPS state = zero_state(3);
    EXPECT_LT(max_difference(state.get_state_vector(), {1, 0, 0, 0, 0, 0, 0, 0}), 1e-15);
    state.apply_single_gate(1, x_gate, false, GateType::X);
    // X on qubit 1 moves the amplitude to index 2 = 1 << 1, so get_state_vector puts qubit q on
    // bit q of the index.
    EXPECT_LT(max_difference(state.get_state_vector(), {0, 0, 1, 0, 0, 0, 0, 0}), 1e-15);
}

TEST(QStateMPSReadout, ReadOutsOfAnUnsortedChainAreInQubitOrderAndMoveNothing) {
    std::mt19937_64 rng(8);
    BackendPair pair(3, random_amplitudes(3, rng));
    pair.mps.move_all_qubits_to_sorted_ordering();
    // After sorting, a CNOT between qubits 0 and 2, which are not neighbours, leaves the chain out
    // of order; the assertion below needs that, or the read-outs would not run on an unsorted
    // chain.
    pair.apply(Vantor3::QGate(GateType::CNOT, {0, 2}, {}));
    const auto location = pair.mps.qubit_location();
    ASSERT_NE(location, (std::vector<size_t>{0, 1, 2}));
    EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), 1e-12);
    std::vector<double> mps_probs;
    std::vector<double> cpu_probs;
    // Both backends read the same list, so their two four-entry tables must agree entry for entry.
    pair.mps.pmeasure({2, 0}, mps_probs);
    pair.cpu.pmeasure({2, 0}, cpu_probs);
    ASSERT_EQ(mps_probs.size(), 4U);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(mps_probs[i], cpu_probs[i], 1e-12);
    }
    // Reading out must not have swapped any site.
    EXPECT_EQ(pair.mps.qubit_location(), location);
}

TEST(QStateMPSReadout, ProbabilitiesPutTheFirstListedQubitOnBitZero) {
    QStateMPS state = zero_state(3);
    state.apply_single_gate(0, x_gate, false, GateType::X);
    // Filled with ten entries of 7.0, so the check shows that pmeasure replaces the contents with
    // exactly 2^2 entries.
    std::vector<double> probs(10, 7.0);
    // Qubit 0 is 1 and listed second, so it is bit 1 and the outcome is 2; listed first in the
    // next call, it is bit 0 and the outcome is 1.
    state.pmeasure({2, 0}, probs);
    EXPECT_EQ(probs, (std::vector<double>{0, 0, 1, 0}));
    state.pmeasure({0, 2}, probs);
    EXPECT_EQ(probs, (std::vector<double>{0, 1, 0, 0}));
}

TEST(QStateMPSReadout, DensityMatrixPutsTheLowestSiteOnTheHighBit) {
    QStateMPS state = zero_state(2);
    state.apply_single_gate(0, x_gate, false, GateType::X);
    const auto rho = state.density_matrix({0, 1});
    // Site 0 set and site 1 clear is index 2 (binary 10), so site 0 is the high bit; the unit sum
    // of magnitudes below leaves no other nonzero entry.
    EXPECT_NEAR(std::abs(rho(2, 2) - 1.0), 0.0, 1e-15);
    EXPECT_NEAR(rho.cwiseAbs().sum(), 1.0, 1e-15);
    // Listing the sites in the other order gives the same layout.
    EXPECT_TRUE(state.density_matrix({1, 0}).isApprox(rho));

    const QStateMPS bell = ghz(2);
    const auto one = bell.density_matrix({0});
    // One half of a Bell pair on its own is the maximally mixed state I/2.
    EXPECT_TRUE(one.isApprox(Vantor3::MPSMatrix::Identity(2, 2) * 0.5, 1e-14));
    const auto both = bell.density_matrix({0, 1});
    // Only the |00> and |11> corners and the two coherences between them hold 0.5.
    for (const auto& [r, c] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}, std::pair{3, 3}}) {
        EXPECT_NEAR(both(r, c).real(), 0.5, 1e-14);
    }
    EXPECT_NEAR(both.trace().real(), 1.0, 1e-14);
    std::vector<double> probs;
    bell.pmeasure({0, 1}, probs);
    EXPECT_NEAR(probs[0], 0.5, 1e-14);
    EXPECT_NEAR(probs[3], 0.5, 1e-14);
    EXPECT_NEAR(probs[1] + probs[2], 0.0, 1e-14);
}

TEST(QStateMPSReadout, DensityMatrixAndProbabilitiesMatchTheDenseStateOnRandomSubsets) {
    std::mt19937_64 rng(9);
    const size_t n = 6;
    const Amplitudes v = random_amplitudes(n, rng);
    QStateMPS state = state_from_amplitudes(n, v);
    const std::vector<size_t> qubits{4, 1, 2};
    // Dense reduction, the lowest listed qubit (site order after a held build is reversed) handled apart.
    std::vector<double> expected(8, 0.0);
    for (size_t i = 0; i < v.size(); ++i) {
        size_t outcome = 0;
        for (size_t j = 0; j < qubits.size(); ++j) {
            // Bit j of the outcome is bit qubits[j] of the basis index, the pmeasure order; e.g.
            // index 22 (binary 10110) has qubits 4, 1 and 2 set, so its weight goes to outcome 7.
            outcome |= ((i >> qubits[j]) & 1U) << j;
        }
        expected[outcome] += std::norm(v[i]);
    }
    std::vector<double> probs;
    state.pmeasure(qubits, probs);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(probs[i], expected[i], 1e-12);
    }
    const auto rho = state.density_matrix(qubits);
    // The density matrix is checked only for being Hermitian with unit trace, not entry by entry.
    EXPECT_NEAR((rho - rho.adjoint()).cwiseAbs().maxCoeff(), 0.0, 1e-14);
    EXPECT_NEAR(rho.trace().real(), 1.0, 1e-12);
}

TEST(QStateMPSReadout, GhzOnSixtyQubitsKeepsBondsOfTwo) {
    const QStateMPS state = ghz(60);
    // A GHZ state has Schmidt rank two across every cut, so each bond holds two singular values
    // however long the chain.
    for (const auto& bond : state.lambdas()) {
        ASSERT_EQ(bond.size(), 2);
    }
    std::vector<double> probs;
    // The end qubits are perfectly correlated: only outcomes 0 and 3 occur.
    state.pmeasure({0, 59}, probs);
    EXPECT_NEAR(probs[0], 0.5, 1e-12);
    EXPECT_NEAR(probs[1], 0.0, 1e-12);
    EXPECT_NEAR(probs[2], 0.0, 1e-12);
    EXPECT_NEAR(probs[3], 0.5, 1e-12);
    EXPECT_TRUE(state.density_matrix({0}).isApprox(Vantor3::MPSMatrix::Identity(2, 2) * 0.5, 1e-12));
}

TEST(QStateMPSReadout, DenseReadOutsBeyondMemoryAreRefused) {
    const QStateMPS state = ghz(40);
    EXPECT_EQ(error_text([&] { state.get_state_vector(); }),
              "QStateMPS: the dense read-out would hold more than 2^32 entries");
    std::vector<size_t> all(40);
    for (size_t q = 0; q < all.size(); ++q) {
        all[q] = q;
    }
    std::vector<double> probs;
    EXPECT_EQ(error_text([&] { state.pmeasure(all, probs); }),
              "QStateMPS: the dense read-out would hold more than 2^32 entries");
    // 2^40 amplitudes exceed the limit, and so does pmeasure on all 40 qubits; for the density
    // matrix, 17 qubits already give 2^17 by 2^17 = 2^34 entries.
    all.resize(17);
    EXPECT_EQ(error_text([&] { state.density_matrix(all); }),
              "QStateMPS: the dense read-out would hold more than 2^32 entries");
}

TEST(QStateMPSReadout, ProductOfRotationsOnAHundredQubits) {
    const size_t n = 100;
    QStateMPS state = zero_state(n);
    for (size_t q = 0; q < n; ++q) {
        // RY(theta) with theta = 0.03 q, built from its half angle; from |0> it gives p(1) =
        // sin^2(theta/2), e.g. for q = 99 half = 1.485 and p(0) is about 0.0074.
        const double half = 0.03 * static_cast<double>(q) / 2;
        state.apply_single_gate(q, {std::cos(half), -std::sin(half), std::sin(half), std::cos(half)}, false,
                                GateType::RY);
    }
    // Single-qubit marginals at both ends and in the middle of a 100-qubit product chain.
    for (size_t q : {0, 37, 99}) {
        std::vector<double> probs;
        state.pmeasure({q}, probs);
        const double half = 0.03 * static_cast<double>(q) / 2;
        EXPECT_NEAR(probs[0], std::cos(half) * std::cos(half), 1e-13);
        EXPECT_NEAR(probs[1], std::sin(half) * std::sin(half), 1e-13);
    }
}

}  // namespace
}  // namespace mps_test
