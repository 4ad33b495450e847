/*
 * Golden tests pin the scanner's tokens and its error lines. Each case's text is scanned twice,
 * once from a stream and once from the text itself, and both runs must give the same token dump
 * and the same standard-error text. The other tests check single behaviours the golden format
 * can't show: repeated EOF, streams in odd states, whole-stream reading, the keyword table under
 * many entries, the consume operations one at a time, float range errors, very long comment lines
 * and how tokens print.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Core/Compiler/IRTestSupport.h"

namespace {

using namespace std::string_literals;
using CompilerParser::Token;
using ir_test::dump_tokens;

// One golden case: tokens is the dump_tokens form, and diagnostics is the exact text the scanner
// writes to standard error, empty when it writes none.
struct ScanCase {
    std::string text;
    std::string tokens;
    std::string diagnostics;
};

// gtest finds this overload by argument-dependent lookup and prints only the text when a case
// fails, escaped so that control bytes and NUL stay visible.
void PrintTo(const ScanCase& c, std::ostream* out) { ir_test::print_case_text(c.text, out); }

class ScannerGolden : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerGolden, TokensAndDiagnostics) {
    const ScanCase& c = GetParam();
    // Standard error is captured around each scan on its own, so each way of reading must write
    // every diagnostic itself.
    testing::internal::CaptureStderr();
    const std::string tokens = dump_tokens(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostics);
    EXPECT_EQ(tokens, c.tokens);
    testing::internal::CaptureStderr();
    const std::string from_text = dump_tokens(c.text, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostics);
    EXPECT_EQ(from_text, c.tokens);
}

// A newline ends a name's span at column 0 of the next line: in "H q\n", q ends at 2:0 and EOF
// sits at 2:1. A tab takes one column, and "\r\n" ends one line. Keywords match only in exact
// case, so "rphi" stays a name while "RPhi" and "RPHI" give the same keyword.
INSTANTIATE_TEST_SUITE_P(
    Positions, ScannerGolden,
    ::testing::Values(
        ScanCase{"", "EOF@1:1-1:1", ""}, ScanCase{"H q", "H@1:1-1:2 q@1:3-1:4 EOF@1:4-1:4", ""},
        ScanCase{"H q\n", "H@1:1-1:2 q@1:3-2:0 EOF@2:1-2:1", ""},
        ScanCase{"H  q[0]", "H@1:1-1:2 q@1:4-1:5 [@1:5-1:6 Integer_Literal@1:6-1:7[0] ]@1:7-1:8 EOF@1:8-1:8",
                 ""},
        ScanCase{"\tX\r\n\n Y", "X@1:2-1:3 Y@3:2-3:3 EOF@3:3-3:3", ""},
        ScanCase{"qinit Measure rphi RPhi RPHI MEASURE",
                 "Identifier@1:1-1:6[qinit] Identifier@1:7-1:14[Measure] Identifier@1:15-1:19[rphi] "
                 "RPhi@1:20-1:24 RPhi@1:25-1:29 MEASURE_KEY@1:30-1:37 EOF@1:37-1:37",
                 ""},
        ScanCase{"IntegerLiteral FloatLiteral",
                 "Integer_Literal@1:1-1:15[0] FloatLiteral@1:16-1:28[0] EOF@1:28-1:28", ""}),
    ir_test::CaseName());

// A minus right after another token still joins the number, so "PI-1" and "2-1" end in a literal
// -1, while "PI - 1" keeps the minus apart. The piece ".3" of "1.2.3" prints as
// 0.29999999999999999 because the dump uses 17 digits. Values of 2^63 and more give a None token,
// with the diagnostic at the column just past the literal.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ScannerGolden,
    ::testing::Values(
        ScanCase{"PI-1", "PI@1:1-1:3 Integer_Literal@1:3-1:5[-1 neg] EOF@1:5-1:5", ""},
        ScanCase{"PI - 1", "PI@1:1-1:3 -@1:4-1:5 Integer_Literal@1:6-1:7[1] EOF@1:7-1:7", ""},
        ScanCase{"2-1", "Integer_Literal@1:1-1:2[2] Integer_Literal@1:2-1:4[-1 neg] EOF@1:4-1:4", ""},
        ScanCase{"-.5", "-@1:1-1:2 FloatLiteral@1:2-1:4[0.5] EOF@1:4-1:4", ""},
        ScanCase{"-0x5", "Integer_Literal@1:1-1:3[0 neg] Identifier@1:3-1:5[x5] EOF@1:5-1:5", ""},
        ScanCase{"1_000 0b101 0o17 0x1F 0X1f 0x 007",
                 "Integer_Literal@1:1-1:6[1000] Integer_Literal@1:7-1:12[5] Integer_Literal@1:13-1:17[15] "
                 "Integer_Literal@1:18-1:22[31] Integer_Literal@1:23-1:27[31] Integer_Literal@1:28-1:30[0] "
                 "Integer_Literal@1:31-1:34[7] EOF@1:34-1:34",
                 ""},
        ScanCase{"0O7", "Integer_Literal@1:1-1:2[0] Identifier@1:2-1:4[O7] EOF@1:4-1:4", ""},
        ScanCase{".5 5. 1e3 1E+3 1e",
                 "FloatLiteral@1:1-1:3[0.5] FloatLiteral@1:4-1:6[5] FloatLiteral@1:7-1:10[1000] "
                 "FloatLiteral@1:11-1:15[1000] FloatLiteral@1:16-1:18[1] EOF@1:18-1:18",
                 ""},
        ScanCase{"1.2.3", "FloatLiteral@1:1-1:4[1.2] FloatLiteral@1:4-1:6[0.29999999999999999] EOF@1:6-1:6",
                 ""},
        ScanCase{"0x1.8", "FloatLiteral@1:1-1:6[1.8] EOF@1:6-1:6",
                 "Error at line 1, column 4: Float literals are only allowed in base 10\n"},
        ScanCase{"0x-1", "Integer_Literal@1:1-1:5[-1 neg] EOF@1:5-1:5",
                 "Error at line 1, column 3: Negative numbers are only allowed in base 10\n"},
        ScanCase{"0be5", "FloatLiteral@1:1-1:4[0] Integer_Literal@1:4-1:5[5] EOF@1:5-1:5",
                 "Error at line 1, column 3: Float literals are only allowed in base 10\n"
                 "Error at line 1, column 4: Unable to parse float literal\n"},
        // Integer literals hold 64 signed bits; the most negative one included.
        ScanCase{"9223372036854775807 -9223372036854775808",
                 "Integer_Literal@1:1-1:20[9223372036854775807] "
                 "Integer_Literal@1:21-1:41[-9223372036854775808 neg] EOF@1:41-1:41",
                 ""},
        ScanCase{"9223372036854775808 0x1_0000_0000_0000_0000", "None@1:1-1:20 None@1:21-1:44 EOF@1:44-1:44",
                 "Error at line 1, column 20: Integer literal out of range\n"
                 "Error at line 1, column 44: Integer literal out of range\n"}),
    ir_test::CaseName());

// Quotes of either kind enclose the other kind, and backslashes are kept as read. Each byte
// outside the known set gives one None token, so a two-byte sequence gives two. Only some comment
// lines become tokens: "// hello" is dropped, while the kept ones print as bare kind numbers
// because the kind map has no text for them.
INSTANTIATE_TEST_SUITE_P(
    StringsCommentsAndOperators, ScannerGolden,
    ::testing::Values(
        ScanCase{"'a\"b' \"c'\\d\"",
                 "StringLiteral@1:1-1:6[a\"b] StringLiteral@1:7-1:13[c'\\d] EOF@1:13-1:13", ""},
        ScanCase{"\"abc", "StringLiteral@1:1-1:5[abc] EOF@1:5-1:5",
                 "Error at line 1, column 5: Expected '34', got '\0'\n"s},
        ScanCase{"$H", "None@1:1-1:2 H@1:2-1:3 EOF@1:3-1:3",
                 "Error at line 1, column 1: Unknown character '36'\n"},
        ScanCase{"\xc3\xa9", "None@1:1-1:2 None@1:2-1:3 EOF@1:3-1:3",
                 "Error at line 1, column 1: Unknown character '-61'\n"
                 "Error at line 1, column 2: Unknown character '-87'\n"},
        ScanCase{"// i 0 1\n// o 2\n// i 1 o 2\n// hello\n// hi 5",
                 "124@1:1-2:1[// i 0 1] 125@2:1-3:1[// o 2] 124@3:1-4:1[// i 1 o 2] 124@5:1-5:8[// hi 5] "
                 "EOF@5:8-5:8",
                 ""},
        ScanCase{"/* a */H /**/X", "H@1:8-1:9 X@1:14-1:15 EOF@1:15-1:15", ""},
        ScanCase{"a/b", "Identifier@1:1-1:2[a] /@1:2-1:3 Identifier@1:3-1:4[b] EOF@1:4-1:4", ""},
        ScanCase{"!= %= ^= ~= == /= && &= ++ += -= -> ** **= *= <<= << <= >= >>= >> | |= ||",
                 "!=@1:1-1:3 %=@1:4-1:6 ^=@1:7-1:9 ~=@1:10-1:12 ==@1:13-1:15 /=@1:16-1:18 &&@1:19-1:21 "
                 "&=@1:22-1:24 ++@1:25-1:27 +=@1:28-1:30 -=@1:31-1:33 ->@1:34-1:36 **@1:37-1:39 "
                 "**=@1:40-1:43 *=@1:44-1:46 <<=@1:47-1:50 <<@1:51-1:53 <=@1:54-1:56 >=@1:57-1:59 "
                 ">>=@1:60-1:63 >>@1:64-1:66 |@1:67-1:68 |=@1:69-1:71 ||@1:72-1:74 EOF@1:74-1:74",
                 ""}),
    ir_test::CaseName());

