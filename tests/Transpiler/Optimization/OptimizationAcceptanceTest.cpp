#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Transpiler/Optimization/OptimizationOracle.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using optimization_oracle::two_qubit_count;
using transpiler_test::built_dag;
using transpiler_test::full_text;
using Vantor3::DAGQCircuit;
using Vantor3::OptimizationPass;
using Vantor3::QGate;

// Level 1 drops one-qubit runs within 1e-12 of the identity in the phase-free distance, so amplitudes
// may move by what such a run carries (a rotation of a few 1e-6 radians at most) and the global phase
// may change. Level 2 keeps the unitary with its phase.
constexpr double kLevelOneTolerance = 1e-5;
constexpr double kLevelTwoTolerance = 1e-10;

TEST(OptimizationAcceptance, RandomCircuitsKeepTheirUnitaryAndNeverGrow) {
    std::mt19937_64 rng(2026);
    for (int round = 0; round < 500; ++round) {
        const size_t qubits = 2 + static_cast<size_t>(round) % 9;
        const size_t length = 10 + std::uniform_int_distribution<size_t>(0, 70)(rng);
        const std::vector<QGate> gates = optimization_oracle::random_circuit(qubits, length, rng);
        for (const int level : {1, 2}) {
            const char* name = round % 2 == 0 ? "pre" : "post";
            const OptimizationPass pass(name, 1);
            DAGQCircuit dag = built_dag(gates);
            pass.operate(dag, Vantor3::TranspilationParameter({}, "default", "default", "default", "default",
                                                              "default", "default", level, {}, {}));
            const std::vector<QGate> after = dag.gate_list();
            ASSERT_LE(after.size(), gates.size()) << round << " level " << level;
            ASSERT_LE(two_qubit_count(after), two_qubit_count(gates)) << round << " level " << level;
            if (level == 1) {
                ASSERT_TRUE(optimization_oracle::same_up_to_phase(gates, after, qubits, kLevelOneTolerance, round))
                    << round;
            } else {
                ASSERT_TRUE(optimization_oracle::same_with_phase(gates, after, qubits, kLevelTwoTolerance, round))
                    << round;
            }
            if (level == 2) {
                // A further round finds nothing, and the DAG is still built and numbered for it.
                const auto text = full_text(after);
                ASSERT_FALSE(pass.unitary_synthesis(dag)) << round;
                ASSERT_EQ(full_text(dag.gate_list()), text) << round;
            }
        }
    }
}

}  // namespace
