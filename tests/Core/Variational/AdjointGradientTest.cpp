// The adjoint engine against independent references: expectation values from a dense state and dense
// observable built in the test, gradients from central finite differences of that dense value.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/DensePauliOracle.h"
#include "Core/Hamiltonian/Expval.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "Support/ErrorCapture.h"
#include "RandomVariationalCircuit.h"
#include "Support/ThreadCountGuard.h"

namespace {

using namespace Vantor3;
using VQCParamSystem::ParamExpression;

// One Pauli string with coefficient 1.
PauliOperator pauli(const std::string& text) { return PauliOperator({text}, {1.0}); }

using RandomVariationalCircuit::random_values;

// A thousand circuits over 1 to 8 qubits and 1 to 3 layers, every differentiable kind with dagger flags,
// extra controls, shared elements and products of elements. Central differences with step 1e-5 are
// good to about 1e-9 here (truncation h^2/6 times the third derivative, rounding eps |E| / h), so 1e-6
// leaves room for the steepest product angles and none for a wrong sign, factor or term.
TEST(AdjointGradientTest, RandomCircuitsMatchDenseValuesAndFiniteDifferences) {
    for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        RandomVariationalCircuit::Circuit c(rng, 1 + (seed - 1) % 8, 1 + seed % 3);
        const std::vector<double> values = random_values(rng, 6);

        const auto result = c.vqc.get_gradients_and_expectation(values.data(), c.op, ADJOINT_DIFF);
        EXPECT_NEAR(result.expectation, c.dense_expectation(values), 1e-10);
        const std::vector<double> expected = c.finite_difference_gradients(values);
        ASSERT_EQ(result.gradients.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(result.gradients[i], expected[i], 1e-6) << i;

        const auto gradients_only = c.vqc.get_gradients(values.data(), Hamiltonian(c.op), ADJOINT_DIFF);
        EXPECT_EQ(gradients_only.gradients, result.gradients);
        EXPECT_EQ(c.vqc.parameter()->expectation_val(), 0.0);
    }
}

TEST(AdjointGradientTest, BatchOfSetsEqualsSingleSets) {
    std::mt19937_64 rng(99);
    RandomVariationalCircuit::Circuit c(rng, 4, 2);
    const std::vector<double> values = random_values(rng, 18);

    const auto batch = c.vqc.get_gradients_and_expectation(values.data(), Hamiltonian(c.op), 3, ADJOINT_DIFF);
    const auto gradient_batch = c.vqc.get_gradients(values.data(), c.op, 3, ADJOINT_DIFF);
    ASSERT_EQ(batch.data.size(), 3U);
    ASSERT_EQ(gradient_batch.data.size(), 3U);
    for (size_t group = 0; group < 3; ++group) {
        const double* set = values.data() + 6 * group;
        const auto single = c.vqc.get_gradients_and_expectation(set, c.op, ADJOINT_DIFF);
        EXPECT_NEAR(batch.data[group].expectation, single.expectation, 1e-12);
        EXPECT_NEAR(batch.data[group].expectation, c.dense_expectation({set, set + 6}), 1e-10);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(batch.data[group].gradients[i], single.gradients[i], 1e-12);
            EXPECT_NEAR(gradient_batch.data[group].gradients[i], single.gradients[i], 1e-12);
        }
        EXPECT_EQ(batch.data[group].shape.dim_size_s(), std::vector<size_t>({2, 3}));
        EXPECT_EQ(batch.data[group].shape.stride_s(), std::vector<size_t>({3, 1}));
        EXPECT_EQ(gradient_batch.data[group].shape.total(), 6U);
    }
    EXPECT_TRUE(c.vqc.get_gradients(values.data(), c.op, 0, ADJOINT_DIFF).data.empty());
}

