/*
 * Checks the text reader of the intermediate representation by pinning, for each source text, the
 * exact node summary or error string it must produce, and then checks the side output and the
 * QProg built from it. Each ReadCase row is fed to ReaderCorpus, whose one test compares
 * ir_test::read_quietly's result with the row. The five instantiations group the rows by statement
 * kind. The later tests capture standard error and output around ir_test::read or a QProg built
 * from text or a file path, and compare them with fixed strings, so the exact wording of messages
 * is part of what is checked. The last tests build branch, loop and variant nodes by hand and
 * check how QProg's converters treat them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "Core/Compiler/IRTestSupport.h"
#include "Core/QuantumCircuit/QProg.h"

namespace {

using ir_test::read;

// One corpus row: the source text and the exact string read_quietly must return. An empty result
// means no nodes, as for empty input, comments alone or declarations alone.
struct ReadCase {
    const char* text;
    const char* result;  // the node summary, or the error
};

// Google Test finds this overload by argument-dependent lookup, so a failing row is printed
// through print_case_text instead of as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { ir_test::print_case_text(c.text, out); }

class ReaderCorpus : public ::testing::TestWithParam<ReadCase> {};

// The source text is streamed after the comparison so that a failure shows the program even when
// the generated case name is not enough to identify it.
TEST_P(ReaderCorpus, NodesOrError) {
    EXPECT_EQ(ir_test::read_quietly(GetParam().text), GetParam().result) << GetParam().text;
}

// With QINIT 3 then QINIT 1, H q[2] fails the qubit check, so the later declaration sets the
// limit. A negative size and any size above 1000000 are refused at build time. The float 2.0 fails
// in the parser as a CompilerError, not a runtime_error. Without the semicolon after include, the
// reader stops at the literal 2.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ReaderCorpus,
    ::testing::Values(
        ReadCase{"", ""}, ReadCase{"  // only a comment\n/* and another */", ""},
        ReadCase{"QINIT 2\nCREG 2", ""}, ReadCase{"include \"x\";\nQINIT 2 H q[1]", "H(1)"},
        ReadCase{"include \"x\"\nQINIT 2",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir string.It's Integer_Literal (2)\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 3\nQINIT 1\nH q[2]", "runtime_error: too little qubits is allocated"},
        ReadCase{"QINIT -1",
                 "runtime_error: BuildQProg | QINIT -1: a register can't hold a negative number of bits.\n"},
        ReadCase{"CREG -2",
                 "runtime_error: BuildQProg | CREG -2: a register can't hold a negative number of bits.\n"},
        ReadCase{"QINIT 1000001",
                 "runtime_error: BuildQProg | QProgNodeCollector | QINIT 1000001 is larger than the 1000000 "
                 "one read "
                 "supports.\n"},
        ReadCase{"QINIT 2.0",
                 "CompilerError: Expected 'Integer_Literal', got 'FloatLiteral'.\nExpected(int) '116', "
                 "got(int) '117'."}),
    ir_test::CaseName());

