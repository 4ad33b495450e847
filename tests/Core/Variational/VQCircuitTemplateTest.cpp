/*
 * Checks VQCircuitTemplate: appending gates and circuits, converting to a QCircuit forwards or
 * inverted, attaching and locking a Parameter, tracking qubits and variables, dagger_in_place, and
 * another_object. The fixture owns one shared three-element Parameter. element() builds
 * placeholder expressions on it, and bind() writes the values that a conversion reads at the
 * moment it is called. Results are checked in two ways: structurally, by comparing GateView lists,
 * and numerically, by comparing 8x8 unitaries from test_support against each other and against
 * QCircuit::matrix.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VQCircuitTemplate.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using VQCParamSystem::ParamExpression;
using VQCParamSystem::ParamPlaceholder;

class VQCircuitTemplateTest : public ::testing::Test {
  protected:
    // Each test starts with a three-element parameter, so element(0) to element(2) are valid. One
    // test resizes it to four elements.
    void SetUp() override { param->set_dims_info({3}); }

    ParamExpression element(size_t pos) const { return ParamExpression(ParamPlaceholder{param, pos}); }
    void bind(std::vector<double> values) { param->bind_data(values.data()); }

    std::shared_ptr<Parameter> param = std::make_shared<Parameter>();
};

// Holds the observable fields of a QGate, so that whole circuits can be compared with the
// defaulted ==.
struct GateView {
    GateType type;
    std::vector<size_t> targets;
    std::vector<size_t> controls;
    std::vector<double> params;
    bool dagger;

    bool operator==(const GateView&) const = default;
};

std::vector<GateView> view(const QCircuit& c) {
    std::vector<GateView> views;
    for (const QGate& g : c.gate_operations(false)) {
        views.push_back(
            {g.gate_type(), g.target_qubits(), g.control_qubits(), g.parameters(), g.is_dagger()});
    }
    return views;
}

TEST_F(VQCircuitTemplateTest, InverseConversionReversesAndDaggers) {
    VQCircuitTemplate t;
    t.append(H(0));
    t.append(RX(1, element(2)));
    t.append(CNOT(0, 1));
    bind({0.0, 0.0, 0.4});

    QCircuit c;
    c << X(3);
    // The reset form discards the X(3) that was already in c. With true, it emits the gates in
    // reverse order and sets each one's dagger flag.
    t.to_qcircuit_by_reset(c, true);
    // The inverse RX keeps its bound angle 0.4 and is marked as daggered, rather than having its
    // angle negated.
    const std::vector<GateView> expected = {
        {GateType::CNOT, {0, 1}, {}, {}, true},
        {GateType::RX, {1}, {}, {0.4}, true},
        {GateType::H, {0}, {}, {}, true},
    };
    EXPECT_EQ(view(c), expected);

    QCircuit kept;
    kept << X(3);
    // The append form keeps the existing X(3) and adds the gates forwards.
    t.to_qcircuit_by_append(kept, false);
    const std::vector<GateView> forwards = {
        {GateType::X, {3}, {}, {}, false},
        {GateType::H, {0}, {}, {}, false},
        {GateType::RX, {1}, {}, {0.4}, false},
        {GateType::CNOT, {0, 1}, {}, {}, false},
    };
    EXPECT_EQ(view(kept), forwards);

    // Conversions read the values bound at the time of the call.
    bind({0.0, 0.0, -2.0});
    t.to_qcircuit_by_reset(c, false);
    // Element 2 now reads -2.0, so the RX at position 1 carries the new value.
    EXPECT_EQ(view(c)[1].params, std::vector<double>({-2.0}));
}

TEST_F(VQCircuitTemplateTest, InverseCircuitUndoesTheForwardCircuit) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<double> values = {angle(rng), angle(rng), angle(rng)};
    bind(values);

    VQCircuitTemplate t;
    t.append(H(0));
    t.append(CRY(0, 2, element(0)));
    t.append(RZ(1, element(1) * element(2)));
    t.append(CNOT(2, 1));
    t.append(U3(0, element(2), 0.3, element(0) + 1.0));
    VariationalQuantumGate daggered = RX(2, element(1));
    // Inverting the template must also undo this dagger.
    daggered.dagger_in_place();
    t.append(daggered);
    t.append(S(1));

    QCircuit forward;
    QCircuit inverse;
    t.to_qcircuit_by_reset(forward, false);
    t.to_qcircuit_by_reset(inverse, true);
    const auto u = test_support::unitary(forward.gate_operations(false), test_support::all_qubits(3));
    const auto v = test_support::unitary(inverse.gate_operations(false), test_support::all_qubits(3));
    // The inverse circuit times the forward one gives the 8x8 identity on 3 qubits.
    EXPECT_LT((v * u - test_support::Mat::Identity(8, 8)).norm(), 1e-12);
    // This guards against a forward unitary that is already the identity, which would let the
    // previous check pass for any inverse.
    EXPECT_GT((u - test_support::Mat::Identity(8, 8)).norm(), 0.1);
}

// For random bound values, the template's circuit has the unitary of the same gates built directly with
// those values, and its inverted circuit the inverse unitary.
TEST_F(VQCircuitTemplateTest, CircuitForBoundValuesEqualsTheFixedGatesBuiltWithThoseValues) {
    // Widens the fixture's parameter to four elements, for a, b, c and d.
    param->set_dims_info({4});
    const ParamExpression a = element(0), b = element(1), c = element(2), d = element(3);
    VQCircuitTemplate t;
    t.append(H(1));
    t.append(RX(0, a));
    t.append(RY(1, b * c));
    t.append(RZ(2, d + 0.7));
    t.append(U1(0, c));
    t.append(P(1, a * 2.0));
    t.append(CP(0, 2, b));
    t.append(RXX(0, 1, c));
    t.append(RYY(1, 2, d));
    t.append(RZZ(0, 2, a + b));
    t.append(RZX(2, 0, b));
    t.append(CNOT(0, 1));
    // The controlled rotations match the fixed rotation on the second qubit with control on the
    // first: CRX(0, 1, c) equals RX(1, c) controlled on qubit 0.
    t.append(CRX(0, 1, c));
    t.append(CRY(2, 0, d));
    t.append(CRZ(1, 2, a));
    t.append(U2(1, a, 0.3));
    t.append(RPHI(2, 0.4, b));
    t.append(U3(0, a, b, c));
    t.append(U4(1, 0.1, c, d, 0.5));
    t.append(CU(0, 2, a, b, c, d));
    VariationalQuantumGate daggered = RY(2, a * b);
    daggered.dagger_in_place();
    t.append(daggered);

    std::mt19937_64 rng(1414);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<double> v = {angle(rng), angle(rng), angle(rng), angle(rng)};
        bind(v);
        // The same gates as in the template, with each expression evaluated in plain doubles from
        // v.
        const std::vector<QGate> fixed = {
            H(1),
            RX(0, v[0]),
            RY(1, v[1] * v[2]),
            RZ(2, v[3] + 0.7),
            U1(0, v[2]),
            P(1, v[0] * 2.0),
            CP(0, 2, v[1]),
            RXX(0, 1, v[2]),
            RYY(1, 2, v[3]),
            RZZ(0, 2, v[0] + v[1]),
            RZX(2, 0, v[1]),
            CNOT(0, 1),
            RX(1, v[2]).control(size_t{0}),
            RY(0, v[3]).control(size_t{2}),
            RZ(2, v[0]).control(size_t{1}),
            U2(1, v[0], 0.3),
            RPHI(2, 0.4, v[1]),
            U3(0, v[0], v[1], v[2]),
            U4(1, 0.1, v[2], v[3], 0.5),
            CU(0, 2, v[0], v[1], v[2], v[3]),
            RY(2, v[0] * v[1]).dagger(),
        };
        QCircuit direct;
        for (const QGate& g : fixed) {
            direct << g;
        }
        const Eigen::MatrixXcd expected = direct.matrix();
        // Three qubits give a 2^3 = 8 row matrix.
        ASSERT_EQ(expected.rows(), 8);
        // The fixed gates' unitary, cross-checked against textbook matrices.
        EXPECT_LT((test_support::unitary(fixed, {0, 1, 2}) - expected).cwiseAbs().maxCoeff(), 1e-12);

        QCircuit forward;
        QCircuit inverse;
        t.to_qcircuit_by_reset(forward, false);
        t.to_qcircuit_by_reset(inverse, true);
        EXPECT_LT((forward.matrix() - expected).cwiseAbs().maxCoeff(), 1e-12);
        // The inverted template must give the adjoint of the forward unitary.
        EXPECT_LT((inverse.matrix() - expected.adjoint()).cwiseAbs().maxCoeff(), 1e-12);
    }
}

TEST_F(VQCircuitTemplateTest, QubitsAccumulateAndSurviveReset) {
    VQCircuitTemplate t;
    t.append(X(3));
    t.append(RY(0, element(0)));
    t.append(CNOT(5, 3));
    // The qubits come out sorted and without duplicates. X(3), RY(0) and CNOT(5, 3) give {0, 3,
    // 5}.
    EXPECT_EQ(t.qubits(), std::vector<size_t>({0, 3, 5}));
    EXPECT_EQ(t.variables(), std::set<size_t>({0}));
    // reset clears the gates and the parameter but keeps the qubit and variable records.
    t.reset();
    EXPECT_EQ(t.size(), 0U);
    EXPECT_FALSE(t.has_mutable_param());
    EXPECT_EQ(t.parameter(), nullptr);
    EXPECT_EQ(t.qubits(), std::vector<size_t>({0, 3, 5}));
    EXPECT_EQ(t.variables(), std::set<size_t>({0}));
}

TEST_F(VQCircuitTemplateTest, LockedTemplateRefusesAnotherParameter) {
    // A template built from a Parameter is locked to it, and it reports that parameter's 3
    // elements.
    VQCircuitTemplate t{std::shared_ptr<const Parameter>(param)};
    EXPECT_EQ(t.parameter_count(), 3U);
    const std::string locked =
        "VQCircuitTemplate : set_parameter , locked , please use reset() to unlock for reset parameter";
    EXPECT_THROW_WITH(t.set_parameter(param), std::runtime_error, locked);
    t.reset();
    // After reset no parameter is attached, so its count cannot be read.
    EXPECT_THROW(t.parameter_count(), std::runtime_error);
    t.set_parameter(param);
    EXPECT_EQ(t.parameter(), param);
}

TEST_F(VQCircuitTemplateTest, FirstParametrisedGateAttachesItsParameter) {
    VQCircuitTemplate t;
    t.append(H(0));
    // A gate without placeholders does not attach a parameter.
    EXPECT_EQ(t.parameter(), nullptr);
    t.append(RX(1, element(0)));
    EXPECT_EQ(t.parameter(), param);
    EXPECT_TRUE(t.has_mutable_param());

    auto other = std::make_shared<Parameter>();
    other->set_dims_info({1});
    const std::string refused = "VQCircuitTemplate::append : parameters should be same. ";
    // Once a parameter is attached, a gate on a different Parameter is refused.
    EXPECT_THROW_WITH(t.append(RX(1, ParamExpression(ParamPlaceholder{other, 0}))), std::runtime_error,
                      refused);
    // A parametrised gate of numbers only has no Parameter at all.
    EXPECT_THROW_WITH(t.append(VariationalQuantumGate(RX(0, 0.0), {0.5}, GateType::RX)), std::runtime_error,
                      refused);
    // Refused appends add neither gates nor qubits: only H(0) and RX(1) remain.
    EXPECT_EQ(t.size(), 2U);
    EXPECT_EQ(t.qubits(), std::vector<size_t>({0, 1}));
    // A parameter attached through append locks the template just as the constructor does.
    EXPECT_THROW_WITH(
        t.set_parameter(other), std::runtime_error,
        "VQCircuitTemplate : set_parameter , locked , please use reset() to unlock for reset parameter");
}

TEST_F(VQCircuitTemplateTest, CircuitsAreAppendedGateByGate) {
    QCircuit c;
    c << H(0) << CNOT(0, 1);
    QCircuit nested;
    nested << RZ(2, 0.5);
    c << nested.dagger();
    VQCircuitTemplate t;
    // The nested daggered sub-circuit is flattened into single gates, and its RZ keeps the dagger
    // flag.
    t.append(c);
    ASSERT_EQ(t.size(), 3U);
    // Only fixed gates were appended, so no mutable parameter is attached.
    EXPECT_FALSE(t.has_mutable_param());
    EXPECT_TRUE(t.vqgates()[2].qgate().is_dagger());
    EXPECT_EQ(t.qubits(), std::vector<size_t>({0, 1, 2}));
}

TEST_F(VQCircuitTemplateTest, AppendingToItselfDoublesTheGates) {
    VQCircuitTemplate t;
    t.append(H(0));
    t.append(RX(1, element(1)));
    // The gates are copied once: the template ends with 4 gates, not a growing loop.
    t.append(t);
    ASSERT_EQ(t.size(), 4U);
    EXPECT_EQ(t.to_string(), "H q[0]\nRX q[1],(Param([1]))\nH q[0]\nRX q[1],(Param([1]))\n");
}

TEST_F(VQCircuitTemplateTest, DaggerInPlaceTwiceRestores) {
    VQCircuitTemplate t;
    t.append(H(0));
    t.append(RX(1, element(1)));
    t.append(CNOT(0, 1));
    const std::string text = t.to_string();
    // The gate order is reversed, and each gate is wrapped in DAGGER/ENDDAGGER.
    t.dagger_in_place();
    EXPECT_EQ(t.to_string(),
              "DAGGER\nCNOT q[0],q[1]\nENDDAGGER\nDAGGER\nRX q[1],(Param([1]))\nENDDAGGER\n"
              "DAGGER\nH q[0]\nENDDAGGER\n");
    t.dagger_in_place();
    EXPECT_EQ(t.to_string(), text);

    VQCircuitTemplate empty;
    // An empty template is accepted and stays empty.
    empty.dagger_in_place();
    EXPECT_EQ(empty.size(), 0U);
}

TEST_F(VQCircuitTemplateTest, AnotherObjectMovesTheTemplateToAnotherParameter) {
    VQCircuitTemplate t;
    t.append(H(0));
    t.append(RY(1, element(0) + element(2)));
    auto other = std::make_shared<Parameter>();
    other->set_dims_info({4});
    // The map renames element 0 to 3 and element 2 to 1, so element(0) + element(2) reads elements
    // 3 and 1 of other.
    const VQCircuitTemplate moved = t.another_object(other, {{0, 3}, {2, 1}});
    EXPECT_EQ(moved.parameter(), other);
    EXPECT_EQ(moved.variables(), std::set<size_t>({1, 3}));
    EXPECT_EQ(moved.size(), 2U);
    // The source template keeps its own parameter.
    EXPECT_EQ(t.parameter(), param);
}

}  // namespace
