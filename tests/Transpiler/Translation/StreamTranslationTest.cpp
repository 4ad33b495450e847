/*
 * Tests merage_and_translation_to_json, which lowers a gate list into a translated U3/CZ program
 * and a native RPHI/CZ program. It also returns a JSON instruction stream and, when given a
 * target, stores the program it streamed as the written program. StreamCall gathers one call's
 * arguments and its three output programs. The tests read streams back with instruction_to_qprog
 * and compare unitaries and measurements, and they re-emit the written program with a ChipBackend
 * built from the same arguments to show it matches the text. Other cases check chip names, pair
 * groups, appending to existing programs, empty input, and that a failure leaves all outputs and
 * the type set untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ErrorCapture.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/InstructionStream/StreamFixtures.h"
#include "Transpiler/InstructionStreamReader.h"
#include "Transpiler/Translation/RandomGateLists.h"
#include "Transpiler/Translation/TranslationFixtures.h"
#include "Transpiler/Translation/TranslationOracle.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;
using stream_test::describe;
using stream_test::measurements;
using translation_test::gates_of;
using translation_test::pass;
using translation_test::same_up_to_frames;
using translation_test::same_up_to_phase;
using translation_test::unitary_of;

using PairGroups = std::map<std::pair<size_t, size_t>, int>;

// Target basis used by every call unless a test clears it.
const std::vector<GateType> any_basis = {GateType::CZ, GateType::RPHI};
// Durations passed to the writer; a CZ taking 60 is what shifts later start times in the grouped
// stream below.
constexpr int single_duration = 30;
constexpr int double_duration = 60;
constexpr int echo_duration = 40;

// One call's arguments besides the list, and what it left behind.
struct StreamCall : translation_test::PreparedList {
    explicit StreamCall(std::vector<QGate> list)
        : PreparedList(translation_test::prepared(std::move(list))) {}

    std::string chip_type = "superconducting";
    int level = 0;
    std::vector<GateType> basis = any_basis;
    CompensationAngles angles;
    bool compensate = false;
    int qubit_offset = 0;
    PairGroups groups;
    std::optional<size_t> heavy_count;
    // When false, run passes a null written target, so the written field must stay as the test
    // left it.
    bool keep_written = true;

    // All three outputs start empty; tests put gates in them beforehand to check that results are
    // appended.
    QProg translated;
    QProg native;
    QProg written;

    std::string run() {
        return pass().merage_and_translation_to_json(
            gates, translated, native, types, max_qubit, heavy_count.value_or(heavy), level, basis, angles,
            compensate, single_duration, double_duration, echo_duration, qubit_offset, groups, chip_type,
            keep_written ? &written : nullptr);
    }
};

size_t count_of(const QProg& prog, GateType type) {
    size_t count = 0;
    for (const QGate& gate : gates_of(prog)) {
        count += gate.gate_type() == type ? 1 : 0;
    }
    return count;
}

// Only the allowed kinds, and no rotation marked daggered: every one-qubit gate is made fresh from its
// matrix. A CZ is its own inverse and may keep its mark.
testing::AssertionResult only_kinds(const QProg& prog, const std::set<GateType>& allowed) {
    for (const QGate& gate : gates_of(prog)) {
        const bool rotation = gate.gate_type() == GateType::RPHI || gate.gate_type() == GateType::U3;
        if (allowed.count(gate.gate_type()) == 0 || (rotation && gate.is_dagger())) {
            return testing::AssertionFailure() << test_support::describe(gate);
        }
    }
    return testing::AssertionSuccess();
}

// Copies the call's angles, pair groups and durations into a ChipBackend, so
// written.to_instruction can redo the stream with the same settings.
ChipBackend chip_of(const StreamCall& call) {
    ChipBackend backend;
    backend.compensation_angles = call.angles;
    backend.pair_groups = call.groups;
    backend.single_gate_duration = single_duration;
    backend.double_gate_duration = double_duration;
    backend.echo_duration = echo_duration;
    return backend;
}

// Gives every pair a < b below n a group from 0 to 2.
PairGroups random_groups(size_t n, std::mt19937_64& rng) {
    PairGroups groups;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            groups[{a, b}] = static_cast<int>(rng() % 3);
        }
    }
    return groups;
}

// A gate list to a stream and the stream read back: the program read has the list's unitary once the
// final frames are undone, and measures what the list measures. The translated program equals the list
// up to a global phase alone; the written program is the one whose stream was returned.
TEST(StreamTranslationTest, StreamReadBackHasTheListsUnitaryUpToFrames) {
    std::mt19937_64 rng(16107);
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(trial);
        const size_t n = 1 + static_cast<size_t>(trial % 6);
        const auto list = translation_test::random_gate_list({n, 14, true}, rng);
        const auto expected = unitary_of(list, n);
        for (const std::string chip_type : {"ion", "superconducting"}) {
            for (const int level : {0, 1}) {
                SCOPED_TRACE(chip_type + " level " + std::to_string(level));
                StreamCall call(list);
                call.chip_type = chip_type;
                call.level = level;
                // Every third trial offsets the qubits in the stream by 3, and the same offset is
                // given back to the reader.
                call.qubit_offset = trial % 3 == 0 ? 3 : 0;
                // Every other list runs in chunks, and some superconducting streams are grouped by pairs.
                call.heavy_count = trial % 2 == 1 ? std::optional<size_t>(2001) : std::nullopt;
                // Trials with trial % 4 of 2 or 3 carry pair groups.
                if (trial % 4 >= 2) {
                    call.groups = random_groups(n, rng);
                }
                // The ion chip never compensates, so missing angles are no error there.
                call.compensate = chip_type == "ion";
                const std::string text = call.run();

                const QProg read = instruction_to_qprog(text, call.qubit_offset, trial % 5 == 0);
                const bool ion = chip_type == "ion";
                EXPECT_TRUE(only_kinds(read, {GateType::RPHI, ion ? GateType::MS : GateType::CZ,
                                              GateType::BARRIER, GateType::ECHO, GateType::IDLE}));
                EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(read), n), expected, n));
                // The read-back program must measure the same qubit-to-bit pairs as the translated
                // program, one per qubit.
                EXPECT_EQ(measurements(read), measurements(call.translated));
                EXPECT_EQ(measurements(read).size(), n);

                EXPECT_TRUE(only_kinds(call.translated, {GateType::U3, GateType::CZ, GateType::BARRIER,
                                                         GateType::ECHO, GateType::IDLE}));
                // The translated program needs no frame correction: it matches the list up to
                // global phase alone.
                EXPECT_TRUE(same_up_to_phase(unitary_of(gates_of(call.translated), n), expected));
                EXPECT_TRUE(only_kinds(call.native, {GateType::RPHI, GateType::CZ, GateType::BARRIER,
                                                     GateType::ECHO, GateType::IDLE}));
                EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(call.native), n), expected, n));

                // In the written program the ion chip replaces each native CZ by one MS, and the
                // superconducting chip keeps them.
                EXPECT_EQ(count_of(call.written, GateType::CZ),
                          ion ? 0u : count_of(call.native, GateType::CZ));
                EXPECT_EQ(count_of(call.written, GateType::MS),
                          ion ? count_of(call.native, GateType::CZ) : 0u);
                // Pair groups only shape superconducting streams, so grouped layering is asked for
                // only there and only when groups exist.
                const bool grouped = !ion && !call.groups.empty();
                EXPECT_EQ(call.written.to_instruction(chip_of(call), call.qubit_offset, grouped, false),
                          text);
                // After the call the type set holds U3.
                EXPECT_EQ(call.types.count(GateType::U3), 1u);
            }
        }
    }
}

// With compensation every CZ moves its qubits' frames as if RZ(a) on the smaller and RZ(b) on the larger
// qubit followed it; the writer adds nothing of its own.
TEST(StreamTranslationTest, CompensationActsAsRotationsAfterEveryCz) {
    std::mt19937_64 rng(107);
    const CompensationAngles angles = {{{0, 1}, {0.1, 0.2}}, {{1, 2}, {-0.3, 0.7}}, {{0, 2}, {1.1, -0.4}}};
    for (int trial = 0; trial < 20; ++trial) {
        auto [input, modelled] = translation_test::compensated_list(angles, 12, rng);
        // Each list ends with CZ(0, 2), so at least one compensated CZ is always checked; its
        // model uses the (0, 2) angles 1.1 and -0.4.
        input.push_back(CZ(0, 2));
        modelled.push_back(CZ(0, 2));
        modelled.push_back(RZ(0, 1.1));
        modelled.push_back(RZ(2, -0.4));
        // "trapped" is not the exact name "ion", so it compensates as a superconducting chip does.
        for (const std::string chip_type : {"superconducting", "trapped"}) {
            StreamCall call(input);
            call.chip_type = chip_type;
            call.angles = angles;
            call.compensate = true;
            const QProg read = instruction_to_qprog(call.run(), 0, false);
            EXPECT_TRUE(same_up_to_frames(unitary_of(gates_of(read), 3), unitary_of(modelled, 3), 3))
                << chip_type;
        }
    }
}

// The RPHI angles of the pulses of a general U3: two pi/2 pulses through X1, one pulse of the U3's own
// angle through RX.
std::vector<double> pulse_angles(const std::string& chip_type) {
    // The U3's first angle, 0.7, is what the RX form must emit.
    StreamCall call({U3(0, 0.7, 0.4, 1.1), CZ(0, 1)});
    call.chip_type = chip_type;
    call.run();
    std::vector<double> out;
    for (const QGate& gate : gates_of(call.native)) {
        if (gate.gate_type() == GateType::RPHI) {
            out.push_back(gate.parameters()[0]);
        }
    }
    return out;
}

TEST(StreamTranslationTest, ChipTypeChoosesPulsesAndTwoQubitEntries) {
    // pi/2 as a double literal, so that exact equality with the pulse angles holds.
    constexpr double half_pi = 1.5707963267948966;
    EXPECT_EQ(pulse_angles("superconducting"), (std::vector<double>{half_pi, half_pi}));
    // Every name here but "superconducting" takes the single-RX form, including "ion" itself; the
    // sign of the angle may vary.
    for (const std::string chip_type : {"ion", "Ion", "other"}) {
        const auto angles = pulse_angles(chip_type);
        ASSERT_EQ(angles.size(), 1u) << chip_type;
        EXPECT_NEAR(std::abs(angles[0]), 0.7, 1e-12) << chip_type;
    }

    // Only the exact name "ion" writes MS; its native program keeps CZ.
    for (const std::string chip_type : {"ion", "Ion"}) {
        StreamCall call({H(0), CZ(0, 1)});
        call.chip_type = chip_type;
        const std::string text = call.run();
        const bool ion = chip_type == "ion";
        EXPECT_EQ(text.find("\"MS\"") != std::string::npos, ion) << text;
        EXPECT_EQ(text.find("\"CZ\"") != std::string::npos, !ion) << text;
        // The native program keeps the CZ whatever the chip name.
        EXPECT_EQ(count_of(call.native, GateType::CZ), 1u);
    }
}

TEST(StreamTranslationTest, PairGroupsLayOutOnlyNonIonStreams) {
    // Two CZ on disjoint pairs of different groups share a layer only when the groups are not used.
    const std::vector<QGate> list = {CZ(0, 1), CZ(2, 3)};
    const PairGroups groups = {{{0, 1}, 0}, {{2, 3}, 1}};
    for (const std::string chip_type : {"superconducting", "ion"}) {
        StreamCall plain(list);
        plain.chip_type = chip_type;
        StreamCall grouped(list);
        grouped.chip_type = chip_type;
        grouped.groups = groups;
        const std::string plain_text = plain.run();
        const std::string grouped_text = grouped.run();
        if (chip_type == "ion") {
            // Ion streams ignore pair groups and give the same text.
            EXPECT_EQ(grouped_text, plain_text);
        } else {
            EXPECT_EQ(plain_text, "[{\"CZ\":[0,1,0]},{\"CZ\":[2,3,0]},{\"Measure\":[[],60]}]");
            EXPECT_EQ(grouped_text, "[{\"CZ\":[0,1,0]},{\"CZ\":[2,3,60]},{\"Measure\":[[],120]}]");
            EXPECT_EQ(grouped.native.total_duration, 120);
            EXPECT_EQ(grouped.written.total_duration, 120);
        }
    }
}

TEST(StreamTranslationTest, OutputsAreAppendedAndWrittenProgramIsTheStreamedOne) {
    StreamCall call({X(0), CZ(0, 1), QGate(GateType::Measure, {1}, {0.0})});
    call.chip_type = "ion";
    // Existing content in each output, to check what is kept and what is replaced.
    call.translated << Y(1);
    call.native << RPHI(1, 0.5, 0.25);
    call.written << H(2);
    const std::string text = call.run();
    ASSERT_FALSE(text.empty());
    // New operations go after the existing Y(1) and RPHI.
    EXPECT_EQ(describe(call.translated).front(), test_support::describe(Y(1)));
    EXPECT_EQ(describe(call.native).front(), test_support::describe(RPHI(1, 0.5, 0.25)));
    // The written program is the ion form of the whole native program, and carries the stream's length.
    EXPECT_EQ(describe(call.written).front(), test_support::describe(RPHI(1, 0.5, 0.25)));
    EXPECT_EQ(count_of(call.written, GateType::MS), 1u);
    EXPECT_GT(call.written.total_duration, 0);
    // Only the written program gets the stream's length; the native program's duration stays 0.
    EXPECT_EQ(call.native.total_duration, 0);
    // The Measure gate of qubit 1 with parameter 0 appears as the pair (1, 0).
    EXPECT_EQ(measurements(call.translated), (std::multiset<std::pair<size_t, size_t>>{{1, 0}}));
    EXPECT_EQ(measurements(call.native), measurements(call.translated));

    // Without a written program nothing else is touched.
    StreamCall unwritten({X(0)});
    unwritten.keep_written = false;
    unwritten.written << H(2);
    EXPECT_FALSE(unwritten.run().empty());
    EXPECT_EQ(describe(unwritten.written), std::vector<std::string>{test_support::describe(H(2))});

    // A written program that names the native one ends up as the written program.
    StreamCall aliased({X(0), CZ(0, 1)});
    aliased.chip_type = "ion";
    // Passing the native program as the written target: the native program itself ends up in ion
    // form, MS included, and re-emits the returned text.
    const std::string aliased_text = pass().merage_and_translation_to_json(
        aliased.gates, aliased.translated, aliased.native, aliased.types, aliased.max_qubit, aliased.heavy, 0,
        any_basis, {}, false, single_duration, double_duration, echo_duration, 0, {}, "ion", &aliased.native);
    EXPECT_EQ(count_of(aliased.native, GateType::MS), 1u);
    EXPECT_EQ(aliased.native.to_instruction(chip_of(aliased), 0, false, false), aliased_text);
}

TEST(StreamTranslationTest, NothingToTranslateGivesAnEmptyTextAndChangesNothing) {
    StreamCall empty_list(std::vector<QGate>{});
    StreamCall empty_basis({H(0)});
    // An empty basis has the same effect as an empty list.
    empty_basis.basis = {};
    for (StreamCall* call : {&empty_list, &empty_basis}) {
        call->translated << X(0);
        call->native << X(1);
        call->written << X(2);
        const auto types = call->types;
        // Both give an empty string, append nothing to any output, and leave the type set as it
        // was.
        EXPECT_EQ(call->run(), "");
        EXPECT_EQ(describe(call->translated), std::vector<std::string>{test_support::describe(X(0))});
        EXPECT_EQ(describe(call->native), std::vector<std::string>{test_support::describe(X(1))});
        EXPECT_EQ(describe(call->written), std::vector<std::string>{test_support::describe(X(2))});
        EXPECT_EQ(call->types, types);
    }
}

QCircuit nested_circuit() {
    QCircuit circuit;
    circuit << H(0);
    return circuit;
}

// Every failure leaves both programs, the written program and the type set as they were.
TEST(StreamTranslationTest, FailuresChangeNothing) {
    struct Case {
        std::string name;
        std::vector<QGate> list;
        std::string chip_type;
        bool compensate;
        std::function<void(StreamCall&)> prepare;
        std::string message;
    };
    const auto none = [](StreamCall&) {};
    const std::vector<Case> cases = {
        {"missing compensation pair",
         {H(0), CZ(3, 1)},
         "superconducting",
         true,
         none,
         "invaild compensate qubit pair 3, 1"},
        {"no route to the targets",
         {H(0)},
         "superconducting",
         false,
         [](StreamCall& call) { call.types.insert(GateType::TOFFOLI); },
         "EquivalenceLibrary: gate cannot be converted to target basic gates. gate=TOFFOLI, "
         "target_gates_size=6."},
        {"qubit above max_qubit",
         {H(0), CZ(0, 4)},
         "superconducting",
         false,
         [](StreamCall& call) { call.max_qubit = 2; },
         "BasicTranslationPass: gate list uses a qubit above max_qubit. qubit=4, max_qubit=2."},
        {"ion rewrite of a nested circuit",
         {H(0)},
         "ion",
         false,
         [](StreamCall& call) { call.native << nested_circuit(); },
         "BasicTranslationPass: unsupported operation node. supported nodes=[QGate,QMeasure]."},
        // A gate the ion rewrite does not know is kept, so the writer names it instead of losing it.
        {"ion rewrite keeps unknown gates",
         {H(0)},
         "ion",
         false,
         [](StreamCall& call) { call.native << H(2); },
         "to_instruction: unsupported gate in layering. gate=H, qubits=[2], size=1, "
         "supported=[RPhi,CZ,MS,ECHO,IDLE,BARRIER,Measure]."},
        {"gate after a measurement",
         {QGate(GateType::Measure, {0}, {0.0}), X(0)},
         "superconducting",
         false,
         none,
         "to_instruction: gate RPHI follows a measurement of qubit 0; a stream measures every qubit at its "
         "end."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamCall call(c.list);
        call.chip_type = c.chip_type;
        call.compensate = c.compensate;
        call.translated << X(0);
        call.written << X(2);
        // A written duration of 7, which must still be there after the failed call.
        call.written.total_duration = 7;
        c.prepare(call);
        const auto types = call.types;
        // The snapshot is taken after prepare, so whatever the case added to the native program is
        // part of the expected state.
        const auto native = describe(call.native);
        EXPECT_THROW_WITH(call.run(), std::runtime_error, c.message);
        EXPECT_EQ(describe(call.translated), std::vector<std::string>{test_support::describe(X(0))});
        EXPECT_EQ(describe(call.native), native);
        EXPECT_EQ(describe(call.written), std::vector<std::string>{test_support::describe(X(2))});
        EXPECT_EQ(call.written.total_duration, 7);
        EXPECT_EQ(call.types, types);
    }
}

}  // namespace
