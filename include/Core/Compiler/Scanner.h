#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Core/Compiler/Token.h"
#include "Core/Utilities/DebugCallTree.h"

namespace CompilerParser {

// Cuts a byte stream into tokens, one per `next()`, reading strictly forward with one byte of lookahead.
// Bad input never stops it: a diagnostic line goes to standard error and scanning goes on, with a None
// token where a byte starts no token. Only a float literal out of the range of double throws.
class Scanner {
  public:
    Scanner(std::shared_ptr<std::istream> stream, Token::KindText kindText,
            std::shared_ptr<Vantor3::DebugCallTree> callTree);
    virtual ~Scanner() = default;

    virtual Token next();

    void nextCh();
    char peek();
    static unsigned char readUtf8Codepoint(std::shared_ptr<std::istream> stream);
    static bool isValidDigit(unsigned char base, char c);
    // The digits read in `base`, wrapping modulo 2^64, as a signed number.
    static std::int64_t parseIntegerLiteral(const std::string& digits, unsigned char base);

    std::string consumeNumberLiteral(unsigned char base);
    Token consumeNumberLiteral();
    // The value of a float literal's digits; none readable is reported and reads 0, one beyond the range
    // of double throws.
    double float_value(const std::string& digits) const;
    Token consumeString();
    Token consumeSpecialChars();
    Token consumeName();
    std::optional<Token> consumeWhitespaceAndComments();

    void error(const std::string& message) const;
    void expect(char c);

    std::uint64_t line() const { return m_line; }
    std::uint64_t column() const { return m_column; }

  protected:
    std::unordered_map<std::string, Token::Kind> m_keywords;
    // The current byte, 0 once the input is exhausted.
    char m_ch = 0;

    // The letter test on the unsigned byte, ASCII only: what the C classification gives in the usual
    // locales, without its undefined behaviour for bytes above 127.
    static bool isLetter(char c);
    Token startToken() const;
    void finishToken(Token& token) const;
    bool atEnd() const { return !m_haveCh; }

  private:
    // One byte taken or looked at through the stream's buffer, the stream's end and failure kept here as
    // its own get and peek would set them: a formatted read per byte costs more than the scan itself.
    int streamByte(bool take);
    bool take(char c);
    Token lineComment();
    void blockComment();

    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    std::shared_ptr<std::istream> m_stream;
    std::streambuf* m_buffer = nullptr;
    bool m_streamAtEnd = false;
    bool m_streamFailed = false;
    Token::KindText m_kindText;
    std::uint64_t m_line = 1;
    std::uint64_t m_column = 0;
    // Whether `m_ch` holds a byte of the input, a NUL byte included.
    bool m_haveCh = false;
};

}  // namespace CompilerParser

namespace CompilerTamrelIR {

class TamrelIRScanner : public CompilerParser::Scanner {
  public:
    using Scanner::Scanner;

    CompilerParser::Token next() override;
    // The keyword table of TamrelIR: the keywords, RPHI, the literal names, REALEXP and the comment marks.
    void prepare_scanner_class();
};

}  // namespace CompilerTamrelIR
