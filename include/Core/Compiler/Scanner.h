#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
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

    // Called once a byte: kept in the header so that the scanning loops inline it.
    void nextCh() {
        if (m_streamAtEnd) {
            m_ch = 0;
            m_haveCh = false;
            return;
        }
        ++m_column;
        const int c = streamByte(true);
        m_ch = c == std::char_traits<char>::eof() ? 0 : static_cast<char>(c);
        m_haveCh = !m_streamFailed;
        if (m_ch == '\n') {
            ++m_line;
            m_column = 0;
        }
    }
    char peek();
    static unsigned char readUtf8Codepoint(std::shared_ptr<std::istream> stream);
    static bool isValidDigit(unsigned char base, char c) {
        const bool decimal = c >= '0' && c <= '9';
        switch (base) {
            case 2:
                return c == '0' || c == '1';
            case 8:
                return c >= '0' && c <= '7';
            case 10:
                return decimal;
            case 16:
                return decimal || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            default:
                return false;
        }
    }
    // The digits read in `base`, wrapping modulo 2^64, as a signed number.
    static std::int64_t parseIntegerLiteral(const std::string& digits, unsigned char base);

    // Appends the digits of `base` that follow, separators dropped.
    void consumeNumberLiteral(unsigned char base, std::string& digits);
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
    // Every name read is looked up: keywords are a few bytes long, for which a byte-wise hash costs less
    // than the library's general one.
    struct KeywordHash {
        std::size_t operator()(const std::string& text) const noexcept {
            std::uint64_t hash = 14695981039346656037ULL;
            for (const char c : text) {
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
            }
            return static_cast<std::size_t>(hash);
        }
    };
    std::unordered_map<std::string, Token::Kind, KeywordHash> m_keywords;
    // The current byte, 0 once the input is exhausted.
    char m_ch = 0;

    // The letter test on the unsigned byte, ASCII only: what the C classification gives in the usual
    // locales, without its undefined behaviour for bytes above 127.
    static bool isLetter(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }
    Token startToken() const {
        Token token;
        token.line = m_line;
        token.column = m_column;
        return token;
    }
    void finishToken(Token& token) const {
        token.endLine = m_line;
        token.endColumn = m_column;
    }
    bool atEnd() const { return !m_haveCh; }

  private:
    // One byte taken or looked at through the stream's buffer, the stream's end and failure kept here as
    // its own get and peek would set them: a formatted read per byte costs more than the scan itself.
    int streamByte(bool take) {
        // A read from a stream that is not good fails, and leaves it failed.
        if (m_streamAtEnd || m_streamFailed) {
            m_streamFailed = true;
            return std::char_traits<char>::eof();
        }
        const int c = take ? m_buffer->sbumpc() : m_buffer->sgetc();
        if (c == std::char_traits<char>::eof()) {
            // Running out on a read is a failed read; on a look it is only the end.
            m_streamAtEnd = true;
            m_streamFailed = take;
        }
        return c;
    }
    bool take(char c);
    Token lineComment();
    void blockComment();

    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    std::shared_ptr<std::istream> m_stream;
    std::streambuf* m_buffer = nullptr;
    bool m_streamAtEnd = false;
    bool m_streamFailed = false;
    // The digits of the number being read, reused from literal to literal.
    std::string m_digits;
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
