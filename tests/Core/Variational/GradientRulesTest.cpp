/*
 * Checks that gradient_lookup splits a parametrised rotation into terms, each a complex
 * coefficient paired with a circuit template, whose weighted unitaries add up to the derivative of
 * the gate's matrix; derive_circuit and itertools_product_ are checked alongside. The fixture owns
 * one two-element Parameter block that every placeholder points into, and bind rewrites its
 * values, so each unitary reflects the last bind before it was built.
 */
#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/ReverseEstimatorGradient.h"
#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using Matrix = test_support::Mat;
using VQCParamSystem::ParamExpression;
using VQCParamSystem::ParamPlaceholder;

// Four qubits give 16 by 16 matrices and room for up to three controls on qubits 0, 2 and 3 around
// target qubit 1.
constexpr size_t qubit_total = 4;

class GradientRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { param->set_dims_info({2}); }

    ParamExpression element(size_t pos) const { return ParamExpression(ParamPlaceholder{param, pos}); }
    // Only element 0 moves; element 1 stays at 0.3 in every comparison.
    void bind(double theta) {
        values = {theta, 0.3};
        param->bind_data(values.data());
    }

    // Builds the concrete circuit at the currently bound values, so the matrix depends on the last
    // bind.
    Matrix unitary(VQCircuitTemplate t) const {
        QCircuit c;
        t.to_qcircuit_by_reset(c, false);
        return test_support::unitary(c.gate_operations(false), test_support::all_qubits(qubit_total));
    }

    // Sum over the terms of coefficient x unitary of the term's template.
    Matrix term_sum(const std::vector<DerivativeTerm>& terms) const {
        const auto dim = static_cast<Eigen::Index>(size_t{1} << qubit_total);
        Matrix sum = Matrix::Zero(dim, dim);
        for (const DerivativeTerm& term : terms) sum += term.first * unitary(term.second);
        return sum;
    }

    // Central finite difference of the template's unitary in element 0.
    Matrix finite_difference(const VQCircuitTemplate& t, double theta) {
        // With h = 1e-5 the truncation error is of order h squared, about 1e-10, under the 1e-8
        // tolerance the tests use.
        const double h = 1e-5;
        bind(theta + h);
        const Matrix plus = unitary(t);
        bind(theta - h);
        const Matrix minus = unitary(t);
        bind(theta);
        return (plus - minus) / (2 * h);
    }

    std::shared_ptr<Parameter> param = std::make_shared<Parameter>();
    std::vector<double> values;
};

VQCircuitTemplate single(const VariationalQuantumGate& g) {
    VQCircuitTemplate t;
    t.append(g);
    return t;
}

// The rotation kinds with and without dagger, with no control, the controlled kinds' own control, and
// controls added beyond it: the terms sum to the derivative of the gate's matrix.
TEST_F(GradientRulesTest, TermsSumToTheDerivativeOfEveryRotation) {
    // kind is the type the variational gate reports; rotation is the single-qubit rotation
    // actually embedded, which the controls wrap.
    struct Kind {
        GateType kind;
        GateType rotation;
    };
    const std::vector<Kind> kinds = {
        {GateType::RX, GateType::RX},  {GateType::RY, GateType::RY},  {GateType::RZ, GateType::RZ},
        {GateType::CRX, GateType::RX}, {GateType::CRY, GateType::RY}, {GateType::CRZ, GateType::RZ},
    };
    const std::vector<std::vector<size_t>> control_sets = {{}, {0}, {3, 0}, {0, 3, 2}};
    const double theta = 0.83;
    for (const Kind& k : kinds) {
        for (const std::vector<size_t>& controls : control_sets) {
            for (bool dagger : {false, true}) {
                SCOPED_TRACE(gate_type_to_name.at(k.rotation) + " kind " +
                             std::to_string(static_cast<int>(k.kind)) + " controls " +
                             std::to_string(controls.size()) + (dagger ? " dagger" : ""));
                QGate embedded(k.rotation, {1}, controls, {0.0});
                embedded.set_dagger(dagger);
                // The angle is 2 theta + 0.1, so its derivative in theta is twice its derivative
                // in the angle, hence the division by 2 below.
                const VariationalQuantumGate gate(embedded, {element(0) * 2.0 + 0.1}, k.kind);
                std::vector<DerivativeTerm> terms;
                gradient_lookup(gate, terms);
                // The term count is 2 to the number of controls: one control gives 2 terms, three
                // give 8.
                EXPECT_EQ(terms.size(), size_t{1} << controls.size());
                bind(theta);
                // The terms differentiate with respect to the gate's angle, the expression's value.
                const Matrix expected = finite_difference(single(gate), theta) / 2.0;
                // The terms are turned into matrices at the same theta the difference was centred
                // on.
                bind(theta);
                EXPECT_LT((term_sum(terms) - expected).norm(), 1e-8);
            }
        }
    }
}

