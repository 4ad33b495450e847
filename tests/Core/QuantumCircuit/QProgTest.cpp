/*
 * Tests QProg as a container: naming and copying, the cached lists of used qubits and classical
 * bits, clearing, the control-flow flag, and building branch, loop and marker programs. Index
 * lists keep first-use order, except measure_qubits and measure_cbits, which come out ascending;
 * counts are the highest index plus one. The caches are filled as operations are appended and as
 * the lists are queried, so several tests mix appends with queries. Repeated branch conditions are
 * refused, and refused calls add nothing; error_text captures the message a call throws.
 */
#include <gtest/gtest.h>

#include <random>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QProg.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using test_support::Qubits;

namespace {
// Builds a gate with no parameters.
QGate gate(GateType type, Qubits targets, Qubits controls = {}) { return QGate(type, targets, controls, {}); }

// Reads the number after the first underscore, so "QProg_12" gives 12.
size_t name_number(const std::string& name) { return std::stoull(name.substr(name.find('_') + 1)); }

// An empty QIF program, ready for add_condition_branch.
QProg branch_program() {
    QProg prog;
    prog.set_prog_type(QProgType::QIF);
    prog.init_branch_data();
    return prog;
}
}  // namespace

// A default program is a plain QPROG with no control-flow flag and no loop condition, and
// branch_exps refuses it.
TEST(QProgConstruction, EmptyProgramHasNothing) {
    const QProg prog;
    EXPECT_TRUE(prog.qubits().empty());
    EXPECT_TRUE(prog.cbits().empty());
    EXPECT_EQ(prog.qubits_num(), 0u);
    EXPECT_EQ(prog.cbits_num(), 0u);
    EXPECT_TRUE(prog.measure_qubits().empty());
    EXPECT_TRUE(prog.measure_cbits().empty());
    EXPECT_TRUE(prog.get_measure_nodes().empty());
    EXPECT_EQ(prog.prog_type(), QProgType::QPROG);
    EXPECT_FALSE(prog.control_flow());
    EXPECT_FALSE(prog.while_condition().has_value());
    EXPECT_EQ(error_text([&] { prog.branch_exps(); }),
              "The prog is not branch qprog. Shouldn't use branch_exps()");
}

// Each construction takes the next number, so the second program is numbered one above the first
// as long as nothing else is built between them; a copy keeps the name.
TEST(QProgConstruction, NamesAreConsecutiveAndCopiesKeepThem) {
    const QProg first;
    const QProg second(2);
    EXPECT_EQ(first.name().rfind("QProg_", 0), 0u);
    EXPECT_EQ(name_number(second.name()), name_number(first.name()) + 1);
    const QProg copy = second;
    EXPECT_EQ(copy.name(), second.name());
}

// The copy gets a new gate and a remap of qubit 0 to 3 and bit 0 to 4; the original, including its
// nested program's H(0), is unchanged, so nested programs are copied rather than shared.
TEST(QProgConstruction, CopiesAreDeep) {
    QProg inner;
    inner << gate(GateType::H, {0});
    QProg prog;
    prog << inner << QMeasure(0, 0);
    QProg copy = prog;
    copy << gate(GateType::X, {5});
    copy.remap(std::map<size_t, size_t>{{0, 3}}, std::map<size_t, size_t>{{0, 4}});
    EXPECT_EQ(prog.operation_list().size(), 2u);
    EXPECT_EQ(prog.qubits(), (Qubits{0}));
    EXPECT_EQ(prog.cbits(), (Qubits{0}));
    EXPECT_EQ(describe(prog.gate_operations(false)), (std::vector<std::string>{"H(0)"}));
    EXPECT_EQ(copy.qubits(), (Qubits{3, 5}));
}

