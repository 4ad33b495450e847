/*
 * Checks the text the writer produces from a program. Entries are laid out in layers whose start
 * times follow from the backend's durations, angles are written in degrees folded into one turn,
 * qubits are shifted by the offset, and one closing Measure entry lists the measured qubits by
 * descending classical bit. The third to_instruction argument turns on grouped scheduling, and the
 * fourth runs the compensation and virtual-Z rewrite before writing. Writing sets total_duration
 * to the closing time, while a refused program keeps its old value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/InstructionStream/StreamFixtures.h"
#include "Transpiler/InstructionStreamReader.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;
using Texts = std::vector<std::string>;

constexpr double pi = 3.141592653589793;

// Builds each gate through the shared factory with no controls, keeping the targets in the order
// given.
QGate gate(GateType type, std::vector<size_t> targets, std::vector<double> params = {}) {
    return QGateImplementation::getInstance().implement(type, std::move(targets), {}, params);
}
QGate rphi(size_t q, double theta, double phi) { return gate(GateType::RPHI, {q}, {theta, phi}); }
QGate cz(size_t a, size_t b) { return gate(GateType::CZ, {a, b}); }
QGate ms(size_t a, size_t b) { return gate(GateType::MS, {a, b}); }
QGate echo(size_t q, double param) { return gate(GateType::ECHO, {q}, {param}); }
QGate idle(size_t q, double duration) { return gate(GateType::IDLE, {q}, {duration}); }
QGate barrier(std::vector<size_t> qubits) { return gate(GateType::BARRIER, std::move(qubits)); }
QGate x1(size_t q) { return gate(GateType::X1, {q}); }
QGate rz(size_t q, double angle) { return gate(GateType::RZ, {q}, {angle}); }
QMeasure measure(size_t q, size_t c) { return QMeasure(Qubit(q), CBit(c)); }

// Durations behind every trace below: one-qubit gates 30, two-qubit gates 60, ECHO 40; IDLE lasts
// its own truncated parameter.
ChipBackend chip() {
    ChipBackend backend;
    backend.single_gate_duration = 30;
    backend.double_gate_duration = 60;
    backend.echo_duration = 40;
    return backend;
}

// Traced: RPhi on qubit 0 runs from 0 to 30, and CZ waits for it and runs from 30 to 90. ECHO on
// qubit 1 and IDLE on qubit 0 share the next layer from 90, which lasts max(40, 30) and ends at
// 130. Bit 1 comes first, so qubit 1 is listed first, written as 3 after the offset of 2.
TEST(InstructionStreamWriter, WritesTheWorkedExampleExactly) {
    QProg prog;
    prog << rphi(0, pi / 2, pi) << cz(0, 1) << echo(1, 0.5) << idle(0, 30) << measure(0, 0) << measure(1, 1);
    EXPECT_EQ(prog.to_instruction(chip(), 2, false, false),
              R"([{"RPhi":[2,90.0,180.0,0]},{"CZ":[2,3,30]},{"ECHO":[3,0.5,90]},{"IDLE":[2,30,90]},)"
              R"({"Measure":[[3,2],130]}])");
    EXPECT_EQ(prog.total_duration, 130);
}

// A program with the backend and grouping it is written under, and the exact expected text.
struct WrittenCase {
    const char* what;
    QProg prog;
    ChipBackend backend;
    bool grouped;
    std::string text;
};

ChipBackend chip_with_groups(std::map<std::pair<size_t, size_t>, int> groups) {
    ChipBackend backend = chip();
    backend.pair_groups = std::move(groups);
    return backend;
}

// Streams each operation into the program through the operator<< for whichever alternative the
// variant holds.
QProg program(std::initializer_list<QProgOperation> operations) {
    QProg prog;
    for (const auto& operation : operations) {
        std::visit([&prog](const auto& element) { prog << element; }, operation);
    }
    return prog;
}

// A barrier alone is not written, yet it still yields the empty closing Measure. IDLE 2.9 is
// truncated to 2 and starts at 100, after the whole layer holding IDLE 100, not after qubit 0's
// RPhi. The barrier lifts qubit 1 to qubit 0's time of 90. An early measurement still moves to the
// closing entry, a daggered CZ is written as CZ, and a bare ECHO writes 0.0.
TEST(InstructionStreamWriter, LaysOutLayersTimesAndTheClosingMeasurement) {
    QGate daggered_cz = cz(1, 0);
    daggered_cz.set_dagger(true);
    // In the folding case, -pi/2 becomes 270.0 and 2*pi becomes 0.0, while 1e-8 radians stays a
    // small positive 5.729577951308232e-7 degrees.
    const std::vector<WrittenCase> cases = {
        {"empty", QProg(), chip(), false, "[]"},
        {"measurements only", program({measure(0, 0)}), chip(), false, R"([{"Measure":[[0],0]}])"},
        {"barriers only", program({barrier({0, 1})}), chip(), false, R"([{"Measure":[[],0]}])"},
        {"no measurement", program({rphi(0, pi, 0)}), chip(), false,
         R"([{"RPhi":[0,180.0,0.0,0]},{"Measure":[[],30]}])"},
        {"by classical bit descending", program({measure(4, 0), measure(7, 1), measure(5, 2)}), chip(), false,
         R"([{"Measure":[[5,7,4],0]}])"},
        {"equal bits keep program order", program({measure(4, 1), measure(7, 1), measure(5, 0)}), chip(),
         false, R"([{"Measure":[[4,7,5],0]}])"},
        {"disjoint pairs share a layer", program({cz(0, 1), cz(2, 3)}), chip(), false,
         R"([{"CZ":[0,1,0]},{"CZ":[2,3,0]},{"Measure":[[],60]}])"},
        {"same group shares", program({cz(0, 1), ms(3, 2)}), chip_with_groups({{{0, 1}, 4}, {{2, 3}, 4}}),
         true, R"([{"CZ":[0,1,0]},{"MS":[3,2,0]},{"Measure":[[],60]}])"},
        {"group looked up in either order", program({cz(0, 1), cz(3, 2)}),
         chip_with_groups({{{0, 1}, 4}, {{3, 2}, 4}}), true,
         R"([{"CZ":[0,1,0]},{"CZ":[3,2,0]},{"Measure":[[],60]}])"},
        {"other groups wait", program({cz(0, 1), cz(2, 3)}), chip_with_groups({{{0, 1}, 1}, {{2, 3}, 2}}),
         true, R"([{"CZ":[0,1,0]},{"CZ":[2,3,60]},{"Measure":[[],120]}])"},
        {"no group waits", program({cz(0, 1), cz(2, 3)}), chip_with_groups({{{0, 1}, 1}}), true,
         R"([{"CZ":[0,1,0]},{"CZ":[2,3,60]},{"Measure":[[],120]}])"},
        {"joins one-qubit layer, which then holds its group", program({rphi(2, 0, 0), cz(0, 1), cz(3, 4)}),
         chip_with_groups({{{0, 1}, 1}, {{3, 4}, 2}}), true,
         R"([{"RPhi":[2,0.0,0.0,0]},{"CZ":[0,1,0]},{"CZ":[3,4,60]},{"Measure":[[],120]}])"},
        {"barrier merges clocks",
         program({rphi(0, 0, 0), rphi(0, 0, 0), rphi(0, 0, 0), barrier({0, 1}), rphi(1, 0, 0)}), chip(),
         false,
         R"([{"RPhi":[0,0.0,0.0,0]},{"RPhi":[0,0.0,0.0,30]},{"RPhi":[0,0.0,0.0,60]},{"RPhi":[1,0.0,0.0,90]},)"
         R"({"Measure":[[],120]}])"},
        {"layer lasts its longest gate", program({rphi(0, 0, 0), idle(1, 100), idle(0, 2.9)}), chip(), false,
         R"([{"RPhi":[0,0.0,0.0,0]},{"IDLE":[1,100,0]},{"IDLE":[0,2,100]},{"Measure":[[],102]}])"},
        {"angles folded into [0, 360)", program({rphi(0, -pi / 2, 2 * pi), rphi(1, -2 * pi, 1e-8)}), chip(),
         false, R"([{"RPhi":[0,270.0,0.0,0]},{"RPhi":[1,-0.0,5.729577951308232e-7,0]},{"Measure":[[],30]}])"},
        {"a gate after another qubit's measurement", program({measure(0, 0), rphi(1, pi, 0)}), chip(), false,
         R"([{"RPhi":[1,180.0,0.0,0]},{"Measure":[[0],30]}])"},
        {"dagger of self-inverse kinds ignored, ECHO without parameter",
         program({daggered_cz, QGate(GateType::ECHO, {0}, {})}), chip(), false,
         R"([{"CZ":[1,0,0]},{"ECHO":[0,0.0,60]},{"Measure":[[],100]}])"},
    };
    // Each case is copied so its duration can be set to -5 without touching the table; only the
    // text is checked here.
    for (auto c : cases) {
        c.prog.total_duration = -5;
        EXPECT_EQ(c.prog.to_instruction(c.backend, 0, c.grouped, false), c.text) << c.what;
    }
}

// RPhi from 0 to 30, CZ from 30 to 90 and ECHO on qubit 1 from 90 for 40 give 130; an empty
// program writes "[]" and a duration of 0.
TEST(InstructionStreamWriter, DurationIsTheStreamsLength) {
    QProg prog = program({rphi(0, 0, 0), cz(0, 1), echo(1, 0)});
    prog.total_duration = 7;
    prog.to_instruction(chip(), 0, false, false);
    EXPECT_EQ(prog.total_duration, 130);
    QProg empty;
    empty.total_duration = 7;
    EXPECT_EQ(empty.to_instruction(chip(), 0, false, false), "[]");
    EXPECT_EQ(empty.total_duration, 0);
}

// Theta pi/2 is negated to -90 and folded to 270, while phi stays at 45.
TEST(InstructionStreamWriter, DaggeredRotationIsWrittenAsItsInverse) {
    QGate inverse = rphi(3, pi / 2, pi / 4);
    inverse.set_dagger(true);
    EXPECT_EQ(program({inverse}).to_instruction(chip(), 0, false, false),
              R"([{"RPhi":[3,270.0,45.0,0]},{"Measure":[[],30]}])");
}

// The rewrite turns each X1 into an RPHI of pi/2 whose axis is minus the Z angle accumulated on
// its qubit. That angle is 0.5 before the CZ, then 0.5 + 0.2 = 0.7 on qubit 0 and 0.1 on qubit 1,
// and the RZ gates themselves leave no entry.
TEST(InstructionStreamWriter, CompensationFollowsEveryCzBeforeTheVirtualZRewrite) {
    ChipBackend backend = chip();
    backend.compensation_angles = {{{1, 0}, {0.1, 0.2}}};
    // After CZ(0, 1) come RZ(0; 0.2) and RZ(1; 0.1): the next pulses carry -0.2 and -0.1 as their axes.
    QProg prog = program({rz(0, 0.5), x1(0), cz(0, 1), x1(0), x1(1), measure(1, 0)});
    const std::string text = prog.to_instruction(backend, 0, false, true);
    const QProg read = instruction_to_qprog(text, 0, false);
    EXPECT_EQ(stream_test::describe(read), (Texts{"RPHI(0)", "CZ(0,1)", "RPHI(0)", "RPHI(1)", "M(1>0)"}))
        << text;
    const auto parameters = stream_test::gate_parameters(read);
    const std::vector<double> axes = {-0.5, -0.7, -0.1};
    // Positions of the three RPHI pulses among the reread operations, skipping the CZ at 1.
    const std::vector<size_t> pulses = {0, 2, 3};
    for (size_t i = 0; i < pulses.size(); ++i) {
        EXPECT_TRUE(stream_test::same_angle(parameters[pulses[i]][0], pi / 2)) << text;
        EXPECT_TRUE(stream_test::same_angle(parameters[pulses[i]][1], axes[i])) << text;
    }
    // The first pulse runs from 0 to 30, CZ from 30 to 90, and the two later pulses share 90 to
    // 120; the RZ gates take no time.
    EXPECT_EQ(prog.total_duration, 120);

    // A program of only Z rotations rewrites to nothing, so it writes like an empty program and
    // sets the duration to 0.
    QProg z_only = program({rz(0, 0.3), rz(1, 0.2)});
    z_only.total_duration = 9;
    EXPECT_EQ(z_only.to_instruction(chip(), 0, false, true), "[]");
    EXPECT_EQ(z_only.total_duration, 0);
}

struct RefusedCase {
    const char* what;
    QProg prog;
    int qubit_offset;
    bool grouped;
    bool compensate;
    std::string message;
};

// Each refusal is matched by its exact message, and total_duration, set to 42 first, must be
// unchanged afterwards, so every check happens before the duration is stored.
TEST(InstructionStreamWriter, RefusesWhatAStreamCannotCarryAndKeepsTheDuration) {
    // X with target 9 and nine controls lists ten qubits, controls first, and the message cuts
    // that list after eight.
    QGate many_controls = QGate(GateType::X, {9}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {});
    // Built directly rather than through the helpers, so they can take shapes the writer must
    // refuse: one RPHI parameter, CZ on one qubit, and an RPHI with a control.
    QGate short_rphi(GateType::RPHI, {0}, {0.5});
    QGate lone_cz(GateType::CZ, {0}, {});
    QGate controlled_rphi(GateType::RPHI, {1}, {0}, {0.5, 0.5});
    QGate daggered_ms = ms(0, 1);
    daggered_ms.set_dagger(true);
    QProg loop = QProg::get_prog(QProgType::QWHILE, {0}, CBitConditionExpression({0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string supported = ", supported=[RPhi,CZ,MS,ECHO,IDLE,BARRIER,Measure].";
    const std::string shape_tail =
        "; expected RPHI on 1 qubit with 2 parameters, CZ or MS on 2 qubits, ECHO on 1 qubit with at most 1 "
        "parameter, IDLE on 1 qubit with 1 parameter.";
    // The same unsupported gate is reported from layering when ungrouped and from scheduling when
    // grouped. The pair check runs before the virtual-Z rewrite, so H together with CZ(3, 2) fails
    // on the pair. IDLE -1.5 is refused, and 2147483647 + 1 overflows the time. Qubit 5 plus
    // 2147483643 and qubit 6 plus 2147483642 both reach 2147483648.
    const std::vector<RefusedCase> cases = {
        {"X1 without compensation", program({x1(0)}), 0, false, false,
         "to_instruction: unsupported gate in layering. gate=X1, qubits=[0], size=1" + supported},
        {"stage named for grouped scheduling", program({rphi(0, 0, 0), gate(GateType::H, {3})}), 0, true,
         false, "to_instruction: unsupported gate in scheduling. gate=H, qubits=[3], size=1" + supported},
        {"long qubit lists cut after eight", program({many_controls}), 0, false, false,
         "to_instruction: unsupported gate in layering. gate=X, qubits=[0,1,2,3,4,5,6,7,...], size=10" +
             supported},
        {"Kraus operation", program({Karus({0}, {{1, 0, 0, 1}})}), 0, false, false,
         "to_instruction: unsupported operation node. supported nodes=[QGate,QMeasure]."},
        {"loop program", program({rphi(0, 0, 0), loop}), 0, false, false,
         "to_instruction: unsupported operation node. supported nodes=[QGate,QMeasure]."},
        {"missing compensation pair", program({cz(0, 1)}), 0, false, true,
         "to_instruction: invalid compensate qubit pair 0, 1"},
        {"compensation checked before the rewrite", program({gate(GateType::H, {0}), cz(3, 2)}), 0, false,
         true, "to_instruction: invalid compensate qubit pair 3, 2"},
        {"rewrite refusal", program({gate(GateType::H, {0})}), 0, false, true,
         "virtual_z: The prog contains QGate other than X1, RZ, CZ, BARRIER, ECHO and IDLE"},
        {"gate after its qubit's measurement", program({rphi(0, 0, 0), measure(0, 0), rphi(0, 1, 0)}), 0,
         false, false,
         "to_instruction: gate RPHI follows a measurement of qubit 0; a stream measures every qubit at its "
         "end."},
        {"wait after its qubit's measurement", program({measure(1, 0), idle(1, 5)}), 0, false, false,
         "to_instruction: gate IDLE follows a measurement of qubit 1; a stream measures every qubit at its "
         "end."},
        {"NaN angle", program({QGate(GateType::RPHI, {0}, {nan, 0})}), 0, false, false,
         "to_instruction: gate RPHI has a parameter that is not finite. qubits=[0]"},
        {"infinite ECHO", program({QGate(GateType::ECHO, {2}, {-inf})}), 0, false, false,
         "to_instruction: gate ECHO has a parameter that is not finite. qubits=[2]"},
        {"RPHI short of a parameter", program({short_rphi}), 0, false, false,
         "to_instruction: gate RPHI does not have the shape of its entry. qubits=[0], parameters=1" +
             shape_tail},
        {"CZ on one qubit", program({lone_cz}), 0, false, false,
         "to_instruction: gate CZ does not have the shape of its entry. qubits=[0], parameters=0" +
             shape_tail},
        {"controlled RPHI", program({controlled_rphi}), 0, false, false,
         "to_instruction: gate RPHI does not have the shape of its entry. qubits=[0,1], parameters=2" +
             shape_tail},
        {"daggered MS", program({daggered_ms}), 0, false, false,
         "to_instruction: a daggered MS has no entry of its own. qubits=[0,1]"},
        {"IDLE beyond int", program({idle(0, 2147483648.0)}), 0, false, false,
         "to_instruction: IDLE duration must lie in 0 .. 2147483647 once truncated. duration=2147483648, "
         "qubits=[0]"},
        {"negative IDLE", program({idle(0, -1.5)}), 0, false, false,
         "to_instruction: IDLE duration must lie in 0 .. 2147483647 once truncated. duration=-1.5, "
         "qubits=[0]"},
        {"time beyond int", program({idle(0, 2147483647.0), idle(0, 1.0), measure(0, 0)}), 0, false, false,
         "to_instruction: stream time leaves the 32-bit range. time=2147483648"},
        {"qubit plus offset beyond int", program({rphi(5, 0, 0)}), INT_MAX - 4, false, false,
         "to_instruction: qubit index plus offset leaves the 32-bit range. qubit=5, qubit_offset=2147483643"},
        {"measured qubit plus offset beyond int", program({measure(6, 0)}), INT_MAX - 5, false, false,
         "to_instruction: qubit index plus offset leaves the 32-bit range. qubit=6, qubit_offset=2147483642"},
    };
    // Compensation is known for one pair only.
    ChipBackend backend = chip();
    backend.compensation_angles = {{{5, 6}, {0.1, 0.2}}};
    for (auto c : cases) {
        c.prog.total_duration = 42;
        // failure_of captures the thrown message, and the lambda writes through the copy c, so the
        // duration check that follows sees the same program.
        const auto failure = test_support::failure_of(
            [&] { c.prog.to_instruction(backend, c.qubit_offset, c.grouped, c.compensate); });
        EXPECT_EQ(failure.message, c.message) << c.what;
        EXPECT_EQ(c.prog.total_duration, 42) << c.what;
    }
    // The largest writable qubit and offset still pass.
    EXPECT_EQ(program({measure(4, 0)}).to_instruction(chip(), INT_MAX - 4, false, false),
              R"([{"Measure":[[2147483647],0]}])");
    // 2147483647.9 truncates to 2147483647, and a closing time of 2147483647 is still in range.
    EXPECT_EQ(program({idle(0, 2147483647.9)}).to_instruction(chip(), 0, false, false),
              R"([{"IDLE":[0,2147483647,0]},{"Measure":[[],2147483647]}])");
}

}  // namespace
