#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/ForwardSweep.h"
#include "Core/Variational/VQCircuitResult.h"
#include "RandomVariationalCircuit.h"
#include "Support/ErrorCapture.h"
#include "Support/ThreadCountGuard.h"

namespace {

using namespace Vantor3;
using RandomVariationalCircuit::Circuit;
using RandomVariationalCircuit::random_values;

constexpr double tolerance = 1e-12;

VQCircuitResultOld result_of(std::vector<QCircuit> circuits) {
    VQCircuitResultOld result;
    result.set_data(std::move(circuits), {});
    return result;
}

// The machine's own route, which the circuits the sweep does not carry still take.
double machine_value(const QCircuit& circuit, const PauliOperator& op, size_t threads) {
    return expval_pauli_operator<double>(QProg(circuit), op, 1, NoiseModel(), threads, "CPU");
}

// Sizes from one amplitude pair to several tiles of several threads' share, on one thread and on a team,
// against the machine's route, and the sizes whose observable densifies cheaply against the dense
// reference as well.
TEST(ForwardSweepTest, RandomCircuitsMatchTheDenseReferenceAndTheMachine) {
    std::mt19937_64 rng(4301);
    for (const size_t qubits : {1, 2, 5, 9, 13, 15}) {
        for (const int threads : {1, test_support::many_threads}) {
            SCOPED_TRACE("qubits " + std::to_string(qubits) + ", threads " + std::to_string(threads));
            const test_support::ThreadCountGuard team(threads);
            Circuit random(rng, qubits, 3);
            const std::vector<double> values = random_values(rng, RandomVariationalCircuit::element_total);
            VQCircuitResultOld generated = random.vqc.apply_params(values.data(), {2, 3});
            const QCircuit& circuit = generated.circuits()[0];
            ASSERT_TRUE(adjoint_sweep::swept_state(circuit).has_value());

            const double swept =
                generated.expval_pauli_operator(random.op, 1, NoiseModel(), threads, "CPU")[0];
            EXPECT_NEAR(swept, machine_value(circuit, random.op, static_cast<size_t>(threads)), tolerance);
            if (qubits <= 9) {
                EXPECT_NEAR(swept, random.gate_expectation(random.gates(values)), tolerance);
            }
            EXPECT_NEAR(
                generated.expval_hamiltonian(Hamiltonian(random.op), {0}, 1, NoiseModel(), threads, "CPU"),
                swept, tolerance);
        }
    }
}

// Only the real parts of the coefficients count, as in the machine's route; asking for no thread means the
// calling thread.
TEST(ForwardSweepTest, ImaginaryCoefficientsAreNotCounted) {
    QCircuit circuit;
    circuit << H(0) << RY(1, 0.7) << CNOT(0, 1) << S(1);
    const PauliOperator op(std::unordered_map<std::string, std::complex<double>>{
        {"X0 X1", {0.5, 2.0}}, {"Y1", {-1.25, 3.0}}, {"Z0", {0.0, 1.0}}, {"", {0.75, -4.0}}});
    ASSERT_TRUE(adjoint_sweep::swept_state(circuit).has_value());
    VQCircuitResultOld result = result_of({circuit});
    EXPECT_NEAR(result.expval_pauli_operator(op, 1, NoiseModel(), 0, "CPU")[0], machine_value(circuit, op, 1),
                tolerance);
}

// What the tiles do not carry (a projector, a nested circuit, marks on the circuit) goes the machine's
// way and gives its value; an empty circuit goes there too.
TEST(ForwardSweepTest, CircuitsTheSweepDoesNotCarryTakeTheMachine) {
    QCircuit projected;
    projected << H(0) << CNOT(0, 1) << QGate(GateType::P0, {1}, {}) << RX(0, 0.3);
    QCircuit inner;
    inner << H(0) << RZ(1, 0.4);
    QCircuit nested;
    nested << H(1) << inner;
    QCircuit daggered;
    daggered << H(0) << RY(1, 0.9) << CNOT(0, 1);
    daggered.dagger_in_place();
    QCircuit controlled;
    controlled << H(0) << RY(1, 0.9);
    controlled.control_in_place({2});
    const PauliOperator op(std::unordered_map<std::string, std::complex<double>>{
        {"Z0 Z1", 1.0}, {"X0", 0.7}, {"Y1", -0.3}, {"", 0.25}});
    for (const QCircuit& circuit : {projected, nested, daggered, controlled}) {
        EXPECT_FALSE(adjoint_sweep::swept_state(circuit).has_value());
        VQCircuitResultOld result = result_of({circuit});
        EXPECT_NEAR(result.expval_pauli_operator(op, 1, NoiseModel(), 1, "CPU")[0],
                    machine_value(circuit, op, 1), tolerance);
    }
    const QCircuit empty;
    EXPECT_FALSE(adjoint_sweep::swept_state(empty).has_value());
}

// A letter past the qubits the gates reach keeps the service's meaning, also inside a register the circuit
// declares wider: a Z reads +1 there, an X is refused with the service's error.
TEST(ForwardSweepTest, TermsPastTheCircuitKeepTheServiceRules) {
    QCircuit circuit(5);
    circuit << H(0) << RY(1, 0.4);
    VQCircuitResultOld result = result_of({circuit});
    const PauliOperator beyond_z(
        std::unordered_map<std::string, std::complex<double>>{{"Z0 Z3", 1.0}, {"X0", 0.5}});
    EXPECT_NEAR(result.expval_pauli_operator(beyond_z, 1, NoiseModel(), 1, "CPU")[0],
                machine_value(circuit, beyond_z, 1), tolerance);
    const PauliOperator beyond_x(std::unordered_map<std::string, std::complex<double>>{{"X3", 1.0}});
    const std::string expected =
        test_support::error_text<std::invalid_argument>([&] { machine_value(circuit, beyond_x, 1); });
    EXPECT_NE(expected, "no error");
    EXPECT_EQ(test_support::error_text<std::invalid_argument>(
                  [&] { result.expval_pauli_operator(beyond_x, 1, NoiseModel(), 1, "CPU"); }),
              expected);
}

}  // namespace