// Qubit numbering: QProg(3) registers 0 to 2, and H(7) raises qubits_num to 8, not to a count of
// 4. qubits() is in first-use order {3, 1} while measure_qubits is sorted {1, 3}. A controlled
// circuit lists its control 4 before its target 0, and a Kraus operation keeps its own qubit
// order.
TEST(QProgQubits, RegisterSizeAndFirstUseOrder) {
    QProg prog(3);
    EXPECT_EQ(prog.qubits(), (Qubits{0, 1, 2}));
    EXPECT_EQ(prog.qubits_num(), 3u);
    prog << gate(GateType::H, {7});
    EXPECT_EQ(prog.qubits(), (Qubits{0, 1, 2, 7}));
    EXPECT_EQ(prog.qubits_num(), 8u);

    QProg ordered;
    ordered << gate(GateType::H, {3}) << gate(GateType::X, {1}) << QMeasure(3, 0) << QMeasure(1, 1);
    EXPECT_EQ(ordered.qubits(), (Qubits{3, 1}));
    EXPECT_EQ(ordered.measure_qubits(), (Qubits{1, 3}));

    QCircuit controlled;
    controlled << gate(GateType::H, {0});
    controlled.control_in_place({4});
    QProg with_circuit(controlled);
    EXPECT_EQ(with_circuit.qubits(), (Qubits{4, 0}));
    EXPECT_EQ(with_circuit.qubits_num(), 5u);

    QProg with_karus;
    with_karus << Karus({6, 2}, {{1, 0, 0, 1}});
    EXPECT_EQ(with_karus.qubits(), (Qubits{6, 2}));
}

// cbits() includes the nested program's bit 5, in first-use order, while measure_cbits and
// get_measure_nodes cover only this level's measurements, the former sorted and the latter in
// program order.
TEST(QProgBits, MeasuredBitsHereAndInSubPrograms) {
    QProg inner;
    inner << QMeasure(1, 5);
    QProg prog;
    prog << QMeasure(0, 2) << QMeasure(1, 0) << inner;
    EXPECT_EQ(prog.cbits(), (Qubits{2, 0, 5}));
    EXPECT_EQ(prog.cbits_num(), 6u);
    EXPECT_EQ(prog.measure_cbits(), (Qubits{0, 2}));
    const auto nodes = prog.get_measure_nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(std::get<QMeasure>(nodes[0]).get_cbit().index, 2u);
    EXPECT_EQ(std::get<QMeasure>(nodes[1]).get_cbit().index, 0u);
}

// The caches are incremental; after any mix of appends and queries they must equal a scan from scratch.
TEST(QProgCaches, IncrementalCachesEqualAFullScan) {
    // The fixed seed repeats the same 50 trials on every run; note keeps the expected lists in
    // first-use order, and case 4 queries mid-way so cached results get extended by later appends.
    std::mt19937 engine(3);
    for (int trial = 0; trial < 50; ++trial) {
        QProg prog(2);
        Qubits expected_qubits{0, 1};
        Qubits expected_bits;
        auto note = [](Qubits& list, size_t value) {
            if (std::find(list.begin(), list.end(), value) == list.end()) {
                list.push_back(value);
            }
        };
        for (int step = 0; step < 20; ++step) {
            const size_t q = std::uniform_int_distribution<size_t>(0, 9)(engine);
            switch (std::uniform_int_distribution<int>(0, 4)(engine)) {
                case 0:
                    // (q + 3) % 10 always differs from q, so the CNOT has two distinct qubits.
                    prog << gate(GateType::CNOT, {q, (q + 3) % 10});
                    note(expected_qubits, q);
                    note(expected_qubits, (q + 3) % 10);
                    break;
                case 1:
                    // Bits q + 20 stay apart from the bits 0 to 9 measured in sub-programs.
                    prog << QMeasure(q, q + 20);
                    note(expected_qubits, q);
                    note(expected_bits, q + 20);
                    break;
                case 2: {
                    QProg sub;
                    sub << QMeasure(q, q) << gate(GateType::H, {q + 10});
                    prog << sub;
                    note(expected_qubits, q);
                    note(expected_qubits, q + 10);
                    note(expected_bits, q);
                    break;
                }
                case 3: {
                    QCircuit circuit;
                    circuit << gate(GateType::X, {q});
                    circuit.control_in_place({30});
                    prog << circuit;
                    // The control 30 is noted before the target, matching the controls-first order
                    // shown above.
                    note(expected_qubits, 30);
                    note(expected_qubits, q);
                    break;
                }
                default:
                    ASSERT_EQ(prog.qubits(), expected_qubits);
                    ASSERT_EQ(prog.cbits(), expected_bits);
            }
        }
        EXPECT_EQ(prog.qubits(), expected_qubits);
        // qubits_num is the highest index plus one, not the list length: with 30 in use it is 31.
        EXPECT_EQ(prog.qubits_num(), *std::max_element(expected_qubits.begin(), expected_qubits.end()) + 1);
        EXPECT_EQ(prog.cbits(), expected_bits);
    }
}

