/*
 * Tests the traversal driven by the QProgProcessor base class, which walks circuits, operation
 * lists, branch programs and loops and hands each leaf to an overridable hook. RecordingWalker
 * overrides the hooks for gates, Kraus operations, measurements and classical-bit reads, and
 * records what reaches them. Its gate records are compared with a circuit's own flat gate list, so
 * the dagger and controls that nesting adds must be applied at each gate and undone on exit.
 * Further tests check which branch body runs, how loops repeat and when they stop, and how the
 * pre-pass sets the measurement-optimisation flag. The dagger flag, control stack and measured
 * qubit and bit lists are shared state in traversal(); every pre-pass test calls reset_traversal
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QProgProcessor.h"
#include "Support/ErrorCapture.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;

namespace {

// A gate as the walker hands it on: the gate with the dagger and controls of its context applied.
struct Visited {
    GateType type;
    Qubits targets;
    std::vector<double> parameters;
    bool dagger;
    Qubits controls;  // ascending, each once

    // The defaulted equality compares all five fields in order, so controls must be normalised by
    // ascending_unique before two records can match.
    bool operator==(const Visited&) const = default;
};

// Sorts, then drops adjacent repeats, so the same set of controls gathered in any order compares
// equal; {2, 1, 2} becomes {1, 2}.
Qubits ascending_unique(Qubits qubits) {
    std::sort(qubits.begin(), qubits.end());
    qubits.erase(std::unique(qubits.begin(), qubits.end()), qubits.end());
    return qubits;
}

// Puts a gate from a circuit's own flattened gate list into the shape the walker records, so that
// the two lists can be compared with ==.
Visited as_flat(const QGate& gate) {
    return {gate.gate_type(), gate.target_qubits(), gate.parameters(), gate.is_dagger(),
            ascending_unique(gate.control_qubits())};
}

// Lets gtest print Visited values in failure messages: the type as its integer value, then
// targets, a dagger marker and controls; parameters are left out.
std::ostream& operator<<(std::ostream& out, const Visited& v) {
    out << static_cast<int>(v.type) << " targets";
    for (size_t q : v.targets) out << ' ' << q;
    out << (v.dagger ? " dagger" : "") << " controls";
    for (size_t q : v.controls) out << ' ' << q;
    return out;
}

// Records what reaches the leaves; classical bits read from `bits`, and a measurement stores its qubit's
// scripted outcome. `reads` counts the bit reads.
class RecordingWalker : public QProgProcessor {
  public:
    // Gives the gate as the walker would apply it: its own controls plus every control pushed by
    // enclosing circuits, and a dagger flag combined with the traversal's dagger.
    void process_gate(const QGate& gate) override {
        Qubits controls = gate.control_qubits();
        controls.insert(controls.end(), m_traversal.control_stack.begin(), m_traversal.control_stack.end());
        // Using != on the two flags acts as exclusive or: a daggered S inside a daggered circuit
        // is recorded with dagger false.
        visited.push_back({gate.gate_type(), gate.target_qubits(), gate.parameters(),
                           gate.is_dagger() != m_traversal.dagger, ascending_unique(controls)});
        // A copy of the control stack at this gate, kept at the same index as the matching entry
        // in visited.
        stacks.push_back(m_traversal.control_stack);
    }
    void process_karus(const Karus& karus) override { karus_qubits.push_back(karus.qubits()); }
    // Writes the scripted outcome of the measured qubit into its classical bit; operator[] makes
    // an unscripted qubit read as false.
    void process_measure(const QMeasure& measure) override {
        bits[measure.get_cbit().index] = outcomes[measure.get_qubit()];
    }
    // Returns one value per requested bit, in request order; a bit never written reads as false,
    // and count() guards at() so nothing is inserted by reading.
    std::vector<bool> get_cbit_vals(std::vector<size_t>& cbits) override {
        ++reads;
        std::vector<bool> values;
        for (size_t cbit : cbits) {
            values.push_back(bits.count(cbit) != 0 && bits.at(cbit));
        }
        return values;
    }

    std::vector<Visited> visited;
    // One control-stack snapshot per visited gate.
    std::vector<Qubits> stacks;
    std::vector<Qubits> karus_qubits;
    // Classical memory that measurements write and get_cbit_vals reads.
    std::map<size_t, bool> bits;
    // Scripted measurement result for each qubit index.
    std::map<size_t, bool> outcomes;
    size_t reads = 0;
};

// Overrides nothing, so calls reach the base-class hooks.
class BareWalker : public QProgProcessor {};

// Each of six slots draws two distinct qubits and one of seven kinds; kind 5 nests a smaller
// random circuit, daggered on a coin flip, while depth stays above zero, and adds nothing once
// depth reaches zero. Because a and b must differ, qubit_count must be at least 2 or the redraw
// loop never ends.
QCircuit random_circuit(std::mt19937& engine, size_t qubit_count, int depth) {
    std::uniform_int_distribution<size_t> qubit(0, qubit_count - 1);
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    QCircuit circuit;
    for (int i = 0; i < 6; ++i) {
        const size_t a = qubit(engine);
        size_t b = qubit(engine);
        while (b == a) b = qubit(engine);
        switch (kind(engine)) {
            case 0:
                circuit << H(a);
                break;
            case 1:
                circuit << RX(a, angle(engine));
                break;
            case 2:
                circuit << S(a).dagger();
                break;
            case 3:
                circuit << CNOT(a, b);
                break;
            case 4:
                circuit << U3(a, angle(engine), angle(engine), angle(engine)).control(b);
                break;
            case 5:
                if (depth > 0) {
                    QCircuit nested = random_circuit(engine, qubit_count, depth - 1);
                    circuit << (engine() % 2 == 0 ? nested.dagger() : nested);
                }
                break;
            default:
                circuit << RZ(a, angle(engine));
                break;
        }
    }
    // About one in three circuits is daggered in place as a whole, so tests meet daggers at every
    // nesting level.
    if (engine() % 3 == 0) {
        circuit.dagger_in_place();
    }
    return circuit;
}

// A control qubit that no gate of the circuit uses, or none.
void control_by_free_qubit(QCircuit& circuit, std::mt19937& engine, size_t qubit_count) {
    const Qubits used = circuit.qubits();
    // Tries qubit_count and qubit_count + 1; each becomes a control on a coin flip if no gate uses
    // it yet, so zero, one or two controls are added.
    for (size_t q = qubit_count; q < qubit_count + 2; ++q) {
        if (std::find(used.begin(), used.end(), q) == used.end() && engine() % 2 == 0) {
            circuit.control_in_place({q});
        }
    }
}

// init_branch_data must follow the QIF type and come before add_condition_branch; branches keep
// the given order, which is the order the walker tries conditions in.
QProg branch_program(const std::vector<std::pair<CBitConditionExpression, QProg>>& branches) {
    QProg prog;
    prog.set_prog_type(QProgType::QIF);
    prog.init_branch_data();
    for (const auto& [condition, body] : branches) {
        prog.add_condition_branch(condition, body);
    }
    return prog;
}

// The body is appended as one nested program element, and the condition is checked against the
// listed bits.
QProg loop_program(const Qubits& cbits, const QProg& body) {
    QProg prog;
    prog.set_prog_type(QProgType::QWHILE);
    prog.set_while_condition(CBitConditionExpression(cbits));
    prog << body;
    return prog;
}

QProg program_of(const QGate& gate) {
    QProg prog;
    prog << gate;
    return prog;
}

}  // namespace

// The fixed seed makes the 200 trials repeat the same circuits on every run; each trial must match
// gate_operations(false) exactly and leave the traversal with no dagger and an empty control
// stack.
TEST(ProgramWalkerCircuits, WalkEqualsTheFlatGateListOfRandomNestedCircuits) {
    std::mt19937 engine(2024);
    for (int trial = 0; trial < 200; ++trial) {
        QCircuit circuit = random_circuit(engine, 4, 2);
        QCircuit outer;
        outer << H(0) << circuit << X(1);
        control_by_free_qubit(outer, engine, 4);
        if (engine() % 2 == 0) {
            outer.dagger_in_place();
        }
        // Appended after the in-place dagger, so the walker must agree with gate_operations on
        // what that dagger covers.
        outer << RY(2, 0.25);

        RecordingWalker walker;
        walker.process_circuit(outer);
        std::vector<Visited> flat;
        for (const QGate& gate : outer.gate_operations(false)) {
            flat.push_back(as_flat(gate));
        }
        ASSERT_EQ(walker.visited, flat) << "trial " << trial;
        EXPECT_FALSE(walker.traversal().dagger);
        EXPECT_TRUE(walker.traversal().control_stack.empty());
    }
}

// A daggered circuit is visited last gate first with each gate daggered; daggering a circuit that
// holds a daggered circuit cancels out, giving stored order with no dagger.
TEST(ProgramWalkerCircuits, DaggeredCircuitRunsStoredOrderDaggeredAndTwiceDaggeredForwards) {
    QCircuit circuit;
    circuit << H(0) << S(0) << T(1);
    RecordingWalker once;
    once.process_circuit(circuit.dagger());
    ASSERT_EQ(once.visited.size(), 3U);
    EXPECT_EQ(once.visited[0].type, GateType::T);
    EXPECT_EQ(once.visited[1].type, GateType::S);
    EXPECT_EQ(once.visited[2].type, GateType::H);
    for (const auto& v : once.visited) EXPECT_TRUE(v.dagger);

    QCircuit outer;
    outer << circuit.dagger();
    RecordingWalker twice;
    twice.process_circuit(outer.dagger());
    ASSERT_EQ(twice.visited.size(), 3U);
    EXPECT_EQ(twice.visited[0].type, GateType::H);
    EXPECT_EQ(twice.visited[2].type, GateType::T);
    for (const auto& v : twice.visited) EXPECT_FALSE(v.dagger);
}

// Control 2 belongs to the inner circuit and control 1 to the outer, yet the stack reads {1, 2},
// outermost first; Z(3) after the circuit sees an empty stack.
TEST(ProgramWalkerCircuits, NestedControlsStackOutermostFirstAndAreRemovedOnExit) {
    QCircuit inner;
    inner << X(0);
    inner.control_in_place({2});
    QCircuit outer;
    outer << inner;
    outer.control_in_place({1});
    QProg prog;
    prog << outer << Z(3);
    RecordingWalker walker;
    walker.process_operations(prog.operation_list(), false);
    ASSERT_EQ(walker.stacks.size(), 2U);
    EXPECT_EQ(walker.stacks[0], (Qubits{1, 2}));
    EXPECT_TRUE(walker.stacks[1].empty());
    EXPECT_EQ(walker.visited[0].controls, (Qubits{1, 2}));
}

// control_in_place marks only what the circuit holds at that moment, so Y(1), appended later, gets
// no control.
TEST(ProgramWalkerCircuits, ControlMarkCoversOnlyTheOperationsBeforeIt) {
    QCircuit circuit;
    circuit << X(0);
    circuit.control_in_place({2});
    circuit << Y(1);
    RecordingWalker walker;
    walker.process_circuit(circuit);
    ASSERT_EQ(walker.visited.size(), 2U);
    EXPECT_EQ(walker.visited[0].controls, (Qubits{2}));
    EXPECT_TRUE(walker.visited[1].controls.empty());
}

// With reverse set, the list runs from its end; the Kraus operation goes to process_karus, so
// visited holds only X, then H.
TEST(ProgramWalkerOperations, ReverseVisitsTheListFromLastToFirst) {
    QProg prog;
    prog << H(0) << X(1) << Karus({2}, {{1, 0, 0, 1}});
    RecordingWalker walker;
    walker.process_operations(prog.operation_list(), true);
    ASSERT_EQ(walker.karus_qubits.size(), 1U);
    ASSERT_EQ(walker.visited.size(), 2U);
    EXPECT_EQ(walker.visited[0].type, GateType::X);
    EXPECT_EQ(walker.visited[1].type, GateType::H);
}

// Conditions are tried in order and the first whose bits all read true runs alone. With bits 0, 1
// and 2 set, X runs although Y's condition also holds; with only bit 1 set, Y's two-bit condition
// fails and the empty condition runs Z.
TEST(ProgramWalkerBranches, FirstHoldingConditionRunsOtherwiseTheElseBranch) {
    struct Case {
        std::map<size_t, bool> bits;
        GateType ran;
    };
    const QProg branches = branch_program({{CBitConditionExpression({0}), program_of(X(0))},
                                           {CBitConditionExpression({1, 2}), program_of(Y(0))},
                                           {CBitConditionExpression(), program_of(Z(0))}});
    for (const Case& c : {Case{{{0, true}}, GateType::X}, Case{{{0, false}}, GateType::Z},
                          Case{{{1, true}, {2, true}}, GateType::Y}, Case{{{1, true}}, GateType::Z},
                          Case{{{0, true}, {1, true}, {2, true}}, GateType::X}}) {
        RecordingWalker walker;
        walker.bits = c.bits;
        walker.process_program(branches);
        ASSERT_EQ(walker.visited.size(), 1U);
        EXPECT_EQ(walker.visited[0].type, c.ran);
    }
}

// With bit 0 never written, the only condition fails and no body runs; a condition over no bits
// holds, and placed first it wins over the later branch.
TEST(ProgramWalkerBranches, NoHoldingConditionRunsNothingAndAnEmptyBitListAlwaysHolds) {
    RecordingWalker none;
    none.process_program(branch_program({{CBitConditionExpression({0}), program_of(X(0))}}));
    EXPECT_TRUE(none.visited.empty());

    RecordingWalker empty_list;
    empty_list.process_program(branch_program({{CBitConditionExpression(Qubits{}), program_of(X(0))},
                                               {CBitConditionExpression({0}), program_of(Z(0))}}));
    ASSERT_EQ(empty_list.visited.size(), 1U);
    EXPECT_EQ(empty_list.visited[0].type, GateType::X);
}

// The measurement writes bit 4 during the same walk, before the branch reads it, so the scripted
// outcome selects X or Y.
TEST(ProgramWalkerBranches, BranchReadsBitsMeasuredEarlierInTheWalk) {
    QProg prog;
    prog << QMeasure(Qubit(0), CBit(4))
         << branch_program({{CBitConditionExpression({4}), program_of(X(1))},
                            {CBitConditionExpression(), program_of(Y(1))}});
    for (bool outcome : {false, true}) {
        RecordingWalker walker;
        walker.outcomes[0] = outcome;
        walker.process_program(prog);
        ASSERT_EQ(walker.visited.size(), 1U);
        EXPECT_EQ(walker.visited[0].type, outcome ? GateType::X : GateType::Y);
    }
}

// A QIF program without init_branch_data throws a runtime_error and writes nothing to stderr; a
// QIF program whose operation list starts with a gate throws bad_variant_access.
TEST(ProgramWalkerBranches, MalformedBranchProgramsFail) {
    QProg not_branch;
    not_branch.set_prog_type(QProgType::QIF);
    RecordingWalker walker;
    const auto failure = failure_of<std::runtime_error>([&] { walker.process_program(not_branch); });
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, "The prog is not branch qprog. Shouldn't use branch_exps()");
    EXPECT_TRUE(failure.stderr_text.empty());

    QProg gate_branch;
    gate_branch << X(0);
    gate_branch.set_prog_type(QProgType::QIF);
    gate_branch.init_branch_data();
    gate_branch.add_condition_branch(CBitConditionExpression(), QProg());
    EXPECT_THROW(walker.process_program(gate_branch), std::bad_variant_access);
}

// Trace: read 1 sees the preset true and runs the body; measures 1 and 2 write true, measure 3
// writes false, so read 4 ends the loop after three X gates and four reads.
TEST(ProgramWalkerLoops, LoopRunsWhileItsBitsHold) {
    // The body measures qubit 0 into bit 0; the scripted outcome turns false after the third run.
    QProg body;
    body << X(1) << QMeasure(Qubit(0), CBit(0));
    struct CountingWalker : RecordingWalker {
        void process_measure(const QMeasure& measure) override {
            bits[measure.get_cbit().index] = ++measures < 3;
        }
        int measures = 0;
    } walker;
    // Preset true so that the first condition read enters the body.
    walker.bits[0] = true;
    walker.process_program(loop_program({0}, body));
    EXPECT_EQ(walker.visited.size(), 3U);
    EXPECT_EQ(walker.reads, 4U);
}

// The body never writes bit 0, so the condition stays true; after the 10000th run the walk throws
// without a further read, so reads equals runs.
TEST(ProgramWalkerLoops, EndlessLoopStopsAfterTheLimitWithoutWritingToStandardError) {
    RecordingWalker walker;
    walker.bits[0] = true;
    const auto failure =
        failure_of<std::runtime_error>([&] { walker.process_program(loop_program({0}, program_of(X(0)))); });
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message,
              "Warrning: The loop body of qwhile node has been processed max_loop_times(10000).");
    EXPECT_TRUE(failure.stderr_text.empty());
    EXPECT_EQ(walker.visited.size(), 10000U);
    EXPECT_EQ(walker.reads, 10000U);
}

// A loop with no operations returns without evaluating its condition.
TEST(ProgramWalkerLoops, LoopWithoutOperationsReadsNoBit) {
    QProg empty_loop;
    empty_loop.set_prog_type(QProgType::QWHILE);
    empty_loop.set_while_condition(CBitConditionExpression({0}));
    RecordingWalker walker;
    walker.process_program(empty_loop);
    EXPECT_EQ(walker.reads, 0U);
}

// Each unoverridden hook throws a runtime_error with the same message, and unlike the branch and
// loop failures above it also writes a report line naming the function to stderr.
TEST(ProgramWalkerBase, LeafOperationsMustBeProvidedBySubclasses) {
    BareWalker walker;
    std::vector<size_t> cbits{0};
    const std::pair<std::string, std::function<void()>> calls[] = {
        {"process_gate", [&] { walker.process_gate(X(0)); }},
        {"process_karus",
         [&] {
             walker.process_karus(Karus({0}, {{1, 0, 0, 1}}));
         }},
        {"process_measure", [&] { walker.process_measure(QMeasure(Qubit(0), CBit(0))); }},
        {"get_cbit_vals", [&] { (void)walker.get_cbit_vals(cbits); }},
    };
    for (const auto& [function, call] : calls) {
        const auto failure = failure_of<std::runtime_error>(call);
        EXPECT_TRUE(failure.thrown) << function;
        EXPECT_EQ(failure.message, "must be implemented by subclass.");
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, function, "must be implemented by subclass."))
            << failure.stderr_text;
    }
}

// The flag falls only when a gate after a measurement touches the measured qubit, as a target or
// as a control: cases 2 and 3. Gates before the measurement, or on other qubits, as in cases 0 and
// 1, keep it.
TEST(ProgramWalkerPrePass, FlagFallsOnlyForAGateOnAMeasuredQubit) {
    struct Case {
        QProg prog;
        bool optimize;
    };
    QCircuit controlled_by_measured;
    controlled_by_measured << X(1);
    controlled_by_measured.control_in_place({0});
    Case cases[] = {
        {QProg(), true},
        {QProg(), true},
        {QProg(), false},
        {QProg(), false},
    };
    cases[0].prog << H(0) << QMeasure(Qubit(0), CBit(0)) << X(1);
    cases[1].prog << H(0) << QMeasure(Qubit(1), CBit(0)) << CNOT(0, 2);
    cases[2].prog << H(0) << QMeasure(Qubit(0), CBit(0)) << X(0);
    cases[3].prog << QMeasure(Qubit(0), CBit(0)) << controlled_by_measured;
    for (const Case& c : cases) {
        RecordingWalker walker;
        walker.reset_traversal();
        walker.pre_process_program(c.prog);
        EXPECT_EQ(walker.is_optimize_measure(), c.optimize);
        EXPECT_TRUE(walker.traversal().control_stack.empty());
    }
}

// Bit 0 is written twice, so the later measurement of qubit 1 replaces qubit 0; qubit 0 is no
// longer among the measured qubits.
TEST(ProgramWalkerPrePass, LaterMeasurementIntoTheSameBitReplacesTheQubit) {
    QProg prog;
    prog << QMeasure(Qubit(0), CBit(0)) << QMeasure(Qubit(2), CBit(3)) << QMeasure(Qubit(1), CBit(0));
    RecordingWalker walker;
    walker.reset_traversal();
    walker.pre_process_program(prog);
    EXPECT_TRUE(walker.is_optimize_measure());
    EXPECT_EQ(walker.traversal().measured_qubits, (Qubits{1, 2}));
    EXPECT_EQ(walker.traversal().measured_cbits, (Qubits{0, 3}));
}

// A Kraus operation, a branch program or a loop clears the flag and ends the pass there, so the
// measurement that follows each is never recorded.
TEST(ProgramWalkerPrePass, KrausOperationsBranchesAndLoopsNeedAWalkPerShot) {
    QProg with_karus;
    with_karus << H(0) << Karus({0}, {{1, 0, 0, 1}}) << QMeasure(Qubit(0), CBit(0));
    QProg with_branch;
    with_branch << H(0) << branch_program({{CBitConditionExpression({0}), program_of(QGate(X(0)))}})
                << QMeasure(Qubit(1), CBit(1));
    QProg with_loop;
    with_loop << loop_program({0}, program_of(X(0)));
    for (const QProg* prog : {&with_karus, &with_branch, &with_loop}) {
        RecordingWalker walker;
        walker.reset_traversal();
        walker.pre_process_program(*prog);
        EXPECT_FALSE(walker.is_optimize_measure());
        EXPECT_TRUE(walker.traversal().measured_qubits.empty())
            << "the pass stops at the first such operation";
    }
}

// The pre-pass does not look into branch bodies, so their measurements leave measured_cbits empty.
TEST(ProgramWalkerPrePass, MeasurementsInsideBranchesAreNotRecorded) {
    QProg measuring_body;
    measuring_body << QMeasure(Qubit(0), CBit(0));
    RecordingWalker walker;
    walker.reset_traversal();
    walker.pre_process_program(branch_program({{CBitConditionExpression(), measuring_body}}));
    EXPECT_TRUE(walker.traversal().measured_cbits.empty());
}

// A read-out error matrix on a measurement clears the flag even with no gate after it.
TEST(ProgramWalkerPrePass, MeasurementWithAReadOutErrorNeedsAWalkPerShot) {
    QMeasure noisy(Qubit(0), CBit(0));
    noisy.set_read_out_error({{0.9, 0.1}, {0.0, 1.0}});
    QProg prog;
    prog << H(0) << noisy;
    RecordingWalker walker;
    walker.reset_traversal();
    walker.pre_process_program(prog);
    EXPECT_FALSE(walker.is_optimize_measure());
}
