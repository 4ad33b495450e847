/*
 * Calls each Weyl specialisation directly on a hand-built TwoQubitWeylDecomposition and checks how
 * it snaps the coordinates a, b and c, sets the flip and the global phase, and merges the local
 * factors. with_factors fixes k1_left and k1_right to ry(0.9) and rx(-0.4), so every merged factor
 * can be compared with a known product.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/TwoQubitWeylDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::TwoQubitWeylDecomposition;

namespace {

constexpr double pi = std::numbers::pi;

// Only the fields are set, with no decomposition run, so each specialisation sees exactly these
// coordinates and factors.
TwoQubitWeylDecomposition with_factors(double a, double b, double c, const Mat& k2_left,
                                       const Mat& k2_right) {
    TwoQubitWeylDecomposition w;
    w.a = a;
    w.b = b;
    w.c = c;
    w.k1_left = test_support::ry(0.9);
    w.k1_right = test_support::rx(-0.4);
    w.k2_left = k2_left;
    w.k2_right = k2_right;
    return w;
}

}  // namespace

TEST(WeylSpecialisations, IdentityClassMovesTheLaterFactorsIntoTheFirst) {
    // An a of 1e-6 lies close enough to the identity class to be snapped to exactly 0.
    TwoQubitWeylDecomposition w = with_factors(1e-6, 0, 0, test_support::rz(0.3), test_support::rx(0.2));
    w.IdEquivSpecialize();
    EXPECT_EQ(w.a, 0.0);
    // The k2 factors are multiplied onto the right of the k1 factors, and then k2 is reset to the
    // identity.
    EXPECT_LT(distance(w.k1_left, test_support::ry(0.9) * test_support::rz(0.3)), 1e-15);
    EXPECT_LT(distance(w.k1_right, test_support::rx(-0.4) * test_support::rx(0.2)), 1e-15);
    EXPECT_EQ(w.k2_left, Mat::Identity(2, 2));
    EXPECT_EQ(w.k2_right, Mat::Identity(2, 2));
}

TEST(WeylSpecialisations, SwapClassFromNonPositiveCFlips) {
    TwoQubitWeylDecomposition w = with_factors(pi / 4, pi / 4, 0, test_support::rz(0.3), test_support::rx(0.2));
    // With c = 0, the point is reached by flipping: flipped is set, a phase of pi/2 is added, and
    // c becomes pi/4.
    w.SWAPEquivSpecialize();
    EXPECT_TRUE(w.flipped);
    EXPECT_DOUBLE_EQ(w.global_phase, pi / 2);
    EXPECT_EQ(w.c, pi / 4);

    TwoQubitWeylDecomposition positive =
        with_factors(pi / 4, pi / 4, 0.1, test_support::rz(0.3), test_support::rx(0.2));
    positive.SWAPEquivSpecialize();
    EXPECT_FALSE(positive.flipped);
    EXPECT_EQ(positive.global_phase, 0.0);
    // Without a flip, k1_left takes k2_right (rx(0.2)) and not k2_left.
    EXPECT_LT(distance(positive.k1_left, test_support::ry(0.9) * test_support::rx(0.2)), 1e-15);
}

TEST(WeylSpecialisations, SnappedCoordinates) {
    // Coordinates that already meet the class condition come through unchanged.
    TwoQubitWeylDecomposition partial = with_factors(0.3, 0.3, 0.3, test_support::rz(0.3), test_support::rx(0.2));
    partial.PartialSWAPEquivSpecialize();
    EXPECT_DOUBLE_EQ(partial.a, 0.3);
    EXPECT_DOUBLE_EQ(partial.c, 0.3);

    TwoQubitWeylDecomposition mirrored = with_factors(0.5, 0.3, -0.3, test_support::rz(0.3), test_support::rx(0.2));
    mirrored.fSimabmbEquivSpecialize();
    EXPECT_DOUBLE_EQ(mirrored.a, 0.5);
    EXPECT_DOUBLE_EQ(mirrored.b, 0.3);
    EXPECT_DOUBLE_EQ(mirrored.c, -0.3);

    TwoQubitWeylDecomposition general = with_factors(0.5, 0.3, 0.1, test_support::rz(0.3), test_support::rx(0.2));
    // The general case leaves the local factors untouched.
    general.GeneralSpecialize();
    EXPECT_EQ(general.k2_left, test_support::rz(0.3));
}