// A rewrite in place empties a program and refills it: what it held before, its kind, conditions and
// registers included, must not show through; its name and written duration stay.
TEST(QProgConstruction, ClearingOperationsKeepsTheNameAndStartsEverythingElseOver) {
    // Three programs of different kinds, all with filled caches, go through clear_operations. Only
    // the name and the written duration survive; the type reverts to QPROG, the condition, flag,
    // branch data and even the QProg(8) register are gone, and refilling builds the lists from
    // scratch.
    QProg branch = QProg::get_prog(QProgType::QIF, {4}, CBitConditionExpression({1}));
    branch.set_control_flow(true);
    QProg loop = QProg::get_prog(QProgType::QWHILE, {}, CBitConditionExpression({2}));
    loop << gate(GateType::H, {6}) << QMeasure(6, 5);
    QProg plain(8);
    plain << gate(GateType::X, {2}) << QMeasure(2, 7);
    for (QProg* prog : {&branch, &loop, &plain}) {
        // The queries below fill the caches first, so a cache that outlived the clear would show
        // up in the checks.
        prog->total_duration = 9;
        (void)prog->qubits();
        (void)prog->cbits();
        const std::string name = prog->name();
        prog->clear_operations();
        EXPECT_EQ(prog->name(), name);
        EXPECT_EQ(prog->total_duration, 9);
        EXPECT_TRUE(prog->operation_list().empty());
        EXPECT_EQ(prog->prog_type(), QProgType::QPROG);
        EXPECT_FALSE(prog->while_condition().has_value());
        EXPECT_FALSE(prog->control_flow());
        EXPECT_THROW(prog->branch_exps(), std::runtime_error);
        EXPECT_TRUE(prog->qubits().empty());
        EXPECT_EQ(prog->qubits_num(), 0u);
        EXPECT_TRUE(prog->cbits().empty());
        *prog << gate(GateType::H, {1}) << QMeasure(1, 0);
        EXPECT_EQ(prog->qubits(), (Qubits{1}));
        EXPECT_EQ(prog->qubits_num(), 2u);
        EXPECT_EQ(prog->cbits(), (Qubits{0}));
    }
}

// The flag only accumulates: appending a flagged program sets it and later plain appends do not
// clear it.
TEST(QProgControlFlow, AppendingAFlaggedProgramFlagsTheReceiver) {
    QProg plain;
    QProg receiver;
    receiver << plain;
    EXPECT_FALSE(receiver.control_flow());
    QProg flagged;
    flagged.set_control_flow(true);
    receiver << flagged;
    EXPECT_TRUE(receiver.control_flow());
    receiver << plain;
    EXPECT_TRUE(receiver.control_flow());
    // Appending a program to itself copies it first.
    receiver << receiver;
    // The receiver held three elements and gains one: a copy of its earlier self, still holding
    // three.
    EXPECT_EQ(receiver.operation_list().size(), 4u);
    EXPECT_EQ(std::get<QProg>(receiver.operation_list()[3]).operation_list().size(), 3u);
}

