/*
 * Checks the commutation-cancellation parts of an optimization pass: the exact text of its lookup
 * keys, the pairwise commutation check, and cancellation over a whole DAG. Each helper builds a
 * DAG with built_dag, calls one method of the shared const pass and reads the gates back. A seeded
 * random run then compares unitaries before and after, up to global phase.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/Assertions.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Optimization/CommutationKeys.h"
#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using transpiler_test::built_dag;
using transpiler_test::full_text;
using Vantor3::CNOT;
using Vantor3::DAGQCircuit;
using Vantor3::GateType;
using Vantor3::OptimizationPass;
using Vantor3::QGate;

// Every method called here must be callable on this const object; the constructor arguments pass
// as they stand.
const OptimizationPass kPass("post", 1);

TEST(CommutationKeys, ExactTexts) {
    // The block key is plain concatenation: "CNOT" + "7" + "qubit_wire" + "1".
    EXPECT_EQ(Vantor3::block_index_map_key("CNOT", 7, 1), "CNOT7qubit_wire1");
    QGate h = Vantor3::H(2);
    // The second argument never shows in the cancellation key, which is the name, "q2", then the
    // third and fourth arguments after commas. So 4 is dropped and -1 keeps its sign.
    EXPECT_EQ(Vantor3::cancellation_map_key(h, 4, 0, -1), "Hq2,0,-1");
    QGate cnot = CNOT(0, 1);
    EXPECT_EQ(Vantor3::cancellation_map_key(cnot, 9, 3, 5), "CNOTq0q1,3,5");
    QGate controlled = Vantor3::X(12).control(3);
    // A controlled gate keys on its base name, with control 3 listed before target 12; that is
    // also ascending order, so these cases do not tell the two orderings apart.
    EXPECT_EQ(Vantor3::cancellation_map_key(controlled, 0, 10, 2), "Xq3q12,10,2");
}

// Asks about nodes 0 and 1, which are the first and second gate as built_dag numbers them here.
bool commute(const std::vector<QGate>& pair) {
    DAGQCircuit dag = built_dag(pair);
    return kPass.check_commutation(dag, 0, 1, 0);
}

TEST(CheckCommutation, ByMatricesUpToPhaseAndNeverForTwoQubitGatesSharingOneQubit) {
    struct Case {
        std::string label;
        std::vector<QGate> gates;
        bool commute;
    };
    // One-qubit pairs commute when their matrices agree up to phase. Two two-qubit gates sharing
    // exactly one qubit are reported as not commuting, even two CNOTs with a common control, whose
    // matrices do commute. On a CNOT, a diagonal gate commutes on the control and X commutes on
    // the target, whichever gate comes first.
    const std::vector<Case> cases = {
        {"disjoint", {Vantor3::H(0), Vantor3::X(1)}, true},
        // X Z = -Z X: equal up to the phase -1.
        {"x z", {Vantor3::X(0), Vantor3::Z(0)}, true},
        {"h x", {Vantor3::H(0), Vantor3::X(0)}, false},
        {"t s", {Vantor3::T(0), Vantor3::S(0)}, true},
        {"cnot cz same pair", {CNOT(0, 1), Vantor3::CZ(0, 1)}, false},
        {"cnot cnot reversed", {CNOT(0, 1), CNOT(1, 0)}, false},
        {"cz cz reversed", {Vantor3::CZ(0, 1), Vantor3::CZ(1, 0)}, true},
        {"sharing one qubit", {CNOT(0, 1), CNOT(0, 2)}, false},
        {"x on the target", {CNOT(0, 1), Vantor3::X(1)}, true},
        {"z on the target", {CNOT(0, 1), Vantor3::Z(1)}, false},
        {"z on the control, higher qubit", {CNOT(3, 1), Vantor3::Z(3)}, true},
        {"x on the control, one-qubit first", {Vantor3::X(3), CNOT(3, 1)}, false},
        {"rz on the control, one-qubit first", {Vantor3::RZ(3, 0.4), CNOT(3, 1)}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commute(c.gates), c.commute) << c.label;
    }
}

TEST(CheckCommutation, WideGatesAndMissingNodes) {
    const QGate toffoli = QGate(GateType::TOFFOLI, {0, 1, 2}, {});
    EXPECT_THROW_WITH(commute({toffoli, Vantor3::X(2)}), std::runtime_error,
                      "OptimizationPass::check_commutation only supports single and double gate");
    // A disjoint pair returns true even when one gate spans three qubits, so the width refusal
    // above is reached only for overlapping gates.
    EXPECT_TRUE(commute({toffoli, Vantor3::X(5)}));
    DAGQCircuit dag = built_dag({Vantor3::X(0)});
    EXPECT_THROW_WITH(kPass.check_commutation(dag, 0, 3, 0), std::runtime_error,
                      "OptimizationPass::check_commutation: no node with id 3 in the DAG.");
}

struct Cancelled {
    bool changed;
    std::vector<std::string> left;
};

Cancelled cancel(const std::vector<QGate>& gates) {
    DAGQCircuit dag = built_dag(gates);
    const bool changed = kPass.commutation_cancel(dag);
    // The DAG left behind must have as many edges as one freshly built from the surviving gates,
    // so removals have to rewire neighbours; only the counts are compared.
    EXPECT_EQ(transpiler_test::edge_multiset(dag).size(), built_dag(dag.gate_list()).edges().size());
    return {changed, full_text(dag.gate_list())};
}

TEST(CommutationCancel, EdgeTable) {
    using Vantor3::X;
    using Vantor3::Z;
    struct Case {
        std::string label;
        std::vector<QGate> gates;
        std::vector<QGate> left;
    };
    const QGate u3 = Vantor3::U3(0, 0.1, 0.2, 0.3);
    const QGate t = Vantor3::T(0);
    // Pairs cancel only when the gates between them commute with both: U3 blocks X X, and Z on the
    // target blocks the two CNOTs. Equal gates that are not self-inverse, such as RZ RZ, stay.
    // P(pi) equals Z and cancels with itself.
    const std::vector<Case> cases = {
        {"x x", {X(0), X(0)}, {}},
        {"x u3 x", {X(0), u3, X(0)}, {X(0), u3, X(0)}},
        {"z cnot z", {Z(0), CNOT(0, 1), Z(0)}, {CNOT(0, 1)}},
        {"cnot x cnot", {CNOT(0, 1), X(1), CNOT(0, 1)}, {X(1)}},
        {"cnot z cnot", {CNOT(0, 1), Z(1), CNOT(0, 1)}, {CNOT(0, 1), Z(1), CNOT(0, 1)}},
        {"rz rz", {Vantor3::RZ(0, 0.3), Vantor3::RZ(0, 0.3)}, {Vantor3::RZ(0, 0.3), Vantor3::RZ(0, 0.3)}},
        {"x x x", {X(0), X(0), X(0)}, {X(0)}},
        // Gates that are not their own inverse cancel only against their daggered twin.
        {"t t", {t, t}, {t, t}},
        {"t tdg", {t, t.dagger()}, {}},
        {"s s", {Vantor3::S(0), Vantor3::S(0)}, {Vantor3::S(0), Vantor3::S(0)}},
        {"p p", {Vantor3::P(0, 0.3), Vantor3::P(0, 0.5)}, {Vantor3::P(0, 0.3), Vantor3::P(0, 0.5)}},
        {"p pdg", {Vantor3::P(0, 0.3), Vantor3::P(0, 0.3).dagger()}, {}},
        {"p(pi) twice", {Vantor3::P(0, M_PI), Vantor3::P(0, M_PI)}, {}},
        {"t t tdg", {t, t, t.dagger()}, {t}},
        // Blocks hold only gates that commute with all the others: X, Z, T, Z, X is T^dagger up to phase,
        // and cancelling the X pair and the Z pair would leave T.
        {"x z t z x", {X(0), Z(0), t, Z(0), X(0)}, {X(0), Z(0), t, Z(0), X(0)}},
        {"x z z x", {X(0), Z(0), Z(0), X(0)}, {}},
    };
    for (const Case& c : cases) {
        const Cancelled result = cancel(c.gates);
        EXPECT_EQ(result.left, full_text(c.left)) << c.label;
        // The flag must be true exactly when the list shrank: false for "x u3 x", true for "x x
        // x".
        EXPECT_EQ(result.changed, c.left.size() != c.gates.size()) << c.label;
    }
    EXPECT_FALSE(cancel({}).changed);
}

// The H pair on qubit 3 could cancel, yet the three-qubit X throws first and the gate text is
// unchanged, so widths are checked before any removal.
TEST(CommutationCancel, WideBlockGatesAreRefusedBeforeAnyChange) {
    const QGate wide_x = Vantor3::X(2).control({0, 1});
    DAGQCircuit dag = built_dag({Vantor3::H(3), Vantor3::H(3), wide_x});
    const auto before = full_text(dag.gate_list());
    EXPECT_THROW_WITH(kPass.commutation_cancel(dag), std::runtime_error,
                      "commutation_cancel: only support 1q_gate and 2q_gate");
    EXPECT_EQ(full_text(dag.gate_list()), before);
}

TEST(CommutationCancel, KeepsTheUnitaryOnRandomCircuitsOfBlockKinds) {
    static constexpr GateType kinds[] = {GateType::H, GateType::X,  GateType::Y,  GateType::Z,  GateType::T,
                                         GateType::S, GateType::RZ, GateType::RX, GateType::U1, GateType::P};
    std::mt19937_64 rng(41);
    size_t removed = 0;
    for (int round = 0; round < 200; ++round) {
        const size_t qubits = 2 + static_cast<size_t>(round % 3);
        std::vector<QGate> gates;
        for (int g = 0; g < 30; ++g) {
            const auto q = std::uniform_int_distribution<size_t>(0, qubits - 1)(rng);
            const int choice = std::uniform_int_distribution<int>(0, 13)(rng);
            if (choice >= 10) {
                // The offset 1 + choice % (qubits - 1) lies in 1..qubits-1, so other never equals
                // q. With 3 qubits, q = 2 and choice 11 give (2 + 1 + 1) % 3 = 1.
                const size_t other = (q + 1 + static_cast<size_t>(choice) % (qubits - 1)) % qubits;
                gates.push_back(choice % 2 == 0 ? CNOT(q, other) : Vantor3::CZ(q, other));
                continue;
            }
            const GateType kind = kinds[choice];
            // Few distinct angles, so that inverse twins occur.
            const std::vector<double> angle =
                Vantor3::gate_traits(kind).parameters == 0 ? std::vector<double>{} : std::vector<double>{0.25 * (g % 3)};
            QGate gate = Vantor3::QGateImplementation::getInstance().implement(kind, {q}, {}, angle);
            // Random daggers supply the twins that non-self-inverse gates need before they can
            // cancel.
            gate.set_dagger(std::uniform_int_distribution<int>(0, 1)(rng) == 1);
            gates.push_back(gate);
        }
        DAGQCircuit dag = built_dag(gates);
        kPass.commutation_cancel(dag);
        const std::vector<QGate> after = dag.gate_list();
        ASSERT_LE(after.size(), gates.size());
        removed += gates.size() - after.size();
        ASSERT_TRUE(optimization_oracle::same_up_to_phase(gates, after, qubits, 1e-12)) << round;
    }
    // More than 200 removals over all rounds show the unitary checks are not passing on a pass
    // that removes nothing.
    EXPECT_GT(removed, 200u);
}

}  // namespace