// RY(t) has derivative -i/2 Y RY(t): coefficient -0.5i, term RY then Y. For CRX the control's
// projector (I - Z)/2 splits the -i/2 into -0.25i with no extra gate and +0.25i with Z on control
// qubit 3.
TEST_F(GradientRulesTest, PlainAndSinglyControlledRotationsGiveTheTextbookTerms) {
    std::vector<DerivativeTerm> terms;
    gradient_lookup(RY(2, element(0)), terms);
    ASSERT_EQ(terms.size(), 1U);
    EXPECT_EQ(terms[0].first, std::complex<double>(0.0, -0.5));
    EXPECT_EQ(terms[0].second.to_string(), "RY q[2],(Param([0]))\nY q[2]\n");

    terms.clear();
    gradient_lookup(CRX(3, 1, element(1)), terms);
    ASSERT_EQ(terms.size(), 2U);
    EXPECT_EQ(terms[0].first, std::complex<double>(0.0, -0.25));
    EXPECT_EQ(terms[0].second.to_string(), "RX q[1],(Param([1]))\nX q[1]\n");
    EXPECT_EQ(terms[1].first, std::complex<double>(0.0, 0.25));
    EXPECT_EQ(terms[1].second.to_string(), "Z q[3]\nRX q[1],(Param([1]))\nX q[1]\n");

    // A daggered rotation: conjugate coefficient, the term inverted.
    VariationalQuantumGate daggered = RZ(0, element(0));
    daggered.dagger_in_place();
    terms.clear();
    gradient_lookup(daggered, terms);
    ASSERT_EQ(terms.size(), 1U);
    EXPECT_EQ(terms[0].first, std::complex<double>(0.0, 0.5));
    // Inversion reverses the term's gate order, so Z comes first, and each gate sits in its own
    // DAGGER block.
    EXPECT_EQ(terms[0].second.to_string(),
              "DAGGER\nZ q[0]\nENDDAGGER\nDAGGER\nRZ q[0],(Param([0]))\nENDDAGGER\n");

    terms.clear();
    gradient_lookup(VariationalQuantumGate(H(0)), terms);
    EXPECT_TRUE(terms.empty());
}

// Each case must throw runtime_error ending in the gate name and leave terms empty; the last case
// reports H, the embedded gate, not its RX kind.
TEST_F(GradientRulesTest, KindsWithoutRuleAreNamed) {
    const std::string text = "Cannot implement gradient for GateType:";
    const std::vector<std::pair<VariationalQuantumGate, std::string>> cases = {
        {P(0, element(0)), "P"},
        {U1(0, element(0)), "U1"},
        {CP(0, 1, element(0)), "CP"},
        {RXX(0, 1, element(0)), "RXX"},
        {RYY(0, 1, element(0)), "RYY"},
        {RZZ(0, 1, element(0)), "RZZ"},
        {RZX(0, 1, element(0)), "RZX"},
        {U3(0, element(0), 0.1, 0.2), "U3"},
        {RPHI(0, element(0), 0.1), "RPHI"},
        {U2(0, element(0), 0.1), "U2"},
        {U4(0, element(0), 0.1, 0.2, 0.3), "U4"},
        {CU(0, 1, element(0), 0.1, 0.2, 0.3), "CU"},
        // The kind promises a rotation, the embedded gate is another: its matrix has no such rule.
        {VariationalQuantumGate(H(0), {element(0)}, GateType::RX), "H"},
    };
    for (const auto& [gate, name] : cases) {
        std::vector<DerivativeTerm> terms;
        EXPECT_THROW_WITH(gradient_lookup(gate, terms), std::runtime_error, text + name);
        EXPECT_TRUE(terms.empty());
    }
    // A kind without a name in the tables.
    std::vector<DerivativeTerm> terms;
    // CY has no entry in the maps the lookup reads, so map::at throws out_of_range rather than the
    // runtime_error above.
    EXPECT_THROW_WITH(
        gradient_lookup(VariationalQuantumGate(Y(0).control(1), {element(0)}, GateType::CY), terms),
        std::out_of_range, "map::at");
}