// get_prog refuses kinds 2, 3, 8 and -1 with one message and accepts 7. A QELSE marker holds the
// given qubits but no branch data; a QIF program starts with one condition and one empty body
// flagged as control flow while the outer program stays unflagged, and adding a body registers its
// qubits.
TEST(QProgBranches, GetProgMakesBranchLoopAndMarkerPrograms) {
    for (int kind : {2, 3, 8, -1}) {
        EXPECT_EQ(error_text([kind] { QProg::get_prog(static_cast<QProgType>(kind), {}, {}); }),
                  "QProg::get_prog : QProgType is error")
            << kind;
    }
    const QProg else_marker = QProg::get_prog(QProgType::QELSE, {1, 2}, CBitConditionExpression());
    EXPECT_EQ(else_marker.prog_type(), QProgType::QELSE);
    EXPECT_EQ(else_marker.qubits(), (Qubits{1, 2}));
    EXPECT_EQ(else_marker.qubits_num(), 3u);
    EXPECT_THROW(else_marker.branch_exps(), std::runtime_error);
    EXPECT_NO_THROW(QProg::get_prog(static_cast<QProgType>(7), {}, {}));

    QProg branch = QProg::get_prog(QProgType::QIF, {0}, CBitConditionExpression({1}));
    EXPECT_EQ(branch.branch_exps().size(), 1u);
    ASSERT_EQ(branch.operation_list().size(), 1u);
    EXPECT_TRUE(std::get<QProg>(branch.operation_list()[0]).operation_list().empty());
    EXPECT_TRUE(std::get<QProg>(branch.operation_list()[0]).control_flow());
    EXPECT_FALSE(branch.control_flow());
    EXPECT_EQ(branch.qubits(), (Qubits{0}));
    QProg body;
    body << gate(GateType::X, {3});
    branch.add_condition_branch(CBitConditionExpression(), body);
    EXPECT_EQ(branch.qubits(), (Qubits{0, 3}));
    EXPECT_EQ(branch.qubits_num(), 4u);

    const QProg loop = QProg::get_prog(QProgType::QWHILE, {}, CBitConditionExpression({2}));
    EXPECT_EQ(loop.while_condition()->cbits(), (Qubits{2}));
    EXPECT_TRUE(loop.operation_list().empty());
}

// Conditions compare as bit sets, so {2, 0} repeats {0, 2}, and a second empty condition is
// refused; refused calls add neither a condition nor a body.
TEST(QProgBranches, RepeatedConditionsAreRefused) {
    QProg branch = branch_program();
    branch.add_condition_branch(CBitConditionExpression({0, 2}), QProg());
    branch.add_condition_branch(CBitConditionExpression(), QProg());
    EXPECT_EQ(error_text([&] { branch.add_condition_branch(CBitConditionExpression(), QProg()); }),
              "Shouldn't use same CBitConditionExpression");
    EXPECT_EQ(error_text([&] {
                  branch.add_condition_branch(CBitConditionExpression({2, 0}), QProg());
              }),
              "Shouldn't use same CBitConditionExpression");
    EXPECT_EQ(branch.branch_exps().size(), 2u);
    EXPECT_EQ(branch.operation_list().size(), 2u);
}

// Two one-bit conditions whose key texts differ but whose 64-bit string hashes coincide, found by a
// collision search for this standard library's string hash.
TEST(QProgBranches, ConditionsWithEqualHashesButDifferentBitsAreDifferent) {
    const CBitConditionExpression first({16946223058288078270u});
    const CBitConditionExpression second({15862136575498314679u});
    // Without equal hashes the test shows nothing, so it skips; with them, accepting both proves
    // that conditions are told apart by their bits, and repeating the second is still refused.
    if (first.hash() != second.hash()) {
        GTEST_SKIP() << "the string hash of this standard library differs: no known collision";
    }
    QProg branch = branch_program();
    branch.add_condition_branch(first, QProg());
    branch.add_condition_branch(second, QProg());
    EXPECT_EQ(branch.branch_exps().size(), 2u);
    EXPECT_EQ(error_text([&] { branch.add_condition_branch(second, QProg()); }),
              "Shouldn't use same CBitConditionExpression");
    EXPECT_EQ(branch.operation_list().size(), 2u);
}

// finished_branch does not close the program: new conditions are still accepted and repeats still
// refused.
TEST(QProgBranches, AddingAfterFinishingStillWorksAndStillRefusesRepeats) {
    QProg branch = branch_program();
    branch.add_condition_branch(CBitConditionExpression({0}), QProg());
    branch.finished_branch();
    EXPECT_EQ(error_text([&] { branch.add_condition_branch(CBitConditionExpression({0}), QProg()); }),
              "Shouldn't use same CBitConditionExpression");
    branch.add_condition_branch(CBitConditionExpression({1}), QProg());
    EXPECT_EQ(branch.branch_exps().size(), 2u);
}

// A plain program refuses both branch calls and stays empty.
TEST(QProgBranches, PlainProgramsRefuseBranchOperations) {
    QProg plain;
    EXPECT_EQ(error_text([&] { plain.add_condition_branch(CBitConditionExpression(), QProg()); }),
              "The prog is not branch qprog, shouldn't add_condition_branch");
    EXPECT_EQ(error_text([&] { plain.finished_branch(); }),
              "The prog is not branch qprog, shouldn't finished_branch()");
    EXPECT_TRUE(plain.operation_list().empty());
}
