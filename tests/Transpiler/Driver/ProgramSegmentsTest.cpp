/*
 * Checks that transpiling a program with classical control flow keeps its behaviour when no chip
 * is given. programs_with_control_flow builds fixed cases that mix random gate runs with
 * measurements, QIF branches, a QWHILE loop, Kraus operations and nested sub-programs.
 * forms_without_chip gives four transpile entry points. The first test runs each original and each
 * transpiled program on the CPU machine under the same seeds, compares counts and the final state
 * up to global phase, and checks gate types against a form's basis. The second test checks that
 * branches, loops and Kraus operations come out at the same positions with their conditions and
 * qubits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Support/ProgramBuilders.h"
#include "Transpiler/Decompose.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;

// All random runs draw qubits from 0 to 3, and the measurements below address each of these qubits
// by number.
constexpr size_t kQubits = 4;

// Measures one qubit into one classical bit; every case below pairs qubit k with bit k.
QMeasure measure(size_t qubit, size_t cbit) { return QMeasure(Qubit(qubit), CBit(cbit)); }

// Random gates, three-qubit ones included, so that unrolling and resynthesis rewrite every run.
QProg random_run(std::mt19937_64& rng, size_t count) {
    return test_support::program_of(test_support::random_gates(rng, kQubits, count, {.wide = true}));
}

// Branches are added in the order given; an empty condition, placed last below, acts as the else
// branch. The type is set before the branch data is started, and finished_branch closes the list.
QProg branch_program(const std::vector<std::pair<CBitConditionExpression, QProg>>& branches) {
    QProg prog;
    prog.set_prog_type(QProgType::QIF);
    prog.init_branch_data();
    for (const auto& [condition, body] : branches) {
        prog.add_condition_branch(condition, body);
    }
    prog.finished_branch();
    return prog;
}

// Repeats body while bit cbit is set; the loop case ends its body with H and a fresh measurement
// of that bit, so the loop ends on the first pass that reads 0.
QProg loop_program(size_t cbit, const QProg& body) {
    QProg prog;
    prog.set_prog_type(QProgType::QWHILE);
    prog.set_while_condition(CBitConditionExpression({cbit}));
    prog << body;
    return prog;
}

// Amplitude damping of strength 0.3: two branches whose weights depend on the state.
Karus damping(size_t qubit) {
    // Over the two matrices the squared entries are 1 - 0.3 = 0.7 and 0.3, which add to 1.
    const double g = 0.3;
    return Karus({qubit}, {{1.0, 0.0, 0.0, std::sqrt(1.0 - g)}, {0.0, 0.0, std::sqrt(g), 0.0}});
}

struct Case {
    std::string name;
    QProg prog;
};

// The fixed seed 4104 makes every call build the same programs. The second test reads cases by
// position, so the order here matters: 0 branch, 1 loop, 2 Kraus, 4 branch program.
std::vector<Case> programs_with_control_flow() {
    std::mt19937_64 rng(4104);
    std::vector<Case> cases;

    QProg branch = random_run(rng, 12);
    // Bits 0 and 2 are measured just before the branch, so its conditions read fresh outcomes.
    // Everything is appended to one top-level program, which leaves the branch fourth from the
    // end.
    branch << measure(0, 0) << measure(2, 2)
           << branch_program({{CBitConditionExpression({0}), random_run(rng, 10)},
                              {CBitConditionExpression({2}), random_run(rng, 6)},
                              {CBitConditionExpression(), random_run(rng, 8)}})
           << random_run(rng, 10) << measure(1, 1) << measure(3, 3);
    cases.push_back({"branch on measured bits", branch});

    QProg loop_body = random_run(rng, 8);
    loop_body << H(0) << measure(0, 0);
    QProg loop = random_run(rng, 8);
    // Qubit 0 is put in superposition and measured before the loop, so whether the loop body runs
    // at all differs from seed to seed.
    loop << H(0) << measure(0, 0) << loop_program(0, loop_body) << random_run(rng, 8) << measure(3, 3);
    cases.push_back({"loop on a measured bit", loop});

    QProg kraus = random_run(rng, 10);
    // Kraus operations sit between gate runs, and qubit 2 is measured after the second one so its
    // outcome shows in the counts.
    kraus << damping(1) << random_run(rng, 10) << damping(2) << measure(2, 2);
    cases.push_back({"Kraus operations between runs", kraus});

    QProg inner = random_run(rng, 6);
    inner << measure(1, 1) << branch_program({{CBitConditionExpression({1}), random_run(rng, 6)}});
    QProg nested = random_run(rng, 6);
    // The inner program, with its own measurement and branch, is wrapped in two empty
    // sub-programs, so nesting must be walked through.
    nested << measure(0, 0) << (QProg() << (QProg() << inner)) << random_run(rng, 6) << measure(3, 3);
    cases.push_back({"branch inside nested sub-programs", nested});

    // Bit 1 was never measured and reads 0: the else branch runs.
    cases.push_back(
        {"branch program itself", branch_program({{CBitConditionExpression({1}), random_run(rng, 10)},
                                                  {CBitConditionExpression(), random_run(rng, 10)}})});
    return cases;
}

// No coupling edges, an empty mapping and optimisation level 2; an empty basis leaves gate types
// free.
QProg transpile_without_chip(const QProg& prog, const std::vector<std::string>& basis) {
    Transpiler transpiler;
    return transpiler.transpile(prog, {}, {}, 2, basis);
}

struct CpuRun {
    std::unordered_map<std::string, size_t> counts;
    std::vector<std::complex<double>> final_state;
};

// Seeding the global generator before each run makes random outcomes repeat for the same seed, so
// the original and the transpiled program can be compared over 40 noiseless shots.
CpuRun run_on_cpu(const QProg& prog, std::uint64_t seed) {
    seed_random_generator19937(seed);
    CPUQVM<double> machine;
    machine.run(prog, 40, NoiseModel());
    return {machine.result().counts, machine.result().final_state};
}

// The largest amplitude difference after the global phase of the largest amplitude is matched.
double distance_up_to_phase(const std::vector<std::complex<double>>& a,
                            const std::vector<std::complex<double>>& b) {
    // Vectors of different sizes can never match up to phase.
    if (a.size() != b.size()) {
        return INFINITY;
    }
    // The reference index is the largest amplitude of a, so the phase is not taken from a
    // near-zero entry.
    size_t largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::abs(a[i]) > std::abs(a[largest]) ? i : largest;
    }
    // The unit complex number a/b at that index. For example, if b equals -a everywhere, the phase
    // is -1 and the result is 0.
    const std::complex<double> phase = a[largest] / b[largest] / std::abs(a[largest] / b[largest]);
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::abs(a[i] - phase * b[i]));
    }
    return worst;
}

// Every form that meets such a program without a chip takes it run by run.
struct Form {
    std::string name;
    std::function<QProg(const QProg&)> transpile;
    std::set<GateType> basis;  // empty: any gate may come out
};

// The main entry with and without a basis, the ten-argument form with default methods and decay
// routing at level 2, and decompose into CZ and U3.
std::vector<Form> forms_without_chip() {
    const auto ten_arguments = [](const QProg& prog) {
        Transpiler transpiler;
        return transpiler.transpile(prog, std::vector<std::vector<int>>{}, "default", "default", "decay",
                                    "default", "default", "default", 2, std::vector<GateType>{});
    };
    return {{"main entry, no basis", [](const QProg& prog) { return transpile_without_chip(prog, {}); }, {}},
            {"main entry, basis CNOT and U3",
             [](const QProg& prog) {
                 return transpile_without_chip(prog, {"CNOT", "U3"});
             },
             {GateType::CNOT, GateType::U3}},
            {"ten-argument form", ten_arguments, {}},
            {"decompose into CZ and U3",
             [](const QProg& prog) {
                 return decompose(prog, {"CZ", "U3"});
             },
             {GateType::CZ, GateType::U3}}};
}

// Each case goes through each form once, and the transpiled program is then run with three seeds
// against the original.
TEST(TranspilerProgramSegments, RunsLikeTheProgramOnTheCpuMachine) {
    for (const Case& c : programs_with_control_flow()) {
        for (const Form& form : forms_without_chip()) {
            SCOPED_TRACE(c.name + ", " + form.name);
            const QProg transpiled = form.transpile(c.prog);
            for (const std::uint64_t seed : {11U, 12U, 13U}) {
                const CpuRun expected = run_on_cpu(c.prog, seed);
                const CpuRun actual = run_on_cpu(transpiled, seed);
                // Counts must match exactly, which needs both programs to draw random numbers in
                // the same order under the shared seed.
                EXPECT_EQ(actual.counts, expected.counts) << "seed " << seed;
                EXPECT_LT(distance_up_to_phase(expected.final_state, actual.final_state), 1e-10)
                    << "seed " << seed;
            }
            // Only forms with a basis check gate types, and every gate left must be one of them.
            if (!form.basis.empty()) {
                for (const QGate& gate : transpiled.gate_operations(false)) {
                    EXPECT_EQ(form.basis.count(gate.gate_type()), 1U) << gate.name();
                }
            }
        }
    }
}

// Checks the shape of the result rather than its behaviour: control flow and Kraus operations must
// stay where they were, with only the gate runs around them rewritten.
TEST(TranspilerProgramSegments, KeepsBranchesLoopsAndKrausOperationsInPlace) {
    const std::vector<Case> cases = programs_with_control_flow();

    const QProg branch = cases[0].prog;
    const QProg branch_result = transpile_without_chip(branch, {});
    ASSERT_EQ(branch_result.operation_list().size(), 3U);  // the run before, the branch, the run after
    const auto* kept_branch = std::get_if<QProg>(&branch_result.operation_list()[1]);
    ASSERT_NE(kept_branch, nullptr);
    // One run and two measurements follow the branch in the original, so it sits at size - 4.
    const auto& original_branch =
        std::get<QProg>(branch.operation_list()[branch.operation_list().size() - 4]);
    EXPECT_EQ(kept_branch->prog_type(), QProgType::QIF);
    ASSERT_EQ(kept_branch->branch_exps().size(), 3U);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept_branch->branch_exps()[i].to_string(""),
                  original_branch.branch_exps()[i].to_string(""));
    }

    const QProg loop_result = transpile_without_chip(cases[1].prog, {});
    const auto* kept_loop = std::get_if<QProg>(&loop_result.operation_list()[1]);
    ASSERT_NE(kept_loop, nullptr);
    EXPECT_EQ(kept_loop->prog_type(), QProgType::QWHILE);
    // The loop keeps its condition on bit 0.
    EXPECT_EQ(kept_loop->while_condition()->to_string(""), CBitConditionExpression({0}).to_string(""));
    EXPECT_EQ(loop_result.control_flow(), cases[1].prog.control_flow());

    const QProg kraus_result = transpile_without_chip(cases[2].prog, {});
    // run, damping(1), run, damping(2), and a final run ending in the measurement.
    ASSERT_EQ(kraus_result.operation_list().size(), 5U);
    for (const size_t run : {0, 2, 4}) {
        EXPECT_TRUE(std::holds_alternative<QProg>(kraus_result.operation_list()[run])) << run;
    }
    EXPECT_EQ(std::get<Karus>(kraus_result.operation_list()[1]).qubits(), (std::vector<size_t>{1}));
    EXPECT_EQ(std::get<Karus>(kraus_result.operation_list()[3]).qubits(), (std::vector<size_t>{2}));

    // A program that is itself a QIF stays a QIF at top level, with both branches.
    const QProg branch_program_result = transpile_without_chip(cases[4].prog, {});
    EXPECT_EQ(branch_program_result.prog_type(), QProgType::QIF);
    EXPECT_EQ(branch_program_result.branch_exps().size(), 2U);
}

}  // namespace