// An unclosed block comment consumes the rest of the text and reports two missing bytes, both at
// column 8, one past the last byte.
TEST(Scanner, UnterminatedBlockCommentEndsTheInputWithTwoDiagnostics) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_tokens("/* open"), "EOF@1:8-1:8");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error at line 1, column 8: Expected '42', got '\0'\n"
              "Error at line 1, column 8: Expected '47', got '\0'\n"s);
}

TEST(Scanner, SlashStarSlashIsNoCompleteComment) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_tokens("/*/ H"), "EOF@1:6-1:6");
    testing::internal::GetCapturedStderr();
}

TEST(Scanner, NulInsideTheTextIsRefusedAndTheRestIsRead) {
    testing::internal::CaptureStderr();
    // The length argument keeps the NUL byte, at which the constructor taking only a literal would
    // stop. The NUL gives a None token, and the X after it is still read.
    EXPECT_EQ(dump_tokens(std::string("H\0X", 3)), "H@1:1-1:2 None@1:2-1:3 X@1:3-1:4 EOF@1:4-1:4");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error at line 1, column 2: Unknown character '0'\n");
}

TEST(Scanner, EndOfInputRepeatsAtTheSamePosition) {
    // After the last token, each next() gives EOF at the same position, here one past H.
    auto scanner = ir_test::scanner_of("H");
    scanner->next();
    for (int i = 0; i < 3; ++i) {
        const Token token = scanner->next();
        EXPECT_EQ(ir_test::dump(token), "EOF@1:2-1:2");
    }
}

