/*
 * Checks the library's fixed gate matrices, its parameterised builders and its dispatch from gate
 * type to matrix against exact bit patterns, textbook identities and the dense references of
 * test_support. Refused inputs are checked twice: the exception text, and the line written to
 * standard error, which names the source file and the dispatching function. The permutation
 * matrices of SingletonPermutation are checked by where each basis index lands.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"
#include "Support/ErrorCapture.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

using namespace Vantor3;
namespace G = Vantor3::GateUnitaryMatrix;
using test_support::failure_of;
using test_support::Mat;
using test_support::matrices_near;

// EXPECT_EQ compares doubles exactly, so these pin the stored bits; the T phase's imaginary part
// differs from its real part in the last digit.
TEST(GateUnitaryMatrixConstants, OneOverRootTwoAndTheTPhaseKeepTheirExactBits) {
    const double r = 0.7071067811865476;
    EXPECT_EQ(G::T()(1, 1), std::complex<double>(0.7071067811865476, 0.7071067811865475));
    EXPECT_EQ(G::T_DAGGER()(1, 1), std::complex<double>(0.7071067811865476, -0.7071067811865475));
    EXPECT_EQ(G::H()(0, 0), r);
    EXPECT_EQ(G::H()(1, 1), -r);
    EXPECT_EQ(G::X1()(0, 1), std::complex<double>(0, -r));
    EXPECT_EQ(G::Y1()(1, 0), r);
    EXPECT_EQ(G::Z1()(0, 0), std::complex<double>(r, -r));
    EXPECT_EQ(G::MS()(0, 3), std::complex<double>(0, -r));
    EXPECT_EQ(G::SQISWAP()(1, 2), std::complex<double>(0, r));
}

TEST(GateUnitaryMatrixConstants, ListedFormsAndIdentities) {
    // Tolerance 0.0: P00 must be exactly diag(1,1,1,0), zero only where both qubits are 1.
    EXPECT_TRUE(matrices_near(G::P00(), Eigen::Vector4cd(1, 1, 1, 0).asDiagonal().toDenseMatrix(), 0.0));
    EXPECT_TRUE(matrices_near(G::P11(), Eigen::Vector4cd(0, 0, 0, 1).asDiagonal().toDenseMatrix(), 0.0));
    Mat toffoli = Mat::Identity(8, 8);
    // Swapping rows 6 and 7 flips the lowest bit only where both higher bits are 1, so the
    // library's TOFFOLI controls with its two high bits.
    toffoli.row(6).swap(toffoli.row(7));
    EXPECT_TRUE(matrices_near(G::TOFFOLI(), toffoli, 0.0));
    // CNOT is X on qubit 0 controlled by qubit 1, the high bit of the two.
    EXPECT_TRUE(
        matrices_near(G::CNOT(), test_support::controlled(test_support::on(2, {{0, test_support::pauli_x()}}), {1}, 2)));

    const Mat i2 = Mat::Identity(2, 2);
    EXPECT_TRUE(matrices_near(G::H() * G::H(), i2));
    EXPECT_TRUE(matrices_near(G::T() * G::T(), G::S()));
    EXPECT_TRUE(matrices_near(G::S() * G::S(), G::Z()));
    EXPECT_TRUE(matrices_near(G::T() * G::T_DAGGER(), i2));
    EXPECT_TRUE(matrices_near(G::S() * G::S_DAGGER(), i2));
    EXPECT_TRUE(matrices_near(G::SQISWAP() * G::SQISWAP(), G::ISWAP()));
    // The fixed quarter-turn gates equal the general rotations at pi/2 only to 1e-15, allowing for
    // rounding in the rotation builders.
    EXPECT_TRUE(matrices_near(G::X1(), G::RX(test_support::pi / 2), 1e-15));
    EXPECT_TRUE(matrices_near(G::Y1(), G::RY(test_support::pi / 2), 1e-15));
    EXPECT_TRUE(matrices_near(G::Z1(), G::RZ(test_support::pi / 2), 1e-15));
    EXPECT_TRUE(matrices_near(G::MS(), G::RXX(test_support::pi / 2), 1e-15));
}

TEST(GateUnitaryMatrixConstants, AccessorsHandOutOneSharedRecord) {
    // Equal addresses show the accessors return references into the one record of
    // get_const_unitary_data, not copies.
    EXPECT_EQ(&G::CNOT(), &get_const_unitary_data().CNOT);
    EXPECT_EQ(&G::TOFFOLI(), &get_const_unitary_data().TOFFOLI);
}

TEST(GateUnitaryMatrixBuilders, RelatedBuildersAgreeEntryForEntry) {
    for (double theta : {-2.7, 0.0, 0.4, 3.1}) {
        for (double phi : {-1.3, 0.0, 0.9}) {
            // U2 is U3 with its first angle fixed at pi/2, agreeing bit for bit.
            EXPECT_TRUE(matrices_near(G::U2(phi, theta), G::U3(1.5707963267948966, phi, theta), 0.0));
            // CU's four angles give the same single-qubit operator as u4, controlled by the high
            // qubit.
            EXPECT_TRUE(matrices_near(
                G::CU(theta, phi, 0.3, -0.8),
                test_support::controlled(test_support::on(2, {{0, test_support::u4(theta, phi, 0.3, -0.8)}}), {1}, 2)));
        }
        EXPECT_TRUE(matrices_near(G::RPHI(theta, 0.0), G::RX(theta), 0.0));
        EXPECT_TRUE(matrices_near(G::RPHI(theta, test_support::pi / 2), G::RY(theta), 1e-15));
        EXPECT_TRUE(matrices_near(G::U1(theta), G::P(theta), 0.0));
        EXPECT_TRUE(matrices_near(
            G::CP(theta), Eigen::Vector4cd(1, 1, 1, std::polar(1.0, theta)).asDiagonal().toDenseMatrix()));
    }
}

TEST(GateUnitaryMatrixDispatch, ParametersBeyondThoseReadAreIgnored) {
    // H reads no parameters and RZ only the first; the rest of the list must not change the
    // result.
    EXPECT_TRUE(matrices_near(get_unitary_matrix(GateType::H, {1.0, 2.0}), G::H(), 0.0));
    EXPECT_TRUE(matrices_near(get_unitary_matrix(GateType::RZ, {0.3, 9.0}), G::RZ(0.3), 0.0));
}

TEST(GateUnitaryMatrixDispatch, UnsupportedTypesReportTheirNumber) {
    // Values outside the handled kinds, including -1 cast past the enum, must each be refused with
    // their integer in the message.
    for (int value : {0, 1, 14, 38, 40, 55, 57, 59, -1}) {
        const auto type = static_cast<GateType>(value);
        auto [error_thrown, error, captured] = failure_of([&] { get_unitary_matrix(type, {0.1, 0.2, 0.3, 0.4}); });
        EXPECT_EQ(error, "invalid gate type : " + std::to_string(value));
        // The captured standard error must name the dispatch source file and the refusing function
        // with the same message, ending in a newline.
        EXPECT_NE(captured.find("GateUnitaryMatrixDispatch.cpp "), std::string::npos) << captured;
        EXPECT_NE(captured.find(" get_unitary_matrix invalid gate type : " + std::to_string(value) + "\n"),
                  std::string::npos)
            << captured;
    }
    const QGate echo(GateType::ECHO, {0}, {});
    // get_unitary_matrix_order refuses the same way; for ECHO the message carries the enum's
    // integer value.
    auto [error_thrown, error, captured] = failure_of([&] { get_unitary_matrix_order(echo, {}); });
    EXPECT_EQ(error, "invalid gate type : 57");
    EXPECT_NE(captured.find(" get_unitary_matrix_order invalid gate type : 57\n"), std::string::npos)
        << captured;
}

TEST(GateUnitaryMatrixDispatch, ShortParameterListsAreRefused) {
    struct Case {
        GateType type;
        std::vector<size_t> targets;
        std::vector<double> params;
        std::string message;
    };
    // Each message has the form "too few parameters for gate NAME: given of needed".
    const std::vector<Case> cases = {
        {GateType::RX, {0}, {}, "too few parameters for gate RX: 0 of 1"},
        {GateType::RPHI, {0}, {0.1}, "too few parameters for gate RPHI: 1 of 2"},
        {GateType::U3, {0}, {0.1, 0.2}, "too few parameters for gate U3: 2 of 3"},
        {GateType::RZX, {0, 1}, {}, "too few parameters for gate RZX: 0 of 1"},
        {GateType::CU, {1, 0}, {0.1, 0.2, 0.3}, "too few parameters for gate CU: 3 of 4"},
    };
    for (const Case& c : cases) {
        auto [error_thrown, error, captured] = failure_of([&] { get_unitary_matrix(c.type, c.params); });
        EXPECT_EQ(error, c.message);
        const QGate gate(c.type, c.targets, {});
        // The gate-taking entry point must refuse the same short list with the same message, and
        // its stderr line names get_unitary_matrix_order.
        auto [order_error_thrown, order_error, order_captured] =
            failure_of([&] { get_unitary_matrix_order(gate, c.params); });
        EXPECT_EQ(order_error, c.message);
        EXPECT_NE(order_captured.find(" get_unitary_matrix_order " + c.message), std::string::npos);
    }
}

TEST(GateUnitaryMatrixDispatch, OrderTakesAnglesFromTheArgumentNotTheGate) {
    const QGate gate(GateType::RZX, {0, 1}, {0.5});
    // The gate stores 0.5 but is asked for 1.5; the result must be RZX(1.5), so the stored
    // parameters are not read.
    EXPECT_TRUE(matrices_near(get_unitary_matrix_order(gate, {1.5}), G::RZX(1.5), 0.0));
}

TEST(GateUnitaryMatrixPermutations, EachPermutationMovesTheStatedBits) {
    const SingletonPermutation& p = SingletonPermutation::get_instance();
    // destination[b] = the bit that source bit b moves to.
    struct Case {
        const SingletonPermutation::Permutation* permutation;
        std::vector<int> destination;
    };
    const std::vector<Case> cases = {
        {&p.two_qubit_exchange, {1, 0}},          {&p.three_qubit_permutation1, {1, 0, 2}},
        {&p.three_qubit_permutation2, {0, 2, 1}}, {&p.three_qubit_permutation3, {1, 2, 0}},
        {&p.three_qubit_permutation4, {2, 0, 1}}, {&p.three_qubit_permutation5, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        const int bits = static_cast<int>(c.destination.size());
        // Multiplying by the identity gives the permutation as a dense matrix, whose column index
        // holds a 1 at the image of basis index index.
        const Mat moved = *c.permutation * Mat::Identity(1 << bits, 1 << bits);
        for (int index = 0; index < (1 << bits); ++index) {
            int target = 0;
            for (int b = 0; b < bits; ++b) {
                // Example: three_qubit_permutation3 with destination {1,2,0} sends index 1 (bit 0
                // set) to target 2 (bit 1 set), and index 6 (bits 1 and 2) to target 5 (bits 2 and
                // 0).
                target |= ((index >> b) & 1) << c.destination[static_cast<size_t>(b)];
            }
            EXPECT_EQ(moved(target, index), 1.0) << "index " << index;
        }
    }
}
