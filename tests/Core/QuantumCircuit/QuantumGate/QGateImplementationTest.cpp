/*
 * Exercises QGateImplementation::implement directly, the shared step that builds a QGate from a
 * kind, targets, controls and parameters. Valid input is returned unchanged and silently. Each
 * refusal throws std::runtime_error with the same text written as a single report line naming
 * implement. The cases covered are a control clash, an unnamed kind, a wrong list length for a
 * fixed-shape kind, a repeated target, a non-finite angle, and a qubit index whose count would
 * wrap. Kinds without a fixed shape, such as BARRIER, skip the length checks. getInstance is
 * expected to return one object shared by all threads.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;
using Params = std::vector<double>;

namespace {
// Copies the lists into the lambda's reach and captures both the exception and stderr. A call that
// does not throw shows up as thrown == false in the result.
test_support::Failure implement_failure(GateType type, Qubits targets, Qubits controls, Params params) {
    return failure_of<std::runtime_error>(
        [&] { (void)QGateImplementation::getInstance().implement(type, targets, controls, params); });
}
}  // namespace

TEST(GateImplementationPath, OneInstanceForEveryThread) {
    QGateImplementation* seen_by_worker = nullptr;
    // The worker thread stores the address it got. After join it must equal the main thread's
    // address, so the instance is per process, not per thread.
    std::thread worker([&] { seen_by_worker = &QGateImplementation::getInstance(); });
    worker.join();
    EXPECT_EQ(seen_by_worker, &QGateImplementation::getInstance());
}

TEST(GateImplementationPath, BuildsTheGateAsGivenWithoutWritingAnything) {
    testing::internal::CaptureStderr();
    // Targets and controls are stored in the order given. Controls {2, 0} stay unsorted, and a
    // successful build writes nothing to stderr.
    const QGate gate = QGateImplementation::getInstance().implement(GateType::RZ, {4}, {2, 0}, {0.75});
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(gate.gate_type(), GateType::RZ);
    EXPECT_EQ(gate.name(), "RZ");
    EXPECT_EQ(gate.target_qubits(), Qubits{4});
    EXPECT_EQ(gate.control_qubits(), (Qubits{2, 0}));
    EXPECT_EQ(gate.parameters(), Params{0.75});
    EXPECT_FALSE(gate.is_dagger());
}

TEST(GateImplementationPath, RefusesATargetThatIsAlsoAControl) {
    const struct {
        Qubits targets, controls;
        size_t reported;
    } cases[] = {
        {{3}, {3}, 3},
        {{1, 2}, {2, 1}, 1},  // the first target, in target order, that is a control
        {{0, 5}, {7, 5}, 5},
    };
    for (const auto& c : cases) {
        // Any single-target kind would do; H and CNOT are used only so the target count matches
        // the kind's fixed shape.
        const auto type = c.targets.size() == 1 ? GateType::H : GateType::CNOT;
        const auto failure = implement_failure(type, c.targets, c.controls, {});
        const std::string message =
            "You have set same control and target qubit " + std::to_string(c.reported);
        EXPECT_TRUE(failure.thrown);
        EXPECT_EQ(failure.message, message);
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", message)) << failure.stderr_text;
    }
}

TEST(GateImplementationPath, UnnamedKindBecomesReportedRuntimeError) {
    // CRX has no entry in the name table. The name lookup's std::out_of_range is expected to come
    // back as a runtime_error with the same "map::at" text, reported once.
    const auto failure = implement_failure(GateType::CRX, {1}, {0}, {0.5});
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, "map::at");
    EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", "map::at")) << failure.stderr_text;
}

TEST(GateImplementationPath, RefusesWrongShapesAndAnglesThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        GateType type;
        Qubits targets;
        Params params;
        std::string message;
    } cases[] = {
        {GateType::H, {0, 1}, {}, "Gate H: wrong number of target qubits (2 given, 1 expected)."},
        {GateType::H, {}, {}, "Gate H: wrong number of target qubits (0 given, 1 expected)."},
        {GateType::U3, {0}, {0.1}, "Gate U3: wrong number of parameters (1 given, 3 expected)."},
        {GateType::X, {0}, {0.1}, "Gate X: wrong number of parameters (1 given, 0 expected)."},
        {GateType::CNOT, {0}, {}, "Gate CNOT: wrong number of target qubits (1 given, 2 expected)."},
        {GateType::CU, {0, 1}, {1, 2, 3}, "Gate CU: wrong number of parameters (3 given, 4 expected)."},
        {GateType::IDLE, {0}, {}, "Gate IDLE: wrong number of parameters (0 given, 1 expected)."},
        {GateType::TOFFOLI, {0, 1}, {}, "Gate TOFFOLI: wrong number of target qubits (2 given, 3 expected)."},
        {GateType::SWAP, {4, 4}, {}, "Gate SWAP: target qubit 4 given twice."},
        {GateType::RZZ, {2, 2}, {0.3}, "Gate RZZ: target qubit 2 given twice."},
        {GateType::RX, {0}, {nan}, "Gate RX: the angles of a gate must be finite numbers, not nan."},
        {GateType::U3, {2}, {0.1, 0.2, -inf}, "Gate U3: the angles of a gate must be finite numbers, not -inf."},
        {GateType::CP, {0, 1}, {inf}, "Gate CP: the angles of a gate must be finite numbers, not inf."},
        {GateType::ECHO, {0}, {nan}, "Gate ECHO: the angles of a gate must be finite numbers, not nan."},
    };
    for (const auto& c : cases) {
        const auto failure = implement_failure(c.type, c.targets, {}, c.params);
        EXPECT_TRUE(failure.thrown) << c.message;
        EXPECT_EQ(failure.message, c.message);
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", c.message)) << failure.stderr_text;
    }
}

// With no fixed shape, an empty list, repeated qubits and a stray parameter are all kept.
// qubits_num() then counts the three given targets of GATE_NOP.
TEST(GateImplementationPath, KindsWithoutFixedShapeTakeAnyLists) {
    EXPECT_TRUE(
        QGateImplementation::getInstance().implement(GateType::BARRIER, {}, {}, {}).target_qubits().empty());
    EXPECT_EQ(
        QGateImplementation::getInstance().implement(GateType::BARRIER, {2, 2, 5}, {}, {}).target_qubits(),
        (Qubits{2, 2, 5}));
    EXPECT_EQ(
        QGateImplementation::getInstance().implement(GateType::GATE_NOP, {0, 1, 2}, {}, {1.0}).qubits_num(),
        3u);
}

TEST(GateImplementationPath, FixedShapesCoverEveryGateOfKnownArity) {
    // Walks codes 0-58, so every code the arity predicates accept must also have a fixed shape
    // with the same target count.
    for (int value = 0; value <= 58; ++value) {
        const auto type = static_cast<GateType>(value);
        const auto shape = fixed_gate_shape(type);
        if (is_single_gate(type)) {
            ASSERT_TRUE(shape.has_value()) << value;
            EXPECT_EQ(shape->targets, 1u) << value;
        }
        if (is_double_gate(type)) {
            ASSERT_TRUE(shape.has_value()) << value;
            EXPECT_EQ(shape->targets, 2u) << value;
        }
    }
}

TEST(GateImplementationPath, TakesEveryFiniteAngle) {
    // Only NaN and infinities are refused. Even -DBL_MAX passes through unchanged.
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(QGateImplementation::getInstance().implement(GateType::RZ, {0}, {}, {-largest}).parameters(),
              Params{-largest});
}

// Index SIZE_MAX would make the qubit count, index plus one, wrap to zero. The check covers
// controls and kinds without a fixed shape, not only targets.
TEST(GateImplementationPath, RefusesQubitsWhoseCountWouldWrap) {
    const size_t last = std::numeric_limits<size_t>::max();
    const struct {
        GateType type;
        Qubits targets, controls;
        std::string gate;
    } cases[] = {
        {GateType::H, {last}, {}, "H"},
        {GateType::CNOT, {0, last}, {}, "CNOT"},
        {GateType::X, {0}, {1, last}, "X"},
        {GateType::BARRIER, {3, last}, {}, "BARRIER"},
    };
    for (const auto& c : cases) {
        const auto failure = implement_failure(c.type, c.targets, c.controls, {});
        const std::string expected = "Gate " + c.gate +
                                     ": qubit index 18446744073709551615 is out of range (at most "
                                     "18446744073709551614).";
        EXPECT_EQ(failure.message, expected);
        EXPECT_TRUE(is_one_report_line(failure.stderr_text, "implement", expected)) << failure.stderr_text;
    }
    // SIZE_MAX - 1 is the largest accepted index, since its count is SIZE_MAX and does not wrap.
    EXPECT_EQ(QGateImplementation::getInstance().implement(GateType::H, {last - 1}, {}, {}).target_qubits(),
              Qubits{last - 1});
}