TEST(Scanner, StreamIsReadWholeFromWhereItStands) {
    auto stream = std::make_shared<std::istringstream>("X H q[0]");
    // Reading one word leaves the stream at " H q[0]", and the scanner counts columns from there,
    // so H lands at column 2, not 4.
    std::string skipped;
    *stream >> skipped;
    CompilerTamrelIR::TamrelIRScanner scanner(stream, ir_test::kind_text(), nullptr);
    scanner.prepare_scanner_class();
    EXPECT_EQ(ir_test::dump(scanner.next()), "H@1:2-1:3");
}

TEST(Scanner, StreamThatAlreadyFailedGivesNoToken) {
    auto stream = std::make_shared<std::istringstream>("H q[0]");
    // A stream already in a failed state yields EOF as its first token, with no error checked.
    stream->setstate(std::ios::failbit);
    CompilerTamrelIR::TamrelIRScanner scanner(stream, ir_test::kind_text(), nullptr);
    scanner.prepare_scanner_class();
    EXPECT_EQ(scanner.next().kind, Token::Eof);
}

TEST(Scanner, ReadWholeTakesTextLongerThanOneBlock) {
    // A digit every seven bytes makes any dropped, repeated or reordered piece change the result.
    std::string text(200000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) {
        text[i] = static_cast<char>('0' + i % 10);
    }
    std::istringstream stream(text);
    // All 200000 bytes must come back unchanged with 10 passed as second argument, and a stream
    // with badbit set must give an empty string.
    EXPECT_EQ(CompilerParser::Scanner::read_whole(stream, 10), text);
    std::istringstream failed(text);
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(CompilerParser::Scanner::read_whole(failed), "");
}

TEST(KeywordTable, FindsEveryNameEnteredAcrossGrowthAndTheLastKindGiven) {
    const auto name = [](int i) { return std::string("K").append(std::to_string(i)); };
    CompilerParser::Scanner::KeywordTable table;
    // A thousand entries are set and one of them is set again, and find must return the last kind
    // given for every one of them.
    for (int i = 0; i < 1000; ++i) {
        table.set(name(i), Token::H);
    }
    table.set("K7", Token::X);
    EXPECT_EQ(table.find("K7"), Token::X);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(table.find(name(i)), i == 7 ? Token::X : Token::H) << i;
    }
    // The empty name, a prefix, a number past the range, another case and a leading zero match
    // nothing and give Identifier.
    for (const char* name : {"", "K", "K1000", "k1", "K01"}) {
        EXPECT_EQ(table.find(name), Token::Identifier) << name;
    }
}

