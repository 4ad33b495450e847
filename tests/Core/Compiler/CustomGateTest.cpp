/*
 * Program text with QGATE definitions and calls is read, and either the resulting node list or the
 * exact error text is checked. A parameterized corpus covers call syntax, parameter-count
 * mismatches, name conflicts, redefinition and substitution of parameter names by values. Separate
 * tests pin the description printed for nested calls, the refusal of recursion, the node-count
 * bound reached by doubling calls, and the nesting-depth bound.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Core/Compiler/IRTestSupport.h"

namespace {

using ir_test::read;

// result is either a node listing such as "CNOT(0,1); RZ(1)[1]", with qubits in parentheses and
// angles in brackets, or an exception type followed by its message.
struct ReadCase {
    const char* text;
    const char* result;
};

// This lets the test framework print a failing case through the shared case-text helper.
void PrintTo(const ReadCase& c, std::ostream* out) { ir_test::print_case_text(c.text, out); }

class CustomGateCorpus : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CustomGateCorpus, NodesOrError) {
    EXPECT_EQ(ir_test::read_quietly(GetParam().text), GetParam().result) << GetParam().text;
}

// The macro defines a two-qubit, one-parameter gate whose middle RZ takes 2*theta. A call with
// (0.5) therefore yields RZ(1)[1], and (-0.5) yields RZ(1)[-1].
#define RZZ2 "QGATE rzz2 a,b,(theta)\nCNOT a,b\nRZ b,(2*theta)\nCNOT a,b\nENDQGATE\n"

// The rzz2 cases accept a whole register "q" as both qubits, and accept parameters without the
// comma. They refuse wrong qubit or parameter counts, a repeated qubit, and q[2] under QINIT 2.
// Among the other cases, a definition with repeated qubit names a,a maps a to the second qubit, a
// later definition of g replaces an earlier one, and a quoted name calls the gate. Built-in names
// cannot be redefined, and operations inside a body are checked for arity and known names.
INSTANTIATE_TEST_SUITE_P(
    DefinitionsAndCalls, CustomGateCorpus,
    ::testing::Values(
        ReadCase{"QINIT 2 " RZZ2 "rzz2 q[0],q[1],(0.5)", "CNOT(0,1); RZ(1)[1]; CNOT(0,1)"},
        ReadCase{"QINIT 2 " RZZ2 "rzz2 q,(0.5)", "CNOT(0,1); RZ(1)[1]; CNOT(0,1)"},
        ReadCase{"QINIT 2 " RZZ2 "rzz2 q[0],q[1] (0.5)", "CNOT(0,1); RZ(1)[1]; CNOT(0,1)"},
        ReadCase{
            "QINIT 2 " RZZ2 "rzz2 q[0],(0.5)",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_statement | Qubit parameter "
            "count of rzz2 (i.e. Custom gate) mismatch.\n"},
        ReadCase{
            "QINIT 2 " RZZ2 "rzz2 q[0],q[1]",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_statement | Gate parameter "
            "count of rzz2 (i.e. Custom gate) mismatch.\n"},
        ReadCase{
            "QINIT 2 " RZZ2 "rzz2 q[0],q[1],(0.5,1)",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_statement | Gate parameter "
            "count of rzz2 (i.e. Custom gate) mismatch.\n"},
        ReadCase{"QINIT 2 " RZZ2 "rzz2 q[0],q[1],(-0.5)", "CNOT(0,1); RZ(1)[-1]; CNOT(0,1)"},
        ReadCase{
            "QINIT 2 " RZZ2 "rzz2 q[0],q[0],(0.5)",
            "runtime_error: BuildQProg | QProgNodeCollector | add_qgate | failed to create qgateGate CNOT: "
            "target qubit 0 given twice."},
        ReadCase{"QINIT 2 " RZZ2 "rzz2 q[0],q[2],(0.5)", "runtime_error: too little qubits is allocated"},
        ReadCase{"QINIT 1 QGATE g a ENDQGATE g q[0] H q[0]", "H(0)"},
        ReadCase{"QINIT 1 QGATE g a H a ENDQGATE g q[0],()", "CompilerError: Expected expression, got )."},
        ReadCase{"QGATE cx a,b ENDQGATE",
                 "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_definition | cx (i.e. Custom "
                 "gate) "
                 "conflict with built-in gates supported by TamrelIR.\n"},
        ReadCase{"QINIT 2 QGATE cr a,b CNOT a,b ENDQGATE QGATE barrier a ENDQGATE cr q[0],q[1]", "CNOT(0,1)"},
        ReadCase{"QGATE H a ENDQGATE",
                 "CompilerError: Expected 'Identifier', got 'H'.\nExpected(int) '113', got(int) '137'."},
        ReadCase{"QINIT 2 QGATE g a,b (t)\nRX b,(t)\nENDQGATE g q[1],q[0],(1)", "RX(0)[1]"},
        ReadCase{"QINIT 2 QGATE g a,a\nH a\nENDQGATE g q[0],q[1]", "H(1)"},
        ReadCase{"QGATE g\nH a\nENDQGATE",
                 "CompilerError: Expected 'Identifier', got 'H'.\nExpected(int) '113', got(int) '137'."},
        ReadCase{
            "QGATE g a RX a,theta ENDQGATE",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | RX expects 1 qubit "
            "parameter(s), but got 2.\n"},
        ReadCase{"QGATE g a,b CNOT a,a ENDQGATE",
                 "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | CNOT qubit "
                 "parameters "
                 "should be different.\n"},
        ReadCase{
            "QGATE g a,(x) H a,(x) ENDQGATE",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | H expects 0 gate "
            "parameter(s), but got 1.\n"},
        ReadCase{"QINIT 1 QGATE g a,(x) ECHO a,(x) ENDQGATE g q[0],(2)", "ECHO(0)[2]"},
        ReadCase{
            "QGATE g a,(x,y) ECHO a,(x,y) ENDQGATE",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | ECHO expects 0 gate "
            "parameter(s), but got 2.\n"},
        ReadCase{"QGATE g a NOT a ENDQGATE",
                 "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | NOT is not a "
                 "built-in "
                 "gate or an existed QGATE supported by TamrelIR.\n"},
        ReadCase{"QGATE g a H a",
                 "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | EOF is not a "
                 "built-in gate "
                 "or an existed QGATE supported by TamrelIR.\n"},
        ReadCase{
            "QGATE g a H b ENDQGATE",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | b is not a qubit "
            "parameter of g (i.e. Custom gate).\n"},
        ReadCase{"QGATE g a,(t) RX a,(t",
                 "CompilerError: Expected ')', got 'EOF'.\nExpected(int) '59', got(int) '62'."},
        ReadCase{
            "QGATE g a,(t) RX a,((t+1)*2) ENDQGATE",
            "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_operations | * is not a built-in "
            "gate or an existed QGATE supported by TamrelIR.\n"},
        ReadCase{"QINIT 1 QGATE g a,(t) RX a,(tt) ENDQGATE g q[0],(1)",
                 "UnsupportedInputError: Error: <Pos>:IdentifierExpression getFP"},
        ReadCase{"QINIT 2 QGATE g a,b ISWAPTHETA a,b,(1) ENDQGATE g q[0],q[1]",
                 "runtime_error: BuildQProg | QProgNodeCollector | add_qgate |ISWAPTHETA is not supported by "
                 "QGate. "
                 "exit.\n"},
        ReadCase{"QINIT 1 QGATE g a,(t) RPHI a,(t,2*t) ENDQGATE g q[0],(0.5)", "RPHI(0)[0.5,1]"},
        ReadCase{"QINIT 1 QGATE g a H a ENDQGATE QGATE g a X a ENDQGATE g q[0]", "X(0)"},
        ReadCase{"QINIT 1 QGATE g a H a ENDQGATE 'g' q[0]", "H(0)"},
        ReadCase{"QINIT 1 DAGGER QGATE g a S a ENDQGATE g q[0] ENDDAGGER g q[0]", "C{S(0)+}; S(0)"}),
    ir_test::CaseName());

// The parameter texts: whole names replaced by their values, with a blank between tokens, and nothing may
// follow the expression.
INSTANTIATE_TEST_SUITE_P(
    Substitution, CustomGateCorpus,
    ::testing::Values(
        ReadCase{"QINIT 1 QGATE g a,(t,t2) RX a,(t2*t) ENDQGATE g q[0],(0.5,3)", "RX(0)[1.5]"},
        ReadCase{"QINIT 1 QGATE g a,(e) RX a,(e*2) ENDQGATE g q[0],(0.00001)",
                 "RX(0)[2.0000000000000002e-05]"},
        ReadCase{"QINIT 1 QGATE g a,(n,inf) RX a,(n+inf) ENDQGATE g q[0],(1,2)", "RX(0)[3]"},
        ReadCase{"QINIT 1 QGATE g a,(theta) RX a,(theta - 1) ENDQGATE g q[0],(0.5)", "RX(0)[-0.5]"},
        ReadCase{"QINIT 1 QGATE g a,(theta) RX a,(1-theta) ENDQGATE g q[0],(0.25)", "RX(0)[0.75]"},
        ReadCase{
            "QINIT 1 QGATE g a,(theta) RX a,(theta-1) ENDQGATE g q[0],(0.25)",
            "CompilerError: Expected 'EOF', got 'Integer_Literal'.\nExpected(int) '62', got(int) '116'."},
        ReadCase{"QINIT 1 QGATE g a,(theta) RX a,(-theta^2) ENDQGATE g q[0],(-3)", "RX(0)[-9]"},
        ReadCase{"QINIT 1 QGATE g a,(t) RX a,(t) ENDQGATE g q[0],(2^2000)",
                 "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_statement | the value "
                 "of t of "
                 "g (i.e. Custom gate) is not finite.\n"}),
    ir_test::CaseName());

// outer passes y*0.5 = 0.5 to inner on b = q[1], and the printed description shows those
// substituted values. Calling inner at top level prints nothing. Redefining inner with two qubits
// after outer is defined makes outer's nested call fail, so nested calls are checked against the
// definition in force when outer is called.
TEST(CustomGates, NestedCallsDescribeTheInnerGateOnStandardOutput) {
    const std::string text =
        "QINIT 2\nQGATE inner a,(x)\nRX a,(x)\nENDQGATE\nQGATE outer a,b,(y)\ninner b,(y*0.5)\nCNOT a,b\n"
        "ENDQGATE\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(text + "outer q[0],q[1],(1)"), "RX(1)[0.5]; CNOT(0,1)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Custom Gate: inner\nQbit Params: a=1\nGate Params: x=0.5\n\nGate Operations: \n\tRX 1,0.5,\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(text + "inner q[0],(1)"), "RX(0)[1]");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(text + "QGATE inner a,b\nH a\nENDQGATE\nouter q[0],q[1],(1)"),
              "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_nesting | Qubit parameter "
              "count of "
              "inner (i.e. Custom gate) mismatch.\n");
    // The output of the failed read is discarded.
    testing::internal::GetCapturedStdout();
}

// Once g is redefined to call g, the call inside its body resolves to the new g and is refused as
// recursion rather than expanded forever.
TEST(CustomGates, RecursionThroughRedefinitionIsRefused) {
    EXPECT_EQ(read("QINIT 1 QGATE g a H a ENDQGATE QGATE g a g a ENDQGATE g q[0]"),
              "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_nesting | g (i.e. Custom "
              "gate) is "
              "called recursively.\n");
}

// Each level calls the previous one twice, so g40 would expand to 2^40 H gates. Level 20 alone
// gives 1,048,576, already over the 1,000,000-node bound. The time limit requires the refusal to
// come without building those nodes.
TEST(CustomGates, DoublingAtEveryLevelEndsWithTheNodeBoundAtOnce) {
    std::string text = "QINIT 1 QGATE g0 a H a ENDQGATE\n";
    for (int level = 1; level <= 40; ++level) {
        const std::string previous = std::string("g").append(std::to_string(level - 1));
        text.append("QGATE g").append(std::to_string(level)).append(" a ");
        text.append(previous).append(" a ").append(previous).append(" a ENDQGATE\n");
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        read(text + "g40 q[0]"),
        "runtime_error: BuildQProg | QProgNodeCollector | the program would hold more than 1000000 nodes, "
        "more than one read makes.\n");
    // The one-second limit is what separates refusing early from expanding first and failing
    // later.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Each level calls only the one below, so g501 reaches g0 through 501 nested calls. The reported
// error names g0 and the 500-level bound, while g499 stays within the bound and yields a single H.
TEST(CustomGates, NestingDeeperThanTheBoundIsRefused) {
    std::string text = "QINIT 1 QGATE g0 a H a ENDQGATE\n";
    for (int level = 1; level <= 501; ++level) {
        text.append("QGATE g")
            .append(std::to_string(level))
            .append(" a g")
            .append(std::to_string(level - 1))
            .append(" a ENDQGATE\n");
    }
    // Nested calls print descriptions of inner gates, so output is captured around both reads and
    // discarded.
    testing::internal::CaptureStdout();
    EXPECT_EQ(
        read(text + "g501 q[0]"),
        "runtime_error: IRQProgNodeCollectorParser | parse_custom_gate_call_nesting | g0 (i.e. Custom gate) "
        "nests custom gates deeper than 500 levels.\n");
    EXPECT_EQ(read(text + "g499 q[0]"), "H(0)");
    testing::internal::GetCapturedStdout();
}

}  // namespace
