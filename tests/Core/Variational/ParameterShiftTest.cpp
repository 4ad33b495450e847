// Adjoint gradients against the parameter-shift rule, evaluated on dense states built in the test. For a
// rotation exp(-i theta P / 2) the generator's eigenvalues are +-1/2, so E(theta) = a + b cos theta +
// c sin theta and dE/dtheta = (E(theta + pi/2) - E(theta - pi/2)) / 2 exactly. Controls add the eigenvalue
// 0, hence also the frequency 1/2, and the four-term rule with shifts pi/2 and 3 pi/2 is needed. Shifting
// the stored angle of a daggered gate shifts the angle its matrix is a function of, so the rules hold for
// it unchanged.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RandomVariationalCircuit.h"

namespace {

using namespace Vantor3;
using RandomVariationalCircuit::Circuit;

// E with the angle of gates[index] moved by shift.
double shifted(const Circuit& c, std::vector<QGate> gates, size_t index, double shift) {
    const QGate& g = gates[index];
    QGate moved(g.gate_type(), g.target_qubits(), g.control_qubits(), {g.parameters().at(0) + shift});
    moved.set_dagger(g.is_dagger());
    gates[index] = moved;
    return c.gate_expectation(gates);
}

double shift_rule(const Circuit& c, const std::vector<QGate>& gates, size_t index, bool controlled) {
    const auto difference = [&](double s) {
        return shifted(c, gates, index, s) - shifted(c, gates, index, -s);
    };
    if (!controlled) return difference(M_PI / 2) / 2;
    const double root2 = std::sqrt(2.0);
    return (root2 + 1) / (4 * root2) * difference(M_PI / 2) -
           (root2 - 1) / (4 * root2) * difference(3 * M_PI / 2);
}

// The gradient of every element: each gate's shift-rule derivative, carried to the elements through the
// test's own derivative of the gate's angle.
std::vector<double> parameter_shift_gradients(Circuit& c, const std::vector<double>& values) {
    const std::vector<QGate> gates = c.gates(values);
    EXPECT_EQ(gates.size(), c.gate_total);
    std::vector<double> gradients(values.size(), 0.0);
    for (const RandomVariationalCircuit::Rotation& r : c.rotations) {
        EXPECT_NEAR(gates.at(r.gate_index).parameters().at(0), r.angle.value(values), 1e-12);
        r.angle.add_derivative(values, shift_rule(c, gates, r.gate_index, r.controlled), gradients);
    }
    return gradients;
}

TEST(ParameterShiftTest, AdjointGradientsEqualTheShiftRuleOnOneToEightQubits) {
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        const size_t qubits = 1 + (seed - 1) % 8;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(qubits) + " qubits");
        std::mt19937_64 rng(1000 + seed);
        Circuit c(rng, qubits, 2);
        const std::vector<double> values =
            RandomVariationalCircuit::random_values(rng, RandomVariationalCircuit::element_total);

        const auto result = c.vqc.get_gradients_and_expectation(values.data(), c.op, ADJOINT_DIFF);
        EXPECT_NEAR(result.expectation, c.dense_expectation(values), 1e-10);
        const std::vector<double> expected = parameter_shift_gradients(c, values);
        ASSERT_EQ(result.gradients.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(result.gradients[i], expected[i], 1e-10) << i;
    }
}

// A controlled rotation in closed form: CRY(theta) with its control in |+> and the target in |0> gives
// <Z_target> = (1 + cos theta) / 2 and <X_control> = cos(theta / 2), the frequency the two-term rule misses.
TEST(ParameterShiftTest, ControlledRotationMatchesItsClosedForm) {
    VariationalQuantumCircuit vqc;
    vqc.set_Param({1});
    vqc << H(1) << CRY(1, 0, vqc.Param({0}));
    const PauliOperator op({"Z0", "X1"}, {1.0, 1.0});
    for (double theta : {-2.5, 0.3, 1.9}) {
        const auto result = vqc.get_gradients_and_expectation(&theta, op, ADJOINT_DIFF);
        EXPECT_NEAR(result.expectation, (1 + std::cos(theta)) / 2 + std::cos(theta / 2), 1e-14);
        EXPECT_NEAR(result.gradients[0], -std::sin(theta) / 2 - std::sin(theta / 2) / 2, 1e-14);
    }
}

}  // namespace
