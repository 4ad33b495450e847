/*
 * The expression grammar and evaluation are tested. A table checks each text's tree, in
 * s-expression form, and the token where parsing stops, for both the standalone expression parser
 * and the statement parser. A second table checks exact CompilerError messages, which must also
 * reach standard error. Further tests check the 500-level nesting bound and value getters over
 * parsed trees. Others build nodes by hand to reach operator codes the grammar never builds, and
 * check identifiers, lists, and measure and declaration expressions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Compiler/IRTestSupport.h"

namespace {

using namespace CompilerParser;
using ir_test::ExpressionReader;
using ir_test::outcome;
using ir_test::sexpr;

// tree is the s-expression of the parsed expression. left_current is checked against the parser's
// current token after parsing ends.
struct GrammarCase {
    const char* text;
    const char* tree;
    const char* left_current;  // the kind text of the token the expression stops at
};

// The printed case name shows only the text, not the expected tree.
void PrintTo(const GrammarCase& c, std::ostream* out) { ir_test::print_case_text(c.text, out); }

class Grammar : public ::testing::TestWithParam<GrammarCase> {};

// Both parser classes read the same tree and stop at the same token.
TEST_P(Grammar, TreeAndStoppingToken) {
    // Both parsers start from the same text, so they must agree on the tree and the stopping
    // token.
    const GrammarCase& c = GetParam();
    ExpressionReader reader(c.text);
    const auto tree = reader.parser->parseExpression();
    EXPECT_EQ(sexpr(tree), c.tree);
    EXPECT_EQ(reader.parser->current().kindToString(reader.parser->current().kind, ir_test::kind_text()),
              c.left_current);
    // The two scan calls must leave this parser at the expression's first token. The tree
    // comparison below fails otherwise.
    CompilerTamrelIR::IRQProgNodeCollectorParser statements(ir_test::scanner_of(c.text), ir_test::kind_text(),
                                                            nullptr, false);
    statements.scan();
    statements.scan();
    EXPECT_EQ(sexpr(statements.parseExpression()), c.tree);
    EXPECT_EQ(statements.current().kind, reader.parser->current().kind);
}

// '<' binds tighter than '+', so "a + b < d" reads as (+ a (< b d)). '^' groups to the left.
// "-2^2" fuses the sign into the literal, while "- 2^2" negates the power. "PI-1" and "2-1" stop
// at an integer literal because "-1" is read as one token. Operators the grammar lacks, such as %,
// ** and &&, end the expression. The words IntegerLiteral and FloatLiteral parse as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Grammar,
    ::testing::Values(
        GrammarCase{"1+2*3", "(+ 1 (* 2 3))", "EOF"}, GrammarCase{"(1+2)*3", "(* (+ 1 2) 3)", "EOF"},
        GrammarCase{"((x))", "x", "EOF"}, GrammarCase{"a + b < d", "(+ a (< b d))", "EOF"},
        GrammarCase{"a < b + d", "(+ (< a b) d)", "EOF"}, GrammarCase{"a < b < d", "(< (< a b) d)", "EOF"},
        GrammarCase{"2^3^2", "(^ (^ 2 3) 2)", "EOF"}, GrammarCase{"-2^2", "(^ -2 2)", "EOF"},
        GrammarCase{"- 2^2", "(neg (^ 2 2))", "EOF"}, GrammarCase{"-a^2", "(neg (^ a 2))", "EOF"},
        GrammarCase{"1 + -a^2", "(+ 1 (^ (neg a) 2))", "EOF"}, GrammarCase{"-a + b", "(+ (neg a) b)", "EOF"},
        GrammarCase{"-a*b", "(neg (* a b))", "EOF"}, GrammarCase{"-a < b", "(neg a)", "<"},
        GrammarCase{"-1 < b", "(< -1 b)", "EOF"}, GrammarCase{"!a == b", "(! a)", "=="},
        GrammarCase{"~a + 1", "(+ (~ a) 1)", "EOF"}, GrammarCase{"a + (~b)", "(+ a (~ b))", "EOF"},
        GrammarCase{"- -a", "(neg (neg a))", "EOF"},
        GrammarCase{"PI-1", "3.1415926535900001", "Integer_Literal"},
        GrammarCase{"2-1", "2", "Integer_Literal"}, GrammarCase{"a-1", "a", "Integer_Literal"},
        GrammarCase{"PI - 1", "(- 3.1415926535900001 1)", "EOF"}, GrammarCase{"a-b", "(- a b)", "EOF"},
        GrammarCase{"a - -1", "(- a -1)", "EOF"}, GrammarCase{"pi", "pi", "EOF"},
        GrammarCase{"IntegerLiteral + FloatLiteral", "(+ 0 0)", "EOF"}, GrammarCase{"a % b", "a", "%"},
        GrammarCase{"a ** b", "a", "**"}, GrammarCase{"a && b", "a", "&&"}, GrammarCase{"a << b", "a", "<<"}),
    ir_test::CaseName());

// message is the text after "CompilerError: ". The same text must also appear in captured standard
// error.
struct FailureCase {
    const char* text;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { ir_test::print_case_text(c.text, out); }

class GrammarFailure : public ::testing::TestWithParam<FailureCase> {};

// Standard error is captured because a failing parse writes its message there as well as throwing
// it.
TEST_P(GrammarFailure, ExactMessage) {
    testing::internal::CaptureStderr();
    ExpressionReader reader(GetParam().text);
    EXPECT_EQ(outcome([&] { reader.parser->parseExpression(); }),
              std::string("CompilerError: ") + GetParam().message);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(GetParam().message), std::string::npos);
}

// ~ and ! are refused after a binary operator but accepted at the start or inside parentheses. For
// example, "a + ~b" fails while "a + (~b)" parses. A doubled "!!" is refused, and a leading '+' is
// not an expression.
INSTANTIATE_TEST_SUITE_P(
    Table, GrammarFailure,
    ::testing::Values(
        FailureCase{"a + ~b", "Expected expression, got ~."},
        FailureCase{"a * !b", "Expected expression, got !."},
        FailureCase{"+1", "Expected expression, got +."}, FailureCase{"!!a", "Expected expression, got !."},
        FailureCase{"()", "Expected expression, got )."}, FailureCase{"", "Expected expression, got EOF."},
        FailureCase{"c", "Expected expression, got c."}, FailureCase{"H", "Expected expression, got H."},
        FailureCase{"'s'", "Expected expression, got StringLiteral (\"s\")."},
        FailureCase{"(1", "Expected ')', got 'EOF'.\nExpected(int) '59', got(int) '62'."}),
    ir_test::CaseName());

// Upper-case PI is a floating constant with eleven decimals, 3.14159265359. Lower-case pi stays a
// name in the tree, yet getFP on it gives the full double value of pi.
TEST(Grammar, PiKeywordIsElevenDecimals) {
    ExpressionReader reader("PI");
    const auto tree = std::dynamic_pointer_cast<Constant>(reader.parser->parseExpression());
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isFP);
    EXPECT_EQ(std::get<double>(tree->value), 3.14159265359);
    ExpressionReader lower("pi");
    EXPECT_EQ(lower.parser->parseExpression()->getFP(), 3.141592653589793);
}

// The flag string is isSigned, isFP, isBool in that order. "-5" is signed, and both float
// spellings are marked signed and floating.
TEST(Grammar, LiteralFlags) {
    const auto flags = [](const char* text) {
        ExpressionReader reader(text);
        const auto c = std::dynamic_pointer_cast<Constant>(reader.parser->parseExpression());
        return std::to_string(c->isSigned) + std::to_string(c->isFP) + std::to_string(c->isBool);
    };
    EXPECT_EQ(flags("5"), "000");
    EXPECT_EQ(flags("-5"), "100");
    EXPECT_EQ(flags("2.5"), "110");
    EXPECT_EQ(flags("1e3"), "110");
}

// Deep input is refused at the bound rather than overflowing the stack, for every kind of nesting.
TEST(Grammar, NestingBeyondTheBoundIsASyntaxError) {
    // Each unit is repeated to about a million characters, so "-(" repeats 500000 times. Every
    // kind of nesting must stop at the 500-level bound with the same error.
    for (const std::string unit : {"(", "-(", "- "}) {
        std::string text;
        for (int i = 0; i < 1000000 / static_cast<int>(unit.size()); ++i) {
            text += unit;
        }
        testing::internal::CaptureStderr();
        ExpressionReader reader(text + "1");
        EXPECT_EQ(outcome([&] { reader.parser->parseExpression(); }),
                  "CompilerError: Nesting deeper than 500 levels is not supported.");
        testing::internal::GetCapturedStderr();
    }
    // A flat chain of 100000 additions also hits the bound, so chained binary operators count
    // toward it.
    std::string sum = "1";
    for (int i = 0; i < 100000; ++i) {
        sum += "+1";
    }
    testing::internal::CaptureStderr();
    ExpressionReader reader(sum);
    EXPECT_EQ(outcome([&] { reader.parser->parseExpression(); }),
              "CompilerError: Nesting deeper than 500 levels is not supported.");
    testing::internal::GetCapturedStderr();
    // 400 parenthesized additions stay within the bound and sum to 1 + 400 = 401.
    std::string within = "1";
    for (int i = 0; i < 400; ++i) {
        within = "(" + within + "+1)";
    }
    ExpressionReader ok(within);
    EXPECT_EQ(ok.parser->parseExpression()->getSInt(), 401);
}

// Getters over trees read from text: "F" getFP, "S" getSInt, "U" getUInt, "B" getBool.
struct ValueCase {
    // getter chooses which of the four getters named in the comment above is applied to the parsed
    // tree.
    const char* text;
    char getter;
    const char* value;
};

// The getter letter is appended so cases that share a text get distinct printed names.
void PrintTo(const ValueCase& c, std::ostream* out) {
    ir_test::print_case_text(c.text, out);
    *out << " " << c.getter;
}

class Evaluation : public ::testing::TestWithParam<ValueCase> {};

// The lambda throws its formatted value as a runtime_error. Success and failure therefore both
// reach the same "type: message" string from outcome, which the test compares.
TEST_P(Evaluation, ValueOrError) {
    const ValueCase& c = GetParam();
    ExpressionReader reader(c.text);
    const auto tree = reader.parser->parseExpression();
    const std::string got = outcome([&] {
        char text[64];
        switch (c.getter) {
            case 'F':
                std::snprintf(text, sizeof text, "%.17g", tree->getFP());
                break;
            case 'S':
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(tree->getSInt()));
                break;
            case 'U':
                std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(tree->getUInt()));
                break;
            default:
                std::snprintf(text, sizeof text, "%s", tree->getBool() ? "true" : "false");
                break;
        }
        throw std::runtime_error(text);
    });
    EXPECT_EQ(got, std::string("runtime_error: ") + c.value) << c.text << " " << c.getter;
}

// Integer division truncates toward zero, so -7 / 2 gives -3 as an integer and -3.5 as floating. 2
// ^ -1 gives 0 as an integer. "1 + 2 < 3" gives 2 because it reads as 1 + (2 < 3). -1 read as
// unsigned wraps to 2^64 - 1. The divide-by-zero message ends with a newline for some getters and
// not others.
INSTANTIATE_TEST_SUITE_P(
    Table, Evaluation,
    ::testing::Values(
        ValueCase{"7 / 2", 'S', "3"}, ValueCase{"-7 / 2", 'S', "-3"}, ValueCase{"7 / 2", 'F', "3.5"},
        ValueCase{"-7 / 2", 'F', "-3.5"}, ValueCase{"2 ^ 10", 'S', "1024"}, ValueCase{"2 ^ -1", 'S', "0"},
        ValueCase{"2 ^ -1", 'F', "0.5"}, ValueCase{"2^3^2", 'F', "64"}, ValueCase{"1 < 2", 'S', "1"},
        ValueCase{"1 < 2", 'F', "1"}, ValueCase{"1 + 2 < 3", 'F', "2"},
        ValueCase{"-1", 'U', "18446744073709551615"}, ValueCase{"-2.5", 'U', "18446744073709551614"},
        ValueCase{"- 0.0", 'F', "0"}, ValueCase{"~0", 'U', "18446744073709551615"}, ValueCase{"!0", 'S', "1"},
        ValueCase{"!1 == !0", 'B', "false"},
        ValueCase{"1 / 0", 'S', "Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit."},
        ValueCase{"1 / 0", 'U', "Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.\n"},
        ValueCase{"1 / 0", 'F', "Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.\n"},
        ValueCase{"1 / -0.0", 'F', "Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.\n"},
        ValueCase{"1 < 2", 'B', "Statement | The expression is not valid or not be supported. Exit. \n"},
        // Integer results that no 64-bit integer holds are refused, not left undefined.
        ValueCase{"~(-9223372036854775808/-1)", 'S', "9223372036854775807"},
        ValueCase{"~(-9223372036854775808/-1)", 'F', "9.2233720368547758e+18"},
        ValueCase{"2^2000", 'U', "Statement | The value inf is not a 64-bit integer. Exit.\n"},
        ValueCase{"~1e300", 'F', "Statement | The value 1e+300 is not a 64-bit integer. Exit.\n"},
        ValueCase{"-9223372036854775808.0", 'S', "-9223372036854775808"},
        ValueCase{"9223372036854775808.0", 'S',
                  "Statement | The value 9.22337e+18 is not a 64-bit integer. Exit.\n"},
        ValueCase{"18446744073709549568.0", 'U', "18446744073709549568"}),
    ir_test::CaseName());

// i makes an integer constant whose signed flag is set when the value is negative. Building nodes
// directly reaches operator codes the grammar never produces. The expectations pin each code's
// result on edge inputs such as the int64 minimum divided by -1.
TEST(Evaluation, DirectNodesCoverTheCodesTheGrammarNeverBuilds) {
    const auto i = [](std::int64_t v) { return std::make_shared<Constant>(v, v < 0, false, false); };
    const auto bin = [](int op, std::shared_ptr<Expression> l, std::shared_ptr<Expression> r) {
        return std::make_shared<BinaryExpression>(op, std::move(l), std::move(r));
    };
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(bin(5, i(-7), i(2))->getSInt(), -1);
    EXPECT_EQ(bin(5, i(min), i(-1))->getSInt(), 0);
    EXPECT_EQ(bin(4, i(min), i(-1))->getSInt(), min);
    EXPECT_EQ(bin(3, i(min), i(-1))->getSInt(), min);
    EXPECT_EQ(outcome([&] { bin(5, i(1), i(0))->getSInt(); }),
              "runtime_error: Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.");
    EXPECT_EQ(outcome([&] { bin(5, i(1), i(0))->getUInt(); }),
              "runtime_error: Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.\n");
    EXPECT_EQ(bin(6, i(1), i(65))->getSInt(), 2);
    EXPECT_EQ(bin(7, i(-8), i(1))->getSInt(), -4);
    EXPECT_EQ(bin(7, i(-8), i(1))->getUInt(), 0x7FFFFFFFFFFFFFFCull);
    EXPECT_EQ(bin(17, i(0), i(1))->getFP(), 0.0);
    EXPECT_EQ(bin(18, i(0), i(1))->getFP(), 1.0);
    EXPECT_EQ(outcome([&] { bin(17, i(0), i(1))->getUInt(); }),
              "runtime_error: Statement | The expression is not valid or not be supported. Exit. \n");
    EXPECT_EQ(outcome([&] { bin(19, i(0), i(1))->getFP(); }),
              "runtime_error: Statement | The expression is not valid or not be supported. Exit. ");
    // A NaN operand is checked under several codes, where each result is pinned to NaN, 1, or 0 as
    // shown.
    const auto nan = std::make_shared<Constant>(std::nan(""), true, true, false);
    EXPECT_TRUE(std::isnan(bin(4, i(1), nan)->getFP()));
    EXPECT_TRUE(std::make_shared<UnaryExpression>(nan, 2)->getBool());
    EXPECT_EQ(bin(13, i(1), nan)->getFP(), 1.0);
    EXPECT_EQ(bin(8, i(1), nan)->getFP(), 0.0);
    // Unary code 3 must throw the same message from every one of the four getters.
    for (const char getter : {'F', 'S', 'U', 'B'}) {
        const auto three = std::make_shared<UnaryExpression>(i(1), 3);
        EXPECT_EQ(outcome([&] {
                      getter == 'F'   ? (void)three->getFP()
                      : getter == 'S' ? (void)three->getSInt()
                      : getter == 'U' ? (void)three->getUInt()
                                      : (void)three->getBool();
                  }),
                  "runtime_error: Statement | The expression is not valid or not be supported. Exit. \n");
    }
    // A boolean constant supports getBool, but getSInt and asFP throw. outcome reports that
    // exception with the generic "exception: " prefix, so only the first 11 characters are
    // compared.
    const auto boolean = std::make_shared<Constant>(true, false, false, true);
    EXPECT_TRUE(boolean->getBool());
    EXPECT_EQ(outcome([&] { boolean->getSInt(); }).substr(0, 11), "exception: ");
    EXPECT_EQ(outcome([&] { boolean->asFP(); }).substr(0, 11), "exception: ");
    EXPECT_EQ(std::make_shared<Constant>(-3, true, false, false)->asFP(), -3.0);
    EXPECT_EQ(boolean->getName(), "Constant");
}

// Names and lists cannot be evaluated. Each getter prints the current identifier or context to
// standard output and then throws UnsupportedInputError, and both the output and the message are
// checked.
TEST(Evaluation, IdentifiersAndListsPrintAndThrowText) {
    const auto theta = std::make_shared<IdentifierExpression>("theta");
    EXPECT_EQ(theta->getName(), "IdentifierExpr (theta)");
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome([&] { theta->getFP(); }),
              "UnsupportedInputError: Error: <Pos>:IdentifierExpression getFP");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "current identifier:theta\nError: <Pos>:Statement >IdentifierExpression > getFP\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome([] { IdentifierExpression("pi").getSInt(); }),
              "UnsupportedInputError: Error: <Pos>:IdentifierExpression getSInt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "current identifier:pi\nError: <Pos>:Statement >IdentifierExpression > getSInt\n");
    const IdentifierList list({theta});
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome([&] { list.getUInt(); }), "UnsupportedInputError: Error: <Pos>:IdentifierList getUInt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: <Pos>:Statement >IdentifierList > getUInt\n");
}

// A measure expression evaluates to its operand's index, 4 here, and getBool gives false. Without
// an index it throws. A declaration expression passes its inner value through, so 2.5 gives 2 from
// getSInt.
TEST(Evaluation, MeasureAndDeclarationExpressions) {
    auto operand =
        std::make_shared<GateOperand>(GateOperand{"a", std::make_shared<Constant>(4, false, false, false)});
    const MeasureExpression measured(operand);
    EXPECT_EQ(measured.getUInt(), 4u);
    EXPECT_FALSE(measured.getBool());
    const MeasureExpression bare(std::make_shared<GateOperand>(GateOperand{"a", nullptr}));
    EXPECT_EQ(outcome([&] { bare.getSInt(); }),
              "runtime_error: Statement | The measured operand has no index. Exit.\n");
    const DeclarationExpression wrapped(std::make_shared<Constant>(2.5, true, true, false));
    EXPECT_EQ(wrapped.getFP(), 2.5);
    EXPECT_EQ(wrapped.getSInt(), 2);
}

}  // namespace
