/*
 * Synthesizes random and structured unitaries into circuits on chosen qubit lists, and checks that
 * each circuit's unitary matches its input up to global phase. For random inputs it also checks
 * that the gate count equals the full-recursion formula. The helpers all call synthesize_qcircuit
 * with the order flag true, so gate count and distance checks share one qubit list. Further tests
 * cover the order in which bad inputs are refused, the cosine-sine factors and their angle range,
 * and the matrix closeness helper is_approx.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>

#include "Support/ErrorCapture.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/QSDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::DecompositionMode;
using Vantor3::GateType;
using Vantor3::QCircuit;
using Vantor3::QGate;
using Vantor3::QSDecomposition;

namespace {

// Returns the labels 0 .. n-1, so n = 3 gives {0, 1, 2} and n = 0 gives an empty list for the 1x1
// cases.
std::vector<size_t> first_qubits(size_t n) {
    std::vector<size_t> qubits(n);
    std::iota(qubits.begin(), qubits.end(), 0);
    return qubits;
}

// Builds a fresh decomposer on every call, so no flag or mode left by an earlier synthesis carries
// over. The final true is the order flag, which ReversedOrderFlagEqualsTheReversedList shows is
// stored in keep_qubit_order.
QCircuit synthesize(const Mat& u, const std::vector<size_t>& qubits,
                    DecompositionMode mode = DecompositionMode::QSD) {
    QSDecomposition qsd;
    return qsd.synthesize_qcircuit(u, qubits, mode, true);
}

// Counts the gates returned by gate_operations(true); every count check in this file compares that
// number with shannon_count or a sum built from it.
size_t two_qubit_gates(const QCircuit& circuit) { return circuit.gate_operations(true).size(); }

// Two-qubit gates of the full recursion: three CZ per two-qubit block, 2^(n-1) CNOTs per uniformly
// controlled rotation on n qubits.
size_t shannon_count(size_t n) {
    // The guard is needed, not just a shortcut: for n = 1 the formula gives 36/16 = 2 minus 3,
    // which would wrap around in size_t.
    if (n < 2) return 0;
    // For n >= 2, 2^(2n) is a multiple of 16, so both integer divisions are exact. For n = 2 this
    // gives 9 - 6 = 3 (one block). For n = 3 it gives 36 - 12 = 24, that is 4 blocks of 3 CZ plus
    // 3 rotations of 4 CNOTs.
    return 9 * (size_t{1} << (2 * n)) / 16 - 3 * (size_t{1} << n) / 2;
}

// Compares the circuit's unitary, read on the same qubit list, with the target while ignoring
// global phase, so the checks below never need the decomposer's phase.
double distance_of(const QCircuit& circuit, const Mat& u, const std::vector<size_t>& qubits) {
    return distance_up_to_phase(unitary(circuit, qubits), u);
}

// Both corners take the size of top, so bottom must have the same shape; the off-diagonal blocks
// stay exactly zero.
Mat block_diagonal(const Mat& top, const Mat& bottom) {
    Mat u = Mat::Zero(top.rows() * 2, top.cols() * 2);
    u.topLeftCorner(top.rows(), top.cols()) = top;
    u.bottomRightCorner(top.rows(), top.cols()) = bottom;
    return u;
}

}  // namespace

// For every n from 1 to 7, each Haar sample must rebuild within 1e-10 and use exactly
// shannon_count(n) two-qubit gates; for n = 1 that count is 0.
TEST(QSDecomposition, HaarUnitariesRebuildWithTheShannonGateCount) {
    std::mt19937_64 engine(81);
    // Indexed by n. Entry 0 is never read because the loop starts at 1, and the trial counts
    // shrink as the matrix side 2^n grows.
    const int samples[] = {0, 200, 200, 200, 100, 40, 6, 2};
    for (size_t n = 1; n <= 7; ++n) {
        const std::vector<size_t> qubits = first_qubits(n);
        for (int trial = 0; trial < samples[n]; ++trial) {
            const Mat u = haar_unitary(Eigen::Index{1} << n, engine);
            const QCircuit circuit = synthesize(u, qubits);
            ASSERT_LT(distance_of(circuit, u, qubits), 1e-10) << "n " << n << " trial " << trial;
            ASSERT_EQ(two_qubit_gates(circuit), shannon_count(n)) << "n " << n;
        }
    }
}

// CSD mode is checked only for rebuild accuracy, not gate count, and on qubits 1 .. n, so the
// labels do not start at zero.
TEST(QSDecomposition, CosineSineModeRebuilds) {
    std::mt19937_64 engine(82);
    for (size_t n = 1; n <= 5; ++n) {
        std::vector<size_t> qubits = first_qubits(n + 1);
        qubits.erase(qubits.begin());  // qubits 1 .. n
        for (int trial = 0; trial < 10; ++trial) {
            const Mat u = haar_unitary(Eigen::Index{1} << n, engine);
            ASSERT_LT(distance_of(synthesize(u, qubits, DecompositionMode::CSD), u, qubits), 1e-10)
                << "n " << n;
        }
    }
}

// An exact identity, and one with 1e-8 added to every entry, give no gates at all for 0 to 4
// qubits; n = 0 passes a 1x1 matrix and an empty list.
TEST(QSDecomposition, ShapesOfTheShortcuts) {
    for (size_t n = 0; n <= 4; ++n) {
        const Eigen::Index side = Eigen::Index{1} << n;
        EXPECT_TRUE(synthesize(Mat::Identity(side, side), first_qubits(n)).gate_operations(false).empty());
        EXPECT_TRUE(synthesize(Mat::Identity(side, side) + Mat::Constant(side, side, 1e-8), first_qubits(n))
                        .gate_operations(false)
                        .empty());
    }
    // A single-qubit target becomes one U4 gate on qubit 4 whose third parameter is exactly 0.0.
    const std::vector<QGate> one = synthesize(test_support::rz(0.3), {4}).gate_operations(false);
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0].gate_type(), GateType::U4);
    EXPECT_EQ(one[0].parameters()[2], 0.0);
    // This uses the plain distance, not the phase-free one, so the one-gate shortcut must also
    // reproduce rz(0.3)'s phase to within 1e-15.
    EXPECT_LT(distance(unitary(one, {4}), test_support::rz(0.3)), 1e-15);

    // A block-diagonal unitary takes no cosine-sine split: only the demultiplexer's gates remain.
    std::mt19937_64 engine(83);
    // Worked count: two 2-qubit blocks at 3 each, plus 2^(3-1) = 4 for one 3-qubit rotation, gives
    // 10 instead of the generic 24 for three qubits.
    const std::vector<size_t> qubits = first_qubits(3);
    const Mat controlled = block_diagonal(haar_unitary(4, engine), haar_unitary(4, engine));
    const QCircuit circuit = synthesize(controlled, qubits);
    EXPECT_EQ(two_qubit_gates(circuit), 2 * shannon_count(2) + 4);
    EXPECT_LT(distance_of(circuit, controlled, qubits), 1e-10);
}

// Passing false with {2, 5, 7} must give, gate by gate, the same qubits and parameters as passing
// true with {7, 5, 2}. Both calls run on one object, so the second call also shows that the stored
// flag is overwritten.
TEST(QSDecomposition, ReversedOrderFlagEqualsTheReversedList) {
    std::mt19937_64 engine(84);
    const Mat u = haar_unitary(8, engine);
    QSDecomposition qsd;
    const QCircuit reversed = qsd.synthesize_qcircuit(u, {2, 5, 7}, DecompositionMode::QSD, false);
    // The flag passed in is stored on the object and can be read back after the call.
    EXPECT_FALSE(qsd.keep_qubit_order);
    const QCircuit direct = qsd.synthesize_qcircuit(u, {7, 5, 2}, DecompositionMode::QSD, true);
    const std::vector<QGate> a = reversed.gate_operations(false);
    const std::vector<QGate> b = direct.gate_operations(false);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].qubits(), b[i].qubits());
        EXPECT_EQ(a[i].parameters(), b[i].parameters());
    }
    // Only the direct circuit is checked for accuracy; the reversed one matches it gate for gate,
    // so it needs no separate check.
    EXPECT_LT(distance_of(direct, u, {7, 5, 2}), 1e-10);
}

// Inputs that stress the numerical steps, each with the bound its worst step allows: near-block-diagonal
// unitaries lose accuracy in the cosine-sine split when the sines are tiny, and the shortcuts drop
// off-diagonal blocks below 1e-8 and identities within 1e-7.
TEST(QSDecomposition, StructuredInputsStayWithinTheirBounds) {
    std::mt19937_64 engine(85);
    const std::vector<size_t> qubits = first_qubits(4);
    struct Case {
        std::string name;
        Mat u;
        double bound;
    };
    std::vector<Case> cases;
    // Each eps gives a fresh block-diagonal base times a perturbation of size eps, so the
    // off-diagonal blocks are about eps. That spans values on both sides of the 1e-8 shortcut
    // threshold.
    for (const double eps : {1e-9, 1e-7, 1e-5, 1e-3}) {
        const Mat base = block_diagonal(haar_unitary(8, engine), haar_unitary(8, engine));
        cases.push_back(
            {"near block diagonal " + std::to_string(eps), base * small_perturbation(16, eps, engine), 1e-7});
    }
    // Hadamard on the leading qubit makes every cosine of the split equal, a degenerate case for
    // the angle sort.
    cases.push_back({"H x U (degenerate cosines)",
                     kron(test_support::mat2(1, 1, 1, -1) / std::sqrt(2.0), haar_unitary(8, engine)), 1e-10});
    cases.push_back(
        {"U x H", kron(haar_unitary(8, engine), test_support::mat2(1, 1, 1, -1) / std::sqrt(2.0)), 1e-10});
    cases.push_back({"U x V", kron(haar_unitary(4, engine), haar_unitary(4, engine)), 1e-10});
    // Column c holds a single 1 at row image[c], which makes the matrix a random 16x16
    // permutation.
    Mat permutation = Mat::Zero(16, 16);
    std::vector<int> image(16);
    std::iota(image.begin(), image.end(), 0);
    std::shuffle(image.begin(), image.end(), engine);
    for (int c = 0; c < 16; ++c) permutation(image[static_cast<size_t>(c)], c) = 1;
    cases.push_back({"permutation", permutation, 1e-10});
    // Entries 9 and 12 carry signed zeros (-1 - 0i and -0 + i), so any branch on the sign of a
    // real or imaginary part meets a negative zero.
    Mat signs = Mat::Identity(16, 16);
    signs(3, 3) = -1;
    signs(9, 9) = Complex(-1.0, -0.0);
    signs(12, 12) = Complex(-0.0, 1.0);
    cases.push_back({"signed diagonal", signs, 1e-10});
    Mat reflection = Mat::Zero(16, 16);
    reflection.topRightCorner(8, 8) = -Mat::Identity(8, 8);
    reflection.bottomLeftCorner(8, 8) = Mat::Identity(8, 8);
    cases.push_back({"[[0, -I], [I, 0]]", reflection, 1e-10});
    for (const double eps : {1e-12, 1e-9, 1e-6}) {
        cases.push_back({"near identity " + std::to_string(eps), small_perturbation(16, eps, engine), 1e-7});
    }
    for (const Case& c : cases) {
        // Stderr is captured around each synthesis, so a case passes only if nothing at all is
        // printed as well as meeting its bound.
        testing::internal::CaptureStderr();
        const QCircuit circuit = synthesize(c.u, qubits);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_LT(distance_of(circuit, c.u, qubits), c.bound) << c.name;
    }
}

// Each call adds one defect beyond those already shown, so the expected message fixes the order of
// checks. Mode is checked before repeated qubits, those before size, size before unitarity. A 1x1
// phase on no qubits is accepted and gives an empty circuit.
TEST(QSDecomposition, BadInputsAreRefusedInCheckOrder) {
    QSDecomposition qsd;
    std::mt19937_64 engine(86);
    const Mat u4 = haar_unitary(4, engine);
    // Mode value 1 is refused even though the matrix and the duplicated list are also bad, so the
    // mode check runs first.
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(u4, {0, 0}, static_cast<DecompositionMode>(1), true),
                      std::runtime_error, "supports qsd or csd");
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(u4, {0, 0}, DecompositionMode::QSD, true), std::runtime_error,
                      "input repeated qubits, need check");
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(u4, {0, 1, 2}, DecompositionMode::QSD, true),
                      std::runtime_error, "matrix dim not matching qubits size");
    // A side of 6 on two qubits gets the power-of-two message rather than the size-mismatch one.
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(Mat::Identity(6, 6), {0, 1}, DecompositionMode::QSD, true),
                      std::runtime_error, "matrix dim need 2**qnum");
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(2.0 * u4, {0, 1}, DecompositionMode::QSD, true),
                      std::runtime_error, "is not a unitary matrix");
    // A non-square 4x2 matrix is reported as not unitary, not as a shape error.
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(Mat::Identity(4, 2), {0, 1}, DecompositionMode::QSD, true),
                      std::runtime_error, "is not a unitary matrix");
    EXPECT_THROW_WITH(qsd.synthesize_qcircuit(Mat(0, 0), {}, DecompositionMode::QSD, true),
                      std::runtime_error, "matrix dim need 2**qnum");
    EXPECT_TRUE(qsd.synthesize_qcircuit(Mat::Constant(1, 1, Complex(0, 1)), {}, DecompositionMode::QSD, true)
                    .gate_operations(false)
                    .empty());
    // The demultiplexer called directly refuses a list holding one matrix instead of two.
    EXPECT_THROW_WITH(qsd._qs_demultiplex({u4}, {0, 1, 2}), std::runtime_error, "um_vec size != 2 ");

    // A mode value outside the enum is set straight on the member, so _demultiplex is reached
    // without the synthesize-time mode check.
    QSDecomposition broken;
    broken.mode = static_cast<DecompositionMode>(7);
    // failure_of runs the lambda and returns whether it threw, the error text and a report line;
    // the line must name the function before the message.
    const auto [error_thrown, error, line] = test_support::failure_of([&] {
        broken._demultiplex({u4, u4}, {0, 1, 2});
    });
    EXPECT_EQ(error, "QSDecomposition DecompositionMode error.");
    EXPECT_NE(line.find(" _demultiplex QSDecomposition DecompositionMode error.\n"), std::string::npos)
        << line;
}

// A tolerance of 0 still accepts equal matrices. A NaN in either argument is refused even with
// tolerance 1e9, as are different shapes. Scaling by 1.1 moves each diagonal entry by 0.1, which
// exceeds 0.05.
TEST(QSDecomposition, ApproxRejectsNonFiniteEntriesAndOtherShapes) {
    Mat a = Mat::Identity(2, 2);
    Mat b = a;
    EXPECT_TRUE(Vantor3::Utils::is_approx(a, b, 0));
    b(1, 0) = Complex(std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_FALSE(Vantor3::Utils::is_approx(a, b, 1e9));
    EXPECT_FALSE(Vantor3::Utils::is_approx(b, a, 1e9));
    EXPECT_FALSE(Vantor3::Utils::is_approx(a, Mat::Identity(2, 3), 1));
    EXPECT_FALSE(Vantor3::Utils::is_approx(a, 1.1 * a, 0.05));
}

// Each input must factor as diag(l0, l1) times [[C, -S], [S, C]] times diag(r0, r1). All four
// factors must be unitary, and every angle must lie in [0, pi/2] to within 1e-15.
TEST(CosineSineDecomposition, FactorsRebuildWithAnglesInTheFirstQuadrant) {
    std::mt19937_64 engine(87);
    Mat reflection = Mat::Zero(8, 8);
    reflection.topRightCorner(4, 4) = -Mat::Identity(4, 4);
    reflection.bottomLeftCorner(4, 4) = Mat::Identity(4, 4);
    Mat real_orthogonal = haar_unitary(8, engine).real().cast<Complex>();
    // The Householder Q of the real part is real orthogonal; multiplying by the identity turns
    // Eigen's Householder sequence into a dense matrix.
    real_orthogonal = Eigen::HouseholderQR<Mat>(real_orthogonal).householderQ() * Mat::Identity(8, 8);
    const Mat inputs[] = {Mat::Identity(8, 8), reflection, real_orthogonal, haar_unitary(8, engine),
                          kron(test_support::mat2(1, 1, 1, -1) / std::sqrt(2.0), haar_unitary(4, engine))};
    for (const Mat& u : inputs) {
        Mat l0, l1, r0, r1;
        // The pre-filled 42 shows that the angles are appended: it must remain at index 0,
        // followed by four angles for an 8x8 input.
        std::vector<double> theta{42.0};
        QSDecomposition::_cosine_sine_decomposition(u, l0, l1, theta, r0, r1);
        ASSERT_EQ(theta.size(), 5U);
        EXPECT_EQ(theta[0], 42.0);
        Mat c = Mat::Zero(4, 4);
        Mat s = Mat::Zero(4, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(theta[static_cast<size_t>(i) + 1], -1e-15);
            EXPECT_LE(theta[static_cast<size_t>(i) + 1], M_PI / 2 + 1e-15);
            c(i, i) = std::cos(theta[static_cast<size_t>(i) + 1]);
            s(i, i) = std::sin(theta[static_cast<size_t>(i) + 1]);
        }
        Mat middle(8, 8);
        // Comma initialisation lays out the 4x4 blocks row by row as [[C, -S], [S, C]].
        middle << c, -s, s, c;
        EXPECT_LT(distance(block_diagonal(l0, l1) * middle * block_diagonal(r0, r1), u), 1e-13);
        for (const Mat* factor : {&l0, &l1, &r0, &r1}) EXPECT_TRUE(factor->isUnitary(1e-12));
    }
    Mat l0, l1, r0, r1;
    std::vector<double> theta;
    // With an empty vector, the reflection yields only angles of exactly pi/2, since all of its
    // cosines are zero.
    QSDecomposition::_cosine_sine_decomposition(reflection, l0, l1, theta, r0, r1);
    for (const double t : theta) EXPECT_DOUBLE_EQ(t, M_PI / 2);
}

// A single 0.5 above the diagonal makes the matrix far from unitary. The split must then throw
// "csd fail!" and report a line naming _cosine_sine_decomposition.
TEST(CosineSineDecomposition, FarFromUnitaryFailsWithALine) {
    Mat l0, l1, r0, r1;
    std::vector<double> theta;
    Mat bad = Mat::Identity(4, 4);
    bad(0, 3) = 0.5;
    const auto [error_thrown, error, line] = test_support::failure_of(
        [&] { QSDecomposition::_cosine_sine_decomposition(bad, l0, l1, theta, r0, r1); });
    EXPECT_EQ(error, "csd fail!");
    EXPECT_NE(line.find(" _cosine_sine_decomposition csd fail!\n"), std::string::npos) << line;
}
