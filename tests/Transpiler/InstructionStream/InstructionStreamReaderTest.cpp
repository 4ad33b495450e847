/*
 * Checks the reader that turns instruction-stream JSON text into programs, mostly by the exact
 * text of the error it throws. Each bad input is read with barriers off and compared to one whole
 * message, so these expectations fix the order of the checks: the document, then the stream shape,
 * then the entry key, then the payload length, then each field in payload order. The later tests
 * read valid text. They check stream counting, removal of the offset from qubits and bits, degrees
 * becoming radians, stable ordering by timestamp, and the barriers that the third argument adds
 * between time groups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Transpiler/InstructionStream/StreamFixtures.h"
#include "Transpiler/InstructionStreamReader.h"

namespace {

using namespace Vantor3;
using Texts = std::vector<std::string>;

// Written to full double precision because the radian values below are compared with EXPECT_EQ,
// not within a tolerance.
constexpr double pi = 3.141592653589793;

// Returns the message thrown while reading every stream with barriers off; passing true as the
// third argument is what adds barriers, as the barrier test shows. qubit_offset is subtracted from
// each raw index, so a positive offset can drive small indices negative.
std::string reader_error(const std::string& json, int qubit_offset = 0) {
    return test_support::error_text([&] { instructions_to_qprogs(json, qubit_offset, false); });
}

// Any text that is not parsed as a JSON array at the top level gets this one message, whatever its
// syntax fault.
const std::string invalid_json = "instruction_to_qprog: input must be a valid JSON array";
// Prefix for faults in the first entry; the gate name is appended only when the entry's key is a
// non-empty string, as the empty-key case shows.
const std::string at_0 = "instruction_to_qprog: invalid instruction at index 0";

// One refused input: the text, the offset passed to the reader, and the whole expected message.
struct RejectedText {
    std::string json;
    int qubit_offset;
    std::string message;
};

// The document cases show a strict parser: a form feed, a byte-order mark, comments, NaN, leading
// zeros, a trailing comma and trailing text are all refused. A top array holding anything but
// objects is read as a list of streams, each of which must hold only objects. Streams are checked
// in order, so a bad entry in stream 1 is reported before a bad stream 2.
TEST(InstructionStreamReader, RefusesEachBadDocumentOrEntryWithItsMessage) {
    // Worked numbers: a repeated key still counts as two keys; a Measure cbit of 1.5 is reported
    // as a qubit index; raw 1 with offset 2 gives -1 and is refused. Raw -2147483648 with offset
    // 2147483647 is reported as negative, and raw 2147483647 with offset -1 (2147483648) as out of
    // range, so the subtraction does not wrap in 32 bits. IDLE -0.5 is refused for its sign before
    // its bad timestamp is read.
    const std::vector<RejectedText> cases = {
        // The document.
        {"", 0, invalid_json},
        {"{}", 0, invalid_json},
        {"5", 0, invalid_json},
        {"[1,2", 0, invalid_json},
        {"[] x", 0, invalid_json},
        {"[{\"CZ\":[0,1,0]},]", 0, invalid_json},
        {"[]\f", 0, invalid_json},
        {"\xEF\xBB\xBF[]", 0, invalid_json},
        {"[/*c*/]", 0, invalid_json},
        {"[{\"RPhi\":[0,NaN,0,0]}]", 0, invalid_json},
        {"[{\"CZ\":[01,1,0]}]", 0, invalid_json},
        // The shape.
        {"[{\"CZ\":[0,1,0]},[]]", 0, "instruction_to_qprog: stream at index 0 must be an instruction array"},
        {"[5]", 0, "instruction_to_qprog: stream at index 0 must be an instruction array"},
        {"[[1]]", 0, "instruction_to_qprog: stream at index 0 must be an instruction array"},
        {"[[],[{}],5]", 0, at_0 + ": entry must be a single-key object"},
        {"[[],[],5]", 0, "instruction_to_qprog: stream at index 2 must be an instruction array"},
        // Single-key objects and payloads.
        {"[{}]", 0, at_0 + ": entry must be a single-key object"},
        {"[{\"CZ\":[0,1,0],\"MS\":[0,1,0]}]", 0, at_0 + ": entry must be a single-key object"},
        {"[{\"CZ\":[0,1,0],\"CZ\":[0,1,0]}]", 0, at_0 + ": entry must be a single-key object"},
        {"[{\"CZ\":5}]", 0, at_0 + " for gate CZ: payload must be an array"},
        {"[{\"\":[0]}]", 0, at_0 + ": unknown gate. supported=[RPhi,CZ,MS,ECHO,IDLE,Measure]"},
        {"[{\"rphi\":[0,0,0,0]}]", 0,
         at_0 + " for gate rphi: unknown gate. supported=[RPhi,CZ,MS,ECHO,IDLE,Measure]"},
        {"[{\"BARRIER\":[0,0]}]", 0,
         at_0 + " for gate BARRIER: unknown gate. supported=[RPhi,CZ,MS,ECHO,IDLE,Measure]"},
        {"[{\"RPhi\":[0,0,0]}]", 0,
         at_0 + " for gate RPhi: RPhi payload must be [qubit, theta_deg, phi_deg, time]"},
        {"[{\"CZ\":[0,1]}]", 0, at_0 + " for gate CZ: two-qubit payload must be [qubit0, qubit1, time]"},
        {"[{\"MS\":[0,1,2,3]}]", 0, at_0 + " for gate MS: two-qubit payload must be [qubit0, qubit1, time]"},
        {"[{\"ECHO\":[0,1]}]", 0, at_0 + " for gate ECHO: ECHO payload must be [qubit, param, time]"},
        {"[{\"IDLE\":[]}]", 0, at_0 + " for gate IDLE: IDLE payload must be [qubit, duration, time]"},
        {"[{\"Measure\":[0]}]", 0,
         at_0 + " for gate Measure: Measure payload must be [[qubits...], time] or [qubit, cbit, time]"},
        {"[{\"Measure\":[0,0]}]", 0,
         at_0 + " for gate Measure: Measure payload must be [[qubits...], time] or [qubit, cbit, time]"},
        {"[{\"Measure\":[[0],0,0,0]}]", 0,
         at_0 + " for gate Measure: Measure payload must be [[qubits...], time] or [qubit, cbit, time]"},
        // Fields.
        {"[{\"CZ\":[1.0,2,0]}]", 0, at_0 + " for gate CZ: qubit index must be an integer"},
        {"[{\"CZ\":[1e0,2,0]}]", 0, at_0 + " for gate CZ: qubit index must be an integer"},
        // "An integer" is one of 32 bits, as the format defines qubit indices.
        {"[{\"CZ\":[0,2147483648,0]}]", 0, at_0 + " for gate CZ: qubit index must be an integer"},
        {"[{\"RPhi\":[99999999999,0,0,0]}]", 0, at_0 + " for gate RPhi: qubit index must be an integer"},
        {"[{\"CZ\":[0,\"1\",0]}]", 0, at_0 + " for gate CZ: qubit index must be an integer"},
        {"[{\"Measure\":[[0,true],0]}]", 0, at_0 + " for gate Measure: qubit index must be an integer"},
        {"[{\"Measure\":[0,1.5,0]}]", 0, at_0 + " for gate Measure: qubit index must be an integer"},
        {"[{\"CZ\":[1,3,0]}]", 2,
         at_0 + " for gate CZ: normalized qubit index is negative. raw_qubit=1, qubit_offset=2"},
        {"[{\"Measure\":[3,1,0]}]", 2,
         at_0 + " for gate Measure: normalized qubit index is negative. raw_qubit=1, qubit_offset=2"},
        {"[{\"RPhi\":[-2147483648,0,0,0]}]", 2147483647,
         at_0 + " for gate RPhi: normalized qubit index is negative. raw_qubit=-2147483648, "
                "qubit_offset=2147483647"},
        {"[{\"RPhi\":[2147483647,0,0,0]}]", -1,
         at_0 +
             " for gate RPhi: normalized qubit index is out of range. raw_qubit=2147483647, qubit_offset=-1"},
        {"[{\"RPhi\":[0,\"90\",0,0]}]", 0, at_0 + " for gate RPhi: theta must be numeric"},
        {"[{\"RPhi\":[0,90,null,0]}]", 0, at_0 + " for gate RPhi: phi must be numeric"},
        {"[{\"ECHO\":[0,[],0]}]", 0, at_0 + " for gate ECHO: param must be numeric"},
        {"[{\"IDLE\":[0,\"3\",0]}]", 0, at_0 + " for gate IDLE: duration must be numeric"},
        {"[{\"IDLE\":[0,-0.5,\"late\"]}]", 0, at_0 + " for gate IDLE: IDLE duration must be non-negative"},
        {"[{\"IDLE\":[0,18446744073709551616.0,0]}]", 0, at_0 + " for gate IDLE: IDLE duration out of range"},
        {"[{\"IDLE\":[0,1e300,0]}]", 0, at_0 + " for gate IDLE: IDLE duration out of range"},
        {"[{\"CZ\":[0,1,3.0]}]", 0, at_0 + " for gate CZ: timestamp must be an integer"},
        {"[{\"CZ\":[0,1,2147483648]}]", 0, at_0 + " for gate CZ: timestamp must be an integer"},
        {"[{\"Measure\":[[],\"0\"]}]", 0, at_0 + " for gate Measure: timestamp must be an integer"},
        // Fields are read in payload order: the first bad one is reported.
        {"[{\"RPhi\":[0.5,\"x\",\"y\",1.5]}]", 0, at_0 + " for gate RPhi: qubit index must be an integer"},
        {"[{\"RPhi\":[0,\"x\",\"y\",1.5]}]", 0, at_0 + " for gate RPhi: theta must be numeric"},
        // Entries are numbered across streams.
        {"[[{\"CZ\":[0,1,0]},{\"CZ\":[0,1,0]},{\"CZ\":[0,1,0]}],[{\"CZ\":[0,1,0]},{\"CZ\":[0,1]},{}]]", 0,
         "instruction_to_qprog: invalid instruction at index 4 for gate CZ: two-qubit payload must be "
         "[qubit0, "
         "qubit1, time]"},
        {"[{\"CZ\":[0,1,0]},{\"\":[]}]", 0,
         "instruction_to_qprog: invalid instruction at index 1: unknown gate. "
         "supported=[RPhi,CZ,MS,ECHO,IDLE,"
         "Measure]"},
    };
    // Streaming the JSON into the failure output names the case that broke, since one test holds
    // every case.
    for (const auto& c : cases) {
        EXPECT_EQ(reader_error(c.json, c.qubit_offset), c.message) << c.json;
    }
}

