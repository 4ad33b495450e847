/*
 * Tests for create_gate, which turns a gate name plus lists of qubits and parameters into a QGate.
 * Each result is compared with the matching factory gate, or with a QGate built by hand for
 * controlled forms. The tests cover three cases: surplus list entries are ignored, unknown names
 * fall back to an identity gate, and short lists or bad values throw std::runtime_error. Each
 * failure is caught by failure_of together with the standard-error text. That text must be exactly
 * one report line naming create_gate or implement, depending on which step refused the input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

namespace {
// Compares the five visible fields one by one. It also requires actual to be non-dagger whatever
// expected holds, because no create_gate path is expected to return a daggered gate.
void expect_same_gate(const QGate& actual, const QGate& expected) {
    EXPECT_EQ(actual.gate_type(), expected.gate_type());
    EXPECT_EQ(actual.name(), expected.name());
    EXPECT_EQ(actual.target_qubits(), expected.target_qubits());
    EXPECT_EQ(actual.control_qubits(), expected.control_qubits());
    EXPECT_EQ(actual.parameters(), expected.parameters());
    EXPECT_FALSE(actual.is_dagger());
}
}  // namespace

// Every name on the same surplus lists: each reads only its leading qubits and parameters.
TEST(CreateGateByName, EveryNameMakesItsGate) {
    // Both lists are longer than any gate needs, so each case shows which leading entries are
    // read. For example, U3 takes qubit 5 and parameters 0.1, 0.2 and 0.3, and ignores 6, 7, 8,
    // 0.4 and 0.5.
    const Qubits q{5, 6, 7, 8};
    const Params p{0.1, 0.2, 0.3, 0.4, 0.5};
    const struct {
        std::string name;
        QGate expected;
    } cases[] = {
        {"ECHO", ECHO(5, 0.1)},
        {"H", H(5)},
        {"T", T(5)},
        {"S", S(5)},
        {"X", X(5)},
        {"Y", Y(5)},
        {"Z", Z(5)},
        {"I", I(5)},
        {"X1", X1(5)},
        {"Y1", Y1(5)},
        {"Z1", Z1(5)},
        {"P", P(5, 0.1)},
        {"RX", RX(5, 0.1)},
        {"RY", RY(5, 0.1)},
        {"RZ", RZ(5, 0.1)},
        {"CRX", QGate(GateType::RX, {6}, {5}, {0.1})},
        {"CRY", QGate(GateType::RY, {6}, {5}, {0.1})},
        {"CRZ", QGate(GateType::RZ, {6}, {5}, {0.1})},
        {"U1", U1(5, 0.1)},
        {"U2", U2(5, 0.1, 0.2)},
        {"RPHI", RPHI(5, 0.1, 0.2)},
        {"U3", U3(5, 0.1, 0.2, 0.3)},
        {"U4", U4(5, 0.1, 0.2, 0.3, 0.4)},
        {"CZ", CZ(5, 6)},
        {"MS", MS(5, 6)},
        {"CNOT", CNOT(5, 6)},
        {"SWAP", SWAP(5, 6)},
        {"ISWAP", ISWAP(5, 6)},
        {"SQISWAP", SQISWAP(5, 6)},
        {"CP", CP(5, 6, 0.1)},
        {"CU", CU(5, 6, 0.1, 0.2, 0.3, 0.4)},
        {"RXX", RXX(5, 6, 0.1)},
        {"RYY", RYY(5, 6, 0.1)},
        {"RZZ", RZZ(5, 6, 0.1)},
        {"RZX", RZX(5, 6, 0.1)},
        {"TOFFOLI", QGate(GateType::X, {7}, {5, 6}, {})},
    };
    // For controlled names the leading qubits are the controls and the last one read is the
    // target. CRX yields target 6 with control 5, and TOFFOLI yields target 7 with controls 5 and
    // 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_gate(create_gate(c.name, q, p), c.expected);
    }
    SCOPED_TRACE("IDLE");
    // IDLE is kept out of the table because its single parameter becomes a whole count. Here 2.9
    // becomes IDLE(5, 2), not a gate holding 2.9.
    expect_same_gate(create_gate("IDLE", q, {2.9}), IDLE(5, 2));
}

TEST(CreateGateByName, ControlledRotationsKeepTheRotationKind) {
    // The controlled rotation comes back as an ordinary RX carrying a control list, so gate_type()
    // and name() report RX, never CRX.
    const QGate gate = create_gate("CRX", {0, 1}, {0.5});
    EXPECT_EQ(gate.gate_type(), GateType::RX);
    EXPECT_EQ(gate.name(), "RX");
    EXPECT_EQ(gate.target_qubits(), Qubits{1});
    EXPECT_EQ(gate.control_qubits(), Qubits{0});
    EXPECT_EQ(gate.parameters(), Params{0.5});
}

TEST(CreateGateByName, NamesOutsideTheTableGiveIdentityOnFirstQubit) {
    // Lookup is case-sensitive and narrower than gate_name_to_type. That map accepts "RPhi", but
    // create_gate does not, and BARRIER and the empty name get identity too. In each case qubit 9
    // and both parameters are ignored.
    for (const std::string name : {"RPhi", "h", "cnot", "", "BARRIER"}) {
        SCOPED_TRACE(name);
        expect_same_gate(create_gate(name, {4, 9}, {1.0, 2.0}), I(4));
    }
}

TEST(CreateGateByName, EchoDefaultsToZeroAndIdleTruncates) {
    // A missing ECHO parameter becomes 0.0 instead of being refused, while IDLE with an empty list
    // is refused below.
    EXPECT_EQ(create_gate("ECHO", {2}, {}).parameters(), Params{0.0});
    EXPECT_EQ(create_gate("IDLE", {2}, {2.9}).parameters(), Params{2.0});
    EXPECT_EQ(create_gate("IDLE", {2}, {0.0}).parameters(), Params{0.0});
}

// The length check runs before any element is read, so an empty list never gets indexed. An
// unknown name still needs one qubit because its identity fallback reads the first qubit. The
// report line names create_gate, not implement.
TEST(CreateGateByName, TooShortListsAreRefusedBeforeAnyRead) {
    const struct {
        std::string name;
        Qubits qubits;
        Params params;
        std::string message;
    } cases[] = {
        {"nonsense", {}, {}, "Too few qubits for gate nonsense: 0 given, 1 needed."},
        {"H", {}, {}, "Too few qubits for gate H: 0 given, 1 needed."},
        {"CNOT", {1}, {}, "Too few qubits for gate CNOT: 1 given, 2 needed."},
        {"CRZ", {1}, {0.5}, "Too few qubits for gate CRZ: 1 given, 2 needed."},
        {"TOFFOLI", {0, 1}, {}, "Too few qubits for gate TOFFOLI: 2 given, 3 needed."},
        {"IDLE", {2}, {}, "Too few parameters for gate IDLE: 0 given, 1 needed."},
        {"RX", {0}, {}, "Too few parameters for gate RX: 0 given, 1 needed."},
        {"U4", {0}, {1, 2, 3}, "Too few parameters for gate U4: 3 given, 4 needed."},
        {"CU", {0, 1}, {1, 2, 3}, "Too few parameters for gate CU: 3 given, 4 needed."},
    };
    for (const auto& c : cases) {
        const auto failure =
            failure_of<std::runtime_error>([&] { (void)create_gate(c.name, c.qubits, c.params); });
        EXPECT_TRUE(failure.thrown) << c.name;
        EXPECT_EQ(failure.message, c.message);
        // The message must also appear as the only line on standard error, after the file and line
        // prefix.
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "create_gate", c.message)) << failure.stderr_text;
    }
}

TEST(CreateGateByName, IdleRefusesDurationsWithoutAWholeNumber) {
    // Each value has no non-negative whole count. -0.5 is refused even though truncation would
    // give 0, and 1.9e19 is above 2^64, which is about 1.8e19.
    for (double duration : {-1.0, -0.5, 1.9e19, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()}) {
        const auto failure =
            failure_of<std::runtime_error>([&] { (void)create_gate("IDLE", {0}, {duration}); });
        EXPECT_TRUE(failure.thrown) << duration;
        // Only the prefix is matched, since the rest of the message is the formatted duration,
        // whose spelling differs for NaN, infinity and large numbers.
        EXPECT_EQ(failure.message.rfind("Gate IDLE: invalid duration ", 0), 0u) << failure.message;
    }
}

// These clashes are found after create_gate has laid out the lists, so the report names implement.
// For TOFFOLI {0, 1, 1}, the target is 1 and the controls are 0 and 1, so 1 is reported. For {2,
// 1, 2}, the target 2 is also the first control.
TEST(CreateGateByName, ClashesOfControlsAndTargetsAreRefused) {
    const struct {
        std::string name;
        Qubits qubits;
        size_t reported;
    } cases[] = {
        {"TOFFOLI", {0, 1, 1}, 1},
        {"TOFFOLI", {2, 1, 2}, 2},
        {"CRX", {3, 3}, 3},  // the control is passed with the target, so the clash is seen
        {"CRY", {0, 0}, 0},
    };
    for (const auto& c : cases) {
        const auto failure =
            failure_of<std::runtime_error>([&] { (void)create_gate(c.name, c.qubits, {0.5}); });
        const std::string message =
            "You have set same control and target qubit " + std::to_string(c.reported);
        EXPECT_TRUE(failure.thrown) << c.name;
        EXPECT_EQ(failure.message, message);
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", message)) << failure.stderr_text;
    }
}