// The consume operations that give their token take the same bytes as the scanner's own dispatch.
TEST(Scanner, ConsumeOperationsGiveTheirTokens) {
    // Each consume call starts at the current byte, so whitespace is skipped by hand between them.
    // "0x1F_2" ignores the underscore and reads 0x1F2, which is 1*256 + 15*16 + 2 = 498.
    auto scanner = ir_test::scanner_of("theta1 0x1F_2 'a b' -> 0b10  // i 0\n  H");
    EXPECT_EQ(ir_test::dump(scanner->consumeName()), "Identifier@1:1-1:7[theta1]");
    // Plain whitespace yields no token, so the optional is empty.
    EXPECT_FALSE(scanner->consumeWhitespaceAndComments());
    EXPECT_EQ(ir_test::dump(scanner->consumeNumberLiteral()), "Integer_Literal@1:8-1:14[498]");
    scanner->consumeWhitespaceAndComments();
    EXPECT_EQ(ir_test::dump(scanner->consumeString()), "StringLiteral@1:15-1:20[a b]");
    scanner->consumeWhitespaceAndComments();
    EXPECT_EQ(ir_test::dump(scanner->consumeSpecialChars()), "->@1:21-1:23");
    scanner->consumeWhitespaceAndComments();
    // Two nextCh calls step over "0b", leaving consumeNumberLiteral(2) to read the digits in base
    // 2, which it returns as text rather than as a token.
    scanner->nextCh();
    scanner->nextCh();
    EXPECT_EQ(scanner->consumeNumberLiteral(2), "10");
    const std::optional<Token> comment = scanner->consumeWhitespaceAndComments();
    ASSERT_TRUE(comment);
    EXPECT_EQ(ir_test::dump(*comment), "124@1:30-2:1[// i 0]");
    EXPECT_FALSE(scanner->consumeWhitespaceAndComments());
    EXPECT_EQ(ir_test::dump(scanner->consumeName()), "H@2:3-2:4");
}

TEST(Scanner, FloatOutOfRangeThrowsTheConversionError) {
    // The scanner does not catch exponents beyond a double's range, large or small: the
    // out_of_range thrown by std::stod passes up through next().
    EXPECT_EQ(ir_test::outcome([] { dump_tokens("1e999"); }), "out_of_range: stod");
    EXPECT_EQ(ir_test::outcome([] { dump_tokens("1e-999"); }), "out_of_range: stod");
}

TEST(Scanner, MillionByteCommentLineScansInOnePass) {
    std::string skipped = "//";
    std::string kept = "// i";
    for (int i = 0; i < 250000; ++i) {
        skipped += " ab1";
        kept += " 1 2";
    }
    EXPECT_EQ(dump_tokens(skipped + "\nH").substr(0, 4), "H@2:");
    EXPECT_EQ(dump_tokens(kept).substr(0, 4), "124@");
}

TEST(Token, PrintedForms) {
    const auto map = ir_test::kind_text();
    // Builds a bare token with only its kind, text and values set, and prints it through the
    // shared kind map.
    const auto printed = [&map](Token::Kind kind, const std::string& text, std::int64_t i, double f) {
        Token token;
        token.kind = kind;
        token.text = text;
        token.intValue = i;
        token.floatValue = f;
        return token.toString(map);
    };
    EXPECT_EQ(printed(Token::Identifier, "theta", 0, 0), "Identifier (theta)");
    EXPECT_EQ(printed(Token::QInit, "QINIT", 0, 0), "QINIT");
    EXPECT_EQ(printed(Token::Measure, "MEASURE", 0, 0), "MEASURE_KEY");
    EXPECT_EQ(printed(Token::Eof, "", 0, 0), "EOF");
    EXPECT_EQ(printed(Token::None, "", 0, 0), "None");
    EXPECT_EQ(printed(Token::StringLiteral, "abc", 0, 0), "StringLiteral (\"abc\")");
    // Integers print their intValue, and floats print in a short form such as 0.5 and 1e+20,
    // unlike the 17-digit dumps.
    EXPECT_EQ(printed(Token::IntegerLiteral, "", -3, -3), "Integer_Literal (-3)");
    EXPECT_EQ(printed(Token::FloatLiteral, "", 0, 0.5), "FloatLiteral (0.5)");
    EXPECT_EQ(printed(Token::FloatLiteral, "", 0, 1e20), "FloatLiteral (1e+20)");
    // For kinds without text in the map, kindToString throws a runtime_error naming the kind's
    // number.
    for (const int kind : {124, 118, 5}) {
        EXPECT_EQ(
            ir_test::outcome([&] { Token().kindToString(static_cast<Token::Kind>(kind), map); }),
            "runtime_error: Error: CompilerParser::Token::kindToString | The kind is without string. The "
            "kind's enum val is " +
                std::to_string(kind));
    }
    // The sum fixes the map at exactly 121 entries, so adding or removing a kind's text fails
    // here.
    EXPECT_EQ(map->size(), 1u + 48u + 4u + 3u + 61u + 4u);
}

}  // namespace