TEST(AdjointGradientTest, ResultsDoNotDependOnTheThreadCount) {
    // Seventeen qubits: every pass of the engine runs above its serial limit of 2^16 amplitudes.
    std::mt19937_64 rng(5);
    RandomVariationalCircuit::Circuit c(rng, 17, 1);
    const std::vector<double> values = random_values(rng, 6);
    const auto on_threads = [&](int threads) {
        const test_support::ThreadCountGuard team(threads);
        return c.vqc.get_gradients_and_expectation(values.data(), c.op, ADJOINT_DIFF);
    };
    const auto serial = on_threads(1);
    for (const int threads : {2, 8}) {
        const auto parallel = on_threads(threads);
        EXPECT_EQ(parallel.expectation, serial.expectation) << threads << " threads";
        EXPECT_EQ(parallel.gradients, serial.gradients) << threads << " threads";
    }
}

// Fourteen qubits, wider than one tile of the engine's sweep, with controls from anywhere: against central
// differences of the simulator's own expectation value of the generated circuit.
TEST(AdjointGradientTest, CircuitsWiderThanATileMatchDifferencesOfTheSimulatorsValue) {
    std::mt19937_64 rng(21);
    RandomVariationalCircuit::Circuit c(rng, 14, 2);
    const std::vector<double> values = random_values(rng, 6);
    const auto simulated = [&c](const std::vector<double>& v) {
        VQCircuitResultOld generated = c.vqc.apply_params(v.data(), {2, 3});
        return expval_pauli_operator<double>(QProg(generated.circuits()[0]), c.op, 0, NoiseModel(), 1, "CPU");
    };
    const auto result = c.vqc.get_gradients_and_expectation(values.data(), c.op, ADJOINT_DIFF);
    EXPECT_NEAR(result.expectation, simulated(values), 1e-10);
    const double h = 1e-5;
    for (size_t i = 0; i < values.size(); ++i) {
        std::vector<double> plus = values;
        std::vector<double> minus = values;
        plus[i] += h;
        minus[i] -= h;
        EXPECT_NEAR(result.gradients[i], (simulated(plus) - simulated(minus)) / (2 * h), 1e-6) << i;
    }
}

TEST(AdjointGradientTest, SingleRotationGivesCosineAndMinusSine) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({1});
    vqc << RX(0, vqc.Param({0}));
    for (double theta : {-2.0, 0.0, 0.4, 3.0}) {
        const auto result = vqc.get_gradients_and_expectation(&theta, pauli("Z0"), ADJOINT_DIFF);
        EXPECT_NEAR(result.expectation, std::cos(theta), 1e-14);
        EXPECT_NEAR(result.gradients[0], -std::sin(theta), 1e-14);
    }
}

// The value reads only the real parts of the coefficients; the gradient is that of the value.
TEST(AdjointGradientTest, ImaginaryCoefficientsEnterNeitherValueNorGradient) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({1});
    vqc << RX(0, vqc.Param({0}));
    const PauliOperator op({"Z0", "Y0"}, {{1.0, 2.0}, {0.5, -1.0}});
    // RX(theta)|0> gives <Z> = cos(theta) and <Y> = -sin(theta).
    for (double theta : {-0.8, 0.4, 2.5}) {
        const auto result = vqc.get_gradients_and_expectation(&theta, op, ADJOINT_DIFF);
        EXPECT_NEAR(result.expectation, std::cos(theta) - 0.5 * std::sin(theta), 1e-14);
        EXPECT_NEAR(result.gradients[0], -std::sin(theta) - 0.5 * std::cos(theta), 1e-14);
    }
}

TEST(AdjointGradientTest, ChainRuleThroughSharedElementsAndProducts) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    const ParamExpression a = vqc.Param({0});
    const ParamExpression b = vqc.Param({1});
    vqc << RY(0, a) << RY(0, a * b);
    // E = cos(a + a b); dE/da = -sin(a + a b)(1 + b); dE/db = -sin(a + a b) a.
    const std::vector<double> values = {0.7, -1.3};
    const auto result = vqc.get_gradients_and_expectation(values.data(), pauli("Z0"), ADJOINT_DIFF);
    const double angle = 0.7 + 0.7 * -1.3;
    EXPECT_NEAR(result.expectation, std::cos(angle), 1e-14);
    EXPECT_NEAR(result.gradients[0], -std::sin(angle) * (1 - 1.3), 1e-14);
    EXPECT_NEAR(result.gradients[1], -std::sin(angle) * 0.7, 1e-14);
}

