#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Compiler/Token.h"
#include "Core/Utilities/DebugCallTree.h"

namespace CompilerParser {

// Cuts text into tokens, one per `next()`, reading strictly forward with one byte of lookahead.
// Bad input never stops it: a diagnostic line goes to standard error and scanning goes on, with a None
// token where a byte starts no token. Only a float literal out of the range of double throws.
class Scanner {
  public:
    // Names to keyword kinds. Every name read is looked up and most are keywords of a few bytes, so the
    // table is one flat array probed in place, with a byte-wise hash.
    class KeywordTable {
      public:
        // Enters `name`, or gives it a new kind.
        void set(const std::string& name, Token::Kind kind);
        // The kind of `name`; Identifier where it is no keyword.
        Token::Kind find(std::string_view name) const;

      private:
        struct Slot {
            std::string name;
            Token::Kind kind = Token::None;
            bool used = false;
        };
        static std::size_t hash(std::string_view name);
        Slot& slot_of(std::string_view name);
        // A power of two in size, kept at most half full so that every probe ends at an unused slot.
        std::vector<Slot> m_slots = std::vector<Slot>(256);
        std::size_t m_used = 0;
    };

    // The stream is read whole first: scanning one contiguous text costs a fraction of taking each byte
    // through the stream's buffer. A stream that has already failed or ended reads as one that gives nothing.
    Scanner(std::shared_ptr<std::istream> stream, Token::KindText kindText,
            std::shared_ptr<Vantor3::DebugCallTree> callTree);
    Scanner(std::string text, Token::KindText kindText, std::shared_ptr<Vantor3::DebugCallTree> callTree);
    virtual ~Scanner() = default;
    // The scan position points into the scanner's own text.
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    virtual Token next();
    // `next` written over `token`, whose text keeps its room from token to token: the parser's way in.
    virtual void next(Token& token) { token = next(); }

    // What the stream has left, taken in blocks; room for `expected_size` bytes is made at once. A stream
    // that is not good gives nothing.
    static std::string read_whole(std::istream& stream, size_t expected_size = 0);

    // Called once a byte: kept in the header so that the scanning loops inline it.
    void nextCh() {
        if (m_next != m_end) {
            ++m_column;
            m_ch = *m_next++;
            m_haveCh = true;
            if (m_ch == '\n') {
                ++m_line;
                m_column = 0;
            }
            return;
        }
        runOut();
    }
    // The end of the run of bytes, from the current one on, that `accepts` takes.
    template <typename Accepts>
    const char* runEnd(Accepts accepts) const {
        const char* last = m_next - 1;
        while (last != m_end && accepts(*last)) {
            ++last;
        }
        return last;
    }
    // Takes the bytes before `last`, a run that never spans lines, in one step and counts them as columns.
    void skipTo(const char* last) {
        m_column += static_cast<std::uint64_t>(last - m_next);
        m_next = last;
        nextCh();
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
    void consumeNumberLiteral(Token& token);
    // The value of a float literal's digits; none readable is reported and reads 0, one beyond the range
    // of double throws.
    double float_value(const std::string& digits) const;
    void consumeString(Token& token);
    void consumeSpecialChars(Token& token);
    void consumeName(Token& token);
    // Skips blanks and comments; true when it stopped at a comment token, written over `token`.
    bool consumeWhitespaceAndComments(Token& token);

    // The same operations giving their result, for a caller that takes one token at a time; the forms
    // above write into a token the scanner's owner reuses.
    std::string consumeNumberLiteral(unsigned char base) {
        std::string digits;
        consumeNumberLiteral(base, digits);
        return digits;
    }
    Token consumeNumberLiteral() { return taken(&Scanner::consumeNumberLiteral); }
    Token consumeString() { return taken(&Scanner::consumeString); }
    Token consumeSpecialChars() { return taken(&Scanner::consumeSpecialChars); }
    Token consumeName() { return taken(&Scanner::consumeName); }
    // The comment token it stopped at, if any.
    std::optional<Token> consumeWhitespaceAndComments() {
        Token token;
        return consumeWhitespaceAndComments(token) ? std::optional<Token>(std::move(token)) : std::nullopt;
    }

    void error(const std::string& message) const;
    void expect(char c);

    std::uint64_t line() const { return m_line; }
    std::uint64_t column() const { return m_column; }

  protected:
    KeywordTable m_keywords;
    // The current byte, 0 once the input is exhausted.
    char m_ch = 0;

    // The letter test on the unsigned byte, ASCII only: what the C classification gives in the usual
    // locales, without its undefined behaviour for bytes above 127.
    static bool isLetter(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }
    void startToken(Token& token) const {
        token.kind = Token::None;
        token.line = m_line;
        token.column = m_column;
        token.intValue = 0;
        token.floatValue = 0.0;
        token.negative = false;
        token.text.clear();
    }
    void finishToken(Token& token) const {
        token.endLine = m_line;
        token.endColumn = m_column;
    }
    bool atEnd() const { return !m_haveCh; }

  private:
    Token taken(void (Scanner::*consume)(Token&)) {
        Token token;
        (this->*consume)(token);
        return token;
    }
    // The step past the last byte: the first one counts a column and ends the text; after a stream that
    // failed before any byte, every step counts one, as further reads from it would each fail.
    void runOut();
    bool take(char c);
    void lineComment(Token& token);
    // An unsigned decimal integer of up to eighteen digits, the common literal, read straight from the
    // text; false, with nothing taken, for any other literal.
    bool takeShortDecimal(Token& token);
    void blockComment();

    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    std::string m_text;
    // The next byte to take and the end of the text.
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    // Whether a step has run past the end, and whether the input has failed (running out included).
    bool m_atEnd = false;
    bool m_failed = false;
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
    void next(CompilerParser::Token& token) override;
    // The keyword table of TamrelIR: the keywords, RPHI, the literal names, REALEXP and the comment marks.
    void prepare_scanner_class();
};

}  // namespace CompilerTamrelIR
