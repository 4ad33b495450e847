// The parser core: priming the lookahead, the previous, current and next tokens, expect and its syntax
// error, and inner scanners.

#include <gtest/gtest.h>

#include "Core/Compiler/IRTestSupport.h"

namespace {

using CompilerParser::Token;
using ir_test::dump;
using ir_test::ExpressionReader;

// A parser with its scanner pushed and nothing scanned yet.
std::shared_ptr<CompilerParser::TamrelIRExpressionParser> unprimed(const std::string& text) {
    return std::make_shared<CompilerParser::TamrelIRExpressionParser>(ir_test::scanner_of(text),
                                                                      ir_test::kind_text(), nullptr);
}

TEST(Parser, TwoScansPrimeTheLookahead) {
    const auto parser = unprimed("H q");
    EXPECT_EQ(parser->current().kind, Token::None);
    EXPECT_FALSE(parser->scan());
    EXPECT_EQ(parser->current().kind, Token::None);
    EXPECT_FALSE(parser->scan());
    EXPECT_EQ(dump(parser->current()), "H@1:1-1:2");
    EXPECT_EQ(parser->previous().kind, Token::None);
}

TEST(Parser, ExpectReturnsTheTokenItTakesAndLeavesItAsThePreviousOne) {
    ExpressionReader reader("theta 2.5 ;");
    const Token taken = reader.parser->expect(Token::Identifier);
    EXPECT_EQ(dump(taken), "Identifier@1:1-1:6[theta]");
    EXPECT_EQ(dump(reader.parser->previous()), dump(taken));
    EXPECT_EQ(dump(reader.parser->current()), "FloatLiteral@1:7-1:10[2.5]");
    reader.parser->scan();
    EXPECT_EQ(dump(reader.parser->previous()), "FloatLiteral@1:7-1:10[2.5]");
    EXPECT_EQ(dump(reader.parser->current()), ";@1:11-1:12");
    reader.parser->scan();
    EXPECT_EQ(dump(reader.parser->previous()), ";@1:11-1:12");
    // At the end of input EOF stays current, and so the previous token becomes EOF as well.
    EXPECT_FALSE(reader.parser->scan());
    EXPECT_EQ(reader.parser->current().kind, Token::Eof);
    EXPECT_FALSE(reader.parser->scan());
    EXPECT_EQ(reader.parser->previous().kind, Token::Eof);
}

TEST(Parser, ExpectAtTheEndOfInputIsASyntaxErrorAtTheEndToken) {
    ExpressionReader reader("\n  x");
    reader.parser->scan();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ir_test::outcome([&] { reader.parser->expect(Token::Semicolon); }),
              "CompilerError: Expected ';', got 'EOF'.\nExpected(int) '61', got(int) '62'.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error at line 2, column 4: Expected ';', got 'EOF'.\nExpected(int) '61', got(int) '62'.\n");
    // A failed expect takes nothing.
    EXPECT_EQ(reader.parser->current().kind, Token::Eof);
    EXPECT_EQ(dump(reader.parser->previous()), "Identifier@2:3-2:4[x]");
}

TEST(Parser, InnerScannerComesFirstAndIsDroppedOnceAtItsEnd) {
    ExpressionReader reader("a b");
    reader.parser->set_scanner(ir_test::scanner_of("x"));
    EXPECT_FALSE(reader.parser->scan());
    EXPECT_FALSE(reader.parser->scan());
    EXPECT_EQ(dump(reader.parser->current()), "Identifier@1:1-1:2[x]");
    EXPECT_TRUE(reader.parser->scan());
    // The outer scanner's tokens are as they were when the inner one was pushed.
    EXPECT_EQ(dump(reader.parser->current()), "Identifier@1:1-1:2[a]");
    EXPECT_FALSE(reader.parser->scan());
    EXPECT_EQ(dump(reader.parser->previous()), "Identifier@1:1-1:2[a]");
    EXPECT_EQ(dump(reader.parser->current()), "Identifier@1:3-1:4[b]");
}

}  // namespace