// A million open brackets must fail with an ordinary message. This holds for an unterminated
// document, for a deep array read as one stream, and for a deep payload, which is refused because
// its outer array has one element.
TEST(InstructionStreamReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const size_t depth = 1000000;
    EXPECT_EQ(reader_error(std::string(depth, '[')), invalid_json);
    EXPECT_EQ(reader_error(std::string(depth, '[') + std::string(depth, ']')),
              "instruction_to_qprog: stream at index 0 must be an instruction array");
    EXPECT_EQ(reader_error("[{\"CZ\":" + std::string(depth, '[') + std::string(depth, ']') + "}]"),
              at_0 + " for gate CZ: two-qubit payload must be [qubit0, qubit1, time]");
}

// A bare array, padded with spaces or not, and a single wrapped array each yield one program; an
// outer array of arrays yields one program per element, empty ones included.
TEST(InstructionStreamReader, CountsStreamsByShape) {
    struct Shape {
        std::string json;
        size_t programs;
    };
    for (const auto& shape : std::vector<Shape>{{"[]", 1},
                                                {" [ ] ", 1},
                                                {"[[]]", 1},
                                                {"[[],[]]", 2},
                                                {"[[],[],[]]", 3},
                                                {std::string("[]\0junk", 7), 1}}) {
        const auto programs = instructions_to_qprogs(shape.json, 0, true);
        ASSERT_EQ(programs.size(), shape.programs) << shape.json;
        // instruction_to_qprog accepts these single-stream shapes and returns an empty program for
        // each.
        if (shape.programs == 1) {
            EXPECT_TRUE(instruction_to_qprog(shape.json, 0, true).operation_list().empty()) << shape.json;
        }
    }
    // Raw qubit order is kept, giving CZ(1,0) rather than a sorted pair, and the empty middle
    // stream still holds its place, so the results line up with the streams.
    const auto streams = instructions_to_qprogs("[[{\"CZ\":[1,0,0]}],[],[{\"MS\":[2,3,0]}]]", 0, false);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(stream_test::describe(streams[0]), Texts{"CZ(1,0)"});
    EXPECT_TRUE(streams[1].operation_list().empty());
    EXPECT_EQ(stream_test::describe(streams[2]), Texts{"MS(2,3)"});
    const std::string multiple =
        "instruction_to_qprog: input contains multiple instruction streams; use instructions_to_qprogs";
    // The single-program entry point refuses two streams even when both are empty, rather than
    // merging them.
    EXPECT_EQ(test_support::error_text([] { instruction_to_qprog("[[],[]]", 0, false); }), multiple);
    // Every stream is read before the streams are counted.
    EXPECT_EQ(test_support::error_text([] { instruction_to_qprog("[[],[{\"CZ\":[0,1]}]]", 0, false); }),
              at_0 + " for gate CZ: two-qubit payload must be [qubit0, qubit1, time]");
}

