// Hostile and broken texts: each read ends with a program or with one of the reader's documented errors,
// within the reader's bounds, never with a crash or a hang.

#include <gtest/gtest.h>

#include "Core/Compiler/IRTestSupport.h"
#include "Core/QuantumCircuit/QProg.h"

namespace {

using ir_test::read_quietly;

std::string repeated(const std::string& unit, size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

TEST(AdversarialInput, DeepNestingEndsAtTheBound) {
    const std::string nesting = "Nesting deeper than 500 levels is not supported.";
    EXPECT_EQ(read_quietly("QINIT 1 RX q[0],(" + repeated("(", 1000000) + "1"), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly("QINIT 1 RX q[0],(" + repeated("1+", 1000000) + "1)"), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly("QINIT 1 " + repeated("DAGGER ", 1000000)), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly("QINIT 1 " + repeated("CONTROL 0 ", 100000)), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly(repeated("QIF c[0] ", 100000)), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly(repeated("QWHILE c ", 100000)), "CompilerError: " + nesting);
    EXPECT_EQ(read_quietly("QINIT 1 " + repeated("DAGGER ", 400) + "H q[0]" + repeated(" ENDDAGGER", 400)),
              "C{H(0)}");
}

TEST(AdversarialInput, LongLinesLiteralsAndStrayBytes) {
    EXPECT_EQ(read_quietly("QINIT 1 //" + repeated(" i 1", 250000) + "\nH q[0]"), "H(0)");
    EXPECT_EQ(read_quietly("QINIT 1 H q[0] /*" + repeated("*", 1000000)), "H(0)");
    EXPECT_EQ(read_quietly("QINIT 1 RX q[0],(1e999)"), "out_of_range: stod");
    EXPECT_EQ(read_quietly("QINIT 1 RX q[0],(~(-9223372036854775808/-1))"), "RX(0)[9.2233720368547758e+18]");
    EXPECT_EQ(read_quietly("QINIT 1 RX q[0],(18446744073709551615)"), "CompilerError: Expected expression, got None.");
    EXPECT_EQ(read_quietly(std::string("QINIT 1 H q[0]\0X q[0]", 21)),
              "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid tamrelir "
              "string.It's None\n\t<Result> Exit.\n");
    EXPECT_EQ(read_quietly("QINIT 1 H q[2^2000]"), "runtime_error: Statement | The value inf is not a 64-bit integer. Exit.\n");
    EXPECT_EQ(read_quietly("QINIT 1 " + repeated("x", 1000000)).substr(0, 22), "runtime_error: Error:\n");
    EXPECT_EQ(read_quietly("include '" + repeated("s", 1000000)), "");
}

TEST(AdversarialInput, BlankLinesReserveNoRoomForOperations) {
    // Four million blank lines cost 4 MB of text; room reserved for one operation each would be hundreds of MB.
    for (const std::string blank : {"\n", " \t\r\n"}) {
        const Vantor3::QProg prog("QINIT 1\nCREG 1\n" + repeated(blank, 4000000) + "H q[0]\n", false);
        ASSERT_EQ(prog.operation_list().size(), 1u);
        EXPECT_LT(prog.operation_list().capacity(), 4096u);
    }
}

TEST(AdversarialInput, HugeRegistersAreRefusedBeforeAnythingIsMade) {
    const std::string too_many =
        "runtime_error: BuildQProg | QProgNodeCollector | the program would hold more than 1000000 nodes, more "
        "than one read makes.\n";
    const std::string controls_for_two_thousand_qubits = [] {
        std::string list = "2000";
        for (size_t q = 2001; q < 2600; ++q) {
            list.append(",").append(std::to_string(q));
        }
        return list;
    }();
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"QINIT 1000000 CREG 1000000 X q[0] H q", too_many},
        {"QINIT 1000000 CREG 1000000 X q[0] MEASURE q,c", too_many},
        {"QINIT 1000000 ECHO q" + repeated(",q", 2000), too_many},
        // A barrier holds every qubit it names.
        {"QINIT 1000000 BARRIER q BARRIER q[0]", too_many},
        {"QINIT 1000000 " + repeated("BARRIER q ", 100), too_many},
        // A folded block costs its gates again, once per control it adds to them.
        {"QINIT 600000 DAGGER { H q }", too_many},
        {"QINIT 2000 CONTROL " + controls_for_two_thousand_qubits + " { H q }", too_many},
        {"QINIT 100000 " + repeated("DAGGER { ", 20) + "H q" + repeated(" }", 20), too_many},
        // So does a branch or loop around its body.
        {"QINIT 100000 CREG 1 " + repeated("QIF c[0] ", 20) + "H q" + repeated(" QENDIF", 20), too_many},
        {"QINIT 100000 CREG 1 " + repeated("QWHILE c[0] ", 20) + "H q" + repeated(" QENDWHILE", 20), too_many},
        {"QINIT 4000000 H q",
         "runtime_error: BuildQProg | QProgNodeCollector | QINIT 4000000 is larger than the 1000000 one read "
         "supports.\n"},
        {"QINIT 99999999999",
         "runtime_error: BuildQProg | QProgNodeCollector | QINIT 99999999999 is larger than the 1000000 one "
         "read supports.\n"},
    };
    for (const auto& [text, result] : cases) {
        EXPECT_EQ(read_quietly(text), result) << text.substr(0, 80);
    }
}