// A plain 0.5 in the first parameter slot, for RX or as U2's first angle, makes the variant access
// throw.
TEST_F(GradientRulesTest, FirstParameterMustBeAnExpression) {
    std::vector<DerivativeTerm> terms;
    EXPECT_THROW_WITH(gradient_lookup(VariationalQuantumGate(RX(0, 0.0), {0.5}, GateType::RX), terms),
                      std::bad_variant_access, "Unexpected index");
    EXPECT_THROW_WITH(gradient_lookup(U2(0, 0.5, element(0)), terms), std::bad_variant_access,
                      "Unexpected index");
}

// derive_circuit copies the whole template once per term, swapping CRY for that term and keeping
// H, CNOT and S in place; the second copy adds Z on control qubit 0.
TEST_F(GradientRulesTest, TemplateTermsReplaceEachParametrisedGate) {
    VQCircuitTemplate t;
    t.append(H(0));
    t.append(CRY(0, 2, element(0)));
    t.append(CNOT(0, 1));
    t.append(S(2));
    std::vector<DerivativeTerm> terms;
    derive_circuit(t, terms);
    ASSERT_EQ(terms.size(), 2U);
    EXPECT_EQ(terms[0].second.to_string(), "H q[0]\nRY q[2],(Param([0]))\nY q[2]\nCNOT q[0],q[1]\nS q[2]\n");
    EXPECT_EQ(terms[1].second.to_string(),
              "H q[0]\nZ q[0]\nRY q[2],(Param([0]))\nY q[2]\nCNOT q[0],q[1]\nS q[2]\n");
    bind(-1.2);
    EXPECT_LT((term_sum(terms) - finite_difference(t, -1.2)).norm(), 1e-8);

    // Two parametrised gates on one element: every combination, the first list varying slowest.
    VQCircuitTemplate twice;
    twice.append(CRX(1, 0, element(0)));
    twice.append(RZ(0, element(0)));
    terms.clear();
    derive_circuit(twice, terms);
    ASSERT_EQ(terms.size(), 2U);
    // CRX's two terms times RZ's one give 2 combinations whose coefficients multiply:
    // (-0.25i)(-0.5i) = -0.125 and (0.25i)(-0.5i) = 0.125.
    EXPECT_EQ(terms[0].first, std::complex<double>(0.0, -0.25) * std::complex<double>(0.0, -0.5));
    EXPECT_EQ(terms[1].first, std::complex<double>(0.0, 0.25) * std::complex<double>(0.0, -0.5));

    terms.clear();
    VQCircuitTemplate fixed;
    fixed.append(H(0));
    derive_circuit(fixed, terms);
    EXPECT_TRUE(terms.empty());
}

// From the given index on, one choice per list is appended, each full pick is pushed to result,
// and current is handed back as it came in. Starting at 2 with {9}, only the last list varies;
// index 3, the list count, throws out_of_range.
TEST(ItertoolsProductTest, FirstListVariesSlowest) {
    const std::vector<std::vector<int>> lists = {{1, 2}, {3}, {4, 5}};
    std::vector<std::vector<int>> result;
    std::vector<int> current;
    itertools_product_(lists, 0, result, current);
    EXPECT_EQ(result, (std::vector<std::vector<int>>{{1, 3, 4}, {1, 3, 5}, {2, 3, 4}, {2, 3, 5}}));
    EXPECT_TRUE(current.empty());

    result.clear();
    current = {9};
    itertools_product_(lists, 2, result, current);
    EXPECT_EQ(result, (std::vector<std::vector<int>>{{9, 4}, {9, 5}}));
    EXPECT_THROW(itertools_product_(lists, 3, result, current), std::out_of_range);
}

}  // namespace
