/*
 * Transpiles random four-qubit programs into every basis that pairs one listed entangling kind
 * with one listed one-qubit set, at levels 0 to 2. It checks that only basis kinds remain and that
 * the unitary is kept up to a global phase. A second test gives bases the translation cannot reach
 * and checks that the runtime_error names the first source kind it could not convert and the size
 * of the target list.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ProgramBuilders.h"
#include "Transpiler/Driver/BasisGateNames.h"
#include "Transpiler/Translation/TranslationOracle.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using Names = std::vector<std::string>;
using translation_test::same_up_to_phase;
using translation_test::unitary_of;

// Every gate kind reaches a basis that holds one of these two-qubit kinds and one of these one-qubit
// sets (more kinds besides change nothing).
const std::vector<std::string> entangling_kinds = {"CNOT", "CZ", "CP", "MS"};
const std::vector<Names> one_qubit_sets = {{"U3"},         {"U4"},       {"RX", "RZ"}, {"X1", "RZ"},
                                           {"RPhi", "RZ"}, {"U1", "RX"}, {"U1", "X1"}, {"U1", "RPhi"}};

TEST(TranspilerBasisReachability, EveryReachableBasisKeepsTheUnitary) {
    // A fixed seed makes every run draw the same programs, so a failure repeats.
    std::mt19937_64 rng(20261213);
    constexpr size_t n = 4;
    for (const std::string& entangling : entangling_kinds) {
        for (const Names& one_qubit : one_qubit_sets) {
            Names names = one_qubit;
            names.push_back(entangling);
            // The names go to the transpiler as strings; the resolved types serve only to build
            // the set of kinds allowed in the result.
            const std::vector<GateType> basis = resolve_basic_gates(names);
            const std::set<GateType> allowed(basis.begin(), basis.end());
            for (const int level : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << entangling << " with " << one_qubit.front() << "..., level " << level);
                // 24 random gates on 4 qubits, wide ones included, drawn afresh for each basis and
                // level.
                const std::vector<QGate> gates = test_support::random_gates(rng, n, 24, {.wide = true});
                Transpiler transpiler;
                const QProg result =
                    transpiler.transpile(test_support::program_of(gates), {}, {}, level, names);
                const std::vector<QGate> translated = result.gate_operations(false);
                for (const QGate& gate : translated) {
                    EXPECT_EQ(allowed.count(gate.gate_type()), 1U) << gate.name();
                }
                EXPECT_TRUE(same_up_to_phase(unitary_of(translated, n), unitary_of(gates, n)));
            }
        }
    }
}

// The count in the message is that of the basis the search was given: the named kinds, repeats counted,
// and the four kinds every translation allows besides (Measure, BARRIER, ECHO, IDLE).
TEST(TranspilerBasisReachability, UnreachableBasesNameTheFirstKindThatCannotBeConverted) {
    struct Row {
        Names basis;
        std::string message;
    };
    const std::string prefix =
        "EquivalenceLibrary: cannot convert source gate to target basic gates. source_gate=";
    // Counts follow the rule above: {"RPhi", "CZ"} gives 2 + 4 = 6, {"RX", "RY", "RZZ"} gives 3 +
    // 4 = 7, and the repeated U3 in the last row makes 7 where the row before has 6.
    const std::vector<Row> rows = {
        {{"RPhi", "CZ"}, prefix + "H, target_gates_size=6."},
        {{"RX", "RY", "RZZ"}, prefix + "CNOT, target_gates_size=7."},
        {{"ISWAP", "U3"}, prefix + "CNOT, target_gates_size=6."},
        {{"SQISWAP", "U3"}, prefix + "CNOT, target_gates_size=6."},
        {{"SQISWAP", "U3", "U3"}, prefix + "CNOT, target_gates_size=7."},
    };
    for (const Row& row : rows) {
        Transpiler transpiler;
        try {
            transpiler.transpile(test_support::program_of({H(0), CNOT(0, 1)}), {}, {}, 0, row.basis);
            // Reached only when transpile returns without throwing.
            ADD_FAILURE() << row.message << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), row.message);
        }
    }
}

}  // namespace
