/*
 * Checks mcsu2_real_diagonal, which breaks a multi-controlled one-qubit gate with determinant 1
 * and a real diagonal into gates on at most two qubits. The helper mcsu2 attaches the controls to
 * the gate and passes their count, so most tests exercise the normal calling pattern. Exactness is
 * judged with exact_error against the controlled gate, and width with widest. Exact gate lists are
 * pinned for two and three controls. The remaining tests cover the general matrix path, the dagger
 * mark, the short-circuit below two controls and each error message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using test_support::error_text;
using Vantor3::mcsu2_real_diagonal;

namespace {

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

std::vector<QGate> mcsu2(const QGate& gate, const std::vector<size_t>& controls, size_t target) {
    // The count n must equal controls.size(), or the function refuses.
    return mcsu2_real_diagonal(gate.control(controls), static_cast<int>(controls.size()), controls, target);
}

TEST(Mcsu2RealDiagonal, RotationsUnderUpToEightControls) {
    const double angle = 0.731;
    for (const GateType type : {GateType::RX, GateType::RY, GateType::RZ}) {
        for (size_t n = 0; n <= 8; ++n) {
            SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(type) << ", controls " << n);
            // With n controls over qubits 0..n, for example n = 5, the target is 2 and the
            // controls are {0,1,3,4,5}.
            const size_t target = n / 2;  // between the controls, so the ancilla ranges are not contiguous
            std::vector<size_t> controls;
            for (size_t q = 0; q <= n; ++q) {
                if (q != target) controls.push_back(q);
            }
            const QGate rotation(type, {target}, {angle});
            const std::vector<QGate> gates = mcsu2(rotation, controls, target);
            // Below two controls the single controlled gate spans n+1 qubits. From two controls
            // on, every output gate touches at most two.
            EXPECT_EQ(widest(gates), n < 2 ? n + 1 : 2u);
            EXPECT_LT(exact_error(gates, rotation.control(controls)), 1e-10);
        }
    }
}

TEST(Mcsu2RealDiagonal, TwoControlsGiveEightGatesAndTenForRx) {
    // For angle 0.4 the inner rotation is RZ(-0.1), a quarter of the angle with its sign flipped.
    // Gates 2 and 3 carry the dagger mark.
    const std::vector<QGate> rz = mcsu2(Vantor3::RZ(2, 0.4), {0, 1}, 2);
    ASSERT_EQ(rz.size(), 8u);
    EXPECT_EQ(rz[0].gate_type(), GateType::CNOT);
    EXPECT_EQ(rz[0].target_qubits(), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(rz[1].parameters(), std::vector<double>{-0.1});
    EXPECT_TRUE(rz[2].is_dagger());
    EXPECT_EQ(rz[2].target_qubits(), (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(rz[3].is_dagger());

    const std::vector<QGate> rx = mcsu2(Vantor3::RX(2, 0.4), {0, 1}, 2);
    ASSERT_EQ(rx.size(), 10u);
    EXPECT_EQ(rx.front().gate_type(), GateType::H);
    EXPECT_EQ(rx.back().gate_type(), GateType::H);
    // RX is handled as RZ between two H gates, so the inner eight gates match the RZ list exactly.
    EXPECT_EQ(transpiler_test::full_text(std::vector<QGate>(rx.begin() + 1, rx.end() - 1)),
              transpiler_test::full_text(rz));
}

TEST(Mcsu2RealDiagonal, ThreeControlsSplitIntoAToffoliAndACnot) {
    // With three controls, controls {0,1} act through a Toffoli network onto the target and
    // control 2 acts through a CNOT. Each group is framed by the quarter rotation v and its
    // dagger.
    const QGate v = Vantor3::RZ(3, -0.1);
    std::vector<QGate> expected = Vantor3::toffoli_network(0, 1, 3);
    expected.push_back(v);
    expected.push_back(Vantor3::CNOT(2, 3).dagger());
    expected.push_back(v.dagger());
    for (const QGate& g : Vantor3::toffoli_network(0, 1, 3)) expected.push_back(g);
    expected.push_back(v);
    expected.push_back(Vantor3::CNOT(2, 3));
    expected.push_back(v.dagger());
    EXPECT_EQ(transpiler_test::full_text(mcsu2(Vantor3::RZ(3, 0.4), {0, 1, 2}, 3)), transpiler_test::full_text(expected));
}

// With one control the input gate is returned as it is, controls and dagger mark included.
TEST(Mcsu2RealDiagonal, FewerThanTwoControlsReturnTheGateItself) {
    const QGate gate = Vantor3::RY(3, 0.2).control({1}).dagger();
    const std::vector<QGate> gates = mcsu2_real_diagonal(gate, 1, {1}, 3);
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_EQ(transpiler_test::full_text(gates[0]), transpiler_test::full_text(gate));
}

// The dagger mark on the input is ignored, so both calls yield the same gates.
TEST(Mcsu2RealDiagonal, DaggerMarkIsTheCallersToApply) {
    const std::vector<QGate> plain = mcsu2(Vantor3::RY(3, 0.9), {0, 1, 2}, 3);
    const std::vector<QGate> daggered = mcsu2(Vantor3::RY(3, 0.9).dagger(), {0, 1, 2}, 3);
    EXPECT_EQ(transpiler_test::full_text(daggered), transpiler_test::full_text(plain));
}

// A one-qubit oracle carries any 2x2 matrix, so the general path can be fed directly.
QGate matrix_gate(size_t target, Complex a, Complex b, Complex c, Complex d) {
    Eigen::MatrixXcd m(2, 2);
    m << a, b, c, d;
    return Vantor3::QOracle({target}, m);
}

// Each matrix has determinant 1. The case flag tells whether the main-diagonal form is used, which
// adds a framing pair of H gates.
TEST(Mcsu2RealDiagonal, GeneralMatrixWithOneRealDiagonal) {
    const double t = 0.8;
    const Complex e = std::polar(1.0, 0.3);
    struct Case {
        const char* name;
        QGate gate;
        bool main_form;
    };
    const std::vector<Case> cases{
        // secondary diagonal real, main diagonal complex
        {"secondary", matrix_gate(4, e * std::cos(t), -std::sin(t), std::sin(t), std::conj(e) * std::cos(t)), false},
        // main diagonal real, secondary complex
        {"main", matrix_gate(4, std::cos(t), -std::conj(e) * std::sin(t), e * std::sin(t), std::cos(t)), true},
        // both real: the secondary form is taken
        {"both", matrix_gate(4, std::cos(t), -std::sin(t), std::sin(t), std::cos(t)), false},
        {"minus identity", matrix_gate(4, -1, 0, 0, -1), false},
    };
    for (const Case& c : cases) {
        for (const std::vector<size_t>& controls : {std::vector<size_t>{0, 1}, std::vector<size_t>{0, 1, 2, 3, 5}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << controls.size() << " controls");
            const std::vector<QGate> gates = mcsu2(c.gate, controls, 4);
            // Two blocks of each half and four inner gates, framed by two H in the main form.
            const size_t blocks = controls.size() == 2 ? 2 * 1 + 2 * 1 : 2 * 31 + 2 * 15;
            EXPECT_EQ(gates.size(), blocks + 4 + (c.main_form ? 2 : 0));
            EXPECT_LT(exact_error(gates, c.gate.control(controls)), 1e-10);
        }
    }
}

// Both diagonals of -I are real and the secondary form is taken, and its inner gate comes out as a
// U4 with these parameters.
TEST(Mcsu2RealDiagonal, MinusIdentityTakesTheInnerGateDiagOneI) {
    const std::vector<QGate> gates = mcsu2(matrix_gate(2, -1, 0, 0, -1), {0, 1}, 2);
    ASSERT_EQ(gates.size(), 8u);
    EXPECT_EQ(gates[1].gate_type(), GateType::U4);
    const std::vector<double> p = gates[1].parameters();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[0], pi / 4, 1e-15);
    EXPECT_NEAR(p[1], 0, 1e-15);
    EXPECT_NEAR(p[2], 0, 1e-15);
    EXPECT_NEAR(p[3], pi / 2, 1e-15);
}

TEST(Mcsu2RealDiagonal, RefusesWhatItCannotSynthesise) {
    // Determinant i: refused before the diagonals are looked at.
    EXPECT_EQ(error_text([] { mcsu2(matrix_gate(2, 1, 0, 0, Complex(0, 1)), {0, 1}, 2); }),
              "Unitary must have determinant 1.");
    // H has determinant -1 and fails the same check.
    EXPECT_EQ(error_text([] { mcsu2(Vantor3::H(2), {0, 1}, 2); }), "Unitary must have determinant 1.");
    const Complex e = std::polar(1.0, 0.3);
    const Complex f = std::polar(1.0, 1.1);
    const double t = 0.4;
    // The determinant is cos^2 t + sin^2 t = 1, but neither diagonal is real, so the diagonal
    // check is what fails.
    EXPECT_EQ(error_text([&] {
                  mcsu2(matrix_gate(2, e * std::cos(t), -std::conj(f) * std::sin(t), f * std::sin(t),
                                    std::conj(e) * std::cos(t)),
                        {0, 1}, 2);
              }),
              "Matrix must have one real diagonal.");
    EXPECT_EQ(error_text([] { mcsu2_real_diagonal(Vantor3::RZ(2, 0.1), 3, {0, 1}, 2); }),
              "mcsu2_real_diagonal: n=3 differs from the number of controls 2.");
    // An RZ built with an empty parameter list is caught before any matrix is formed.
    EXPECT_EQ(error_text([] { mcsu2_real_diagonal(QGate(GateType::RZ, {2}, std::vector<double>{}), 2, {0, 1}, 2); }),
              "mcsu2_real_diagonal: RZ gate has no angle.");
    EXPECT_EQ(error_text([] { mcsu2_real_diagonal(Vantor3::SWAP(2, 3), 2, {0, 1}, 2); }),
              "mcsu2_real_diagonal: the gate's matrix must be 2x2, got 4x4.");
}

}  // namespace