// Blocks nested deep around a wide register stay within the bound and read in time linear in their
// size: folding moves the inner circuits, and the qubits of a wide circuit are listed without a search
// through every qubit listed before.
TEST(AdversarialInput, DeepBlocksAroundAWideRegisterRead) {
    const std::string daggered = read_quietly("QINIT 50000 " + repeated("DAGGER { ", 15) + "H q" + repeated(" }", 15));
    EXPECT_EQ(daggered.substr(0, 26), "C{H(49999)+ H(49998)+ H(49") << daggered.substr(0, 80);
    EXPECT_EQ(daggered.substr(daggered.size() - 7), " H(0)+}") << daggered.substr(daggered.size() - 80);
    const std::string controlled = read_quietly("QINIT 4000 CONTROL 4000 { H q }");
    EXPECT_EQ(controlled.substr(0, 26), "C{H(0|4000) H(1|4000) H(2|") << controlled.substr(0, 80);
}

// A text holding every statement form, cut after every byte: every prefix reads to a program or a
// documented error.
TEST(AdversarialInput, EveryTruncationEndsWithAProgramOrAnError) {
    const std::string text =
        "QINIT 4\nCREG 4\ninclude \"lib\";\nH q[0],q\nECHO q[0],q[1],(2.5)\nRX q[1],PI/2\nU3 q,(0.1,0.2,0.3)\n"
        "CNOT q[0],q[1]\nCR q[1],q[2],(PI/4)\nCU q[0],q[3],(1,2,3,4)\nTOFFOLI q[0],q[1],q[2]\n"
        "DAGGER { S q[0] T q[1] }\nCONTROL q[3],1 DAGGER H q[0] ENDDAGGER ENDCONTROL\n"
        "QGATE g a,b,(t)\nCNOT a,b\nRZ b,(2*t - 1)\nENDQGATE\ng q[0],q[1],(0.5)\n"
        "MEASURE q[0],c[0]\nQIF c[0],c[1] X q[1] QELSEIF c[2] Y q[2] QELSE Z q[3] QENDIF\n"
        "QWHILE c[3] H q[3] MEASURE q[3],c[3] QENDWHILE\nc[1] = 1\nBARRIER q\nMEASURE q,c\n";
    const std::string whole = read_quietly(text);
    ASSERT_EQ(whole.find("error"), std::string::npos) << whole;
    for (size_t cut = 0; cut < text.size(); ++cut) {
        const std::string result = read_quietly(text.substr(0, cut));
        EXPECT_TRUE(result.rfind("exception: ", 0) != 0) << cut << ": " << result;
    }
}

}  // namespace
