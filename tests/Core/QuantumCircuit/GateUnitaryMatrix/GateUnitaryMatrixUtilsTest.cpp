/*
 * Tests the controlled-matrix builders of GateUnitaryMatrixUtils against projector constructions
 * from test_support, the messages and stderr lines of refused shapes and repeated qubits, and the
 * generation of binary strings with free digits. For multi-controlled matrices the expected
 * operator lives on the distinct listed qubits only, each renumbered by its rank in ascending
 * order.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrixUtils.h"
#include "Support/ErrorCapture.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"

using namespace Vantor3::GateUnitaryMatrixUtils;
using test_support::Mat;
using test_support::matrices_near;
using Qubits = std::vector<size_t>;

TEST(ControlledUnitaryMatrices, ControlOnHighOrLowBit) {
    const Mat u = test_support::random_unitary(1, 3);
    // get_controlled_unitary controls with the high bit 1 and acts on bit 0; the inverse form
    // swaps the roles.
    EXPECT_TRUE(
        matrices_near(get_controlled_unitary(u), test_support::controlled(test_support::on(2, {{0, u}}), {1}, 2)));
    EXPECT_TRUE(matrices_near(get_inverse_controlled_unitary(u),
                              test_support::controlled(test_support::on(2, {{1, u}}), {0}, 2)));
    // Rows as written: basis 1 and 3 swap, so X flips bit 1 where bit 0 is 1.
    Mat inverse_cnot(4, 4);
    inverse_cnot << 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0;
    EXPECT_TRUE(matrices_near(get_inverse_controlled_unitary(test_support::pauli_x()), inverse_cnot, 0.0));
}

TEST(MultiControlledUnitary, MatchesProjectorConstructionForAnyListOrder) {
    struct Case {
        Qubits controls;
        Qubits targets;
    };
    const std::vector<Case> cases = {
        {{}, {3}},     {{}, {5, 2}},  {{0}, {1}},    {{1}, {0}},          {{2, 0}, {1}},
        {{0, 2}, {1}}, {{4}, {1, 3}}, {{3}, {4, 1}}, {{5, 0}, {3, 1, 4}}, {{7, 2, 5}, {6}},
    };
    unsigned seed = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("controls {} targets {}", c.controls, c.targets));
        const Mat u = test_support::random_unitary(static_cast<int>(c.targets.size()), seed++);
        Qubits all = c.controls;
        all.insert(all.end(), c.targets.begin(), c.targets.end());
        std::sort(all.begin(), all.end());
        // The library sees only the listed qubits, packed by rank: for controls {5,0} and targets
        // {3,1,4}, all is {0,1,3,4,5}, the controls get ranks {4,0} and the targets ranks {1,2,3}.
        auto rank = [&](size_t q) {
            return static_cast<int>(std::find(all.begin(), all.end(), q) - all.begin());
        };
        // U is written over the targets in ascending order, whatever their order in the list.
        Qubits sorted_targets = c.targets;
        std::sort(sorted_targets.begin(), sorted_targets.end());
        std::vector<int> target_ranks;
        std::vector<int> control_ranks;
        for (size_t t : sorted_targets) target_ranks.push_back(rank(t));
        for (size_t q : c.controls) control_ranks.push_back(rank(q));
        // n counts distinct qubits, so the expected matrix has side 2^n whatever the largest qubit
        // number.
        const int n = static_cast<int>(all.size());
        const Mat expected =
            test_support::controlled(test_support::on_qubits(u, target_ranks, n), control_ranks, n);
        EXPECT_TRUE(matrices_near(get_multi_controlled_unitary(u, c.controls, c.targets), expected));
    }
}

TEST(MultiControlledUnitary, TwoControlsAroundTheTargetTouchOnlyRowsFiveAndSeven) {
    const Mat u = test_support::random_unitary(1, 8);
    // Controls 0 and 2 around target 1 on three qubits: only indices 5 (101) and 7 (111) have both
    // controls set, differing in bit 1, so u fills those four entries and the rest stays identity.
    Mat expected = Mat::Identity(8, 8);
    expected(5, 5) = u(0, 0);
    expected(5, 7) = u(0, 1);
    expected(7, 5) = u(1, 0);
    expected(7, 7) = u(1, 1);
    EXPECT_TRUE(matrices_near(get_multi_controlled_unitary(u, {2, 0}, {1}), expected, 0.0));
    // The same matrix for either control order, exactly.
    EXPECT_TRUE(matrices_near(get_multi_controlled_unitary(u, {0, 2}, {1}), expected, 0.0));
}

TEST(MultiControlledUnitaryErrors, BadShapesAndRepeatedQubitsAreRefused) {
    struct Case {
        Mat u;
        Qubits controls;
        Qubits targets;
        std::string message;
    };
    // A 2x3 matrix is reported as not square rather than by side, and repeats count across
    // controls and targets together, the message naming the repeated qubit.
    const std::vector<Case> cases = {
        {Mat::Identity(2, 3), {}, {0}, "matrix U not square"},
        {Mat::Identity(4, 4), {1}, {0}, "matrix U of side 4 does not act on 1 target qubits"},
        {Mat::Identity(3, 3), {}, {0}, "matrix U of side 3 does not act on 1 target qubits"},
        {Mat::Identity(2, 2), {}, {0, 1}, "matrix U of side 2 does not act on 2 target qubits"},
        {Mat::Identity(2, 2), {1}, {1}, "qubit 1 is given more than once among controls and targets"},
        {Mat::Identity(2, 2), {4, 2, 4}, {0}, "qubit 4 is given more than once among controls and targets"},
        {Mat::Identity(4, 4), {}, {3, 3}, "qubit 3 is given more than once among controls and targets"},
    };
    for (const Case& c : cases) {
        auto [error_thrown, error, captured] =
            test_support::failure_of([&] { get_multi_controlled_unitary(c.u, c.controls, c.targets); });
        EXPECT_EQ(error, c.message);
        // rfind at position 0 tests that standard error begins with the source file name.
        EXPECT_EQ(captured.rfind("GateUnitaryMatrixUtils.cpp ", 0), 0u) << captured;
        EXPECT_NE(captured.find(" get_multi_controlled_unitary " + c.message + "\n"), std::string::npos)
            << captured;
    }
    // A 1x1 matrix with no qubits is refused too; its stderr is captured only to keep it out of
    // the test output.
    testing::internal::CaptureStderr();
    EXPECT_THROW(get_multi_controlled_unitary(Mat::Identity(1, 1), {}, {}), std::invalid_argument);
    testing::internal::GetCapturedStderr();
}

TEST(BinarySeries, FreeDigitsRunThroughEveryValueInOrder) {
    // Each '0' is a free digit running over 0 and 1, the last fastest; '1' and other characters
    // stay as written, and an empty pattern yields itself once.
    EXPECT_EQ(generateBinarySeries("010"), (std::vector<std::string>{"010", "011", "110", "111"}));
    EXPECT_EQ(generateBinarySeries("11"), (std::vector<std::string>{"11"}));
    EXPECT_EQ(generateBinarySeries(""), (std::vector<std::string>{""}));
    EXPECT_EQ(generateBinarySeries("x0"), (std::vector<std::string>{"x0", "x1"}));

    std::vector<std::string> out = {"kept"};
    // generateCombinations appends to out; starting at depth 1 of positions {2,0}, only position 0
    // varies.
    generateCombinations("000", {2, 0}, 1, out);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "000", "100"}));
}

TEST(BinarySeries, OutOfRangeDepthOrPositionIsRefused) {
    std::vector<std::string> out;
    // Depth 2 or -1 with a one-position list, and position 5 in a two-character pattern, throw
    // invalid_argument without appending anything.
    EXPECT_THROW(generateCombinations("00", {0}, 2, out), std::invalid_argument);
    EXPECT_THROW(generateCombinations("00", {0}, -1, out), std::invalid_argument);
    EXPECT_THROW(generateCombinations("00", {5}, 0, out), std::invalid_argument);
    EXPECT_TRUE(out.empty());
}