// With offset 2, every qubit and classical bit loses 2, so Measure [5,3,0] becomes qubit 3 into
// bit 1. The list Measure [[2,3,4],0] hands out bits downward from the list length minus one (0>2,
// 1>1, 2>0), and an empty list adds nothing. RPhi degrees become radians, ECHO's parameter passes
// through unchanged, and IDLE 2.7 is truncated to 2.
TEST(InstructionStreamReader, BuildsEachOperationWithProgramIndicesAndRadians) {
    const QProg prog = instruction_to_qprog(
        "[{\"RPhi\":[2,90,-45.5,0]},{\"CZ\":[4,2,0]},{\"MS\":[3,2,0]},{\"ECHO\":[3,0.25,0]},"
        "{\"IDLE\":[2,2.7,0]},{\"Measure\":[5,3,0]},{\"Measure\":[[2,3,4],0]},{\"Measure\":[[],0]}]",
        2, false);
    EXPECT_EQ(stream_test::describe(prog), (Texts{"RPHI(0)", "CZ(2,0)", "MS(1,0)", "ECHO(1)", "IDLE(0)",
                                                  "M(3>1)", "M(0>2)", "M(1>1)", "M(2>0)"}));
    // Parameters are indexed by gate in program order; CZ and MS carry none.
    const auto parameters = stream_test::gate_parameters(prog);
    EXPECT_EQ(parameters[0], (std::vector<double>{(90.0 * pi) / 180.0, (-45.5 * pi) / 180.0}));
    EXPECT_TRUE(parameters[1].empty());
    EXPECT_TRUE(parameters[2].empty());
    EXPECT_EQ(parameters[3], std::vector<double>{0.25});
    EXPECT_EQ(parameters[4], std::vector<double>{2.0});

    // With no offset the bits still count down, giving three qubits the bits 2, 1 and 0.
    EXPECT_EQ(stream_test::describe(instruction_to_qprog("[{\"Measure\":[[3,5,7],0]}]", 0, false)),
              (Texts{"M(3>2)", "M(5>1)", "M(7>0)"}));
    // A negative offset raises each index, since 0 - (-3) = 3, and "-0" is accepted as the integer
    // 0.
    EXPECT_EQ(
        stream_test::describe(instruction_to_qprog("[{\"RPhi\":[0,0,0,0]},{\"CZ\":[-0,1,0]}]", -3, false)),
        (Texts{"RPHI(3)", "CZ(3,4)"}));
}