// MEASURE q,c pairs qubit i with bit i and needs equal sizes. Without QINIT it yields no nodes.
// q[5] on two qubits still gives M(5->0), but a classical index of 1 or -1 on one bit is refused.
// In BARRIER q,q[2] only the later operand remains, while repeated q[1] is kept twice. A classical
// assignment gives no node. A leading $ is skipped, but a trailing one fails.
INSTANTIATE_TEST_SUITE_P(
    PlainStatements, ReaderCorpus,
    ::testing::Values(
        ReadCase{"QINIT 2 CREG 2 MEASURE q,c", "M(0->0); M(1->1)"},
        ReadCase{"QINIT 2 CREG 3 MEASURE q,c",
                 "runtime_error: Error: For \"MEASURE q c\", qbits' total num should be same as cbits'. "
                 "Here, they are "
                 "different."},
        ReadCase{"MEASURE q,c", ""}, ReadCase{"QINIT 2 CREG 1 MEASURE q[5],c[0]", "M(5->0)"},
        ReadCase{"QINIT 2 CREG 1 MEASURE q[0],c[1]",
                 "runtime_error: add_measure_literal too little cbits is allocated"},
        ReadCase{"QINIT 2 CREG 1 MEASURE q[0],c[-1]",
                 "runtime_error: add_measure_literal too little cbits is allocated"},
        ReadCase{"QINIT 3 BARRIER q", "BARRIER(0,1,2)"}, ReadCase{"BARRIER q", "BARRIER()"},
        ReadCase{"QINIT 3 BARRIER q[1],q[1]", "BARRIER(1,1)"},
        ReadCase{"QINIT 3 BARRIER q,q[2]", "BARRIER(2)"},
        ReadCase{"QINIT 3 BARRIER q[-1]", "runtime_error: too little qubits is allocated"},
        ReadCase{"CREG 1 c[0] = 1/0",
                 "runtime_error: Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.\n"},
        ReadCase{"CREG 1 c[0] = 2 QINIT 1 X q[0]", "X(0)"},
        ReadCase{"QINIT 1 RESET q",
                 "UnsupportedInputError: Compiler | BuildQProg | QProgNodeCollector | add_reset_literal | "
                 "Warrnig: The Reset "
                 "operation will be ok in future.Now, it doesn't work.Exit.\n"},
        ReadCase{"foo q[0]",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's Identifier (foo)\n\t<Result> Exit.\n"},
        ReadCase{"tamrelir",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's tamrelir\n\t<Result> Exit.\n"},
        ReadCase{"NOT q[0]",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's NOT\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 1 H q[0]\nENDDAGGER",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's ENDDAGGER\n\t<Result> Exit.\n"},
        ReadCase{"}",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir string.It's }\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 1 // do 2 things\nH q[0] // i 5", "H(0)"}, ReadCase{"$QINIT 1 H q[0]", "H(0)"},
        ReadCase{"QINIT 1 H q[0] $",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's None\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 2\nH q[0;",
                 "CompilerError: Expected ']', got ';'.\nExpected(int) '55', got(int) '61'."}),
    ir_test::CaseName());

// A whole register expands to one node per qubit in index order, so H q[1],q gives H(1) and then
// H(0), H(1), H(2). The whole register is refused when it is not the last operand. Spacing
// matters: q[2 - 1] evaluates to 1 and reaches the same-qubit check, while q[2-1] fails in the
// parser at the Integer_Literal. RX takes a bare PI/2, but ECHO and U2 need parentheses around
// their parameters. CR reads as CP and TOFFOLI as X(2|0,1). An identifier with no value is refused
// as a parameter.
INSTANTIATE_TEST_SUITE_P(
    GateStatements, ReaderCorpus,
    ::testing::Values(
        ReadCase{"QINIT 3 H q", "H(0); H(1); H(2)"}, ReadCase{"H q", ""},
        ReadCase{"QINIT 3 H q[1],q", "H(1); H(0); H(1); H(2)"},
        ReadCase{"QINIT 3 H q,q[1]",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's ,\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 1 H q[0],q[0]", "H(0); H(0)"},
        ReadCase{"QINIT 2 CNOT q[0],q[0]",
                 "runtime_error: parse_double_gate_without_parameter: qbit idxs of double gate should be "
                 "different. "
                 "Here, there are same.Exit."},
        ReadCase{"QINIT 3 CNOT q[1],q[2 - 1]",
                 "runtime_error: parse_double_gate_without_parameter: qbit idxs of double gate should be "
                 "different. "
                 "Here, there are same.Exit."},
        ReadCase{"QINIT 3 CNOT q[1],q[2-1]",
                 "CompilerError: Expected ']', got 'Integer_Literal'.\nExpected(int) '55', got(int) '116'."},
        ReadCase{"QINIT 2 ECHO q[0]", "ECHO(0)[0]"},
        ReadCase{"QINIT 2 ECHO q[0],q[1],(2.5)", "ECHO(0)[2.5]; ECHO(1)[2.5]"},
        ReadCase{"QINIT 2 ECHO q[0],2.5",
                 "CompilerError: Expected '(', got 'FloatLiteral'.\nExpected(int) '58', got(int) '117'."},
        ReadCase{"QINIT 1 RX q[0],PI/2 RX q[0],(PI/2)", "RX(0)[1.570796326795]; RX(0)[1.570796326795]"},
        ReadCase{"QINIT 1 RX q[0],(PI)/2",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's /\n\t<Result> Exit.\n"},
        ReadCase{"QINIT 2 RX q,(0.25)", "RX(0)[0.25]; RX(1)[0.25]"},
        ReadCase{"QINIT 1 U2 q[0],0.1,0.2",
                 "CompilerError: Expected '(', got 'FloatLiteral'.\nExpected(int) '58', got(int) '117'."},
        ReadCase{"QINIT 2 U3 q,(0.5,0.25,2)", "U3(0)[0.5,0.25,2]; U3(1)[0.5,0.25,2]"},
        ReadCase{"QINIT 1 RPHI q[0],(0.5,2) RPhi q[0],(0.5,2)", "RPHI(0)[0.5,2]; RPHI(0)[0.5,2]"},
        ReadCase{"QINIT 2 CR q[0],q[0],(1",
                 "runtime_error: qbit idxs of double gate should be different. Here, there are same.Exit."},
        ReadCase{"QINIT 2 CR q[0],q[1],(0.5) CP q[1],q[0],(0.25)", "CP(0,1)[0.5]; CP(1,0)[0.25]"},
        ReadCase{"QINIT 2 CRX q[0],q[1],(0.5)", "RX(1|0)[0.5]"},
        ReadCase{"QINIT 2 CU q[0],q[1],(1,2,3,4)", "CU(0,1)[1,2,3,4]"},
        ReadCase{"QINIT 3 TOFFOLI q[0],q[1],q[0]",
                 "runtime_error: qbit idxs of triple gate should be different. Here, there are same."},
        ReadCase{"QINIT 3 TOFFOLI q[0],q[1],q[2]", "X(2|0,1)"},
        ReadCase{"QINIT 2 CNOT q,q[1]",
                 "CompilerError: Expected '[', got ','.\nExpected(int) '54', got(int) '64'."},
        ReadCase{"QINIT 2 ISWAPTHETA q[0],q[1],(0.5)",
                 "runtime_error: BuildQProg | QProgNodeCollector | add_qgate |ISWAPTHETA is not supported by "
                 "QGate. "
                 "exit.\n"},
        ReadCase{"QINIT 3 H q[5]", "runtime_error: too little qubits is allocated"},
        ReadCase{"QINIT 3 H q[-1]", "runtime_error: too little qubits is allocated"},
        ReadCase{"QINIT 3 RX q[~0],(1)", "runtime_error: too little qubits is allocated"},
        ReadCase{
            "QINIT 1 IDLE q[0],(-1)",
            "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgateGate IDLE: "
            "invalid duration -1."},
        ReadCase{"QINIT 1 RX q[0],(theta)", "UnsupportedInputError: Error: <Pos>:IdentifierExpression getFP"},
        ReadCase{"QINIT 1 RX q[0],(c)", "CompilerError: Expected expression, got c."}),
    ir_test::CaseName());

// DAGGER reverses its body and marks each gate +, so H q[0] T q[1] becomes T(1)+ H(0)+. The body
// is closed either by ENDDAGGER or by braces, never by a mix. Repeated CONTROL qubits collapse and
// are sorted, so q[3],q[1],q[3] gives 0|1,3. A bare 1 counts as index 1, and q[5] beyond QINIT 3
// is accepted. A control equal to the target is refused, and so is a MEASURE inside DAGGER.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReaderCorpus,
    ::testing::Values(
        ReadCase{"QINIT 2 DAGGER H q[0] T q[1] ENDDAGGER", "C{T(1)+ H(0)+}"},
        ReadCase{"QINIT 2 DAGGER { H q[0] T q[1] }", "C{T(1)+ H(0)+}"},
        ReadCase{"DAGGER ENDDAGGER DAGGER { } CONTROL q[1] ENDCONTROL", "C{}; C{}; C{}"},
        ReadCase{"QINIT 1 CONTROL q[3],q[1],q[3] X q[0] ENDCONTROL", "C{X(0|1,3)}"},
        ReadCase{"QINIT 1 CONTROL 1,q[2] { X q[0] }", "C{X(0|1,2)}"},
        ReadCase{"QINIT 1 CONTROL q[0] H q[0] ENDCONTROL",
                 "runtime_error: You have set an illegal control qubit 0."},
        ReadCase{"QINIT 1 CONTROL q H q[0] ENDCONTROL",
                 "CompilerError: Expected '[', got 'H'.\nExpected(int) '54', got(int) '137'."},
        ReadCase{"QINIT 1 CONTROL H q[0] ENDCONTROL", "CompilerError: Expected expression, got H."},
        ReadCase{
            "QINIT 1 CREG 1 DAGGER MEASURE q[0],c[0] ENDDAGGER",
            "runtime_error: Error: \n\t<Code Pos> QProgNodeCollector\n\t<Note>Now shouldn't add QMeasure to "
            "QCircuit.\n"},
        ReadCase{"QINIT 2 DAGGER H q ENDDAGGER", "C{H(1)+ H(0)+}"},
        ReadCase{"QINIT 3 CONTROL q[2] DAGGER H q[0] ENDDAGGER ENDCONTROL", "C{H(0|2)+}"},
        ReadCase{"QINIT 1 DAGGER H q[0]",
                 "runtime_error: Error: IRQProgNodeCollectorParser::parse_dagger_statement."},
        ReadCase{"QINIT 1 DAGGER { H q[0]",
                 "CompilerError: Expected '}', got 'EOF'.\nExpected(int) '57', got(int) '62'."},
        ReadCase{"QINIT 1 DAGGER { H q[0] ENDDAGGER }",
                 "CompilerError: Expected '}', got 'ENDDAGGER'.\nExpected(int) '57', got(int) '176'."},
        ReadCase{"QINIT 1 DAGGER H q[0] }",
                 "runtime_error: Error: IRQProgNodeCollectorParser::parse_dagger_statement."},
        ReadCase{"QINIT 1 CONTROL q[1] H q[0] QENDIF",
                 "CompilerError: Expected 'ENDCONTROL', got 'QENDIF'.\nExpected(int) '178', got(int) '182'."},
        ReadCase{"QINIT 3 CONTROL q[5] X q[0] ENDCONTROL", "C{X(0|5)}"}),
    ir_test::CaseName());

// QIF keeps the order and repeats of its classical bits, and a bare c adds none: c[0], c, c[1]
// gives [0,1] and QIF c gives []. The c register is refused when it comes before a c[…] operand.
// In the summary, QELSEIF arms print as ARM3 and QELSE as ARM2. A second QELSE, a mismatched
// closer or EOF fails at the expected closer. A QIF inside CONTROL is refused with the measurement
// message.
INSTANTIATE_TEST_SUITE_P(
    BranchesAndLoops, ReaderCorpus,
    ::testing::Values(
        ReadCase{"QINIT 1 QIF c[0] H q[0] QENDIF", "IF1[0]{H(0)}"},
        ReadCase{"QIF c[2],c[0],c[2] QENDIF QIF c[0], c, c[1] QENDIF QIF c[1+1] QENDIF QIF c QENDIF",
                 "IF1[2,0,2]{}; IF1[0,1]{}; IF1[2]{}; IF1[]{}"},
        ReadCase{"QIF c, c[1] QENDIF",
                 "runtime_error: Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid "
                 "tamrelir "
                 "string.It's ,\n\t<Result> Exit.\n"},
        ReadCase{"QWHILE c[0] QENDWHILE", "WHILE[0]{}"},
        ReadCase{"QINIT 2 QIF c[0] X q[1] QELSEIF c[1] Y q[1] QELSEIF c[2] Z q[1] QELSE H q[1] QENDIF",
                 "IF1[0]{X(1)} ARM3[1]{Y(1)} ARM3[2]{Z(1)} ARM2[]{H(1)}"},
        ReadCase{"QINIT 3 CREG 3 QIF c[0] H q MEASURE q,c QENDIF",
                 "IF1[0]{H(0); H(1); H(2); M(0->0); M(1->1); M(2->2)}"},
        ReadCase{"QINIT 2 X q[1] QIF c[0] c[1] = 1 QENDIF", "X(1); IF1[0]{}"},
        ReadCase{"QINIT 2 QIF c[0] X q[0] QELSE QWHILE c[1] QIF c[2] H q[1] QENDIF Y q[0] QENDWHILE QENDIF",
                 "IF1[0]{X(0)} ARM2[]{WHILE[1]{IF1[2]{H(1)}; Y(0)}}"},
        ReadCase{"QINIT 1 QIF c[0] DAGGER H q[0] ENDDAGGER QENDIF", "IF1[0]{C{H(0)+}}"},
        ReadCase{"QIF c[0] QELSE QELSE QENDIF",
                 "CompilerError: Expected 'QENDIF', got 'QELSE'.\nExpected(int) '182', got(int) '181'."},
        ReadCase{"QINIT 1 QWHILE c[0] H q[0] QENDIF",
                 "CompilerError: Expected 'QENDWHILE', got 'QENDIF'.\nExpected(int) '184', got(int) '182'."},
        ReadCase{"QINIT 1 QIF c[0] H q[0]",
                 "CompilerError: Expected 'QENDIF', got 'EOF'.\nExpected(int) '182', got(int) '62'."},
        ReadCase{"QIF q[0]", "CompilerError: Expected 'c', got 'q'.\nExpected(int) '132', got(int) '131'."},
        ReadCase{"QIF c[0], q[1]",
                 "CompilerError: Expected 'c', got 'q'.\nExpected(int) '132', got(int) '131'."},
        ReadCase{
            "QINIT 1 CONTROL q[1] QIF c[0] QENDIF ENDCONTROL",
            "runtime_error: Error: \n\t<Code Pos> QProgNodeCollector\n\t<Note>Now shouldn't add QMeasure to "
            "QCircuit.\n"}),
    ir_test::CaseName());

TEST(Reader, SyntaxErrorLineNamesTheOffendingTokensPosition) {
    testing::internal::CaptureStderr();
    read("QINIT 2\nH q[0;");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error at line 2, column 6: Expected ']', got ';'.\nExpected(int) '55', got(int) '61'.\n");
    // Capture is started again because GetCapturedStderr ends the capture that was running.
    testing::internal::CaptureStderr();
    read("QINIT 2\nDAGGER {\nH q[0]");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error at line 3, column 7: Expected '}', got 'EOF'.\nExpected(int) '57', got(int) '62'.\n");
}

// The message matches the corpus row for "foo" without the "runtime_error: " prefix, so the reader
// writes the same text it throws.
TEST(Reader, InvalidStatementIsWrittenToStandardError) {
    testing::internal::CaptureStderr();
    read("foo");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid tamrelir string.It's "
        "Identifier (foo)\n\t<Result> Exit.\n");
}

// Programs from text and file, and what the converters make of branch and loop nodes.
TEST(ProgramFromText, EmptyResultsAreRefused) {
    // The false flag passes the string as program text. Each of these texts yields no nodes, and
    // the constructor refuses to leave an empty program.
    for (const char* text : {"", "QINIT 2\nCREG 2", "// nothing\n"}) {
        EXPECT_EQ(ir_test::outcome([&] { Vantor3::QProg(text, false); }),
                  "runtime_error: Constructed a empty QProg object.\n");
    }
    // With true the string is a path. A missing file ends in the same empty-program error, while a
    // directory names its reason, as the test at 317 shows.
    EXPECT_EQ(ir_test::outcome([] { Vantor3::QProg("/nonexistent/dir/prog.ir", true); }),
              "runtime_error: Constructed a empty QProg object.\n");
}

// A misspelt name or a RESET ends the read with an error the caller catches as a std::exception, after
// the lines the reader writes for them; the process goes on.
TEST(ProgramFromText, NamesWithoutValueAndResetsAreStandardExceptions) {
    // message is the expected what() text; out and err are the expected standard output and error.
    struct Case {
        const char* text;
        const char* message;
        const char* out;
        const char* err;
    };
    // For RESET, the exception text and the standard error output are the same string.
    const char* const reset =
        "Compiler | BuildQProg | QProgNodeCollector | add_reset_literal | Warrnig: The Reset "
        "operation will be ok in future.Now, it doesn't work.Exit.\n";
    // Unknown identifiers write their diagnostics to standard output and leave standard error
    // empty. RESET does the reverse.
    const Case cases[] = {
        {"QINIT 1\nRX q[0],(theta)\n", "Error: <Pos>:IdentifierExpression getFP",
         "current identifier:theta\nError: <Pos>:Statement >IdentifierExpression > getFP\n", ""},
        {"QINIT 2\nCREG 1\nH q[0]\nMEASURE q[pi],c[0]\n", "Error: <Pos>:IdentifierExpression getUInt",
         "current identifier:pi\nError: <Pos>:Statement >IdentifierExpression > getUInt\n", ""},
        {"QINIT 2\nRESET q[1]\n", reset, "", reset},
    };
    // Both streams are captured before construction and read after the try block, so a throwing
    // case still has its output checked and the captures are always ended.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string caught;
        try {
            // The temporary is discarded, so only the exception and the captured output are
            // checked.
            Vantor3::QProg(std::string(c.text), false);
        } catch (const std::exception& error) {
            caught = error.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
        EXPECT_EQ(caught, c.message) << c.text;
    }
}

TEST(ProgramFromText, FileAndTextReadAlike) {
    // The file lives in Google Test's temporary directory and is rewritten for each text.
    const std::string path = testing::TempDir() + "/vantor3_ir_reader_test.ir";
    const std::string lines[] = {
        "QINIT 5\nCREG 1\nH q[0]\nMEASURE q[0],c[0]\n",
        // Line ends of two bytes, no line end after the last statement, blank lines and a comment.
        "QINIT 3\r\nCREG 2\r\n\r\nCNOT q[0],q[2]\r\n// i 1\r\nRX q[1],(0.5)\r\nMEASURE q[2],c[1]",
        "QINIT 2\nCREG 1\nDAGGER\nU3 q[1],(0.1,-0.2,PI/4)\nENDDAGGER\nQIF c[0]\nX q[0]\nQENDIF",
    };
    for (const std::string& text : lines) {
        {
            std::ofstream file(path, std::ios::binary);
            file << text;
        }
        const Vantor3::QProg from_file(path, true);
        // The file is deleted right after it is read, before the text form is built.
        std::remove(path.c_str());
        const Vantor3::QProg from_text(text, false);
        // The written text and the operation count must agree between the file and text readings.
        EXPECT_EQ(from_text.tamrelir(8), from_file.tamrelir(8)) << text;
        EXPECT_EQ(from_text.operation_list().size(), from_file.operation_list().size()) << text;
    }
    const Vantor3::QProg first(lines[0], false);
    // The source declares QINIT 5, but only q[0] is used, so the written text declares one qubit
    // and qubits() lists just 0.
    EXPECT_EQ(first.tamrelir(8), "QINIT 1\nCREG 1\nH q[0]\nMEASURE q[0],c[0]\n");
    EXPECT_EQ(first.qubits(), std::vector<size_t>{0});
    EXPECT_FALSE(first.control_flow());
}

TEST(ProgramFromText, FileThatFailsWhileReadIsRefusedWithTheReason) {
    const std::string directory = testing::TempDir();
    // The message names the path and ends with the system's reason for the failed read.
    EXPECT_EQ(ir_test::outcome([&] { Vantor3::QProg(directory, true); }),
              "runtime_error: Cannot read the TamrelIR file '" + directory + "': Is a directory");
}

// CREG 1 with QWHILE c[2] is accepted. The nesting runs from the program to the loop node, then
// its body, then the branch, and each level reports control flow.
TEST(ProgramFromText, BranchesBecomeBranchProgramsWithControlFlow) {
    const Vantor3::QProg prog("QINIT 2 CREG 1 QWHILE c[2] QIF c[0] X q[0] QELSE Y q[0] QENDIF QENDWHILE",
                              false);
    EXPECT_TRUE(prog.control_flow());
    const auto& loop = std::get<Vantor3::QProg>(prog.operation_list().at(0));
    EXPECT_EQ(loop.prog_type(), Vantor3::QProgType::QWHILE);
    EXPECT_TRUE(loop.control_flow());
    const auto& body = std::get<Vantor3::QProg>(loop.operation_list().at(0));
    EXPECT_TRUE(body.control_flow());
    const auto& branch = std::get<Vantor3::QProg>(body.operation_list().at(0));
    EXPECT_EQ(branch.branch_exps().size(), 2u);
    // The QIF arm and the QELSE arm make two expressions, and the QELSE one is unconditional.
    EXPECT_TRUE(branch.branch_exps()[1].unconditional());
    EXPECT_EQ(prog.tamrelir(2),
              "QINIT 1\nCREG 1\nQWHILE c[2]\nQIF c[0]\nX q[0]\nQELSE\nY q[0]\nQENDIF\nQENDWHILE\n");
    // The two arms list the same bits in a different order, and they are still refused as the same
    // condition.
    EXPECT_EQ(ir_test::outcome([] { Vantor3::QProg("QIF c[1],c[0] QELSEIF c[0],c[1] QENDIF", false); }),
              "runtime_error: Shouldn't use same CBitConditionExpression");
}

TEST(ProgramFromText, ConvertersOfHandBuiltNodes) {
    Vantor3::QProg prog;
    auto other_kind = std::make_shared<Vantor3::QIFNode>();
    // A branch kind of 3 converts to a QIF program with no branch expressions.
    other_kind->branch_kind = 3;
    const Vantor3::QProg empty_branch = prog.from_qprog_qifnode(other_kind);
    EXPECT_EQ(empty_branch.prog_type(), Vantor3::QProgType::QIF);
    EXPECT_TRUE(empty_branch.branch_exps().empty());
    std::vector<Vantor3::QProgNodeVariant> nodes(1);
    // Its conversion to QGate throws an int, so emplace has already destroyed the old value and
    // leaves the variant valueless_by_exception.
    struct Thrower {
        operator Vantor3::QGate() const { throw 1; }
    };
    try {
        nodes[0].emplace<Vantor3::QGate>(Thrower{});
    } catch (int) {
    }
    ASSERT_TRUE(nodes[0].valueless_by_exception());
    // A valueless node makes from_qprog_nodes throw a runtime_error naming itself instead of
    // reading the variant.
    EXPECT_EQ(ir_test::outcome([&] { prog.from_qprog_nodes(nodes); }),
              "runtime_error: QProg::from_qprog_nodes");
}

}  // namespace
