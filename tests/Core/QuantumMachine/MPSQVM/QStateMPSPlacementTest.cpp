/*
 * Checks how QStateMPS builds and rearranges its chain of sites and bonds. expect_invariants gives
 * the shape the chain must keep after every build or move. The tests cover the product state,
 * building from held amplitudes or from a matrix, copying another chain, moving and swapping
 * qubits between sites, and contracting a run of sites into one tensor. Wherever only the
 * placement should change, the amplitudes are compared before and after.
 */
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"

namespace mps_test {
namespace {

using Vantor3::QStateMPS;

// A state whose five sites hold distinguishable qubits: qubit q rotated by its own angle.
QStateMPS labelled_state(size_t n) {
    QStateMPS state = zero_state(n);
    for (size_t q = 0; q < n; ++q) {
        // Each qubit gets its own angle 0.2 (q + 1), so a qubit placed on the wrong site changes
        // the amplitudes.
        const double c = std::cos(0.2 * static_cast<double>(q + 1));
        const double s = std::sin(0.2 * static_cast<double>(q + 1));
        state.apply_single_gate(q, {c, -s, s, c}, false, GateType::RY);
    }
    return state;
}

void expect_invariants(const QStateMPS& state) {
    const size_t n = state.qubits_num();
    ASSERT_EQ(state.gammas().size(), n);
    ASSERT_EQ(state.lambdas().size(), n - 1);
    for (size_t s = 0; s < n; ++s) {
        EXPECT_EQ(state.qubit_location()[state.qubit_ordering()[s]], s);
        const auto& entries = state.gammas()[s].matrices;
        ASSERT_EQ(entries.size(), 2U);
        // A site's matrices have as many rows as the bond to its left and as many columns as the
        // bond to its right, with 1 at either end of the chain.
        const Eigen::Index rows = s == 0 ? 1 : state.lambdas()[s - 1].size();
        const Eigen::Index columns = s + 1 == n ? 1 : state.lambdas()[s].size();
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.rows(), rows) << "site " << s;
            EXPECT_EQ(entry.cols(), columns) << "site " << s;
        }
    }
    for (const auto& bond : state.lambdas()) {
        EXPECT_TRUE(std::is_sorted(bond.data(), bond.data() + bond.size(), std::greater<>()));
        // Bond values run from largest down, and none may fall to the cut.
        EXPECT_GT(bond.minCoeff(), Vantor3::mps_singular_value_cut);
    }
}

TEST(QStateMPSInit, TheProductStateHasUnitSitesAndBonds) {
    for (size_t n : {1, 3}) {
        const QStateMPS state = zero_state(n);
        expect_invariants(state);
        for (const auto& site : state.gammas()) {
            // Each site of the product state holds 1 for |0> and 0 for |1>; with n = 1 there are
            // no bonds.
            EXPECT_EQ(site.matrices[0](0, 0), Complex(1));
            EXPECT_EQ(site.matrices[1](0, 0), Complex(0));
        }
        for (const auto& bond : state.lambdas()) {
            EXPECT_EQ(bond, Vantor3::MPSLambda::Ones(1));
        }
    }
}

TEST(QStateMPSInit, HeldAmplitudesAreCheckedForNormAndCount) {
    QStateMPS state;
    state.set_qubits_num(2);
    // Four amplitudes of a give a squared norm of 1 + 2e-6, which is refused; b gives 1 + 5e-7,
    // which is accepted, so the accepted deviation lies between the two.
    const double a = std::sqrt((1.0 + 2e-6) / 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { state.init_state(2, {a, a, a, a}); }), "state error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("init_state state error"), std::string::npos);
    // A refused vector is not held.
    EXPECT_TRUE(state.held_state().empty());
    EXPECT_FALSE(state.holding_init_state());
    const double b = std::sqrt((1.0 + 5e-7) / 4);
    state.init_state(2, {b, b, b, b});
    EXPECT_EQ(state.held_state(), (Amplitudes{b, b, b, b}));
    EXPECT_TRUE(state.holding_init_state());
    // A refused vector leaves what was held.
    testing::internal::CaptureStderr();
    // Three amplitudes cannot fill two qubits, and a NaN entry is refused too.
    EXPECT_EQ(error_text([&] { state.init_state(2, {1, 0, 0}); }), "state error");
    EXPECT_EQ(error_text([&] { state.init_state(1, {std::nan(""), 1}); }), "state error");
    EXPECT_EQ(state.held_state(), (Amplitudes{b, b, b, b}));
    // Held amplitudes of another qubit count than the owner set.
    state.init_state(1, {0, 1});
    state.set_qubits_num(2);
    // The held vector is for one qubit but the state's qubit count is now 2, so building refuses;
    // a qubit count of 0 is refused as well.
    EXPECT_EQ(error_text([&] { state.init_state(); }), "state error");
    state.set_qubits_num(0);
    EXPECT_EQ(error_text([&] { state.init_state(); }), "state error");
    // Discards what the refused calls printed.
    testing::internal::GetCapturedStderr();
}

