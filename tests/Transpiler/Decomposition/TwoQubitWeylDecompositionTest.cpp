/*
 * Splits each two-qubit unitary as e^(i global_phase) times (k1_left kron k1_right),
 * interaction(a, b, c) and (k2_left kron k2_right). The coordinates must lie in the chamber a <=
 * pi/4, b <= a, |c| <= b. Tests cover rebuilding for Haar samples, exact coordinates of named
 * gates, invariance under local gates, and rebuild fidelity near degenerate classes and chamber
 * faces. They also check bit-identical results across runs and threads, refusal of other shapes,
 * and the static helpers for diagonalisation, closeness, partial swaps, angle reduction, the magic
 * basis and chamber reordering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/TwoQubitWeylDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::TwoQubitWeylDecomposition;

namespace {

constexpr double pi = std::numbers::pi;

// Multiplies the parts back together in the constructor's factor order; the plain distance of this
// product to the input checks the global phase as well.
Mat rebuilt(const TwoQubitWeylDecomposition& w) {
    return std::polar(1.0, w.global_phase) * kron(w.k1_left, w.k1_right) * interaction(w.a, w.b, w.c) *
           kron(w.k2_left, w.k2_right);
}

Mat random_local(std::mt19937_64& engine) { return kron(haar_unitary(2, engine), haar_unitary(2, engine)); }

// The chamber bounds with 1e-13 slack: a <= pi/4, b <= a and |c| <= b, so c may be negative.
void expect_in_chamber(const TwoQubitWeylDecomposition& w) {
    EXPECT_LE(w.a, pi / 4 + 1e-13);
    EXPECT_LE(w.b, w.a + 1e-13);
    EXPECT_LE(std::abs(w.c), w.b + 1e-13);
}

Mat cnot() {
    Mat m = Mat::Zero(4, 4);
    m(0, 0) = m(1, 1) = m(2, 3) = m(3, 2) = 1;
    return m;
}

// Exchanges |01> and |10> and fixes |00> and |11>.
Mat swap_gate() {
    Mat m = Mat::Zero(4, 4);
    m(0, 0) = m(1, 2) = m(2, 1) = m(3, 3) = 1;
    return m;
}

// iSWAP is the swap with i on its two exchanged entries.
Mat iswap() {
    Mat m = swap_gate();
    m(1, 2) = m(2, 1) = Complex(0, 1);
    return m;
}

// Exact == on every double and matrix, so a difference in the last bit of any entry makes the
// results differ.
bool same_bits(const TwoQubitWeylDecomposition& x, const TwoQubitWeylDecomposition& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.global_phase == y.global_phase &&
           x.k1_left == y.k1_left && x.k1_right == y.k1_right && x.k2_left == y.k2_left &&
           x.k2_right == y.k2_right;
}

}  // namespace

// All 2000 Haar samples must rebuild to 1e-12 including phase and land inside the chamber.
TEST(TwoQubitWeylDecomposition, HaarUnitariesRebuildWithPhaseInsideTheChamber) {
    std::mt19937_64 engine(2026);
    for (int trial = 0; trial < 2000; ++trial) {
        const Mat u = haar_unitary(4, engine);
        const TwoQubitWeylDecomposition w(u, 1e-15);
        ASSERT_LT(distance(rebuilt(w), u), 1e-12) << "trial " << trial;
        expect_in_chamber(w);
    }
}

// The identity gives exact zero coordinates and identity k2 factors. SWAP gives exactly pi/4 for
// all three and identity k2. CNOT gives a within 1e-14 of pi/4 and b and c exactly 0.
TEST(TwoQubitWeylDecomposition, KnownGatesHaveTheirCoordinates) {
    const TwoQubitWeylDecomposition id(Mat::Identity(4, 4), 1e-15);
    EXPECT_EQ(id.a, 0.0);
    EXPECT_EQ(id.b, 0.0);
    EXPECT_EQ(id.c, 0.0);
    EXPECT_EQ(id.k2_left, Mat::Identity(2, 2));
    EXPECT_EQ(id.k2_right, Mat::Identity(2, 2));
    EXPECT_LT(distance(std::polar(1.0, id.global_phase) * kron(id.k1_left, id.k1_right), Mat::Identity(4, 4)),
              1e-14);

    const TwoQubitWeylDecomposition swap(swap_gate(), 1e-15);
    EXPECT_EQ(swap.a, pi / 4);
    EXPECT_EQ(swap.b, pi / 4);
    EXPECT_EQ(swap.c, pi / 4);
    EXPECT_EQ(swap.k2_left, Mat::Identity(2, 2));
    EXPECT_EQ(swap.k2_right, Mat::Identity(2, 2));
    EXPECT_LT(distance(rebuilt(swap), swap_gate()), 1e-14);

    const TwoQubitWeylDecomposition controlled(cnot(), 1e-15);
    EXPECT_NEAR(controlled.a, pi / 4, 1e-14);
    EXPECT_EQ(controlled.b, 0.0);
    EXPECT_EQ(controlled.c, 0.0);
    EXPECT_LT(distance(rebuilt(controlled), cnot()), 1e-14);
}

// Random local gates on both sides must move none of a, b or c by more than 1e-9.
TEST(TwoQubitWeylDecomposition, CoordinatesIgnoreLocalFactors) {
    std::mt19937_64 engine(7);
    for (int trial = 0; trial < 100; ++trial) {
        const Mat u = haar_unitary(4, engine);
        const TwoQubitWeylDecomposition plain(u, 1e-15);
        const TwoQubitWeylDecomposition dressed(random_local(engine) * u * random_local(engine), 1e-15);
        EXPECT_NEAR(plain.a, dressed.a, 1e-9);
        EXPECT_NEAR(plain.b, dressed.b, 1e-9);
        EXPECT_NEAR(plain.c, dressed.c, 1e-9);
    }
}

// Special classes dressed with random local gates and nudged by exp(i eps H): the snapping may move the
// coordinates by up to about 3e-5, so the rebuilt matrix is held to the average gate fidelity the
// closeness test guarantees rather than entry by entry.
TEST(TwoQubitWeylDecomposition, NearDegenerateInputsRebuildWithinTheSnappingFidelity) {
    // Ten classes: identity, CNOT, SWAP, iSWAP, and interaction points where two or more
    // coordinates are equal in size or sit at pi/4.
    const Mat special[] = {Mat::Identity(4, 4),
                           cnot(),
                           swap_gate(),
                           iswap(),
                           interaction(0.3, 0.3, 0.3),
                           interaction(0.3, 0.3, -0.3),
                           interaction(0.5, 0.2, 0.2),
                           interaction(0.5, 0.2, -0.2),
                           interaction(pi / 4, pi / 4, 0.1),
                           interaction(0.4, 0.4, 0.1)};
    std::mt19937_64 engine(99);
    // eps = 0 leaves the dressed special gate exact; larger eps moves it off its class by up to
    // 1e-6.
    for (const double eps : {0.0, 1e-15, 1e-12, 1e-9, 1e-6}) {
        for (const Mat& gate : special) {
            for (int trial = 0; trial < 10; ++trial) {
                const Mat u =
                    random_local(engine) * gate * random_local(engine) * small_perturbation(4, eps, engine);
                const TwoQubitWeylDecomposition w(u, 1e-15);
                const Mat r = rebuilt(w);
                // 1.01e-9 is the fidelity bound that the closeness test allows when it snaps to a
                // special class.
                EXPECT_LT(infidelity(r, u), 1.01e-9) << "eps " << eps;
                // The phase correction keeps the global phase right too, to the size of the snap.
                EXPECT_LT(distance(r, u), 1e-4) << "eps " << eps;
                expect_in_chamber(w);
            }
        }
    }
}

// Twelve points on faces, edges and corners of the chamber. Each is shifted by 0 or +-1e-14 in a
// and in c, giving nine inputs per point between random local gates.
TEST(TwoQubitWeylDecomposition, PointsOnAndBesideTheChamberFacesRebuild) {
    const double offsets[] = {0.0, 1e-14, -1e-14};
    const double faces[][3] = {
        {pi / 4, 0.3, 0.1},       {0.5, 0.3, 0.3},           {0.5, 0.3, -0.3}, {0.5, 0.3, 0.0},
        {0.5, 0.5, 0.1},          {pi / 4, pi / 4, 0.2},     {pi / 4, 0, 0},   {0, 0, 0},
        {pi / 4, pi / 4, pi / 4}, {pi / 4, pi / 4, -pi / 4}, {0.6, 0.6, 0.6},  {0.6, 0.0, 0.0}};
    std::mt19937_64 engine(5);
    for (const auto& face : faces) {
        for (const double da : offsets) {
            for (const double dc : offsets) {
                const Mat u = random_local(engine) * interaction(face[0] + da, face[1], face[2] + dc) *
                              random_local(engine);
                const TwoQubitWeylDecomposition w(u, 1e-15);
                EXPECT_LT(infidelity(rebuilt(w), u), 1.01e-9);
                EXPECT_LT(distance(rebuilt(w), u), 1e-4);
                expect_in_chamber(w);
            }
        }
    }
}

// 64 Haar samples plus CNOT and iSWAP must decompose to bit-identical results on 20 serial reruns
// and in 8 concurrent threads.
TEST(TwoQubitWeylDecomposition, SameInputGivesBitIdenticalFactorsOnEveryRunAndThread) {
    std::mt19937_64 engine(3);
    std::vector<Mat> inputs;
    for (int k = 0; k < 64; ++k) inputs.push_back(haar_unitary(4, engine));
    inputs.push_back(cnot());
    inputs.push_back(iswap());
    std::vector<TwoQubitWeylDecomposition> first;
    for (const Mat& u : inputs) first.emplace_back(u, 1e-15);
    for (int run = 0; run < 20; ++run) {
        for (size_t k = 0; k < inputs.size(); ++k) {
            ASSERT_TRUE(same_bits(first[k], TwoQubitWeylDecomposition(inputs[k], 1e-15))) << "run " << run;
        }
    }
    // Each thread fills only its own vector, and the outer vector is sized before any thread
    // starts.
    std::vector<std::vector<TwoQubitWeylDecomposition>> per_thread(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < per_thread.size(); ++t) {
        threads.emplace_back([&, t] {
            for (const Mat& u : inputs) per_thread[t].emplace_back(u, 1e-15);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& results : per_thread) {
        for (size_t k = 0; k < inputs.size(); ++k) EXPECT_TRUE(same_bits(first[k], results[k]));
    }
}

// A 3x3 or 8x8 input throws std::invalid_argument from the constructor.
TEST(TwoQubitWeylDecomposition, OtherShapesAreRefused) {
    EXPECT_THROW(TwoQubitWeylDecomposition(Mat::Identity(3, 3), 1e-15), std::invalid_argument);
    EXPECT_THROW(TwoQubitWeylDecomposition(Mat::Identity(8, 8), 1e-15), std::invalid_argument);
}

TEST(TwoQubitWeylDecomposition, DiagonalisationOfASymmetricMatrixIsRealOrthogonal) {
    std::mt19937_64 engine(8);
    const Mat u = Vantor3::transform_to_magic_basis(haar_unitary(4, engine), true);
    const Eigen::Matrix4cd m = u.transpose() * u;
    Eigen::Matrix4d p;
    Eigen::Matrix4cd pc;
    Eigen::Vector4cd d;
    TwoQubitWeylDecomposition::decompose_matrix(m, p, pc, d);
    EXPECT_LT((p.transpose() * p - Eigen::Matrix4d::Identity()).cwiseAbs().maxCoeff(), 1e-14);
    EXPECT_LT(distance(pc * d.asDiagonal() * pc.transpose(), m), 1e-13);
}

// A matrix that is not complex symmetric has no real orthogonal diagonalisation: every attempt fails,
// and the failure is reported rather than the last attempt returned.
TEST(TwoQubitWeylDecomposition, FailedDiagonalisationThrows) {
    std::mt19937_64 engine(9);
    const Eigen::Matrix4cd m = haar_unitary(4, engine);
    Eigen::Matrix4d p;
    Eigen::Matrix4cd pc;
    Eigen::Vector4cd d;
    EXPECT_THROW_WITH(TwoQubitWeylDecomposition::decompose_matrix(m, p, pc, d), std::runtime_error,
                      "TwoQubitWeylDecomposition: simultaneous diagonalisation failed");
}

// _is_close returns 1.0 or 0.0 as a double: a shift of 1e-5 in a is still close, one of 1e-3 is
// not. An equal triple (x, x, x) maps to x itself.
TEST(TwoQubitWeylDecomposition, ClosenessAndPartialSwapRules) {
    TwoQubitWeylDecomposition w;
    w.a = 0.4;
    w.b = 0.2;
    w.c = 0.1;
    EXPECT_EQ(w._is_close(0.4, 0.2, 0.1), 1.0);
    EXPECT_EQ(w._is_close(0.4 + 1e-5, 0.2, 0.1), 1.0);
    EXPECT_EQ(w._is_close(0.4 + 1e-3, 0.2, 0.1), 0.0);
    for (const double x : {-0.7, 0.0, 0.3, 0.785}) {
        EXPECT_DOUBLE_EQ(TwoQubitWeylDecomposition::_closest_partial_swap(x, x, x), x);
    }
    // The product (b - c)^2 (c - a)^2, not a sum, weighs the spread.
    const double m = 0.3;
    // m is the mean of 0.5, 0.3 and 0.1; since 0.3 - m is zero, the product term vanishes and the
    // expected value works out to 0.3.
    const double expected = m + (0.5 - m) * (0.3 - m) * (0.1 - m) * (6 + 0.04 + 0.04 * 0.16) / 18;
    EXPECT_DOUBLE_EQ(TwoQubitWeylDecomposition::_closest_partial_swap(0.5, 0.3, 0.1), expected);
}

TEST(TwoQubitWeylDecomposition, HelperFunctions) {
    // mod returns a value in [0, 2pi) even for a negative input: -1 becomes 2pi - 1, where
    // std::fmod would give -1. 7 becomes 7 - 2pi.
    EXPECT_DOUBLE_EQ(Vantor3::mod(-1, 2 * pi), 2 * pi - 1);
    EXPECT_DOUBLE_EQ(Vantor3::mod(7, 2 * pi), 7 - 2 * pi);
    Eigen::ArrayXd values(3);
    values << -1, 7, 0.5;
    // modArray applies the same reduction to each element; 0.5 is already in range and stays
    // unchanged.
    const Eigen::ArrayXd reduced = Vantor3::modArray(values, 2 * pi);
    EXPECT_DOUBLE_EQ(reduced(0), 2 * pi - 1);
    EXPECT_DOUBLE_EQ(reduced(1), 7 - 2 * pi);
    EXPECT_DOUBLE_EQ(reduced(2), 0.5);

    std::mt19937_64 engine(4);
    const Mat u = haar_unitary(4, engine);
    // Transforming into the magic basis (true) and back (false) must return u to within 1e-14.
    EXPECT_LT(
        distance(Vantor3::transform_to_magic_basis(Vantor3::transform_to_magic_basis(u, true), false), u),
        1e-14);
    EXPECT_LT(distance(Vantor3::rz_array(0.7), test_support::rz(0.7)), 1e-16);

    // Worked case: (0.1, 1.0, pi/2 + 1) becomes (0.1, pi/2 - 1, -1), that is, b and c are each
    // replaced by pi/2 minus themselves. The phases and basis are passed in but not checked.
    Eigen::Vector3d coordinates(0.1, 1.0, pi / 2 + 1.0);
    Eigen::Vector4d phases = Eigen::Vector4d::Zero();
    Eigen::Matrix4cd basis = Eigen::Matrix4cd::Identity();
    TwoQubitWeylDecomposition::reorder_to_weyl_chamber(coordinates, phases, basis);
    EXPECT_DOUBLE_EQ(coordinates(0), 0.1);
    EXPECT_DOUBLE_EQ(coordinates(1), pi / 2 - 1.0);
    EXPECT_DOUBLE_EQ(coordinates(2), pi / 2 - (pi / 2 + 1.0));
}
