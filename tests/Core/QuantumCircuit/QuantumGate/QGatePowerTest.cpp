/*
 * Tests QGate::power on gates with exactly one target. power(p) must return a non-daggered U4 gate
 * on the same targets and controls. Its four angles, rebuilt by the textbook U4 formula, must give
 * the p-th power of the gate's matrix with any dagger folded in. power_matrix checks these fields
 * and performs the rebuild; one_qubit_gates supplies fixed cases, including numerically degenerate
 * multiples of I, and random_one_qubit_gate draws random kinds with random dagger flags and
 * controls. The tests cover power identities, principal roots in closed form, multi-target gates
 * returned unchanged, and error messages.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorCapture.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

using namespace Vantor3;
using test_support::Mat;
using test_support::matrices_near;
using test_support::pi;
using Qubits = std::vector<size_t>;

namespace {

// The label feeds SCOPED_TRACE, and the matrix is the expected first power of the gate.
struct PowerCase {
    std::string label;
    QGate gate;
    Mat matrix;  // textbook matrix of the gate
};

// Every gate acts on qubit 2 with no controls; the oracle comes from a fixed seed.
std::vector<PowerCase> one_qubit_gates() {
    const Mat oracle = test_support::random_unitary(1, 5);
    return {
        {"H", QGate(GateType::H, {2}, {}), test_support::single_qubit(GateType::H, {})},
        {"X", QGate(GateType::X, {2}, {}), test_support::pauli_x()},
        {"Z", QGate(GateType::Z, {2}, {}), test_support::pauli_z()},
        {"T", QGate(GateType::T, {2}, {}), test_support::phase_gate(pi / 4)},
        {"RX(0.3)", QGate(GateType::RX, {2}, {0.3}), test_support::rx(0.3)},
        {"RY(-2.2)", QGate(GateType::RY, {2}, {-2.2}), test_support::ry(-2.2)},
        {"U3", QGate(GateType::U3, {2}, {1.1, -0.4, 2.6}), test_support::u3(1.1, -0.4, 2.6)},
        {"U4", QGate(GateType::U4, {2}, {0.7, 2.9, -1.3, 0.2}), test_support::u4(0.7, 2.9, -1.3, 0.2)},
        {"ORACLE", QGate(oracle, {2}), oracle},
        // Numerically -I and +I with off-diagonal rounding: degenerate eigenvalues.
        {"RX(2pi)", QGate(GateType::RX, {2}, {2 * pi}), test_support::rx(2 * pi)},
        {"RX(4pi)", QGate(GateType::RX, {2}, {4 * pi}), test_support::rx(4 * pi)},
        {"RY(2pi)", QGate(GateType::RY, {2}, {2 * pi}), test_support::ry(2 * pi)},
        {"-I", QGate(GateType::U4, {2}, {pi, 0, 0, 0}), -Mat::Identity(2, 2)},
    };
}

// The matrix of a power, rebuilt from its U4 angles by the textbook formula.
Mat power_matrix(const QGate& gate, double exponent) {
    // The structural checks run inside the helper, so every power taken anywhere in this file is
    // checked for U4 type and name, unchanged targets and controls, a cleared dagger flag and four
    // parameters.
    const QGate result = gate.power(exponent);
    EXPECT_EQ(result.gate_type(), GateType::U4);
    EXPECT_EQ(result.name(), "U4");
    EXPECT_EQ(result.target_qubits(), gate.target_qubits());
    EXPECT_EQ(result.control_qubits(), gate.control_qubits());
    EXPECT_FALSE(result.is_dagger());
    EXPECT_EQ(result.parameters().size(), 4u);
    return test_support::u4(result.parameters());
}

// Keeps only the message from failure_of.
template <typename Call>
std::string error_of(Call call) {
    return test_support::failure_of(call).message;
}

}  // namespace

// Powers 1 and 0 must give the matrix and the identity, power 1/2 must be unitary and square back
// to the matrix, and powers -1 and 3 must give the adjoint and the cube, all within 1e-12.
TEST(QGatePowerIdentities, FirstZerothHalfAndInversePowers) {
    for (const PowerCase& c : one_qubit_gates()) {
        SCOPED_TRACE(c.label);
        const Mat half = power_matrix(c.gate, 0.5);
        EXPECT_TRUE(test_support::is_unitary(half));
        EXPECT_TRUE(matrices_near(power_matrix(c.gate, 1.0), c.matrix, 1e-12));
        EXPECT_TRUE(matrices_near(power_matrix(c.gate, 0.0), Mat::Identity(2, 2), 1e-12));
        EXPECT_TRUE(matrices_near(half * half, c.matrix, 1e-12));
        EXPECT_TRUE(matrices_near(power_matrix(c.gate, -1.0), c.matrix.adjoint(), 1e-12));
        EXPECT_TRUE(matrices_near(power_matrix(c.gate, 3.0), c.matrix * c.matrix * c.matrix, 1e-12));
    }
}

// The pairs include negative exponents and sums outside [0, 1], for example 2.5 + (-3.75) = -1.25.
// Two separately computed powers must therefore use matching eigenphases for their product to
// equal the power of the sum.
TEST(QGatePowerIdentities, ExponentsAdd) {
    const std::vector<std::pair<double, double>> exponents = {
        {0.3, 0.45}, {-0.7, 1.9}, {1.25, 1.25}, {2.5, -3.75}};
    for (const PowerCase& c : one_qubit_gates()) {
        for (const auto& [a, b] : exponents) {
            SCOPED_TRACE(c.label + " " + std::to_string(a) + " + " + std::to_string(b));
            EXPECT_TRUE(matrices_near(power_matrix(c.gate, a) * power_matrix(c.gate, b),
                                      power_matrix(c.gate, a + b), 1e-12));
        }
    }
}

TEST(QGatePowerIdentities, PrincipalRootsInClosedForm) {
    // The principal square root of X: diagonal (1+i)/2 and off-diagonal (1-i)/2. Squaring gives
    // diagonal ((1+i)^2 + (1-i)^2)/4 = 0 and off-diagonal 2(1+i)(1-i)/4 = 1, which is X.
    Mat root_x(2, 2);
    root_x << std::complex<double>(0.5, 0.5), std::complex<double>(0.5, -0.5),
        std::complex<double>(0.5, -0.5), std::complex<double>(0.5, 0.5);
    EXPECT_TRUE(matrices_near(power_matrix(QGate(GateType::X, {0}, {}), 0.5), root_x));
    // Both eigenvalues of a numerical -I lie on the same branch: the root is the scalar i, not some
    // rotation by pi about an arbitrary axis.
    EXPECT_TRUE(matrices_near(power_matrix(QGate(GateType::RX, {0}, {2 * pi}), 0.5),
                              test_support::i1 * Mat::Identity(2, 2)));
    // -V V^H rounds to a -I whose Schur diagonal has imaginary parts of either sign.
    for (unsigned seed = 30; seed < 40; ++seed) {
        // Ten seeds each give a different rounding pattern of the same -I.
        const Mat v = test_support::random_unitary(1, seed);
        const QGate minus_identity(Mat(-(v * v.adjoint())), {0});
        EXPECT_TRUE(matrices_near(power_matrix(minus_identity, 0.5), test_support::i1 * Mat::Identity(2, 2)));
    }
    // Z has eigenvalue -1, taken as phase pi, so its principal root has phase pi/2: the phase gate
    // with angle pi/2.
    EXPECT_TRUE(matrices_near(power_matrix(QGate(GateType::Z, {0}, {}), 0.5), test_support::phase_gate(pi / 2)));
    // The exponents are negative and beyond 1, yet each power must equal RZ with its angle scaled
    // by p.
    for (double p : {-1.7, 0.3, 2.2}) {
        EXPECT_TRUE(matrices_near(power_matrix(QGate(GateType::RZ, {0}, {1.3}), p), test_support::rz(1.3 * p)));
    }
}

// The root of T-dagger squares to the phase gate with -pi/4, so the dagger is applied before the
// root is taken. The controlled RY keeps its controls {3, 0} in their given order, while the
// rebuilt matrix ignores them and equals RY(0.8 / 2).
TEST(QGatePowerModifiers, DaggerIsTakenIntoTheMatrixAndControlsAreKept) {
    const QGate t_dagger = QGate(GateType::T, {1}, {}).dagger();
    const Mat root = power_matrix(t_dagger, 0.5);
    EXPECT_TRUE(matrices_near(root * root, test_support::phase_gate(-pi / 4)));

    const QGate controlled(GateType::RY, {1}, {3, 0}, {0.8});
    const QGate half = controlled.power(0.5);
    EXPECT_EQ(half.control_qubits(), (Qubits{3, 0}));
    EXPECT_TRUE(matrices_near(power_matrix(controlled, 0.5), test_support::ry(0.4)));
}

// Gates with two or three targets (a daggered CNOT, a controlled CU, a BARRIER and a two-qubit
// oracle) are returned with every field equal, including an exact oracle matrix.
TEST(QGatePowerModifiers, GatesWithoutExactlyOneTargetComeBackUnchanged) {
    const std::vector<QGate> gates = {
        QGate(GateType::CNOT, {0, 1}, {}).dagger(),
        QGate(GateType::CU, {2, 1}, {4}, {0.1, 0.2, 0.3, 0.4}),
        QGate(GateType::BARRIER, {0, 1, 2}, {}),
        QGate(test_support::random_unitary(2, 9), {1, 0}),
    };
    for (const QGate& gate : gates) {
        const QGate same = gate.power(0.5);
        EXPECT_EQ(same.gate_type(), gate.gate_type());
        EXPECT_EQ(same.name(), gate.name());
        EXPECT_EQ(same.target_qubits(), gate.target_qubits());
        EXPECT_EQ(same.control_qubits(), gate.control_qubits());
        EXPECT_EQ(same.parameters(), gate.parameters());
        EXPECT_EQ(same.is_dagger(), gate.is_dagger());
        EXPECT_TRUE(matrices_near(same.oracle_matrix(), gate.oracle_matrix(), 0.0));
    }
}

// BARRIER and Measure fail with the matrix() error. P0 and the upper-triangular [[1, 1], [0, 1]]
// have matrices but are not unitary. A CNOT with a single target passes the one-target test, but
// its 4 by 4 matrix fails the size check.
TEST(QGatePowerErrors, GatesWithoutAUnitaryTwoByTwoMatrixAndNonFiniteExponents) {
    EXPECT_EQ(error_of([] { QGate(GateType::BARRIER, {0}, {}).power(0.5); }),
              "QGate::matrix() error gate identifier : 55");
    EXPECT_EQ(error_of([] { QGate(GateType::Measure, {0}, {}).power(0.5); }),
              "QGate::matrix() error gate identifier : 56");
    EXPECT_EQ(error_of([] { QGate(GateType::P0, {0}, {}).power(0.0); }),
              "power of gate P0 needs a unitary matrix");
    Mat not_unitary(2, 2);
    not_unitary << 1, 1, 0, 1;
    EXPECT_EQ(error_of([&] { QGate(not_unitary, {0}).power(0.5); }),
              "power of gate ORACLE needs a unitary matrix");
    EXPECT_EQ(error_of([] { QGate(GateType::CNOT, {0}, {}).power(0.5); }),
              "power of gate CNOT needs a 2 by 2 matrix, not 4 by 4");
    // find is used because the message only has to contain this text.
    for (double p : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_NE(error_of([&] {
                      QGate(GateType::H, {0}, {}).power(p);
                  }).find("power of gate H needs a finite exponent"),
                  std::string::npos);
    }
}

namespace {

// A random one-qubit gate of any kind with a matrix, daggered half of the time, with up to two
// controls, and its textbook matrix (dagger applied, controls left out: a power keeps them as they are).
PowerCase random_one_qubit_gate(std::mt19937_64& rng) {
    const GateType kinds[] = {GateType::H,  GateType::X,  GateType::Y,  GateType::Z,     GateType::T,
                              GateType::S,  GateType::X1, GateType::Y1, GateType::Z1,    GateType::P,
                              GateType::RX, GateType::RY, GateType::RZ, GateType::U1,    GateType::RPHI,
                              GateType::U2, GateType::U3, GateType::U4, GateType::ORACLE};
    std::uniform_real_distribution<double> angle(-pi, pi);
    // The modulo picks a kind index from the raw 64-bit draw.
    const GateType type = kinds[rng() % std::size(kinds)];
    size_t angles = 0;
    // Sets how many random angles each kind takes; kinds not listed take none.
    switch (type) {
        case GateType::P:
        case GateType::RX:
        case GateType::RY:
        case GateType::RZ:
        case GateType::U1:
            angles = 1;
            break;
        case GateType::RPHI:
        case GateType::U2:
            angles = 2;
            break;
        case GateType::U3:
            angles = 3;
            break;
        case GateType::U4:
            angles = 4;
            break;
        default:
            break;
    }
    std::vector<double> params;
    for (size_t k = 0; k < angles; ++k) {
        params.push_back(angle(rng));
    }
    // A placeholder that both branches below overwrite.
    PowerCase c{"", QGate(), Mat()};
    if (type == GateType::ORACLE) {
        // The oracle seed is drawn from rng, so each oracle differs but stays reproducible.
        c.matrix = test_support::random_unitary(1, static_cast<unsigned>(rng()));
        c.gate = QGate(c.matrix, {2});
    } else {
        c.gate = QGate(type, {2}, params);
        c.matrix = test_support::single_qubit(type, params);
    }
    c.label = c.gate.name();
    // About half the draws set the flag on the gate and adjoint the expected matrix to match, and
    // mark the label with "+".
    if (rng() % 2 == 0) {
        c.gate.set_dagger(true);
        c.matrix.adjointInPlace();
        c.label += "+";
    }
    // Zero to two controls on qubits 5 and 6, clear of target 2. power_matrix ignores them, so the
    // expected matrix needs no change.
    const size_t control_count = rng() % 3;
    for (size_t k = 0; k < control_count; ++k) {
        c.gate.add_control_in_place(std::vector<size_t>{5 + k});
    }
    return c;
}

}  // namespace

// A power of a power multiplies the exponents. Exponents a in (0, 1] keep every eigenphase of G^a on
// the principal branch, where (G^a)^b = G^(ab) holds for any real b.
TEST(QGatePowerIdentities, PowerOfAPowerMultipliesExponentsOverRandomGates) {
    // A fixed seed keeps the random cases and exponents reproducible between runs.
    std::mt19937_64 rng(20240915);
    std::vector<PowerCase> cases = one_qubit_gates();
    // Sixty random cases are added to the fixed ones.
    for (int k = 0; k < 60; ++k) {
        cases.push_back(random_one_qubit_gate(rng));
    }
    std::uniform_real_distribution<double> inner(0.0, 1.0);
    std::uniform_real_distribution<double> outer(-2.5, 2.5);
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(matrices_near(power_matrix(c.gate, 1.0), c.matrix, 1e-12));
        for (int k = 0; k < 4; ++k) {
            // The first round uses a = 1 exactly. Later rounds use 1 - inner, which lies in (0, 1]
            // because inner draws from [0, 1).
            const double a = k == 0 ? 1.0 : 1.0 - inner(rng);
            const double b = outer(rng);
            SCOPED_TRACE(std::to_string(a) + " then " + std::to_string(b));
            const QGate once = c.gate.power(a);
            EXPECT_EQ(once.control_qubits(), c.gate.control_qubits());
            // Compares (G^a)^b with G^(ab); for example, a = 0.5 and b = -2 must both give G^-1.
            EXPECT_TRUE(matrices_near(power_matrix(once, b), power_matrix(c.gate, a * b), 1e-12));
        }
    }
}
