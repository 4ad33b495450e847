/*
 * Checks VariationalQuantumCircuit: finding Param elements by index or label, the state that
 * copies share, batching parameter sets through apply_params, gradient records, refusing
 * non-finite numbers at every entry point, and append through placeholder or index maps. A
 * ParamGenerator test closes the file. Circuits are built with set_Param first and then with gates
 * that use Param placeholders. Gradients and expectations are computed with ADJOINT_DIFF and
 * compared with closed forms, with values from a circuit built by hand, or with the results stored
 * on the circuit's parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;
using VQCParamSystem::ParamExpression;

// One Pauli string with coefficient 1.
PauliOperator pauli(const std::string& text) { return PauliOperator({text}, {1.0}); }

TEST(VariationalQuantumCircuitTest, ParamFindsElementsByIndexAndLabel) {
    VariationalQuantumCircuit vqc;
    // Before set_Param there are no mutable elements.
    EXPECT_EQ(vqc.mutable_parameter_total(), 0U);
    vqc.set_Param({2, 3}, {"layer", "qubit"});
    EXPECT_EQ(vqc.get_Param_dims(), std::vector<size_t>({2, 3}));
    EXPECT_EQ(vqc.mutable_parameter_total(), 6U);
    // Index {1, 2} in shape {2, 3} gives flat 1 * 3 + 2 = 5.
    EXPECT_EQ(vqc.Param({1, 2}).placeholder_idx(), 5U);
    // A shorter index fills the missing trailing coordinates with 0: {1} gives flat 3.
    EXPECT_EQ(vqc.Param({1}).placeholder_idx(), 3U);
    EXPECT_EQ(vqc.Param({1, 2}).parameter(), vqc.parameter());
    // {2, 1} gives flat 7, which is not below the total of 6.
    EXPECT_THROW_WITH(vqc.Param({2, 1}), std::runtime_error, "VQCircuit Param: index out of bounds");
    // Too many coordinates raise a different exception type than an out-of-range position.
    EXPECT_THROW(vqc.Param({0, 0, 0}), std::out_of_range);

    // Labels element {0, 1}, which is flat 1, as "w". Lookups by "w" then return that element.
    EXPECT_EQ(vqc.Param({0, 1}, "w").placeholder_idx(), 1U);
    EXPECT_EQ(vqc.Param("w").placeholder_idx(), 1U);
    EXPECT_EQ(vqc.Param("w").to_string(), "w");
    // A label already in use cannot be moved to a second element.
    EXPECT_THROW_WITH(vqc.Param({0, 2}, "w"), std::runtime_error,
                      "Can't set same label to different data element of the parameter");
    EXPECT_THROW_WITH(vqc.Param({5, 0}, "v"), std::runtime_error, "VQCircuit Param: index out of bounds");
    EXPECT_THROW_WITH(vqc.Param("nope"), std::runtime_error,
                      "Parameter: Error, pos_at, no element with label(nope)");
}

TEST(VariationalQuantumCircuitTest, CopiesShareGatesAndParameter) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    // The << operator returns the circuit itself, so calls can be chained.
    VariationalQuantumCircuit& same = vqc << H(0) << RX(1, vqc.Param({1}));
    EXPECT_EQ(&same, &vqc);
    VariationalQuantumCircuit copy = vqc;
    QCircuit circuit;
    circuit << CNOT(0, 2) << X(3);
    // Gates appended to the copy also appear in vqc's qubits (2 and 3), which shows that copies
    // share their gates.
    copy << circuit;
    EXPECT_EQ(copy.parameter(), vqc.parameter());
    EXPECT_EQ(vqc.qubits(), std::vector<size_t>({0, 1, 2, 3}));

    testing::internal::CaptureStdout();
    // display_ansatz prints its text followed by a newline and also returns that text.
    const std::string text = vqc.display_ansatz();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text + "\n");
    EXPECT_EQ(text, "H q[0]\nRX q[1],(Param([1]))\nCNOT q[0],q[2]\nX q[3]\n");

    VariationalQuantumCircuit other;
    other.set_Param({1});
    // A placeholder from another circuit's Param is refused by the shared template check.
    EXPECT_THROW_WITH(vqc << RY(0, other.Param({0})), std::runtime_error,
                      "VQCircuitTemplate::append : parameters should be same. ");
}

TEST(VariationalQuantumCircuitTest, ApplyParamsGeneratesOneCircuitPerSet) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2, 3});
    for (size_t i = 0; i < 2; ++i) {
        // Gate (i, j) is RZ on qubit j with angle 2 * element {i, j}, so gate number i * 3 + j
        // reads flat element i * 3 + j.
        for (size_t j = 0; j < 3; ++j) vqc << RZ(j, vqc.Param({i, j}) * 2.0);
    }
    std::vector<double> values(4 * 5 * 6);
    for (size_t k = 0; k < values.size(); ++k) values[k] = 0.01 * static_cast<double>(k);

    // The trailing extents {2, 3} match the parameter, and the leading {4, 5} become the batch
    // shape: 20 sets of 6 values.
    VQCircuitResultOld result = vqc.apply_params(values.data(), {4, 5, 2, 3});
    EXPECT_EQ(result.dims(), std::vector<size_t>({4, 5}));
    ASSERT_EQ(result.circuits().size(), 20U);
    for (size_t set = 0; set < 20; ++set) {
        const std::vector<QGate> gates = result.circuits()[set].gate_operations(false);
        ASSERT_EQ(gates.size(), 6U);
        // Set s reads values[s * 6] to values[s * 6 + 5].
        for (size_t g = 0; g < 6; ++g) EXPECT_DOUBLE_EQ(gates[g].parameters()[0], 2.0 * values[set * 6 + g]);
    }
    // Batch index {3, 4} is set 3 * 5 + 4 = 19, and its gate 5 reads values[19 * 6 + 5] =
    // values[119].
    EXPECT_DOUBLE_EQ(result.at({3, 4}).gate_operations(false)[5].parameters()[0], 2.0 * values[119]);

    VQCircuitResultOld one = vqc(values.data(), {2, 3});
    // A shape equal to the parameter's gives a batch of one, with dims {1}.
    EXPECT_EQ(one.dims(), std::vector<size_t>({1}));
    EXPECT_EQ(one.at({0}).gate_operations(false).size(), 6U);

    std::vector<QCircuit> out(7);
    EXPECT_EQ(vqc.generate_qcircuit(values.data(), {3, 2, 3}, out), 1U);
    // The output vector is resized from 7 to the 3 circuits of shape {3, 2, 3}.
    EXPECT_EQ(out.size(), 3U);

    // {6} has the right total but not the parameter's shape {2, 3}.
    EXPECT_THROW(vqc.apply_params(values.data(), {6}), std::out_of_range);
    // The trailing extents must hold exactly one parameter set, or the array would be read past its end.
    EXPECT_THROW_WITH(vqc.apply_params(values.data(), {4, 5, 2}), std::runtime_error,
                      "VQCircuit.apply_params : the shape of params doesn't match the parameter.");
    EXPECT_THROW_WITH(vqc.apply_params(values.data(), {2, 2, 2}), std::runtime_error,
                      "VQCircuit.apply_params : the shape of params doesn't match the parameter.");

    VariationalQuantumCircuit shapeless;
    shapeless << H(0);
    // Without set_Param the parameter has no shape to bind values to.
    EXPECT_THROW_WITH(shapeless.apply_params(values.data(), {3}), std::runtime_error,
                      "NdArray: Before bind data,should set dims first");
}

TEST(VariationalQuantumCircuitTest, GradientRecordsCarryTheParameterShape) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2, 2});
    vqc << RX(0, vqc.Param({0, 1})) << RY(1, vqc.Param({1, 0}));
    // Flat 1 (element {0, 1}) is 0.3 and flat 2 (element {1, 0}) is -0.6. The 9.0 entries are not
    // used by any gate.
    const std::vector<double> values = {9.0, 0.3, -0.6, 9.0};
    const auto result =
        vqc.get_gradients_and_expectation(values.data(), Hamiltonian(pauli("Z0 Z1")), ADJOINT_DIFF);
    EXPECT_EQ(result.shape.dim_size_s(), std::vector<size_t>({2, 2}));
    EXPECT_EQ(result.shape.stride_s(), std::vector<size_t>({2, 1}));
    EXPECT_EQ(result.shape.total(), 4U);
    // E = cos(a) cos(b) with a = element [0, 1], b = element [1, 0].
    EXPECT_NEAR(result.expectation, std::cos(0.3) * std::cos(-0.6), 1e-14);
    // dE/da = -sin(a) cos(b), stored at flat position 1.
    EXPECT_NEAR(result.gradients[1], -std::sin(0.3) * std::cos(-0.6), 1e-14);
    EXPECT_NEAR(result.gradients[2], -std::cos(0.3) * std::sin(-0.6), 1e-14);
    // Elements that no gate uses get a gradient of exactly 0.
    EXPECT_EQ(result.gradients[0], 0.0);
    EXPECT_EQ(result.gradients[3], 0.0);
}

TEST(VariationalQuantumCircuitTest, NonFiniteValuesAreRefusedOnEveryEntryAndChangeNothing) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    vqc << H(0) << RX(0, vqc.Param({0})) << RY(1, vqc.Param({1}));
    const PauliOperator zz = pauli("Z0 Z1");
    // Two groups of the parameter's 2 values each.
    const std::vector<double> good = {0.3, -0.7, 0.3, -0.7};
    // This call also leaves its results on the parameter, and they are checked again after each
    // refused call.
    const auto expected = vqc.get_gradients_and_expectation(good.data(), zz, ADJOINT_DIFF);

    const double nan = std::nan("");
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{nan, "nan"}, Case{HUGE_VAL, "inf"}, Case{-HUGE_VAL, "-inf"}}) {
        // The bad value sits in the last group, so that nothing may be computed before it is found.
        const std::vector<double> bad = {0.3, -0.7, 0.3, c.value};
        const std::string single =
            std::string("VQCircuit : the parameter values must be finite numbers; value 3 is ") + c.text +
            ".";
        EXPECT_THROW_WITH(vqc.get_gradients(bad.data(), zz, 2, ADJOINT_DIFF), std::invalid_argument, single);
        EXPECT_THROW_WITH(vqc.get_gradients_and_expectation(bad.data(), zz, 2, ADJOINT_DIFF),
                          std::invalid_argument, single);
        EXPECT_THROW_WITH(vqc.apply_params(bad.data(), {2, 2}), std::invalid_argument, single);
        const std::string first =
            std::string("VQCircuit : the parameter values must be finite numbers; value 1 is ") + c.text +
            ".";
        // Starting two values in, the single group is {0.3, bad}, so the bad value is at position
        // 1.
        EXPECT_THROW_WITH(vqc.get_gradients(bad.data() + 2, zz, ADJOINT_DIFF), std::invalid_argument, first);
        EXPECT_THROW_WITH(vqc.get_gradients_and_expectation(bad.data() + 2, zz, ADJOINT_DIFF),
                          std::invalid_argument, first);

        // No refused call has overwritten the results stored by the good evaluation.
        EXPECT_EQ(vqc.parameter()->gradients(), expected.gradients);
        EXPECT_EQ(vqc.parameter()->expectation_val(), expected.expectation);

        // Fixed gate angles are checked when the gate is appended.
        EXPECT_THROW_WITH(
            vqc << QGate(GateType::RZ, {2}, {c.value}), std::invalid_argument,
            std::string("VQCircuit : the fixed parameters of a gate must be finite numbers; value 0 is ") +
                c.text + ".");
        // Constants are checked when the expression is built, for both * and +.
        EXPECT_THROW_WITH(
            vqc.Param({0}) * c.value, std::invalid_argument,
            std::string("ParamExpression : a constant must be a finite number, not ") + c.text + ".");
        EXPECT_THROW_WITH(
            vqc.Param({1}) + c.value, std::invalid_argument,
            std::string("ParamExpression : a constant must be a finite number, not ") + c.text + ".");
    }
    // The refused RZ on qubit 2 was not added.
    EXPECT_EQ(vqc.qubits(), std::vector<size_t>({0, 1}));
}

TEST(VariationalQuantumCircuitTest, AppendMapsTheSubCircuitOntoOwnElements) {
    VariationalQuantumCircuit sub;
    sub.set_Param({2});
    sub << H(0) << RY(0, sub.Param({0})) << CRX(0, 1, sub.Param({1}) * sub.Param({0}));

    VariationalQuantumCircuit vqc;
    vqc.set_Param({3});
    vqc << RZ(1, vqc.Param({2}));
    // Each pair maps a sub element to a vqc element. Element 1 of sub appears twice. As by_hand's
    // CRX shows, the later pair, to vqc element 0, is the one used.
    VariationalQuantumCircuit& same = vqc.append(sub, {{sub.Param({0}), vqc.Param({1})},
                                                       {sub.Param({1}), vqc.Param({2})},
                                                       {sub.Param({1}), vqc.Param({0})}});
    EXPECT_EQ(&same, &vqc);

    VariationalQuantumCircuit by_hand;
    by_hand.set_Param({3});
    by_hand << RZ(1, by_hand.Param({2})) << H(0) << RY(0, by_hand.Param({1}))
            << CRX(0, 1, by_hand.Param({0}) * by_hand.Param({1}));
    const std::vector<double> values = {0.4, -0.9, 1.3};
    const PauliOperator op({"Y1", "X0 Z1"}, {1.0, 0.5});
    const auto appended = vqc.get_gradients_and_expectation(values.data(), op, ADJOINT_DIFF);
    const auto expected = by_hand.get_gradients_and_expectation(values.data(), op, ADJOINT_DIFF);
    // Exact equality: the appended circuit and the one built by hand must compute identically.
    EXPECT_EQ(appended.expectation, expected.expectation);
    EXPECT_EQ(appended.gradients, expected.gradients);

    // Appending a circuit to itself through an index map doubles its gates.
    vqc.append(vqc, {{0, 0}, {1, 1}, {2, 2}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(vqc.display_debug_info(), by_hand.display_debug_info() + by_hand.display_debug_info());
    // Discards the debug text printed above, so it does not reach the test output.
    testing::internal::GetCapturedStdout();
}

TEST(VariationalQuantumCircuitTest, AppendRefusesInvalidMapsAndLeavesTheCircuit) {
    VariationalQuantumCircuit sub;
    sub.set_Param({2});
    sub << RY(0, sub.Param({0})) << RX(0, sub.Param({1}));
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    const std::string head = "VQCircuit.append : the placeholders' map of self and subvqc are invalid.";

    // A map side must be a single bare placeholder. An expression with a constant is refused.
    EXPECT_THROW_WITH(vqc.append(sub, {{sub.Param({0}) + 1.0, vqc.Param({0})}}), std::runtime_error,
                      head + " Here, each ParamExpression object should just have only one placeholder ");
    // A sub placeholder belongs on the left and a vqc placeholder on the right.
    EXPECT_THROW_WITH(vqc.append(sub, {{vqc.Param({0}), sub.Param({0})}}), std::runtime_error,
                      head +
                          "parameters of self and subvqc are error. ParamExpression object with one subvqc's "
                          "placeholder should be at left, and ParamExpression object with one self's "
                          "placeholder should be at right");
    // Element 0 appears twice, but element 1 of sub is never mapped.
    EXPECT_THROW_WITH(vqc.append(sub, {{sub.Param({0}), vqc.Param({0})}, {sub.Param({0}), vqc.Param({1})}}),
                      std::runtime_error, head + " Should set all placeholders of subvqc");
    const std::string dict =
        "VQCircuit.append : the dict for mapping placeholders of self and subvqc are invalid.";
    // Target 2 lies past vqc's 2 elements.
    EXPECT_THROW_WITH(vqc.append(sub, std::unordered_map<size_t, size_t>{{0, 0}, {1, 2}}), std::runtime_error,
                      dict);
    // Source 2 lies past sub's 2 elements.
    EXPECT_THROW_WITH(vqc.append(sub, std::unordered_map<size_t, size_t>{{2, 0}}), std::runtime_error, dict);
    // An element the map leaves out fails while re-binding, before any gate is appended.
    EXPECT_THROW(vqc.append(sub, std::unordered_map<size_t, size_t>{{0, 1}}), std::out_of_range);
    // None of the refused appends added a gate.
    EXPECT_TRUE(vqc.qubits().empty());
}

TEST(ParamGeneratorTest, RulesGoToTheLastLayerOfTheLastGenerator) {
    ParamGenerator generator;
    // A rule added before any generator exists creates the first generator and its first layer.
    generator.add_ParamGenerateRule([](double x) { return 2 * x; });
    generator.add_LayerCircuitParamGenerator();
    generator.add_ParamGenerateRule([](double x) { return x + 1; });
    generator.add_ParamGenerateRule([](double x) { return -x; });
    // A new generator starts with no layers, and the next layer call adds one empty layer to it.
    generator.add_CircuitParamGenerator();
    generator.add_LayerCircuitParamGenerator();
    const auto& g = generator.generators();
    ASSERT_EQ(g.size(), 2U);
    ASSERT_EQ(g[0].size(), 2U);
    EXPECT_EQ(g[0][0].size(), 1U);
    ASSERT_EQ(g[0][1].size(), 2U);
    // The second layer holds rules 2 and 3 in the order added: x + 1 at 1.0 gives 2 and -x gives
    // -1.
    EXPECT_EQ(g[0][1][0](1.0), 2.0);
    EXPECT_EQ(g[0][1][1](1.0), -1.0);
    EXPECT_EQ(g[1].size(), 1U);
    EXPECT_TRUE(g[1][0].empty());
}

}  // namespace