// Timestamps 5, 0, -3, 0, 5 and -2147483648 sort ascending to qubits 5 and 2, then 1 and 3, then 0
// and 4. The ties at 0 and at 5 keep document order, and negative times down to the 32-bit minimum
// are allowed.
TEST(InstructionStreamReader, OrdersByTimeThenDocumentOrder) {
    const QProg prog = instruction_to_qprog(
        "[{\"RPhi\":[0,0,0,5]},{\"RPhi\":[1,0,0,0]},{\"RPhi\":[2,0,0,-3]},{\"RPhi\":[3,0,0,0]},"
        "{\"RPhi\":[4,0,0,5]},{\"RPhi\":[5,0,0,-2147483648]}]",
        0, false);
    EXPECT_EQ(stream_test::describe(prog),
              (Texts{"RPHI(5)", "RPHI(2)", "RPHI(1)", "RPHI(3)", "RPHI(0)", "RPHI(4)"}));
}

// With barriers on, each pair of neighbouring time groups is separated by a barrier over the union
// of their qubits, and an empty union emits nothing. In the Measure case, qubit 4 at times 0 and 2
// and qubits 1 and 0 at time 1 give BARRIER(0,1,4) on both sides.
TEST(InstructionStreamReader, BarriersJoinTheQubitsOfNeighbouringTimeGroups) {
    struct Case {
        std::string json;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {"[{\"RPhi\":[0,0,0,0]},{\"RPhi\":[1,0,0,0]},{\"CZ\":[2,1,5]}]",
         {"RPHI(0)", "RPHI(1)", "BARRIER(0,1,2)", "CZ(2,1)"}},
        {"[{\"RPhi\":[0,0,0,0]},{\"RPhi\":[1,0,0,0]}]", {"RPHI(0)", "RPHI(1)"}},
        {"[{\"Measure\":[[],0]},{\"Measure\":[[],1]},{\"RPhi\":[3,0,0,2]}]", {"BARRIER(3)", "RPHI(3)"}},
        {"[{\"RPhi\":[4,0,0,0]},{\"Measure\":[[1,0],1]},{\"RPhi\":[4,0,0,2]}]",
         {"RPHI(4)", "BARRIER(0,1,4)", "M(1>1)", "M(0>0)", "BARRIER(0,1,4)", "RPHI(4)"}},
        {"[[{\"RPhi\":[0,0,0,0]},{\"RPhi\":[1,0,0,1]}]]", {"RPHI(0)", "BARRIER(0,1)", "RPHI(1)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stream_test::describe(instruction_to_qprog(c.json, 0, true)), c.expected) << c.json;
    }
    // The same text read with barriers off keeps only the gates.
    EXPECT_EQ(stream_test::describe(instruction_to_qprog(cases[0].json, 0, false)),
              (Texts{"RPHI(0)", "RPHI(1)", "CZ(2,1)"}));
    // Two empty measurement groups leave nothing to separate.
    EXPECT_TRUE(instruction_to_qprog("[{\"Measure\":[[],0]},{\"Measure\":[[],1]}]", 0, true)
                    .operation_list()
                    .empty());
}

// CZ [1,1] passes the reader's own field checks; the repeated qubit is refused when the gate is
// built, and that refusal reaches the caller as a thrown error.
TEST(InstructionStreamReader, GateFactoryRefusalsReachTheCaller) {
    const auto failure =
        test_support::failure_of([] { instruction_to_qprog("[{\"CZ\":[1,1,0]}]", 0, false); });
    EXPECT_TRUE(failure.thrown);
    EXPECT_NE(failure.message.find("given twice"), std::string::npos) << failure.message;
}

}  // namespace
