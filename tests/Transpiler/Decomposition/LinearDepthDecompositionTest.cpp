/*
 * Tests the linear-depth decomposition of multi-controlled gates. Each gate kind gets 1 to 4 extra
 * controls, plain and daggered, on scattered qubits, and its replacement must use only gates on at
 * most two qubits and match the controlled gate up to a global phase. For one-target kinds, the
 * two-qubit gate count must also equal 2 * 3^(n-2) - 1. Further tests pin the exact five-gate
 * sequence for a doubly controlled X and cover edge cases: identity, barrier, uncontrolled gate,
 * controlled SWAP, and the qubit limit. A last test checks that k-th roots of near-identity
 * matrices, raised to the k-th power, give back the matrix within 1e-14.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Decomposition/DecompositionOracle.h"
#include "Transpiler/Decomposition/LinearDepthDecomposition.h"

using namespace decomposition_oracle;
using Vantor3::GateType;
using Vantor3::LinearDepthDecomposition;
using Vantor3::QGate;

namespace {

constexpr double pi = std::numbers::pi;

QGate make(GateType type, std::vector<size_t> targets, std::vector<double> params = {}) {
    // Builds any kind from its type, targets and parameters through the shared implementation
    // instance, which also covers kinds with no named factory here, such as CU and BARRIER.
    return Vantor3::QGateImplementation::getInstance().implement(type, std::move(targets), {}, params);
}

std::vector<size_t> sorted_qubits(const QGate& gate) {
    // The sorted list fixes the bit order, and it is used for both the replacement and the
    // original gate so that their unitaries are comparable.
    std::vector<size_t> qubits = gate.qubits();
    std::sort(qubits.begin(), qubits.end());
    return qubits;
}

size_t two_qubit_count(const std::vector<QGate>& gates) {
    return static_cast<size_t>(
        std::count_if(gates.begin(), gates.end(), [](const QGate& g) { return g.qubits_num() == 2; }));
}

// For n qubits the count is 2 * 3^(n-2) - 1. For example, n = 2 skips the loop and gives 1, n = 3
// gives 5 (the five-gate sequence below), and n = 5 gives 2 * 27 - 1 = 53.
size_t linear_depth_count(size_t n) {
    size_t power = 1;
    for (size_t i = 2; i < n; ++i) power *= 3;
    return 2 * power - 1;
}

}  // namespace

// Every kind with 1 to 4 extra controls, plain and daggered, on scattered qubits: the replacement
// multiplied out equals the controlled gate up to a global phase. The small rotations and phases are where
// roots from non-orthonormal eigenvectors, or a synthesis that rounds near-identity blocks away, would
// lose the angle.
TEST(LinearDepthDecomposition, EveryKindWithControlsEqualsItsMatrix) {
    std::vector<QGate> kinds = {Vantor3::X(0),
                                Vantor3::Y(0),
                                Vantor3::Z(0),
                                Vantor3::X1(0),
                                Vantor3::Y1(0),
                                Vantor3::Z1(0),
                                Vantor3::H(0),
                                Vantor3::T(0),
                                Vantor3::S(0),
                                Vantor3::RX(0, 0.7),
                                Vantor3::RY(0, -1.3),
                                Vantor3::RZ(0, 2.1),
                                Vantor3::RPHI(0, 0.4, 1.2),
                                Vantor3::U1(0, 0.3),
                                Vantor3::U1(0, 1e-9),
                                Vantor3::U2(0, 0.3, -0.8),
                                Vantor3::U3(0, 0.3, 0.2, 0.1),
                                Vantor3::U4(0, 0.5, 0.3, 0.2, 0.1),
                                Vantor3::P(0, 0.9),
                                Vantor3::CNOT(0, 1),
                                Vantor3::CZ(0, 1),
                                make(GateType::CU, {0, 1}, {0.2, 0.4, 0.6, 0.8}),
                                Vantor3::CP(0, 1, 0.5),
                                Vantor3::CP(0, 1, 1e-9),
                                Vantor3::ISWAP(0, 1),
                                Vantor3::SQISWAP(0, 1),
                                Vantor3::SWAP(0, 1),
                                Vantor3::RZZ(0, 1, 0.3)};
    // Tiny rotation and phase angles of both signs are added, down to 1e-12, where a lost angle
    // would otherwise go unnoticed next to the identity.
    for (const double angle : {1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12}) {
        kinds.push_back(Vantor3::RX(0, angle));
        kinds.push_back(Vantor3::RZ(0, angle));
        kinds.push_back(Vantor3::P(0, angle));
        kinds.push_back(Vantor3::P(0, -angle));
    }
    std::mt19937_64 engine(91);
    const LinearDepthDecomposition linear;
    for (const QGate& kind : kinds) {
        for (size_t extra = 1; extra <= 4; ++extra) {
            for (const bool dagger : {false, true}) {
                // Scatter the qubits: targets and controls drawn from 0 .. 7 in shuffled order.
                std::vector<size_t> pool(8);
                std::iota(pool.begin(), pool.end(), 0);
                // Each case draws a fresh order. At most 2 targets plus 4 controls are taken from
                // the 8 qubits.
                std::shuffle(pool.begin(), pool.end(), engine);
                const size_t targets = kind.target_qubits().size();
                // The kind is rebuilt on the pool's first qubits with its own parameters, then
                // controlled by the next `extra` qubits.
                QGate gate = make(kind.gate_type(),
                                  {pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(targets)},
                                  kind.parameters());
                gate = gate.control(
                    std::vector<size_t>(pool.begin() + static_cast<std::ptrdiff_t>(targets),
                                        pool.begin() + static_cast<std::ptrdiff_t>(targets + extra)));
                gate.set_dagger(dagger);
                const std::vector<size_t> qubits = sorted_qubits(gate);
                const std::vector<QGate> replacement = linear.decompose(gate);
                // ASSERT stops this test at the first piece acting on more than two qubits, before
                // the unitary is built.
                for (const QGate& piece : replacement) ASSERT_LE(piece.qubits_num(), 2U);
                EXPECT_LT(distance_up_to_phase(unitary(replacement, qubits), unitary({gate}, qubits)), 1e-10)
                    << gate.name() << " " << (kind.parameters().empty() ? 0.0 : kind.parameters()[0]) << " with "
                    << extra << " controls, dagger " << dagger;
                if (targets == 1) {
                    // extra + 1 is the total number of qubits for a one-target kind, so the count
                    // covers controls plus target.
                    EXPECT_EQ(two_qubit_count(replacement), linear_depth_count(extra + 1)) << gate.name();
                }
            }
        }
    }
}

TEST(LinearDepthDecomposition, DoublyControlledXIsTheFiveGateSequence) {
    const std::vector<QGate> gates = LinearDepthDecomposition().decompose(Vantor3::X(2).control({0, 1}));
    ASSERT_EQ(gates.size(), 5U);
    const struct {
        GateType type;
        size_t control;
        size_t target;
        bool dagger;
    } expected[] = {{GateType::RX, 0, 1, true},
                    {GateType::U4, 1, 2, true},
                    {GateType::RX, 0, 1, false},
                    {GateType::U4, 0, 2, false},
                    {GateType::U4, 1, 2, false}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gates[i].gate_type(), expected[i].type) << i;
        EXPECT_EQ(gates[i].control_qubits(), std::vector<size_t>{expected[i].control}) << i;
        EXPECT_EQ(gates[i].target_qubits(), std::vector<size_t>{expected[i].target}) << i;
        EXPECT_EQ(gates[i].is_dagger(), expected[i].dagger) << i;
    }
    const Mat root = test_support::u4(gates[3].parameters());
    // Gate 3's U4 squares to X, so its parameters encode a square root of X.
    EXPECT_LT(distance(root * root, test_support::pauli_x()), 1e-14);
    // A CNOT with one extra control is the same circuit.
    const std::vector<QGate> cnot = LinearDepthDecomposition().decompose(Vantor3::CNOT(1, 2).control({0}));
    ASSERT_EQ(cnot.size(), 5U);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(fingerprint_of(cnot[i]), fingerprint_of(gates[i]));
}

TEST(LinearDepthDecomposition, EdgeCases) {
    const LinearDepthDecomposition linear;
    // Both an identity and a barrier decompose to nothing.
    EXPECT_TRUE(linear.decompose(Vantor3::I(2).control({0, 1})).empty());
    EXPECT_TRUE(linear.decompose(make(GateType::BARRIER, {0, 1, 2})).empty());
    const std::vector<QGate> alone = linear.decompose(Vantor3::RX(3, 0.2));
    ASSERT_EQ(alone.size(), 1U);
    EXPECT_EQ(fingerprint_of(alone[0]), fingerprint_of(Vantor3::RX(3, 0.2)));
    // A SWAP with one control becomes 15 gates.
    EXPECT_EQ(linear.decompose(Vantor3::SWAP(1, 2).control({0})).size(), 15U);
    // With two qubits, CnU yields one U4 whose matrix equals ry(0.3).
    const std::vector<QGate> two = linear.CnU({4, 1}, test_support::ry(0.3), false).gate_operations(false);
    ASSERT_EQ(two.size(), 1U);
    EXPECT_EQ(two[0].gate_type(), GateType::U4);
    EXPECT_LT(distance(test_support::u4(two[0].parameters()), test_support::ry(0.3)), 1e-14);

    std::vector<size_t> controls(32);
    // Controls 1 through 32 plus target 0 make 33 qubits, one above the limit of 32 named in the
    // message.
    std::iota(controls.begin(), controls.end(), 1);
    EXPECT_THROW_WITH(linear.decompose(Vantor3::X(0).control(controls)), std::runtime_error,
                      "LinearDepthDecomposition: at most 32 qubits are supported, got 33");
}

TEST(LinearDepthDecomposition, RootsOfNearIdentityGatesAreExact) {
    std::mt19937_64 engine(92);
    for (const double angle : {1e-4, 1e-8, 1e-10, 1e-12}) {
        for (int trial = 0; trial < 5; ++trial) {
            // The perturbations range from 1e-4 down to 1e-12, where the root's angle is easily
            // lost to rounding.
            const Mat u = small_perturbation(2, angle, engine);
            for (const int k : {2, 4, 16}) {
                const Mat root = test_support::u4(Vantor3::root_matrix(0, 1, u, k).parameters());
                Mat power = Mat::Identity(2, 2);
                // The root is multiplied out k times for k = 2, 4 and 16 and compared with u
                // without any phase freedom.
                for (int j = 0; j < k; ++j) power = (power * root).eval();
                EXPECT_LT(distance(power, u), 1e-14) << "angle " << angle << " k " << k;
            }
        }
    }
}
