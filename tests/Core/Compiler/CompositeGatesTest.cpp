// The composite entries of the gate factory table: their exact sequences where the construction fixes one,
// and their unitaries against the conventional matrices, built here from textbook formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "Core/Compiler/IRTestSupport.h"
#include "Core/Compiler/QProgNodeCollector.h"
#include "Support/DenseReference.h"

namespace {

using test_support::Complex;
using test_support::Mat;
using test_support::mat2;
using VantorCompiler::QProgNodeCollector;

constexpr double pi = 3.141592653589793;
const Complex i1(0, 1);

// Adds one gate to a five-qubit collector and reports either its node summary or the error text,
// each followed by the node count in brackets, so a failure also shows whether anything was
// appended.
std::string sequence(const std::string& name, const std::vector<size_t>& qubits, const std::vector<double>& params) {
    QProgNodeCollector collector;
    collector.set_qbit_total(5);
    std::string error = ir_test::outcome([&] { collector.add_qgate(name, qubits, params); });
    return error == "ok" ? ir_test::summary(collector.get_nodes()) + " (" + std::to_string(collector.get_nodes().size()) + ")"
                         : error + " (" + std::to_string(collector.get_nodes().size()) + ")";
}

// Places the gate on qubits 0..n-1 of an n-qubit collector; std::get throws if any node is not a
// QGate, so the gate must expand to gates only.
Mat unitary_of(const std::string& name, size_t n, const std::vector<double>& params = {}) {
    QProgNodeCollector collector;
    collector.set_qbit_total(n);
    std::vector<size_t> qubits(n);
    for (size_t q = 0; q < n; ++q) {
        qubits[q] = q;
    }
    collector.add_qgate(name, qubits, params);
    std::vector<Vantor3::QGate> gates;
    for (const auto& node : collector.get_nodes()) {
        gates.push_back(std::get<Vantor3::QGate>(node));
    }
    return test_support::unitary(gates, qubits);
}

// U on `target` where every qubit of `controls` is 1; qubit q is bit q of an index.
Mat controlled(const Mat& u, const std::vector<int>& controls, int target, int n) {
    // The single-qubit matrix is first lifted to n qubits on target, then conditioned on controls.
    return test_support::controlled(test_support::on_qubit(u, static_cast<size_t>(target), static_cast<size_t>(n)),
                                    controls, n);
}

// Equal up to a global phase.
bool same_up_to_phase(const Mat& a, const Mat& b) {
    // The phase is read at b's largest entry so it never divides by a near-zero value; it must
    // have modulus 1 and make a minus phase times b vanish to 1e-12.
    Eigen::Index r = 0;
    Eigen::Index c = 0;
    b.cwiseAbs().maxCoeff(&r, &c);
    const Complex phase = a(r, c) / b(r, c);
    return std::abs(std::abs(phase) - 1) < 1e-12 && (a - phase * b).cwiseAbs().maxCoeff() < 1e-12;
}

// Equal up to a phase on each output basis state.
bool same_up_to_relative_phases(const Mat& a, const Mat& b) {
    // a times b-adjoint must be diagonal with unit-modulus entries, that is, a equals a diagonal
    // phase matrix times b.
    const Mat d = a * b.adjoint();
    return (d - Mat(d.diagonal().asDiagonal())).cwiseAbs().maxCoeff() < 1e-12 &&
           (d.diagonal().cwiseAbs().array() - 1).abs().maxCoeff() < 1e-12;
}

const Mat X = test_support::pauli_x();
const Mat Y = test_support::pauli_y();
const Mat Z = test_support::pauli_z();
const Mat H = test_support::hadamard();
// Squares to X: the diagonal gets ((1+i)^2 + (1-i)^2)/4 = 0 and the off-diagonal 2(1+i)(1-i)/4 =
// 1.
const Mat SqrtX = mat2(1.0 + i1, 1.0 - i1, 1.0 - i1, 1.0 + i1) / 2.0;

TEST(CompositeGates, ExactSequences) {
    EXPECT_EQ(sequence("DCX", {0, 1}, {}), "CNOT(0,1); CNOT(1,0) (2)");
    EXPECT_EQ(sequence("CSWAP", {0, 1, 2}, {}), "CNOT(2,1); X(2|0,1); CNOT(2,1) (3)");
    EXPECT_EQ(sequence("CSX", {0, 1}, {}),
              "H(1); CP(0,1)[1.5707963267948966]; H(1) (3)");
    EXPECT_EQ(sequence("CS", {0, 1}, {}), "CP(0,1)[1.5707963267948966] (1)");
    EXPECT_EQ(sequence("CSDG", {0, 1}, {}), "CP(0,1)[-1.5707963267948966] (1)");
    // Qubits past those the gate uses are ignored: qubit 4 never appears.
    EXPECT_EQ(sequence("SX", {0, 4}, {}),
              "P(0)[-1.5707963267948966]; H(0); P(0)[-1.5707963267948966] (3)");
    // TDG ignores its parameter and applies P(-pi/4).
    EXPECT_EQ(sequence("TDG", {0}, {0.3}), "P(0)[-0.78539816339744828] (1)");
    // R(theta, phi) becomes U3(theta, phi - pi/2, pi/2 - phi): with phi = 0.2 that is
    // -1.3707963... and 1.3707963....
    EXPECT_EQ(sequence("R", {0}, {0.5, 0.2}), "U3(0)[0.5,-1.3707963267948966,1.3707963267948966] (1)");
    EXPECT_EQ(sequence("CU3", {0, 1}, {1.0, 0.5, 1.5}),
              "P(0)[1]; P(1)[0.5]; CNOT(0,1); U3(1)[-0.5,0,-1]; CNOT(0,1); U3(1)[0.5,0.5,0] (6)");
    EXPECT_EQ(sequence("V", {2}, {}), "P(2)[-1.5707963267948966]; H(2) (2)");
    EXPECT_EQ(sequence("W", {2}, {}), "H(2); S(2) (2)");
    // Lowercase names are accepted here.
    EXPECT_EQ(sequence("cy", {0, 1}, {}), "P(1)[-1.5707963267948966]; CNOT(0,1); S(1) (3)");
}

TEST(CompositeGates, GateCounts) {
    // Only the number of appended nodes is checked for these longer expansions.
    const auto count = [](const std::string& name, const std::vector<size_t>& qubits, const std::vector<double>& p) {
        QProgNodeCollector collector;
        collector.set_qbit_total(5);
        collector.add_qgate(name, qubits, p);
        return collector.get_nodes().size();
    };
    EXPECT_EQ(count("XXMinusYY", {0, 1}, {0.3, 0.2}), 18u);
    EXPECT_EQ(count("xx_plus_yy", {0, 1}, {0.3, 0.2}), 18u);
    EXPECT_EQ(count("CH", {0, 1}, {}), 11u);
    EXPECT_EQ(count("RCCX", {0, 1, 2}, {}), 9u);
    EXPECT_EQ(count("RC3X", {0, 1, 2, 3}, {}), 18u);
    EXPECT_EQ(count("C3SQRTX", {0, 1, 2, 3}, {}), 27u);
    EXPECT_EQ(count("C3X", {0, 1, 2, 3}, {}), 31u);
    EXPECT_EQ(count("c4x", {0, 1, 2, 3, 4}, {}), 95u);
}

TEST(CompositeGates, ShortListsFailBeforeAnythingIsAppended) {
    // Each entry has exactly one qubit or parameter too few for its gate.
    for (const auto& [name, qubits, params] : std::vector<std::tuple<std::string, std::vector<size_t>, std::vector<double>>>{
             {"DCX", {0}, {}}, {"R", {0}, {0.5}}, {"CU3", {0, 1}, {1, 2}}, {"XXMinusYY", {0, 1}, {0.5}},
             {"C4X", {0, 1, 2, 3}, {}}, {"CSWAP", {0, 1}, {}}, {"CS", {0}, {}}}) {
        const std::string result = sequence(name, qubits, params);
        EXPECT_EQ(result.substr(0, 83),
                  "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgate")
            << name;
        // The trailing count shows nothing was appended before the failure.
        EXPECT_EQ(result.substr(result.size() - 4), " (0)") << name;
    }
}

TEST(CompositeGates, UnitariesEqualTheConventionalMatrices) {
    const double theta = 0.7;
    const double phi = -1.1;
    const double lambda = 0.4;
    const double beta = 0.9;
    const Complex c = std::cos(theta / 2);
    const Complex s = std::sin(theta / 2);
    EXPECT_TRUE(same_up_to_phase(unitary_of("SX", 1), SqrtX));
    EXPECT_TRUE(same_up_to_phase(unitary_of("SXDG", 1), SqrtX.adjoint()));
    EXPECT_TRUE(same_up_to_phase(unitary_of("TDG", 1), mat2(1, 0, 0, std::exp(-i1 * pi / 4.0))));
    EXPECT_TRUE(same_up_to_phase(unitary_of("R", 1, {theta, phi}),
                                 mat2(c, -i1 * std::exp(-i1 * phi) * s, -i1 * std::exp(i1 * phi) * s, c)));
    Mat dcx = Mat::Zero(4, 4);
    // Qubit 0 is bit 0 and qubit 1 bit 1: CNOT(0,1) sets b1 = b xor a, then CNOT(1,0) sets a1 = a
    // xor b1; e.g. a = 1, b = 0 gives b1 = 1, a1 = 0, so column 1 maps to row 2.
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const int b1 = b ^ a;
            const int a1 = a ^ b1;
            dcx(a1 | (b1 << 1), a | (b << 1)) = 1;
        }
    }
    EXPECT_TRUE(same_up_to_phase(unitary_of("DCX", 2), dcx));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CY", 2), controlled(Y, {0}, 1, 2)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CS", 2), controlled(mat2(1, 0, 0, i1), {0}, 1, 2)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CSDG", 2), controlled(mat2(1, 0, 0, -i1), {0}, 1, 2)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CSX", 2), controlled(SqrtX, {0}, 1, 2)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CH", 2), controlled(H, {0}, 1, 2)));
    const Mat u3 = mat2(c, -std::exp(i1 * lambda) * s, std::exp(i1 * phi) * s, std::exp(i1 * (phi + lambda)) * c);
    EXPECT_TRUE(same_up_to_phase(unitary_of("CU3", 2, {theta, phi, lambda}), controlled(u3, {0}, 1, 2)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("CCZ", 3), controlled(Z, {0, 1}, 2, 3)));
    Mat swap12 = Mat::Identity(8, 8);
    // Where control bit 0 is set and bits 1 and 2 differ, xor with 6 swaps those two bits; e.g.
    // column 3 maps to row 5.
    for (int b = 0; b < 8; ++b) {
        if ((b & 1) && ((b >> 1 & 1) != (b >> 2 & 1))) {
            swap12(b, b) = 0;
            swap12(b ^ 6, b) = 1;
        }
    }
    EXPECT_TRUE(same_up_to_phase(unitary_of("CSWAP", 3), swap12));
    const Mat id = Mat::Identity(2, 2);
    EXPECT_TRUE(same_up_to_phase(unitary_of("ECR", 2), (test_support::kron(id, X) - test_support::kron(X, Y)) / std::sqrt(2.0)));
    // XXMinusYY mixes only indices 0 and 3, leaving 1 and 2 alone; XXPlusYY below mixes only 1 and
    // 2.
    Mat minus = Mat::Identity(4, 4);
    minus(0, 0) = minus(3, 3) = c;
    minus(0, 3) = -i1 * s * std::exp(-i1 * beta);
    minus(3, 0) = -i1 * s * std::exp(i1 * beta);
    EXPECT_TRUE(same_up_to_phase(unitary_of("XXMinusYY", 2, {theta, beta}), minus));
    Mat plus = Mat::Identity(4, 4);
    plus(1, 1) = plus(2, 2) = c;
    plus(1, 2) = -i1 * s * std::exp(-i1 * beta);
    plus(2, 1) = -i1 * s * std::exp(i1 * beta);
    EXPECT_TRUE(same_up_to_phase(unitary_of("XXPlusYY", 2, {theta, beta}), plus));
    EXPECT_TRUE(same_up_to_phase(unitary_of("C3X", 4), controlled(X, {0, 1, 2}, 3, 4)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("C3SQRTX", 4), controlled(SqrtX, {0, 1, 2}, 3, 4)));
    EXPECT_TRUE(same_up_to_phase(unitary_of("C4X", 5), controlled(X, {0, 1, 2, 3}, 4, 5)));
    // RCCX and RC3X are compared only up to a phase per basis state.
    EXPECT_TRUE(same_up_to_relative_phases(unitary_of("RCCX", 3), controlled(X, {0, 1}, 2, 3)));
    EXPECT_TRUE(same_up_to_relative_phases(unitary_of("RC3X", 4), controlled(X, {0, 1, 2}, 3, 4)));
}

