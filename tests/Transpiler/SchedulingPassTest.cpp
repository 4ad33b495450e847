/*
 * Runs the scheduling pass on a built two-gate DAG with number 1 and then 2, expecting its edges,
 * mapping size and gate count unchanged each time, then on a circuit, expecting a DAG of that
 * circuit's gates with an empty mapping.
 */
#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/SchedulingPass.h"
#include "Transpiler/Support/DagFixtures.h"

namespace {

using namespace Vantor3;

TEST(SchedulingPass, LeavesADagAsItWasAndLoadsCircuits) {
    const TranspilationParameter param({{0, 1}}, "default", "default", "default", "default", "default",
                                       "default", 1, {}, {});
    DAGQCircuit dag = transpiler_test::built_dag({H(0), CNOT(0, 1)});
    dag.mapping = {{0, 1}, {1, 0}};
    const auto edges = dag.edges();
    for (const int number : {1, 2}) {
        SchedulingPass("default", number).operate(dag, param);
        EXPECT_EQ(dag.edges(), edges);
        EXPECT_EQ(dag.mapping.size(), 2u);
        EXPECT_EQ(dag.get_num_gates(), 2u);
    }

    QCircuit circuit;
    circuit << H(0) << BARRIER({0, 1}) << CNOT(0, 1);
    const DAGQCircuit loaded = SchedulingPass("default", 1).operate(circuit, param);
    // The barrier between H and CNOT does not appear in the loaded gate list; only the two unitary
    // gates remain, in order.
    EXPECT_EQ(transpiler_test::full_text(loaded.gate_list()),
              (std::vector<std::string>{"H(0|)[]", "CNOT(0,1|)[]"}));
    EXPECT_TRUE(loaded.mapping.empty());
}

}  // namespace