TEST(QStateMPSInit, HeldAmplitudesBuildTheChainWithReversedPlacement) {
    QStateMPS state;
    state.set_qubits_num(2);
    state.init_state(2, {M_SQRT1_2, 0, 0, M_SQRT1_2});
    state.init_state();
    expect_invariants(state);
    ASSERT_EQ(state.lambdas()[0].size(), 2);
    EXPECT_NEAR(state.lambdas()[0][0], M_SQRT1_2, 1e-15);
    EXPECT_NEAR(state.lambdas()[0][1], M_SQRT1_2, 1e-15);
    // Building from held amplitudes puts qubit 1 on site 0 and qubit 0 on site 1; the Bell vector
    // gives the bond two values of 1/sqrt2.
    EXPECT_EQ(state.qubit_ordering(), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(state.qubit_location(), (std::vector<size_t>{1, 0}));

    state.init_state(2, {0, 1, 0, 0});
    state.init_state();
    // {0, 1, 0, 0} is a product state, so the bond shrinks to a single value of 1.
    EXPECT_EQ(state.lambdas()[0].size(), 1);
    EXPECT_NEAR(state.lambdas()[0][0], 1.0, 1e-15);
    EXPECT_LT(max_difference(state.get_state_vector(), {0, 1, 0, 0}), 1e-15);

    // An empty held vector builds |00>.
    state.init_state(2, {});
    state.init_state();
    EXPECT_LT(max_difference(state.get_state_vector(), {1, 0, 0, 0}), 1e-15);
}

TEST(QStateMPSInit, OneHeldQubitIsOneSiteOfItsTwoAmplitudes) {
    QStateMPS state;
    state.set_qubits_num(1);
    state.init_state(1, {0.6, Complex(0, 0.8)});
    state.init_state();
    expect_invariants(state);
    EXPECT_LT(max_difference(state.get_state_vector(), {0.6, Complex(0, 0.8)}), 1e-15);
}

TEST(QStateMPSInit, AFailedSplitOfAMatrixReportsAndKeepsTheChain) {
    QStateMPS state = labelled_state(3);
    const Amplitudes before = state.get_state_vector();
    testing::internal::CaptureStderr();
    // An all-zero 1x8 matrix has no singular value to keep, so the split throws and the chain, its
    // amplitudes and the qubit count stay as they were.
    EXPECT_EQ(error_text([&] { state.init_matrix_state(3, Vantor3::MPSMatrix::Zero(1, 8)); }), "svd error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("init_matrix_state svd error"), std::string::npos);
    EXPECT_EQ(state.get_state_vector(), before);
    EXPECT_EQ(state.qubits_num(), 3U);
}

TEST(QStateMPSInit, ACopyTakesTheChainButNotTheHeldAmplitudes) {
    QStateMPS source = labelled_state(3);
    source.change_qubits_location(0, 2);
    QStateMPS copy;
    copy.set_qubits_num(1);
    copy.init_state(1, {0, 1});
    copy.init_state(source);
    EXPECT_EQ(copy.qubit_ordering(), source.qubit_ordering());
    EXPECT_EQ(copy.get_state_vector(), source.get_state_vector());
    // The copy's held amplitudes {0, 1} survive; only the chain and its placement are taken, and
    // copying from itself leaves the state intact.
    EXPECT_EQ(copy.held_state(), (Amplitudes{0, 1}));
    copy.init_state(copy);
    EXPECT_EQ(copy.get_state_vector(), source.get_state_vector());
}

TEST(QStateMPSPlacement, MovesAndSwapsPlaceTheQubitsAsDescribed) {
    QStateMPS moved = labelled_state(5);
    moved.change_qubits_location(4, 1);
    // The qubit on site 4 goes to site 1 and sites 1 to 3 shift right by one; the swap exchanges
    // sites 0 and 3 and leaves the rest.
    EXPECT_EQ(moved.qubit_ordering(), (std::vector<size_t>{0, 4, 1, 2, 3}));
    QStateMPS swapped = labelled_state(5);
    swapped.swap_qubits_location(0, 3);
    EXPECT_EQ(swapped.qubit_ordering(), (std::vector<size_t>{3, 1, 2, 0, 4}));

    QStateMPS centred = labelled_state(9);
    std::vector<size_t> sorted;
    std::vector<size_t> targets;
    centred.centralize_and_sort_qubits({7, 1, 4}, sorted, targets);
    // The listed qubits come back sorted and are gathered into a run around the middle one: qubit
    // 4 stays on site 4, with 1 on site 3 and 7 on site 5.
    EXPECT_EQ(sorted, (std::vector<size_t>{1, 4, 7}));
    EXPECT_EQ(targets, (std::vector<size_t>{3, 4, 5}));
    EXPECT_EQ(centred.qubit_location()[1], 3U);
    EXPECT_EQ(centred.qubit_location()[4], 4U);
    EXPECT_EQ(centred.qubit_location()[7], 5U);

    QStateMPS right_end = labelled_state(6);
    std::vector<size_t> scratch{0, 1, 2, 3, 4, 5};
    std::vector<size_t> run(2);
    right_end.move_qubits_to_right_end({5, 2}, run, scratch);
    EXPECT_EQ(run, (std::vector<size_t>{4, 5}));
    // Qubit 5 ends on site 4 and qubit 2 on site 5, in the listed order with the last at the right
    // end, while the other qubits keep their relative order; run receives the two end sites.
    EXPECT_EQ(right_end.qubit_ordering(), (std::vector<size_t>{0, 1, 3, 4, 5, 2}));
}

TEST(QStateMPSPlacement, SortingAfterAHeldBuildKeepsTheAmplitudes) {
    std::mt19937_64 rng(11);
    const Amplitudes v = random_amplitudes(5, rng);
    QStateMPS state;
    state.set_qubits_num(5);
    state.init_state(5, v);
    state.init_state();
    // The held build leaves the placement reversed, so sorting moves every qubit and the
    // amplitudes must survive it.
    state.move_all_qubits_to_sorted_ordering();
    EXPECT_EQ(state.qubit_location(), (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_LT(max_difference(state.get_state_vector(), v), 1e-12);
}

TEST(QStateMPSPlacement, RandomPlacementOperationsKeepTheInvariantsAndTheState) {
    for (unsigned seed = 0; seed < 12; ++seed) {
        std::mt19937_64 rng(seed);
        const size_t n = 3 + seed % 5;
        const Amplitudes v = random_amplitudes(n, rng);
        QStateMPS state = state_from_amplitudes(n, v);
        std::uniform_int_distribution<size_t> site(0, n - 1);
        for (int step = 0; step < 12; ++step) {
            const size_t a = site(rng);
            size_t b = site(rng);
            // Equal draws are pushed to the next site, since a swap of a site with itself is
            // refused.
            if (b == a) {
                b = (a + 1) % n;
            }
            // The four placement operations are applied in turn, and after each one the invariants
            // and the amplitudes are checked.
            switch (step % 4) {
                case 0:
                    state.swap_qubits_location(a, b);
                    break;
                case 1:
                    state.change_qubits_location(a, b);
                    break;
                case 2: {
                    std::vector<size_t> sorted;
                    std::vector<size_t> targets;
                    state.centralize_and_sort_qubits({a, b}, sorted, targets);
                    break;
                }
                default: {
                    std::vector<size_t> scratch(n);
                    for (size_t s = 0; s < n; ++s) {
                        scratch[s] = s;
                    }
                    std::vector<size_t> targets(2);
                    state.move_qubits_to_right_end({a, b}, targets, scratch);
                }
            }
            expect_invariants(state);
            ASSERT_LT(max_difference(state.get_state_vector(), v), 1e-10)
                << "seed " << seed << " step " << step;
        }
    }
}

TEST(QStateMPSPlacement, TheWholeRunContractsToTheAmplitudesWithTheFirstSiteMostSignificant) {
    const QStateMPS zero = zero_state(3);
    const auto tensor = zero.convert_qstate_to_mps_form(0, 2);
    ASSERT_EQ(tensor.matrices.size(), 8U);
    for (size_t e = 0; e < 8; ++e) {
        // Contracting sites 0 to 2 gives one 1x1 matrix per basis index; for |000> only index 0 is
        // 1.
        EXPECT_EQ(tensor.matrices[e](0, 0), Complex(e == 0 ? 1 : 0));
    }
    QStateMPS one = zero_state(3);
    one.apply_single_gate(0, {0, 1, 1, 0}, false, GateType::X);
    // X on qubit 0 makes the state index 4, binary 100, so site 0 is the most significant bit.
    EXPECT_EQ(one.convert_qstate_to_mps_form(0, 2).matrices[4](0, 0), Complex(1));
}

TEST(QStateMPSPlacement, BadSitesAreRefused) {
    QStateMPS state = labelled_state(3);
    // A swap needs two different sites, site 3 is outside a three-qubit chain, and a
    // default-constructed state has no chain to read.
    EXPECT_EQ(error_text([&] { state.swap_qubits_location(1, 1); }),
              "QStateMPS: a swap needs two different sites");
    EXPECT_EQ(error_text([&] { state.change_qubits_location(0, 3); }),
              "QStateMPS: a site index is not below the qubit count");
    QStateMPS empty;
    EXPECT_EQ(error_text([&] { empty.get_state_vector(); }),
              "QStateMPS: the chain is not initialised for its qubit count; call init_state() first");
}

}  // namespace
}  // namespace mps_test
