/*
 * Checks unroll_quantum_circuit on a whole QCircuit and the InitPass that wraps it. The circuit
 * form returns a new circuit with the same name in which every gate spans at most two qubits;
 * narrow gates and barriers pass through, and the input is left as it was. A Toffoli becomes the
 * fixed network and a controlled one-qubit gate becomes the linear-depth decomposition. On a DAG
 * the pass gives the same gates and edges as calling the function directly, and on a circuit it
 * returns a DAG with the barriers removed.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Transpiler/Decomposition/LinearDepthDecomposition.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Unrolling/MultiControlledSyntheses.h"
#include "Transpiler/Unrolling/UnrollingOracle.h"

using namespace unrolling_test;
using transpiler_test::built_dag;
using transpiler_test::edge_multiset;
using transpiler_test::full_text;
using Vantor3::DAGQCircuit;
using Vantor3::QCircuit;

namespace {

// The pass reads nothing of its parameter.
Vantor3::TranspilationParameter any_parameter() {
    return {{}, "default", "default", "default", "default", "default", "default", 1, {}, {}};
}

QCircuit circuit_of(const std::vector<QGate>& gates) {
    QCircuit circuit;
    // Gates are appended in list order, so the circuit runs them as listed.
    for (const QGate& gate : gates) circuit << gate;
    return circuit;
}

std::vector<QGate> mixed_gates() {
    // The fixed seed gives the same oracle on every call, so the reference can be rebuilt by
    // calling this function again.
    std::mt19937_64 engine(7);
    // A mix of narrow gates, a four-qubit barrier, Toffolis daggered and controlled, a controlled
    // daggered oracle and a controlled SWAP.
    return {Vantor3::H(0),
            Vantor3::RY(3, 0.4).control({0, 1, 2}),
            Vantor3::BARRIER({0, 1, 2, 3}),
            QGate(GateType::TOFFOLI, {2, 0, 3}, {}).dagger(),
            QGate(GateType::TOFFOLI, {2, 0, 3}, {}).control({1}),
            Vantor3::QOracle({3, 1}, decomposition_oracle::haar_unitary(4, engine)).control({0}).dagger(),
            Vantor3::SWAP(1, 3).control({2}),
            Vantor3::CNOT(1, 2)};
}

TEST(UnrollCircuit, DecomposesWideGatesAndKeepsTheRest) {
    const QCircuit input = circuit_of(mixed_gates());
    const QCircuit output = Vantor3::unroll_quantum_circuit(input);
    EXPECT_EQ(output.name(), input.name());
    const std::vector<QGate> gates = output.gate_operations(false);
    // widest skips barriers, so the four-qubit barrier does not count here.
    EXPECT_LE(widest(gates), 2u);
    EXPECT_EQ(full_text(gates.front()), full_text(Vantor3::H(0)));
    EXPECT_EQ(full_text(gates.back()), full_text(Vantor3::CNOT(1, 2)));
    EXPECT_EQ(count_of(gates, GateType::BARRIER), 1u);
    // Compared up to a global phase, since whole-matrix decompositions in the mix need not keep
    // it.
    EXPECT_LT(phase_free_error(gates, mixed_gates()), 1e-9);
    // The input is left alone.
    EXPECT_EQ(full_text(input.gate_operations(false)), full_text(mixed_gates()));
}

TEST(UnrollCircuit, ToffoliIsTheNetworkAndControlledGatesTakeTheLinearDepthScheme) {
    const QGate toffoli(GateType::TOFFOLI, {4, 1, 2}, {});
    // A Toffoli is its own inverse, so the daggered one gives the plain network.
    EXPECT_EQ(full_text(Vantor3::unroll_quantum_circuit(circuit_of({toffoli.dagger()})).gate_operations(false)),
              full_text(Vantor3::toffoli_network(4, 1, 2)));
    const QGate controlled = Vantor3::U3(3, 0.2, 0.4, 0.6).control({0, 2, 1});
    EXPECT_EQ(full_text(Vantor3::unroll_quantum_circuit(circuit_of({controlled})).gate_operations(false)),
              full_text(Vantor3::LinearDepthDecomposition().decompose(controlled)));
}

TEST(InitPass, DagOperationUnrollsInPlace) {
    const std::vector<QGate> gates = mixed_gates();
    // Two identical DAGs, one for the pass and one for the direct call.
    DAGQCircuit by_pass = built_dag(gates);
    DAGQCircuit by_function = built_dag(gates);
    const Vantor3::InitPass pass("default", 1);
    pass.operate(by_pass, any_parameter());
    Vantor3::unroll_quantum_circuit(by_function);
    EXPECT_EQ(full_text(by_pass.gate_list()), full_text(by_function.gate_list()));
    // Edges must match as well as gates, so both paths rebuild the graph alike.
    EXPECT_EQ(edge_multiset(by_pass), edge_multiset(by_function));
    EXPECT_EQ(pass.name(), "default");
}

TEST(InitPass, CircuitOperationDropsBarriers) {
    const QCircuit input = circuit_of(mixed_gates());
    // The circuit overload returns a DAG rather than a circuit.
    const DAGQCircuit dag = Vantor3::InitPass("default", 1).operate(input, any_parameter());
    std::vector<QGate> expected;
    for (const QGate& gate : Vantor3::unroll_quantum_circuit(input).gate_operations(false)) {
        // The expected list is the unrolled circuit with its barriers removed.
        if (gate.gate_type() != GateType::BARRIER) expected.push_back(gate);
    }
    EXPECT_EQ(full_text(dag.gate_list()), full_text(expected));
}

}  // namespace
