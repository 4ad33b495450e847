/*
 * Drives the ChipBackend form of transpile, with a lone RecordingPass to see the parameters the
 * front end hands to the passes. Fidelities become error rates of one minus the fidelity, kept
 * within zero and one, with NaN read as no error; pair fidelities are keyed by the ordered pair.
 * The routing method follows the level, and the chip's basis names and the initial mapping are
 * checked as in the program form. A chip without edges leaves the routing pass with an empty
 * topology.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/Support/RecordingPass.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using transpiler_test::PassVisit;
using transpiler_test::RecordingPass;

// Four qubits on a line, 0-1-2-3.
ChipBackend line_chip() {
    ChipBackend chip;
    chip.edges = {{0, 1}, {1, 2}, {2, 3}};
    return chip;
}

QProg two_qubit_program() { return QProg() << H(0) << CNOT(0, 1); }

TEST(TranspilerChipFrontEnd, FidelitiesBecomeErrorRates) {
    ChipBackend chip = line_chip();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1.2 gives 1 - 1.2 = -0.2, kept at 0; -0.5 gives 1.5, kept at 1; NaN gives 0; 0.99 gives
    // 0.01.
    chip.single_qubit_fidelity = {{0, 1.2}, {1, -0.5}, {2, nan}, {3, 0.99}};
    chip.readout_fidelity = {{0, 0.0}, {1, 1.0}, {2, 0.75}};
    // (3, 1) is stored as (1, 3) with error 0.1, and (0, 1) and (1, 0) fall on the same key.
    chip.two_qubit_fidelity = {{{3, 1}, 0.9}, {{0, 1}, 0.5}, {{1, 0}, 0.8}};
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    // The fifth argument is the layout method, which arrives at the pass as given.
    transpiler.transpile(two_qubit_program(), chip, {}, 1, "fidelity");
    ASSERT_EQ(visits.size(), 1U);
    const BackendFidelityProfile& profile = visits[0].profile;
    EXPECT_EQ(profile.single_qubit_errors.at(0), 0.0);
    EXPECT_EQ(profile.single_qubit_errors.at(1), 1.0);
    EXPECT_EQ(profile.single_qubit_errors.at(2), 0.0);
    EXPECT_DOUBLE_EQ(profile.single_qubit_errors.at(3), 1.0 - 0.99);
    EXPECT_EQ(profile.readout_errors.at(0), 1.0);
    EXPECT_EQ(profile.readout_errors.at(1), 0.0);
    EXPECT_DOUBLE_EQ(profile.readout_errors.at(2), 0.25);
    // (1, 0) comes after (0, 1) in key order and decides the pair.
    const std::map<std::pair<int, int>, double> expected_pairs = {{{0, 1}, 1.0 - 0.8}, {{1, 3}, 1.0 - 0.9}};
    ASSERT_EQ(profile.two_qubit_errors.size(), expected_pairs.size());
    for (const auto& [pair, error] : expected_pairs) {
        EXPECT_DOUBLE_EQ(profile.two_qubit_errors.at(pair), error);
    }
    EXPECT_EQ(visits[0].layout_method, "fidelity");
}

TEST(TranspilerChipFrontEnd, MethodsFollowTheCallAndTheLevel) {
    std::vector<PassVisit> visits;
    RecordingPass recording("recording", visits);
    Transpiler transpiler({recording});
    // Levels 0 and 1 route with "default" and level 2 with "decay"; layout stays "default"
    // throughout.
    const std::vector<std::pair<int, std::string>> cases = {{0, "default"}, {1, "default"}, {2, "decay"}};
    for (const auto& [level, method] : cases) {
        visits.clear();
        transpiler.transpile(two_qubit_program(), line_chip(), {}, level);
        ASSERT_EQ(visits.size(), 1U);
        EXPECT_EQ(visits[0].routing_method, method) << level;
        EXPECT_EQ(visits[0].layout_method, "default");
        // The coupling graph holds the four qubits of line_chip's three edges.
        EXPECT_EQ(visits[0].coupling_nodes, 4U);
    }
}

TEST(TranspilerChipFrontEnd, ChecksAsTheProgramFrontEndWithTheChipsEdgesAndNames) {
    // There are no passes at all, so every error here is raised by the front end.
    Transpiler transpiler(TranspilationPassList{});
    ChipBackend named = line_chip();
    // "Rphi" is not the accepted spelling "RPhi", so the basis check fails.
    named.basic_gates = {"CZ", "Rphi"};
    ChipBackend without_edges;
    struct Case {
        std::string name;
        QProg prog;
        ChipBackend chip;
        std::unordered_map<int, int> mapping;
        std::string expected;
    };
    // The first case also has an invalid mapping ({0, 9}), which shows that the basis names are
    // checked before the mapping.
    const std::vector<Case> cases = {
        {"basis names", two_qubit_program(), named, {{0, 9}},
         "Transpiler: unsupported basic gate 'Rphi'. basic_gates=[CZ,Rphi], size=2."},
        {"size", two_qubit_program(), line_chip(), {{0, 0}},
         "Transpiler.transpile: init_mapping size mismatch. init_mapping_size=1, prog_qubits=[0,1], size=2."},
        {"no edges", two_qubit_program(), without_edges, {{0, 0}, {1, 1}},
         "Transpiler.transpile: physical qubit is not in chip topology. physical_qubit="},
        {"not one-to-one", two_qubit_program(), line_chip(), {{0, 2}, {1, 2}},
         "Transpiler.transpile: init_mapping is not one-to-one. physical_qubit=2 is given to logical qubits 0 and "
         "1."},
        {"Kraus operation", QProg(two_qubit_program()) << Karus({0}, {{1.0, 0.0, 0.0, 1.0}}), line_chip(), {},
         "Transpiler.transpile: the program holds Kraus operations, branches or loops"},
    };
    for (const Case& c : cases) {
        const std::string text =
            test_support::error_text([&] { transpiler.transpile(c.prog, c.chip, c.mapping, 1); });
        // Only the start of each message is compared, as the "no edges" and Kraus messages
        // continue past the text given.
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.name;
    }
}

TEST(TranspilerChipFrontEnd, ChipWithoutEdgesSkipsRouting) {
    DefaultTranspilationPasses defaults;
    // Starting at false shows that the transpile call itself sets the flag.
    defaults.routing_pass.topology_is_empty = false;
    Transpiler transpiler({defaults.routing_pass});
    const QProg result = transpiler.transpile(two_qubit_program(), ChipBackend(), {}, 2);
    EXPECT_TRUE(defaults.routing_pass.topology_is_empty);
    // Both gates come back, and nothing is added to them.
    EXPECT_EQ(result.gate_operations(false).size(), 2U);
}

}  // namespace