TEST(IRGateFactoryTable, SimpleEntriesAndTheCollectorsChecks) {
    EXPECT_EQ(sequence("cx", {0, 1}, {}), "CNOT(0,1) (1)");
    for (const char* identity : {"U0", "id", "i"}) {
        EXPECT_EQ(sequence(identity, {3}, {}), "I(3) (1)");
    }
    // SDG ignores its parameter.
    EXPECT_EQ(sequence("SDG", {0}, {0.3}), "P(0)[-1.5707963267948966] (1)");
    EXPECT_EQ(sequence("CU1", {0, 1}, {0.5}), "CP(0,1)[0.5] (1)");
    // {3, 1} gives RX on qubit 1 controlled by qubit 3.
    EXPECT_EQ(sequence("CRX", {3, 1}, {0.5}), "RX(1|3)[0.5] (1)");
    // The IDLE parameter 2.9 is stored as 2.
    EXPECT_EQ(sequence("IDLE", {0}, {2.9}), "IDLE(0)[2] (1)");
    EXPECT_EQ(sequence("H", {0, 4}, {}), "H(0) (1)");
    // "Rx" is refused while "cx", "cy" and "h" are accepted.
    EXPECT_EQ(sequence("Rx", {0}, {1}),
              "runtime_error: BuildQProg | QProgNodeCollector | add_qgate |Rx is not supported by QGate. exit.\n (0)");
    // Qubit 5 on the five-qubit collector, and SIZE_MAX too, fail the allocation check with
    // nothing appended.
    EXPECT_EQ(sequence("CNOT", {0, 5}, {}), "runtime_error: too little qubits is allocated (0)");
    EXPECT_EQ(sequence("H", {SIZE_MAX}, {}), "runtime_error: too little qubits is allocated (0)");
    EXPECT_EQ(sequence("BARRIER", {0}, {}).substr(0, 83),
              "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgate");
    EXPECT_EQ(sequence("H", {}, {}).substr(0, 83),
              "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgate");
    // The duplicate-qubit TOFFOLI prints to stderr; capturing it keeps the test output quiet.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sequence("TOFFOLI", {0, 1, 1}, {}).substr(0, 83),
              "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgate");
    testing::internal::GetCapturedStderr();
    QProgNodeCollector collector;
    // The lookup accepts lowercase "rphi"; a non-gate name such as MEASURE gives GATE_NOP.
    EXPECT_EQ(QProgNodeCollector::get_gate_type_by_name("rphi"), Vantor3::GateType::RPHI);
    EXPECT_EQ(QProgNodeCollector::get_gate_type_by_name("MEASURE"), Vantor3::GateType::GATE_NOP);
    EXPECT_TRUE(collector.is_supported("h"));
    EXPECT_FALSE(collector.is_supported("ISWAPTHETA"));
}

}  // namespace