TEST(AdjointGradientTest, FixedGatesOnlyGiveTheValueAndZeroGradients) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    vqc << H(0) << CNOT(0, 1);
    const std::vector<double> values = {1.0, 2.0};
    const auto result = vqc.get_gradients_and_expectation(
        values.data(), PauliOperator({"X0 X1", "Z1", ""}, {1.0, 0.5, 0.25}), ADJOINT_DIFF);
    EXPECT_NEAR(result.expectation, 1.25, 1e-14);
    EXPECT_EQ(result.gradients, std::vector<double>({0.0, 0.0}));

    VariationalQuantumCircuit empty;
    empty.set_Param({1});
    const double x = 0.0;
    EXPECT_NEAR(empty.get_gradients_and_expectation(&x, PauliOperator({"Z3", ""}, {2.0, 0.5}), ADJOINT_DIFF)
                    .expectation,
                2.5, 1e-14);
}

// A kind without a rule anywhere in the circuit fails before any gradient is added, so the other
// parametrised gates leave no partial sums behind.
TEST(AdjointGradientTest, UnsupportedKindFailsBeforeAnyGradientIsAdded) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({3});
    vqc << RX(0, vqc.Param({0})) << U3(1, vqc.Param({1}), 0.2, 0.3) << RY(0, vqc.Param({2}));
    const std::vector<double> values = {0.1, 0.2, 0.3};
    EXPECT_THROW_WITH(vqc.get_gradients_and_expectation(values.data(), pauli("Z0"), ADJOINT_DIFF),
                      std::runtime_error, "Cannot implement gradient for GateType:U3");
    EXPECT_EQ(vqc.parameter()->gradients(), std::vector<double>({0.0, 0.0, 0.0}));
    EXPECT_EQ(vqc.parameter()->expectation_val(), 0.0);

    VariationalQuantumCircuit numbers_first;
    numbers_first.set_Param({1});
    numbers_first << U2(0, 0.5, numbers_first.Param({0}));
    EXPECT_THROW_WITH(numbers_first.get_gradients(values.data(), pauli("Z0"), ADJOINT_DIFF),
                      std::bad_variant_access, "Unexpected index");
}

class ReverseEstimatorGradientTest : public ::testing::Test {
  protected:
    void SetUp() override { param->set_dims_info({2}); }

    ParamExpression element(size_t pos) const {
        return ParamExpression(VQCParamSystem::ParamPlaceholder{param, pos});
    }

    std::shared_ptr<Parameter> param = std::make_shared<Parameter>();
    std::shared_ptr<VQCircuitTemplate> circuit_template =
        std::make_shared<VQCircuitTemplate>(std::shared_ptr<const Parameter>(param));
    ReverseEstimatorGradient engine{circuit_template, param};
};

TEST_F(ReverseEstimatorGradientTest, SplitCutsAfterEachParametrisedGate) {
    circuit_template->append(H(0));
    circuit_template->append(RX(0, element(0)));
    circuit_template->append(CNOT(0, 1));
    circuit_template->append(S(1));
    circuit_template->append(CRZ(1, 0, element(1) * 2.0));
    circuit_template->append(H(1));
    circuit_template->append(X(0));
    engine.split();
    ASSERT_EQ(engine.segments().size(), 2U);
    EXPECT_EQ(engine.segments()[0].vqc_template.to_string(), "H q[0]\nRX q[0],(Param([0]))\n");
    EXPECT_EQ(engine.segments()[0].expression.to_string(), "Param([0])");
    EXPECT_EQ(engine.segments()[1].vqc_template.size(), 5U);
    EXPECT_EQ(engine.segments()[1].expression.to_string(), "2*Param([1])");

    circuit_template->reset();
    circuit_template->append(H(0));
    engine.split();
    EXPECT_TRUE(engine.segments().empty());
}

