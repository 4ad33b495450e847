/*
 * Checks that each factory function such as H, CNOT, U4, BARRIER, ECHO or IDLE yields a QGate of
 * its own kind and name. Arguments must land as targets in call order and parameters in order,
 * with no controls, no dagger and an empty oracle matrix. Malformed arguments must throw at
 * construction. The single stderr line must name implement, so factory calls are expected to go
 * through the same checks as QGateImplementation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

namespace {
// One expected gate: the factory result plus the type, name, target list and parameter list it
// should carry.
struct FactoryCase {
    QGate gate;
    GateType type;
    std::string name;
    Qubits targets;
    Params params;
};
}  // namespace

TEST(GateFactoryTable, EveryFactoryPlacesItsArguments) {
    const FactoryCase cases[] = {
        {I(3), GateType::I, "I", {3}, {}},
        {X(3), GateType::X, "X", {3}, {}},
        {Y(3), GateType::Y, "Y", {3}, {}},
        {Z(3), GateType::Z, "Z", {3}, {}},
        {X1(3), GateType::X1, "X1", {3}, {}},
        {Y1(3), GateType::Y1, "Y1", {3}, {}},
        {Z1(3), GateType::Z1, "Z1", {3}, {}},
        {H(3), GateType::H, "H", {3}, {}},
        {T(3), GateType::T, "T", {3}, {}},
        {S(3), GateType::S, "S", {3}, {}},
        {P(2, 0.5), GateType::P, "P", {2}, {0.5}},
        {RX(2, 0.5), GateType::RX, "RX", {2}, {0.5}},
        {RY(2, 0.5), GateType::RY, "RY", {2}, {0.5}},
        {RZ(2, 0.5), GateType::RZ, "RZ", {2}, {0.5}},
        {U1(2, 0.5), GateType::U1, "U1", {2}, {0.5}},
        {RPHI(1, 0.5, 0.25), GateType::RPHI, "RPHI", {1}, {0.5, 0.25}},
        {U2(1, 0.5, 0.25), GateType::U2, "U2", {1}, {0.5, 0.25}},
        {U3(1, 0.1, 0.2, 0.3), GateType::U3, "U3", {1}, {0.1, 0.2, 0.3}},
        {U4(1, 0.1, 0.2, 0.3, 0.4), GateType::U4, "U4", {1}, {0.1, 0.2, 0.3, 0.4}},
        {CNOT(4, 1), GateType::CNOT, "CNOT", {4, 1}, {}},
        {CZ(4, 1), GateType::CZ, "CZ", {4, 1}, {}},
        {MS(4, 1), GateType::MS, "MS", {4, 1}, {}},
        {ISWAP(4, 1), GateType::ISWAP, "ISWAP", {4, 1}, {}},
        {SQISWAP(4, 1), GateType::SQISWAP, "SQISWAP", {4, 1}, {}},
        {SWAP(4, 1), GateType::SWAP, "SWAP", {4, 1}, {}},
        {CP(0, 5, -1.5), GateType::CP, "CP", {0, 5}, {-1.5}},
        {RYY(0, 5, -1.5), GateType::RYY, "RYY", {0, 5}, {-1.5}},
        {RXX(0, 5, -1.5), GateType::RXX, "RXX", {0, 5}, {-1.5}},
        {RZZ(0, 5, -1.5), GateType::RZZ, "RZZ", {0, 5}, {-1.5}},
        {RZX(0, 5, -1.5), GateType::RZX, "RZX", {0, 5}, {-1.5}},
        {CU(6, 2, 0.1, 0.2, 0.3, 0.4), GateType::CU, "CU", {6, 2}, {0.1, 0.2, 0.3, 0.4}},
        {BARRIER({7, 0, 7}), GateType::BARRIER, "BARRIER", {7, 0, 7}, {}},
        {BARRIER({}), GateType::BARRIER, "BARRIER", {}, {}},
        {ECHO(2, 0.125), GateType::ECHO, "ECHO", {2}, {0.125}},
        {IDLE(2, 40), GateType::IDLE, "IDLE", {2}, {40.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.gate.gate_type(), c.type);
        EXPECT_EQ(c.gate.name(), c.name);
        EXPECT_EQ(c.gate.target_qubits(), c.targets);
        // Factories never fill the control list, and even CNOT and CU carry both qubits as
        // targets.
        EXPECT_TRUE(c.gate.control_qubits().empty());
        EXPECT_EQ(c.gate.parameters(), c.params);
        EXPECT_FALSE(c.gate.is_dagger());
        // An oracle matrix is present only for oracles, so every factory gate here must report
        // size 0.
        EXPECT_EQ(c.gate.oracle_matrix().size(), 0);
    }
}

// The gate is refused while it is being made, so no invalid QGate exists afterwards. The cases are
// a repeated target, a NaN or infinite angle, and index SIZE_MAX, where the largest accepted index
// is one less.
TEST(GateFactoryTable, MalformedGatesAreRefusedWhenMade) {
    const struct {
        std::function<QGate()> make;
        std::string message;
    } cases[] = {
        {[] { return CNOT(2, 2); }, "Gate CNOT: target qubit 2 given twice."},
        {[] { return RX(0, NAN); }, "Gate RX: the angles of a gate must be finite numbers, not nan."},
        {[] { return U4(1, 0, 0, INFINITY, 0); }, "Gate U4: the angles of a gate must be finite numbers, not inf."},
        {[] { return H(SIZE_MAX); },
         "Gate H: qubit index 18446744073709551615 is out of range (at most 18446744073709551614)."},
    };
    for (const auto& c : cases) {
        const auto failure = failure_of<std::runtime_error>([&] { (void)c.make(); });
        EXPECT_EQ(failure.message, c.message);
        // The refusal goes to standard error as one line attributed to implement, with the same
        // text as the exception.
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", failure.message)) << failure.stderr_text;
    }
}
