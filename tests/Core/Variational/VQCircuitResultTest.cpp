/*
 * Checks how VQCircuitResultOld indexes a batch of circuits, how it reshapes that batch, and how
 * it stores expectation values, then checks EstimatorGradientResult's real and imaginary splits
 * and its printed table. six_circuits builds a batch in which each circuit has a different gate
 * count, so the gate count returned by a lookup shows which flat position was reached. The
 * expectation test builds its batch with VariationalQuantumCircuit::apply_params. A whole-batch
 * evaluation stores one value per circuit for expval_at. A single-circuit evaluation returns its
 * value and stores nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/IndexOutOfBoundsException.h"
#include "Core/Variational/VQCircuitResult.h"
#include "Core/Variational/VariationalQuantumCircuit.h"
#include "Support/ErrorCapture.h"

namespace {

using namespace Vantor3;

// Six circuits, circuit i holding i + 1 gates, so that each can be told apart by its size.
VQCircuitResultOld six_circuits(const std::vector<size_t>& dims) {
    std::vector<QCircuit> circuits(6);
    for (size_t i = 0; i < circuits.size(); ++i) {
        // Circuit i gets i + 1 H gates, so a lookup that returns n gates reached flat position n -
        // 1.
        for (size_t k = 0; k <= i; ++k) circuits[i] << H(0);
    }
    VQCircuitResultOld result;
    result.set_data(std::move(circuits), dims);
    return result;
}

TEST(VQCircuitResultOldTest, BatchIndexBoundsOnlyTheRunningFlatIndex) {
    VQCircuitResultOld result = six_circuits({2, 3});
    EXPECT_EQ(result.dims(), std::vector<size_t>({2, 3}));
    EXPECT_EQ(result.circuits().size(), 6U);
    // Flat position is 1 * 3 + 2 = 5, so the circuit has 6 gates.
    EXPECT_EQ(result.at({1, 2}).gate_operations(false).size(), 6U);
    // Only the flat index is bounded, not each coordinate: 0 * 3 + 5 = 5 is accepted although 5 is
    // past the second extent of 3.
    EXPECT_EQ(result.at({0, 5}).gate_operations(false).size(), 6U);
    // A shorter index reads as if the missing trailing coordinates were 0: {1} gives flat 3 and 4
    // gates.
    EXPECT_EQ(result.at({1}).gate_operations(false).size(), 4U);
    EXPECT_EQ(result.at({}).gate_operations(false).size(), 1U);
    EXPECT_THROW(result.at({2, 0}), std::out_of_range);  // flat 6 equals the total
    // Flat 3 * 3 + 0 = 9 lies past the 6 circuits.
    EXPECT_THROW(result.at({3, 0}), IndexOutOfBoundsException);
    // An index with more coordinates than the shape has is refused.
    EXPECT_THROW(result.at({0, 0, 0}), std::out_of_range);
    // An index so large that index x stride wraps around must not land inside the batch.
    EXPECT_THROW(result.at({0x5555555555555556ULL, 0}), IndexOutOfBoundsException);
}

TEST(VQCircuitResultOldTest, ShapeRulesOfTheBatch) {
    VQCircuitResultOld result = six_circuits({2, 3});
    // A zero extent between non-zero extents is refused, and the shape is left as it was.
    EXPECT_THROW_WITH(result.set_dim_info({2, 0, 3}), std::runtime_error,
                      "NdArrayBase : failed to set dim_size_s\n");
    EXPECT_EQ(result.dims(), std::vector<size_t>({2, 3}));
    // An empty shape is ignored rather than applied.
    result.set_dim_info({});
    EXPECT_EQ(result.dims(), std::vector<size_t>({2, 3}));
    result.set_dim_info({6});
    // With the flat shape {6}, index {4} is position 4, which holds 5 gates.
    EXPECT_EQ(result.at({4}).gate_operations(false).size(), 5U);
    // A trailing zero extent is accepted, unlike the zero in the middle above.
    result.set_dim_info({2, 3, 0});
    EXPECT_EQ(result.dims(), std::vector<size_t>({2, 3, 0}));
    EXPECT_THROW(result.at({0, 0, 1}), IndexOutOfBoundsException);
}

TEST(VQCircuitResultOldTest, StoredValuesAreMissingBeforeAnEvaluation) {
    const VQCircuitResultOld result = six_circuits({6});
    // No values exist until a whole-batch evaluation has stored them.
    EXPECT_THROW(result.expval_at({0}), std::out_of_range);
}

// Three circuits RY(a) on qubit 0 and RX(b) on qubit 1: <Z0 + 0.5 Z1> = cos(a) + 0.5 cos(b).
TEST(VQCircuitResultOldTest, ExpectationValuesOfEveryCircuitAndOfOne) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({2});
    vqc << RY(0, vqc.Param({0})) << RX(1, vqc.Param({1}));
    const std::vector<double> values = {0.1, 0.2, 1.0, -2.0, 2.5, 0.7};
    // Shape {3, 2} gives 3 parameter sets of 2 values each, so circuit i reads values[2i] and
    // values[2i + 1].
    VQCircuitResultOld result = vqc.apply_params(values.data(), {3, 2});
    const PauliOperator op({"Z0", "Z1"}, {1.0, 0.5});
    const auto expected = [&](size_t i) {
        return std::cos(values[2 * i]) + 0.5 * std::cos(values[2 * i + 1]);
    };

    const std::vector<double> all = result.expval_pauli_operator(op, 1, NoiseModel(), 1, "CPU");
    ASSERT_EQ(all.size(), 3U);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(all[i], expected(i), 1e-12);
        // Each per-circuit value is stored as it is returned.
        EXPECT_EQ(result.expval_at({i}), all[i]);
    }
    // Wrapping the operator in a Hamiltonian gives exactly the same values.
    EXPECT_EQ(result.expval_hamiltonian(Hamiltonian(op), 1, NoiseModel(), 1, "CPU"), all);

    // One circuit: its value, nothing stored.
    const PauliOperator z0({"Z0"}, {1.0});
    // Circuit 2 reads values[4] = 2.5 as the RY angle, and Z0 ignores the RX on qubit 1.
    EXPECT_NEAR(result.expval_pauli_operator(z0, {2}, 1, NoiseModel(), 4, "CPU"), std::cos(2.5), 1e-12);
    // Circuit 1 reads values[2] = 1.0.
    EXPECT_NEAR(result.expval_hamiltonian(Hamiltonian(z0), {1}, 1, NoiseModel(), 4, "CPU"), std::cos(1.0),
                1e-12);
    // The single-circuit evaluations above did not overwrite the stored value.
    EXPECT_EQ(result.expval_at({2}), all[2]);
    // Index 3 is past the 3 circuits.
    EXPECT_THROW(result.expval_pauli_operator(z0, {3}, 1, NoiseModel(), 4, "CPU"), std::out_of_range);

    // A failed evaluation keeps the values of the last one.
    const PauliOperator beyond({"X5"}, {1.0});
    // X5 acts on qubit 5, but the circuits only use qubits 0 and 1.
    EXPECT_THROW(result.expval_pauli_operator(beyond, 1, NoiseModel(), 4, "CPU"), std::invalid_argument);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(result.expval_at({i}), all[i]);
}

TEST(EstimatorGradientResultTest, PartsAndPrintedTable) {
    EstimatorGradientResult result;
    // Each inner pair is (real, imaginary). The second row is empty.
    result.m_gradients = {{{1, 2}, {3, -4}}, {}};
    EXPECT_EQ(result.real_gradients(), (std::vector<std::vector<double>>{{1, 3}, {}}));
    EXPECT_EQ(result.imag_gradients(), (std::vector<std::vector<double>>{{2, -4}, {}}));

    const std::string head = "Showing gradients in EstimatorGradientResult\nm_gradients.size():2\n[\n";
    testing::internal::CaptureStdout();
    result.show_data("REAL");
    // Every element is followed by a comma, including the last one, and an empty row prints as [].
    EXPECT_EQ(testing::internal::GetCapturedStdout(), head + "[1,3,]\n[]\n]\n");
    testing::internal::CaptureStdout();
    result.show_data("IMAG");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), head + "[2,-4,]\n[]\n]\n");
    testing::internal::CaptureStdout();
    result.show_data("BOTH");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), head + "[(1,2),(3,-4),]\n[]\n]\n");
}

}  // namespace
