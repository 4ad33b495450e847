/*
 * Tests VariationalQuantumGate as built by the gate factories from ParamExpression arguments over
 * the fixture's two-element Parameter. Each test builds a gate and checks its kind, qubits,
 * Parameter and variable set. It then evaluates the gate with to_qgate after bind_data; rebinding
 * changes later evaluations without rebuilding the gate. Further tests cover the text form,
 * dagger, plain wrapped gates, refusal of expressions over two Parameters, moving onto another
 * Parameter with another_object, and reset and assignment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VariationalQuantumGate.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using VQCParamSystem::ParamExpression;
using VQCParamSystem::ParamPlaceholder;

class VariationalGateTest : public ::testing::Test {
  protected:
    // Dimensions {2} make positions 0 and 1 the valid placeholders, the only ones element is asked
    // for.
    void SetUp() override { param->set_dims_info({2}); }

    // Every gate built from these expressions adopts the fixture's Parameter, which the tests
    // compare by pointer.
    ParamExpression element(size_t pos) const { return ParamExpression(ParamPlaceholder{param, pos}); }
    // Values go in position order: bind({0.3, 0.7}) gives element 0 the value 0.3 and element 1
    // the value 0.7, as the expectations read them.
    void bind(std::vector<double> values) { param->bind_data(values.data()); }

    // Each test gets a fresh Parameter, so names set with pos_at and bound values never carry over
    // between tests.
    std::shared_ptr<Parameter> param = std::make_shared<Parameter>();
};

TEST_F(VariationalGateTest, RotationFollowsTheBinding) {
    // Before any binding, element 1 evaluates to 0.0 and prints as Param([1]), since it has no
    // name.
    VariationalQuantumGate g = RX(0, element(1));
    EXPECT_TRUE(g.has_mutable_param());
    EXPECT_EQ(g.gate_type(), GateType::RX);
    EXPECT_EQ(g.qubits(), std::vector<size_t>({0}));
    EXPECT_EQ(g.parameter(), param);
    EXPECT_EQ(g.variables(), std::set<size_t>({1}));
    EXPECT_EQ(g.to_string(8), "RX q[0],(Param([1]))\n");
    EXPECT_EQ(g.to_qgate().parameters(), std::vector<double>({0.0}));

    // Binding after construction still reaches the gate, and the rebinding to -1.5 below shows
    // to_qgate reads the values at each call.
    bind({0.3, 0.7});
    const QGate bound = g.to_qgate();
    EXPECT_EQ(bound.gate_type(), GateType::RX);
    EXPECT_EQ(bound.target_qubits(), std::vector<size_t>({0}));
    EXPECT_EQ(bound.parameters(), std::vector<double>({0.7}));

    bind({0.3, -1.5});
    EXPECT_EQ(g.to_qgate().parameters(), std::vector<double>({-1.5}));
}

TEST_F(VariationalGateTest, ControlledRotationsKeepTheirOwnKind) {
    // Naming position {1} "a" makes the text print a in place of Param([1]).
    param->pos_at({1}, "a");
    struct Case {
        std::function<VariationalQuantumGate(size_t, size_t, const ParamExpression&)> build;
        GateType kind;
        GateType embedded;
        std::string name;
    };
    // Each case pairs a controlled builder with its own variational kind and the plain rotation
    // kind its evaluation carries. The first qubit is the control.
    const std::vector<Case> cases = {
        {[](size_t c, size_t t, const ParamExpression& e) { return CRX(c, t, e); }, GateType::CRX,
         GateType::RX, "RX"},
        {[](size_t c, size_t t, const ParamExpression& e) { return CRY(c, t, e); }, GateType::CRY,
         GateType::RY, "RY"},
        {[](size_t c, size_t t, const ParamExpression& e) { return CRZ(c, t, e); }, GateType::CRZ,
         GateType::RZ, "RZ"},
    };
    bind({0.3, 0.7});
    for (const Case& c : cases) {
        VariationalQuantumGate g = c.build(0, 1, element(1));
        EXPECT_EQ(g.gate_type(), c.kind);
        EXPECT_EQ(g.qubits(), std::vector<size_t>({0, 1}));
        // The text names the plain rotation inside CONTROL/ENDCONTROL, not the controlled kind.
        EXPECT_EQ(g.to_string(8), "CONTROL q[0]\n" + c.name + " q[1],(a)\nENDCONTROL\n");
        const QGate q = g.to_qgate();
        EXPECT_EQ(q.gate_type(), c.embedded);
        EXPECT_EQ(q.target_qubits(), std::vector<size_t>({1}));
        EXPECT_EQ(q.control_qubits(), std::vector<size_t>({0}));
        EXPECT_EQ(q.parameters(), std::vector<double>({0.7}));
    }
    // Pins the enum values of the controlled kinds, so a reordering of GateType fails here.
    EXPECT_EQ(static_cast<int>(GateType::CRX), 48);
    EXPECT_EQ(static_cast<int>(GateType::CRY), 49);
    EXPECT_EQ(static_cast<int>(GateType::CRZ), 50);
}

TEST_F(VariationalGateTest, ControlEqualToTargetIsRefused) {
    // EXPECT_THROW_WITH checks both the exception type and its exact message.
    EXPECT_THROW_WITH(CRY(1, 1, element(0)), std::runtime_error,
                      "You have set same control and target qubit 1");
}

// Every builder: its kind, embedded gate and the values its plain gate receives, with element 1 bound
// to 0.7 standing wherever the builder takes an expression.
TEST_F(VariationalGateTest, EveryBuilderPlacesItsParametersInArgumentOrder) {
    // Gates are built before the binding below, so their evaluations must pick up values bound
    // later.
    struct Case {
        std::string label;
        VariationalQuantumGate gate;
        GateType kind;
        GateType embedded;
        std::vector<size_t> targets;
        std::vector<double> values;
    };
    const ParamExpression e = element(1);
    const ParamExpression e0 = element(0);
    // CR builds kind CP, yet it prints as CR. Worked values: e0 * 2.0 gives 0.3 * 2 = 0.6, and a
    // bare e0 gives 0.3.
    const std::vector<Case> cases = {
        {"P", P(2, e), GateType::P, GateType::P, {2}, {0.7}},
        {"IDLE", IDLE(2, e), GateType::IDLE, GateType::IDLE, {2}, {0.7}},
        {"RY", RY(2, e), GateType::RY, GateType::RY, {2}, {0.7}},
        {"RZ", RZ(2, e), GateType::RZ, GateType::RZ, {2}, {0.7}},
        {"U1", U1(2, e), GateType::U1, GateType::U1, {2}, {0.7}},
        {"CP", CP(0, 3, e), GateType::CP, GateType::CP, {0, 3}, {0.7}},
        {"CR", CR(0, 3, e), GateType::CP, GateType::CP, {0, 3}, {0.7}},
        {"RXX", RXX(1, 0, e), GateType::RXX, GateType::RXX, {1, 0}, {0.7}},
        {"RYY", RYY(1, 0, e), GateType::RYY, GateType::RYY, {1, 0}, {0.7}},
        {"RZZ", RZZ(1, 0, e), GateType::RZZ, GateType::RZZ, {1, 0}, {0.7}},
        {"RZX", RZX(1, 0, e), GateType::RZX, GateType::RZX, {1, 0}, {0.7}},
        {"U2 e v", U2(0, e, 0.25), GateType::U2, GateType::U2, {0}, {0.7, 0.25}},
        {"U2 x e", U2(0, 0.25, e), GateType::U2, GateType::U2, {0}, {0.25, 0.7}},
        {"RPHI e v", RPHI(0, e, e0 * 2.0), GateType::RPHI, GateType::RPHI, {0}, {0.7, 0.6}},
        {"RPHI x e", RPHI(0, 0.25, e), GateType::RPHI, GateType::RPHI, {0}, {0.25, 0.7}},
        {"U3 e v v", U3(0, e, 0.5, e0), GateType::U3, GateType::U3, {0}, {0.7, 0.5, 0.3}},
        {"U3 x e v", U3(0, 0.5, e, 1.5), GateType::U3, GateType::U3, {0}, {0.5, 0.7, 1.5}},
        {"U3 x x e", U3(0, 0.5, 1.5, e), GateType::U3, GateType::U3, {0}, {0.5, 1.5, 0.7}},
        {"U4 e v v v", U4(0, e, 0.1, 0.2, e0), GateType::U4, GateType::U4, {0}, {0.7, 0.1, 0.2, 0.3}},
        {"U4 x e v v", U4(0, 0.1, e, 0.2, 0.4), GateType::U4, GateType::U4, {0}, {0.1, 0.7, 0.2, 0.4}},
        {"U4 x x e v", U4(0, 0.1, 0.2, e, 0.4), GateType::U4, GateType::U4, {0}, {0.1, 0.2, 0.7, 0.4}},
        {"U4 x x x e", U4(0, 0.1, 0.2, 0.4, e), GateType::U4, GateType::U4, {0}, {0.1, 0.2, 0.4, 0.7}},
        {"CU e v v v", CU(1, 2, e, 0.1, 0.2, 0.4), GateType::CU, GateType::CU, {1, 2}, {0.7, 0.1, 0.2, 0.4}},
        {"CU x e v v", CU(1, 2, 0.1, e, e0, 0.4), GateType::CU, GateType::CU, {1, 2}, {0.1, 0.7, 0.3, 0.4}},
        {"CU x x e v", CU(1, 2, 0.1, 0.2, e, 0.4), GateType::CU, GateType::CU, {1, 2}, {0.1, 0.2, 0.7, 0.4}},
        {"CU x x x e", CU(1, 2, 0.1, 0.2, 0.4, e), GateType::CU, GateType::CU, {1, 2}, {0.1, 0.2, 0.4, 0.7}},
    };
    bind({0.3, 0.7});
    for (Case c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.gate.gate_type(), c.kind);
        EXPECT_EQ(c.gate.parameter(), param);
        const QGate q = c.gate.to_qgate();
        EXPECT_EQ(q.gate_type(), c.embedded);
        EXPECT_EQ(q.target_qubits(), c.targets);
        EXPECT_TRUE(q.control_qubits().empty());
        // ASSERT ends the test before the index loop could read past a shorter parameter list.
        ASSERT_EQ(q.parameters().size(), c.values.size());
        // EXPECT_DOUBLE_EQ absorbs the rounding of products such as 0.3 * 2.0.
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(q.parameters()[i], c.values[i]);
        // The embedded gate keeps zero angles: the variational list is what counts.
        for (double x : c.gate.qgate().parameters()) EXPECT_EQ(x, 0.0);
    }
}

TEST_F(VariationalGateTest, TextNamesNumbersAndExpressions) {
    // Plain numbers follow the requested precision, so 0.5 at 8 prints as 0.50000000, while
    // expressions print as text.
    EXPECT_EQ(U3(2, 0.5, element(1), 1.0).to_string(8), "U3 q[2],(0.50000000,Param([1]),1.00000000)\n");
    EXPECT_EQ(RPHI(0, 0.25, element(1)).to_string(8), "RPhi q[0],(0.25000000,Param([1]))\n");
    EXPECT_EQ(CR(0, 1, element(0)).to_string(3), "CR q[0],q[1],(Param([0]))\n");
    // A compound expression prints in parentheses, and its constant keeps its own form (0.5),
    // while the plain 2.0 follows precision 2.
    EXPECT_EQ(U2(1, element(0) + 0.5, 2.0).to_string(2), "U2 q[1],((Param([0])+0.5),2.00)\n");
    // A wrapped plain gate prints like the gate itself, without parameter parentheses when it has
    // none.
    EXPECT_EQ(VariationalQuantumGate(H(0)).to_string(8), "H q[0]\n");
    EXPECT_EQ(VariationalQuantumGate(RZ(3, 0.125)).to_string(4), "RZ q[3],(0.1250)\n");
}

TEST_F(VariationalGateTest, DaggerWrapsTheStatementInsideTheControls) {
    param->pos_at({1}, "a");
    VariationalQuantumGate g = CRX(0, 1, element(1));
    // dagger_in_place toggles, so the second call below restores the undaggered gate.
    g.dagger_in_place();
    // DAGGER nests inside the controls, around the plain rotation only.
    EXPECT_EQ(g.to_string(8), "CONTROL q[0]\nDAGGER\nRX q[1],(a)\nENDDAGGER\nENDCONTROL\n");
    EXPECT_TRUE(g.to_qgate().is_dagger());
    g.dagger_in_place();
    EXPECT_FALSE(g.to_qgate().is_dagger());
}

TEST_F(VariationalGateTest, PlainGateIsItsOwnEvaluation) {
    const QGate h = H(0);
    VariationalQuantumGate g(h);
    EXPECT_FALSE(g.has_mutable_param());
    EXPECT_EQ(g.gate_type(), GateType::H);
    EXPECT_EQ(g.parameter(), nullptr);
    EXPECT_EQ(g.to_qgate().name(), "H");
    EXPECT_EQ(g.to_qgate().target_qubits(), h.target_qubits());

    // get_params replaces the vector's contents: the preloaded 9.0 is gone for H, which has no
    // angles.
    std::vector<double> plain = {9.0};
    g.get_params(plain);
    EXPECT_TRUE(plain.empty());
    VariationalQuantumGate(RX(1, 0.4)).get_params(plain);
    EXPECT_EQ(plain, std::vector<double>({0.4}));
    // A gate with an expression yields an empty list of doubles; only the VariationalParam
    // overload below reports expressions, beside constants in argument order.
    RX(1, element(0)).get_params(plain);
    EXPECT_TRUE(plain.empty());

    std::vector<VariationalParam> params;
    U2(0, 0.25, element(1)).get_params(params);
    ASSERT_EQ(params.size(), 2U);
    EXPECT_EQ(std::get<double>(params[0]), 0.25);
    EXPECT_EQ(std::get<ParamExpression>(params[1]).placeholder_idx(), 1U);
}

TEST_F(VariationalGateTest, ExpressionsOfTwoParametersAreRefused) {
    auto other = std::make_shared<Parameter>();
    other->set_dims_info({2});
    const ParamExpression foreign(ParamPlaceholder{other, 0});
    // Compared verbatim, including the leading space and trailing newline.
    const std::string message = " VariationalQuantumGate: the mutalbe params has different parameter.\n";
    EXPECT_THROW_WITH(U2(0, element(0), foreign), std::runtime_error, message);
    EXPECT_THROW_WITH(U3(0, element(0), 1.0, foreign), std::runtime_error, message);
    // A constant expression first adopts nothing; the first expression with a Parameter decides.
    const VariationalQuantumGate g = U2(0, ParamExpression(1.0), foreign);
    EXPECT_EQ(g.parameter(), other);
    // The reverse order is refused: once the first expression has fixed the Parameter, a constant
    // expression after it no longer matches.
    EXPECT_THROW_WITH(U2(0, element(0), ParamExpression(1.0)), std::runtime_error, message);
}

TEST_F(VariationalGateTest, AnotherObjectRebindsEveryExpression) {
    auto other = std::make_shared<Parameter>();
    other->set_dims_info({5});
    const VariationalQuantumGate g = U3(1, element(1), 0.5, element(0) * element(1));
    // The map renames positions 0 to 2 and 1 to 4, so U3's first angle reads element 4 and its
    // third reads element 2 times element 4. With 2.0 and 3.0 bound there, the evaluation gives
    // 3.0, 0.5 and 6.0.
    const VariationalQuantumGate moved = g.another_object(other, {{0, 2}, {1, 4}});
    EXPECT_EQ(moved.parameter(), other);
    EXPECT_EQ(moved.variables(), std::set<size_t>({2, 4}));
    EXPECT_EQ(moved.gate_type(), GateType::U3);
    // The source gate keeps its own Parameter and positions.
    EXPECT_EQ(g.parameter(), param);
    EXPECT_EQ(g.variables(), std::set<size_t>({0, 1}));

    std::vector<double> values = {0, 0, 2.0, 0, 3.0};
    other->bind_data(values.data());
    VariationalQuantumGate bound = moved;
    EXPECT_EQ(bound.to_qgate().parameters(), std::vector<double>({3.0, 0.5, 6.0}));

    // Position 0 is used by the gate but missing from the map, which raises std::out_of_range.
    EXPECT_THROW(g.another_object(other, {{1, 4}}), std::out_of_range);
    // A gate without expressions stays without a Parameter.
    EXPECT_EQ(VariationalQuantumGate(H(0)).another_object(other, {}).parameter(), nullptr);
}

TEST_F(VariationalGateTest, ResetAndAssignmentForgetTheVariationalPart) {
    VariationalQuantumGate g = RX(0, element(1));
    // reset leaves an undefined gate named unknown, with no Parameter or variables.
    g.reset();
    EXPECT_FALSE(g.has_mutable_param());
    EXPECT_EQ(g.gate_type(), GateType::GATE_UNDEFINED);
    EXPECT_EQ(g.qgate().name(), "unknown");
    EXPECT_EQ(g.parameter(), nullptr);
    EXPECT_TRUE(g.variables().empty());

    VariationalQuantumGate h = RY(0, element(0));
    // Assigning a plain gate drops the variational part entirely.
    h = CNOT(0, 1);
    EXPECT_FALSE(h.has_mutable_param());
    EXPECT_EQ(h.gate_type(), GateType::CNOT);
    EXPECT_TRUE(h.variables().empty());
}

}  // namespace
