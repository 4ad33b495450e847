/*
 * Checks the fixed multi-controlled X circuits: the 15-gate Toffoli network, the 31-gate
 * three-control circuit from synth_c3x, and synth_mcx_n_dirty_i15, which builds X under k controls
 * with k - 2 borrowed ancillas. Each is counted by gates and CNOTs and compared with the dense
 * controlled X; for the dirty form the ancillas must end as the identity whatever state they hold.
 * Further cases show that unneeded ancillas stay untouched and that wrong counts raise errors.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using test_support::error_text;
using Vantor3::QCircuit;

namespace {

// pi / 8, the magnitude of the U1 angles in the three-control circuit.
constexpr double eighth = std::numbers::pi / 8;

TEST(ToffoliNetwork, IsTheFifteenGateToffoli) {
    const std::vector<QGate> gates = Vantor3::toffoli_network(4, 1, 2);
    EXPECT_EQ(gates.size(), 15u);
    EXPECT_EQ(count_of(gates, GateType::CNOT), 6u);
    // The network matches the Toffoli exactly, global phase included.
    EXPECT_LT(exact_error(gates, Vantor3::X(2).control({4, 1})), 1e-12);
    // The seventh gate is T daggered on the target, the ninth T on the second control.
    EXPECT_TRUE(gates[6].is_dagger());
    // Gate 8 acts on qubit 1, the second control of the network.
    EXPECT_EQ(gates[8].target_qubits(), std::vector<size_t>{1});
    EXPECT_FALSE(gates[8].is_dagger());
}

TEST(SynthC3x, IsThirtyOneGatesOfX_UnderThreeControls) {
    // The fourth entry, 1, is the target; the comparison below shows the result acts as the
    // identity on the fifth entry, 7.
    const std::vector<QGate> gates = Vantor3::synth_c3x({3, 0, 2, 1, 7}).gate_operations(false);
    ASSERT_EQ(gates.size(), 31u);
    EXPECT_EQ(count_of(gates, GateType::CNOT), 14u);
    EXPECT_EQ(count_of(gates, GateType::U1), 15u);
    EXPECT_LT(exact_error(gates, Vantor3::X(1).control({3, 0, 2})), 1e-12);
    // The second gate turns by +pi/8 and the twenty-ninth by -pi/8.
    EXPECT_EQ(gates[1].parameters(), std::vector<double>{eighth});
    EXPECT_EQ(gates[28].parameters(), std::vector<double>{-eighth});
}

TEST(SynthC3x, RefusesAListWithoutTarget) {
    // Three qubits leave no room for a target after three controls.
    EXPECT_EQ(error_text([] { Vantor3::synth_c3x({0, 1, 2}); }),
              "synth_c3x: needs three controls and a target, got 3 qubits.");
}

// X under k controls with k - 2 dirty ancillas: the full unitary must be MCX on the target and the
// identity on the ancillas, whatever state they hold.
TEST(SynthMcxDirty, FlipsTheTargetAndReturnsEveryAncilla) {
    // k is the control count; gates and cnots are the expected totals.
    struct Case {
        int k;
        size_t gates;
        size_t cnots;
    };
    // From k = 4 on, each extra control adds 20 gates and 8 CNOTs: 68, 88, 108 gates and 26, 34,
    // 42 CNOTs.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 15, 6}, Case{3, 31, 14}, Case{4, 68, 26},
                         Case{5, 88, 34}, Case{6, 108, 42}}) {
        SCOPED_TRACE(c.k);
        const size_t k = static_cast<size_t>(c.k);
        const std::vector<size_t> controls = range(0, k);
        const size_t target = k;
        // Ancillas come straight after the target; for k = 4 the controls are 0..3, the target is
        // 4 and the ancillas are 5 and 6.
        const std::vector<size_t> ancillas = k > 2 ? range(k + 1, k - 2) : std::vector<size_t>{};
        const QCircuit circuit = Vantor3::synth_mcx_n_dirty_i15(c.k, controls, ancillas, target);
        const std::vector<QGate> gates = circuit.gate_operations(false);
        EXPECT_EQ(gates.size(), c.gates);
        EXPECT_EQ(count_of(gates, GateType::CNOT), c.cnots);
        // With no controls the circuit is empty and there is nothing to compare.
        if (c.k == 0) continue;
        std::vector<QGate> reference{Vantor3::X(target).control(controls)};
        // An identity on each ancilla puts it into the compared qubit set, so any change the
        // circuit leaves on an ancilla shows up as an error.
        for (const size_t a : ancillas) reference.push_back(Vantor3::I(a));
        EXPECT_LT(exact_error(gates, reference), 1e-11);
    }
}

TEST(SynthMcxDirty, ThreeControlsNestTheC3xCircuitAndIgnoreTheAncillas) {
    // Three controls take the c3x circuit as one nested operation on qubits 0..3, with none of the
    // four ancillas used.
    const QCircuit circuit = Vantor3::synth_mcx_n_dirty_i15(3, {0, 1, 2}, {9, 8, 7, 6}, 3);
    EXPECT_EQ(circuit.operations().size(), 1u);
    EXPECT_EQ(qubits_of(circuit.gate_operations(false)), range(0, 4));
}

TEST(SynthMcxDirty, ExtraAncillasAreNotTouched) {
    // Four controls borrow two ancillas; of the three given (5, 6, 7), only 5 and 6 appear, so the
    // gates cover qubits 0..6.
    const std::vector<QGate> gates = Vantor3::synth_mcx_n_dirty_i15(4, {0, 1, 2, 3}, {5, 6, 7}, 4).gate_operations(false);
    EXPECT_EQ(qubits_of(gates), range(0, 7));
}

TEST(SynthMcxDirty, RefusesMismatchedOrMissingQubits) {
    // A control list that does not match k, a negative k, and too few ancillas for five controls
    // are all refused.
    EXPECT_EQ(error_text([] { Vantor3::synth_mcx_n_dirty_i15(2, {0, 1, 2}, {}, 3); }), "Decompose error!!!!!!!!");
    EXPECT_EQ(error_text([] { Vantor3::synth_mcx_n_dirty_i15(-1, {}, {}, 3); }), "Decompose error!!!!!!!!");
    EXPECT_EQ(error_text([] { Vantor3::synth_mcx_n_dirty_i15(5, {0, 1, 2, 3, 4}, {6, 7}, 5); }),
              "synth_mcx_n_dirty_i15: 5 controls borrow 3 ancillas, got 2.");
}

}  // namespace
