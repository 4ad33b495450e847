/*
 * Three `decompose` front ends that break a program, a circuit or a unitary matrix into the named
 * basis gates, with no chip topology and an empty fidelity profile. Each one resolves the basis
 * names first, so an unknown name fails before any other work. The program version unrolls and
 * translates each plain run at level 1. The circuit version adds a "pre" optimisation and the
 * merging translation at level 2. The matrix version first checks the shape and qubit list, then
 * synthesises with QSD and translates the result.
 */
#include "Transpiler/Decompose.h"

#include <set>

#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/Driver/BasisGateNames.h"
#include "Transpiler/Driver/FrontEndSteps.h"
#include "Transpiler/Driver/ProgramSegments.h"
#include "Transpiler/InitPass.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

TranspilationParameter parameter_without_topology(int optimization_level, const std::vector<GateType>& basis) {
    // Empty edges give no topology; routing is still named "decay" and the layout and other
    // methods "default".
    return TranspilationParameter({}, "default", "default", "decay", "default", "default", "default",
                                  optimization_level, basis, BackendFidelityProfile());
}

void check_matrix_shape(const Eigen::MatrixXcd& matrix) {
    const Eigen::Index rows = matrix.rows();
    const Eigen::Index cols = matrix.cols();
    if (rows != cols) {
        throw TranspilerErrors::matrix_not_square(rows, cols);
    }
    // A power of two has one set bit, so rows & (rows - 1) is zero: 8 & 7 = 0, but 6 & 5 = 4. The
    // rows < 1 test keeps 0 out, which would also pass the bit test.
    if (rows < 1 || (rows & (rows - 1)) != 0) {
        throw TranspilerErrors::matrix_dimension_not_power_of_two(rows, cols);
    }
}

size_t qubit_count_of(Eigen::Index rows) {
    size_t count = 0;
    // Finds the smallest count with 2^count >= rows: 8 rows give 3, and 1 row gives 0.
    while ((Eigen::Index{1} << count) < rows) {
        ++count;
    }
    return count;
}

// The caller's order is kept at every size: qubits[k] is bit k of the matrix index.
std::vector<size_t> checked_qubits(std::vector<size_t> qubits, size_t matrix_qubits) {
    // An empty list stands for qubits 0, 1, ..., matrix_qubits - 1 in that order.
    if (qubits.empty()) {
        for (size_t q = 0; q < matrix_qubits; ++q) {
            qubits.push_back(q);
        }
        return qubits;
    }
    if (qubits.size() != matrix_qubits) {
        throw TranspilerErrors::qubit_count_mismatch(qubits.size(), matrix_qubits);
    }
    std::set<size_t> seen;
    for (const size_t qubit : qubits) {
        // The first qubit that appears a second time is the one reported.
        if (!seen.insert(qubit).second) {
            throw TranspilerErrors::repeated_decompose_qubit(qubit);
        }
    }
    return qubits;
}

}  // namespace

QProg decompose(const QProg& prog, std::vector<std::string> basic_gates) {
    const std::vector<GateType> basis = resolve_basic_gates(basic_gates);
    const TranspilationParameter parameter = parameter_without_topology(1, basis);
    const InitPass unrolling("default", 1);
    const BasicTranslationPass translation("default", 1);
    // Kraus operations and control flow are kept in place, and only the gate runs between them go
    // through unrolling and translation.
    return FrontEndSteps::transpile_by_runs(prog, [&](const QProg& run) {
        DAGQCircuit dag;
        dag.from_qprog(run, false, false);
        unrolling.operate(dag, parameter);
        translation.operate(dag, parameter);
        return dag.to_qprog();
    });
}

QCircuit decompose(const QCircuit& circuit, std::vector<std::string> basic_gates) {
    const std::vector<GateType> basis = resolve_basic_gates(basic_gates);
    const int level = 2;
    const TranspilationParameter parameter = parameter_without_topology(level, basis);
    const InitPass unrolling("default", 1);
    const BasicTranslationPass translation("default", 1);
    // The level is fixed at 2 here, whatever the caller has, and the "pre" optimisation runs after
    // unrolling and before translation.
    const OptimizationPass optimisation("pre", 2);
    DAGQCircuit dag;
    dag.from_circuit(circuit, false);
    unrolling.operate(dag, parameter);
    optimisation.operate(dag, parameter);
    FrontEndSteps::TranslationInput input = FrontEndSteps::prepare_translation(dag, translation);
    QProg translated;
    // The translated program is turned back into a circuit, since this overload returns a
    // QCircuit.
    translation.merage_and_translation(input.gates, translated, input.types, input.max_qubit, input.heavy_count,
                                       level, basis);
    return translated.to_circuit();
}

QCircuit decompose(const Eigen::MatrixXcd& matrix, std::vector<size_t> qubits,
                   const std::vector<std::string>& basic_gates) {
    const std::vector<GateType> basis = resolve_basic_gates(basic_gates);
    check_matrix_shape(matrix);
    const std::vector<size_t> order = checked_qubits(std::move(qubits), qubit_count_of(matrix.rows()));
    const TranspilationParameter parameter = parameter_without_topology(1, basis);
    QSDecomposition synthesis;
    const QCircuit synthesised = synthesis.synthesize_qcircuit(matrix, order, DecompositionMode::QSD, true);
    DAGQCircuit dag;
    dag.from_circuit(synthesised, false);
    const BasicTranslationPass translation("default", 1);
    translation.operate(dag, parameter);
    // Returns the DAG's circuit form rather than a program.
    return dag.circuit();
}

}  // namespace Vantor3
