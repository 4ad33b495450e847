/*
 * Checks QGate's two matrix forms against dense references from the test support code.
 * matrix(false) must equal the gate's operator over its targets alone. matrix(true) must equal
 * that operator with controls added and the adjoint taken when daggered, laid out over the
 * ascending-sorted union of controls and targets. every_kind lists gate kinds with their target
 * orders, make_gate applies controls and the dagger flag, and the two reference builders turn
 * qubit lists into the bit labels that gate_operator and controlled expect. Smaller tests then pin
 * one exact CNOT case, the expanded accessors, wait gates and the exact error text and stderr for
 * gates without a valid matrix.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "Support/ErrorCapture.h"
#include "Support/Assertions.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::Mat;
using test_support::matrices_near;
using Qubits = std::vector<size_t>;

namespace {

// Every non-oracle gate in every_kind and every reference is built from these same four angles, so
// gate and reference read identical values whatever prefix a kind uses.
const std::vector<double> kAngles = {0.37, -1.21, 2.05, 0.83};

// Targets are kept in constructor order, because both reference builders assign bit labels to
// targets by their position in this list.
struct KindCase {
    GateType type;
    Qubits targets;
};

// Index of qubit in an ascending list, used as its bit in the sorted layout; for example, qubit 4
// in {0, 1, 4, 6} gives 2. It is only meaningful when sorted holds qubit, since lower_bound
// otherwise returns an insertion point.
int rank_of(size_t qubit, const Qubits& sorted) {
    return static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), qubit) - sorted.begin());
}

std::vector<KindCase> every_kind() {
    std::vector<KindCase> cases;
    // One-target kinds between P0 and U4 inclusive are placed on qubit 3, which leaves room for
    // the controls 0, 2 and 6 on either side.
    for (int value = static_cast<int>(GateType::P0); value <= static_cast<int>(GateType::U4); ++value) {
        if (value != static_cast<int>(GateType::GATE_14)) {
            cases.push_back({static_cast<GateType>(value), {3}});
        }
    }
    // Each two-target kind is tried in both target orders, so a swapped reading of the target list
    // shows up as a mismatch for the asymmetric kinds.
    for (int value = static_cast<int>(GateType::P00); value <= static_cast<int>(GateType::SWAP); ++value) {
        cases.push_back({static_cast<GateType>(value), {4, 1}});
        cases.push_back({static_cast<GateType>(value), {1, 4}});
    }
    // The third target lowest, highest and in between.
    for (const Qubits& targets : {Qubits{4, 3, 1}, Qubits{1, 3, 4}, Qubits{1, 4, 3}}) {
        cases.push_back({GateType::TOFFOLI, targets});
    }
    // Oracles are tried over one target, two targets in both orders and three targets, where the
    // ascending-order rule in ascending_reference applies.
    for (const Qubits& targets : {Qubits{3}, Qubits{4, 1}, Qubits{1, 4}, Qubits{4, 1, 3}}) {
        cases.push_back({GateType::ORACLE, targets});
    }
    cases.push_back({GateType::ECHO, {3}});
    cases.push_back({GateType::IDLE, {3}});
    return cases;
}

QGate make_gate(const KindCase& c, const Qubits& controls, bool dagger, const Mat& oracle) {
    // Only ORACLE takes the supplied matrix; every other kind takes the shared angles.
    QGate gate = c.type == GateType::ORACLE ? QGate(oracle, c.targets) : QGate(c.type, c.targets, kAngles);
    // Controls are added before the dagger flag is set; an empty list leaves the gate
    // uncontrolled.
    gate.add_control_in_place(controls);
    gate.set_dagger(dagger);
    return gate;
}

// The stored form: CNOT-like kinds read their target list from the high bit down, RZX and oracles from
// bit 0 up; for the symmetric kinds either reading gives the same matrix.
Mat stored_reference(const KindCase& c, const Mat& oracle) {
    // With k = 2, CNOT-like kinds get labels {1, 0}, so the first target sits on the high bit,
    // while RZX and oracles get {0, 1}.
    const int k = static_cast<int>(c.targets.size());
    const bool first_on_bit_zero = c.type == GateType::RZX || c.type == GateType::ORACLE;
    std::vector<int> labels;
    for (int j = 0; j < k; ++j) {
        labels.push_back(first_on_bit_zero ? j : k - 1 - j);
    }
    return test_support::gate_operator(c.type, kAngles, labels, k, oracle);
}

// Builds the full-form reference. For example, controls {6, 0} and targets {4, 1} give all = {0,
// 1, 4, 6}, target labels {2, 1}, control labels {3, 0} and n = 4. The target operator is then
// wrapped by controlled and adjointed when daggered.
Mat ascending_reference(const KindCase& c, const Qubits& controls, bool dagger, const Mat& oracle) {
    Qubits all = controls;
    all.insert(all.end(), c.targets.begin(), c.targets.end());
    std::sort(all.begin(), all.end());
    const int n = static_cast<int>(all.size());
    std::vector<int> labels;
    for (size_t t : c.targets) {
        labels.push_back(rank_of(t, all));
    }
    // Oracles over three or more qubits are written in ascending qubit order.
    if (c.type == GateType::ORACLE && labels.size() >= 3) {
        std::sort(labels.begin(), labels.end());
    }
    std::vector<int> control_labels;
    for (size_t q : controls) {
        control_labels.push_back(rank_of(q, all));
    }
    Mat m =
        test_support::controlled(test_support::gate_operator(c.type, kAngles, labels, n, oracle), control_labels, n);
    // Mat(...) evaluates the adjoint expression into a concrete matrix, so both branches return
    // the same type.
    return dagger ? Mat(m.adjoint()) : m;
}

// The four kinds listed here are exempt from the unitarity check in the main test.
bool is_unitary_kind(GateType type) {
    return type != GateType::P0 && type != GateType::P1 && type != GateType::P00 && type != GateType::P11;
}

}  // namespace

// Each case gets a random unitary sized to its target count from a fixed seed, and is tried with
// no controls, one control and two controls, each with and without the dagger flag: six gates per
// case.
TEST(QGateMatrixForms, EveryKindAgainstTextbookWithControlsAndDagger) {
    for (const KindCase& c : every_kind()) {
        const Mat oracle = test_support::random_unitary(static_cast<int>(c.targets.size()), 11);
        // {6, 0} is given out of order and straddles the targets, so the sort in
        // ascending_reference decides the layout.
        for (const Qubits& controls : {Qubits{}, Qubits{2}, Qubits{6, 0}}) {
            for (bool dagger : {false, true}) {
                const QGate gate = make_gate(c, controls, dagger, oracle);
                SCOPED_TRACE(fmt::format("{} targets {} controls {} dagger {}", gate.name(), c.targets,
                                         controls, dagger));
                // The stored form ignores the controls and the dagger flag.
                EXPECT_TRUE(matrices_near(gate.matrix(false), stored_reference(c, oracle)));
                const Mat full = gate.matrix(true);
                EXPECT_TRUE(matrices_near(full, ascending_reference(c, controls, dagger, oracle)));
                if (is_unitary_kind(c.type)) {
                    EXPECT_TRUE(test_support::is_unitary(full));
                }
            }
        }
    }
}

// With qubit q on bit q, the expected matrix flips qubit 1 only when bits 0 and 2 are both set:
// basis states 5 (101) and 7 (111). The tolerance of 0.0 demands exact entries.
TEST(QGateMatrixForms, ExtraControlOnCnotExchangesRowsFiveAndSeven) {
    Mat expected = Mat::Identity(8, 8);
    expected.row(5).swap(expected.row(7));
    EXPECT_TRUE(matrices_near(QGate(GateType::CNOT, {0, 1}, {2}, {}).matrix(true), expected, 0.0));
}

// Targets {3, 1} rank as labels {1, 0} over two qubits. matrix_expanded must match the bare RZX on
// those labels, with the control on qubit 0 and the dagger flag both ignored.
TEST(QGateMatrixForms, ExpandedFormOfTargetsLeavesOutControlsAndDagger) {
    QGate gate(GateType::RZX, {3, 1}, {0}, {0.4});
    gate.set_dagger(true);
    EXPECT_TRUE(
        matrices_near(gate.matrix_expanded(), test_support::gate_operator(GateType::RZX, {0.4}, {1, 0}, 2)));
    // The not-expanded accessor must agree exactly with matrix(false).
    EXPECT_TRUE(matrices_near(gate.matrix_not_expanded(), gate.matrix(false), 0.0));
}

// The stored form stays 2 by 2 even with two targets, while the full form spans the control and
// both targets: 2^3 = 8.
TEST(QGateMatrixForms, WaitsActAsIdentityOverAllTheirQubits) {
    for (GateType type : {GateType::ECHO, GateType::IDLE}) {
        const QGate wait(type, {1, 3}, {0}, {});
        EXPECT_TRUE(matrices_near(wait.matrix(false), Mat::Identity(2, 2), 0.0));
        EXPECT_TRUE(matrices_near(wait.matrix(true), Mat::Identity(8, 8), 0.0));
    }
}

// Covers a default-constructed gate, BARRIER, Measure and GATE_NOP. The stored-form message ends
// with the numeric gate type; the full-form message carries no number. Each path prints its own
// prefixed line to stderr.
TEST(QGateMatrixErrors, KindsWithoutMatrixReportTheirIdentifier) {
    const std::vector<QGate> gates = {QGate(), QGate(GateType::BARRIER, {0}, {}),
                                      QGate(GateType::Measure, {0}, {}), QGate(GateType::GATE_NOP, {0}, {})};
    for (const QGate& gate : gates) {
        const auto number = std::to_string(static_cast<int>(gate.gate_type()));
        // failure_of yields whether a call threw, the error message and the captured stderr.
        auto [stored_error_thrown, stored_error, stored_stderr] = failure_of([&] { gate.matrix(false); });
        EXPECT_EQ(stored_error, "QGate::matrix() error gate identifier : " + number);
        EXPECT_NE(stored_stderr.find(
                      " matrix_not_expanded QGate::matrix() error gate identifier : " + number + "\n"),
                  std::string::npos)
            << stored_stderr;
        auto [full_error_thrown, full_error, full_stderr] = failure_of([&] { gate.matrix(true); });
        EXPECT_EQ(full_error, "QGate::matrix() error gate identifier.");
        EXPECT_NE(full_stderr.find(" matrix_expanded QGate::matrix() error gate identifier.\n"),
                  std::string::npos)
            << full_stderr;
    }
}

// Each case trips one check: too few parameters, a target count the kind cannot take, a matrix
// side that does not match the targets, or a qubit repeated across controls and targets, within
// the controls, or within the targets. The message must be both the thrown text and a substring of
// the captured stderr.
TEST(QGateMatrixErrors, MalformedGatesFailInsteadOfReadingPastTheirLists) {
    struct Case {
        QGate gate;
        bool expanded;
        std::string message;
    };
    const std::vector<Case> cases = {
        {QGate(GateType::RX, {0}, {}), false, "too few parameters for gate RX: 0 of 1"},
        {QGate(GateType::CU, {0, 1}, {0.1, 0.2}), true, "too few parameters for gate CU: 2 of 4"},
        {QGate(GateType::CNOT, {0}, {}), true, "wrong number of target qubits for gate CNOT: 1, not 2"},
        {QGate(GateType::TOFFOLI, {0, 1}, {}), true,
         "wrong number of target qubits for gate TOFFOLI: 2, not 3"},
        {QGate(GateType::H, {0, 1}, {}), true, "matrix U of side 2 does not act on 2 target qubits"},
        {QGate(GateType::RX, {1}, {1}, {0.2}), true,
         "qubit 1 is given more than once among controls and targets"},
        {QGate(GateType::H, {1}, {2, 2}, {}), true,
         "qubit 2 is given more than once among controls and targets"},
        {QGate(GateType::SWAP, {3, 3}, {}), true,
         "qubit 3 is given more than once among controls and targets"},
    };
    for (const Case& c : cases) {
        auto [error_thrown, error, captured] = failure_of([&] { c.gate.matrix(c.expanded); });
        EXPECT_EQ(error, c.message);
        EXPECT_NE(captured.find(c.message), std::string::npos) << captured;
    }
}