TEST_F(ReverseEstimatorGradientTest, RunsAccumulateUntilTheNextBinding) {
    // H RZ H is RX up to a phase, and the CNOT leaves Z0 alone: E = cos(theta).
    circuit_template->append(H(0));
    circuit_template->append(RZ(0, element(0)));
    circuit_template->append(H(0));
    circuit_template->append(CNOT(0, 1));
    engine.split();
    ASSERT_EQ(engine.segments().size(), 1U);

    const std::vector<double> values = {0.9, 0.0};
    param->bind_data(values.data());
    const PauliOperator op = pauli("Z0");
    engine.run_unique(op, false);
    EXPECT_NEAR(param->gradient_at(0), -std::sin(0.9), 1e-14);
    EXPECT_EQ(param->gradient_at(1), 0.0);
    EXPECT_EQ(param->expectation_val(), 0.0);
    engine.run_unique(op, true);
    EXPECT_NEAR(param->gradient_at(0), -2 * std::sin(0.9), 1e-14);
    EXPECT_NEAR(param->expectation_val(), std::cos(0.9), 1e-14);
    param->bind_data(values.data());
    EXPECT_EQ(param->gradient_at(0), 0.0);
    EXPECT_EQ(param->expectation_val(), 0.0);
}

// The two refusals come at different steps: a number as the differentiated parameter already at the cut,
// a kind without a derivative rule only when the sweep runs, before anything is added.
TEST_F(ReverseEstimatorGradientTest, NumberFirstFailsTheSplitAndU3FailsTheRun) {
    circuit_template->append(U2(0, 0.5, element(0)));
    EXPECT_THROW_WITH(engine.split(), std::bad_variant_access, "Unexpected index");

    circuit_template->reset();
    circuit_template->append(RY(1, element(1)));
    circuit_template->append(U3(0, element(0), 0.2, 0.3));
    engine.split();
    ASSERT_EQ(engine.segments().size(), 2U);
    const std::vector<double> values = {0.4, 0.5};
    param->bind_data(values.data());
    EXPECT_THROW_WITH(engine.run_unique(pauli("Z0"), true), std::runtime_error,
                      "Cannot implement gradient for GateType:U3");
    EXPECT_EQ(param->gradients(), std::vector<double>({0.0, 0.0}));
    EXPECT_EQ(param->expectation_val(), 0.0);
}

TEST_F(ReverseEstimatorGradientTest, EvolvingByTheOperatorWritesHTimesTheState) {
    const std::vector<std::complex<double>> state = {0.6, std::complex<double>(0.0, 0.8)};
    std::vector<std::complex<double>> out;
    engine.evolve_by_operator(pauli("Y0"), state, out);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_NEAR(std::abs(out[0] - std::complex<double>(0.8, 0.0)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(out[1] - std::complex<double>(0.0, 0.6)), 0.0, 1e-15);
}

TEST(AdjointGradientTest, ObservableLettersOutsideTheCircuit) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({1});
    vqc << RY(0, vqc.Param({0}));
    const double theta = 0.3;
    // A qubit the circuit never touches is |0>: Z there reads +1.
    const auto result = vqc.get_gradients_and_expectation(&theta, pauli("Z0 Z4"), ADJOINT_DIFF);
    EXPECT_NEAR(result.expectation, std::cos(theta), 1e-14);
    EXPECT_NEAR(result.gradients[0], -std::sin(theta), 1e-14);
    EXPECT_THROW(vqc.get_gradients(&theta, pauli("X2"), ADJOINT_DIFF), std::invalid_argument);
}

TEST(AdjointGradientTest, ElementsDroppedByANewShapeAreRefused) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({4});
    vqc << RX(0, vqc.Param({3}));
    vqc.set_Param({2});
    const std::vector<double> values = {0.1, 0.2};
    EXPECT_THROW(vqc.get_gradients(values.data(), pauli("Z0"), ADJOINT_DIFF), std::runtime_error);
    EXPECT_THROW(vqc.apply_params(values.data(), {2}), std::runtime_error);
}

}  // namespace
