/*
 * Turns TamrelIR source text into tokens: the whole input is read into one string up front and
 * walked by pointer, with the current byte in m_ch while m_next points just past it.
 * TamrelIRScanner::next skips blanks and comments, then picks a routine by the current byte: names
 * go to keyword lookup in an open-addressing table, digits and signed or dotted numbers to the
 * number reader, quotes to the string reader, and everything else to the operator switch. Each
 * routine brackets its work with startToken and finishToken. Scanner::error only prints, so after
 * a reported error scanning goes on.
 */
#include "Core/Compiler/Scanner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/Keywords.h"

namespace CompilerParser {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ASCII letters, digits and underscore only; any byte above 127 ends a name.
bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Assumes a valid digit: any byte that is neither a decimal digit nor a to f is read as an
// upper-case letter; e.g. 'F' gives 15.
std::uint64_t digitValue(char c) {
    return isDigit(c) ? static_cast<std::uint64_t>(c - '0')
           : (c >= 'a' && c <= 'f') ? static_cast<std::uint64_t>(10 + c - 'a')
                                    : static_cast<std::uint64_t>(10 + c - 'A');
}

// A line comment holding "i", a blank and a digit is an i-comment token; failing that, one holding "o", a
// blank and a digit is an o-comment token. A linear test that matches exactly where the unanchored
// searches for "i (\d+ )*(\d+)" and "o (\d+ )*(\d+)" would.
Token::Kind comment_token_kind(const std::string& text) {
    const auto holds = [&text](char letter) {
        for (size_t i = 0; i + 2 < text.size(); ++i) {
            if (text[i] == letter && text[i + 1] == ' ' && isDigit(text[i + 2])) {
                return true;
            }
        }
        return false;
    };
    // 'i' wins when both appear; e.g. "// o 1 i 2" is an i-comment, while "// io 3" is an
    // o-comment, since only "o 3" fits.
    return holds('i') ? Token::ICommentToken : holds('o') ? Token::OCommentToken : Token::None;
}

// Whether the digits, read in `base` and with the sign, fit a signed 64-bit integer.
bool fitsInteger(const std::string& digits, unsigned char base, bool negative) {
    // The limit is the largest magnitude the sign allows: 2^63 for a negative number, whose value
    // is later formed as 0 minus the magnitude, and 2^63 - 1 otherwise.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (const char c : digits) {
        const std::uint64_t digit = digitValue(c);
        // Tests whether value * base + digit would pass the limit without forming it; e.g.
        // "9223372036854775808" fits only when negative.
        if (value > (limit - digit) / base) {
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

}  // namespace

// The stream is read only when it is neither at end nor failed; otherwise the text stays empty.
// The byte pointers are taken once m_text holds its final contents, and nextCh then makes the
// first byte current.
Scanner::Scanner(std::shared_ptr<std::istream> stream, Token::KindText kindText,
                 std::shared_ptr<Vantor3::DebugCallTree> callTree)
    : m_callTree(std::move(callTree)), m_kindText(std::move(kindText)) {
    m_atEnd = stream->eof();
    m_failed = stream->fail();
    if (!m_atEnd && !m_failed) {
        m_text = read_whole(*stream);
    }
    m_next = m_text.data();
    m_end = m_next + m_text.size();
    nextCh();
}

Scanner::Scanner(std::string text, Token::KindText kindText, std::shared_ptr<Vantor3::DebugCallTree> callTree)
    : m_callTree(std::move(callTree)), m_text(std::move(text)), m_kindText(std::move(kindText)) {
    m_next = m_text.data();
    m_end = m_next + m_text.size();
    nextCh();
}

Token Scanner::next() { return Token{}; }

// Mixes in each byte by xor then multiply, and folds the high half into the low so the mask in
// slot_of, which keeps only low bits, still sees all of the hash.
std::size_t Scanner::KeywordTable::hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Linear probing from the hashed slot; the mask needs a power-of-two slot count, which the
// doubling in set keeps. It returns the name's own slot or the first unused slot in its run.
Scanner::KeywordTable::Slot& Scanner::KeywordTable::slot_of(std::string_view name) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash(name) & mask;
    while (m_slots[at].used && m_slots[at].name != name) {
        at = (at + 1) & mask;
    }
    return m_slots[at];
}

void Scanner::KeywordTable::set(const std::string& name, Token::Kind kind) {
    Slot& slot = slot_of(name);
    if (!slot.used) {
        // Growth comes when one more name would fill more than half the slots, so probing always
        // meets an unused slot; e.g. with 8 slots, a fifth name doubles them to 16.
        if (2 * (m_used + 1) > m_slots.size()) {
            // After the swap, old holds the former slots; each used entry is set again into the
            // larger table, and the new name is set afresh because slot referred into the old
            // vector.
            std::vector<Slot> old(2 * m_slots.size());
            old.swap(m_slots);
            m_used = 0;
            for (Slot& entry : old) {
                if (entry.used) {
                    set(entry.name, entry.kind);
                }
            }
            set(name, kind);
            return;
        }
        slot.name = name;
        slot.used = true;
        ++m_used;
    }
    // Setting a name already present only changes its kind.
    slot.kind = kind;
}

// Any name not in the table scans as an identifier.
Token::Kind Scanner::KeywordTable::find(std::string_view name) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash(name) & mask; m_slots[at].used; at = (at + 1) & mask) {
        if (m_slots[at].name == name) {
            return m_slots[at].kind;
        }
    }
    return Token::Identifier;
}

// expected_size only reserves room; reading goes on in 64 KiB blocks until a read comes back
// short, so a wrong hint neither cuts off nor pads the text. A failed stream or one with no buffer
// gives an empty string.
std::string Scanner::read_whole(std::istream& stream, size_t expected_size) {
    constexpr size_t block = size_t{1} << 16;
    std::string text;
    text.reserve(expected_size);
    std::streambuf* const buffer = stream.rdbuf();
    if (!stream || buffer == nullptr) {
        return text;
    }
    size_t got = 0;
    do {
        const size_t filled = text.size();
        // Each round grows the string by a block, reads into the new tail, then trims it to what
        // came in.
        text.resize(filled + block);
        got = static_cast<size_t>(buffer->sgetn(text.data() + filled, static_cast<std::streamsize>(block)));
        text.resize(filled + got);
    } while (got == block);
    return text;
}

// Clears the current byte. If the end was not yet reached, the step past the last byte counts one
// column, and the text is marked at end unless the stream had failed.
void Scanner::runOut() {
    m_ch = 0;
    m_haveCh = false;
    if (m_atEnd) {
        return;
    }
    ++m_column;
    m_atEnd = !m_failed;
    m_failed = true;
}

// Reads a single byte; a failed read and a NUL byte both give 0.
unsigned char Scanner::readUtf8Codepoint(std::shared_ptr<std::istream> stream) {
    char c = 0;
    if (!stream->get(c)) {
        return 0;
    }
    return static_cast<unsigned char>(c);
}

// Returns the byte after the current one, since m_next already points past m_ch; 0 once at end.
char Scanner::peek() {
    if (m_atEnd) {
        return 0;
    }
    if (m_next != m_end) {
        return *m_next;
    }
    // Looking past the last byte ends the text without counting a column; after a failed stream it only
    // fails again.
    m_atEnd = !m_failed;
    return '\xff';
}

// Accumulates in unsigned arithmetic; callers run fitsInteger first, which keeps the sum within
// range.
std::int64_t Scanner::parseIntegerLiteral(const std::string& digits, unsigned char base) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * base + digitValue(c);
    }
    return static_cast<std::int64_t>(value);
}

// Only reports at the current line and column; it neither throws nor moves the scanner, so callers
// carry on after it.
void Scanner::error(const std::string& message) const {
    std::cerr << Errors::at_position(m_line, m_column, message);
}

// A mismatch is reported and the current byte is left in place; a closing quote or comment end
// missing at the end of text is reported here.
void Scanner::expect(char c) {
    if (m_haveCh && m_ch == c) {
        nextCh();
        return;
    }
    error(Errors::expected_character(c, m_ch));
}

// On a match the peeked byte becomes current, and the caller's own advance then steps past it, so
// "!=" is read as two bytes.
bool Scanner::take(char c) {
    if (peek() != c) {
        return false;
    }
    nextCh();
    return true;
}

// Takes the run of valid digits and underscores starting at the current byte, drops the
// underscores and moves past the run; e.g. "1_000" appends "1000". An empty run appends nothing.
void Scanner::consumeNumberLiteral(unsigned char base, std::string& digits) {
    if (!m_haveCh) {
        return;
    }
    const char* const first = m_next - 1;
    const char* const last = runEnd([base](char c) { return isValidDigit(base, c) || c == '_'; });
    if (last == first) {
        return;
    }
    if (std::find(first, last, '_') == last) {
        digits.append(first, last);
    } else {
        std::copy_if(first, last, std::back_inserter(digits), [](char c) { return c != '_'; });
    }
    skipTo(last);
}

double Scanner::float_value(const std::string& digits) const {
    // Values well inside the normal range need no locale and no range report: the fast conversion reads
    // them as the standard one would, both rounding correctly.
    double value = 0.0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Zero, values near or below the smallest normal double, and anything from_chars rejects take
    // the strtod road below; e.g. "0.0" does.
    if (status == std::errc{} && std::fabs(value) >= 4 * std::numeric_limits<double>::min()) {
        return value;
    }
    // The longest convertible leading part, as the standard string-to-double conversion reads it.
    errno = 0;
    char* stop = nullptr;
    value = std::strtod(digits.c_str(), &stop);
    // No convertible leading part at all, as for an empty digit string, is reported and reads as
    // 0.0.
    if (stop == digits.c_str()) {
        error(Errors::unparsable_float);
        return 0.0;
    }
    // A value strtod reports as out of range, such as "1e400", throws instead of being only
    // reported.
    if (errno == ERANGE) {
        throw Errors::float_out_of_range();
    }
    return value;
}

// Returns false without consuming anything when the fast reading does not apply, so the full
// reader starts from the same byte.
bool Scanner::takeShortDecimal(Token& token) {
    if (!m_haveCh || !isDigit(m_ch)) {
        return false;
    }
    const char* const first = m_next - 1;
    const char* const last = runEnd(isDigit);
    // Eighteen digits always fit; a separator, a fraction, an exponent or a base prefix takes the full road.
    constexpr std::ptrdiff_t always_fits = 18;
    if (last - first > always_fits) {
        return false;
    }
    if (last != m_end) {
        const char after = *last;
        // A base prefix counts only when the run is a lone 0, as in "0x1F"; "10x" stays decimal
        // 10, and the x is scanned next.
        const bool prefix = m_ch == '0' && last - first == 1 &&
                            (after == 'o' || after == 'x' || after == 'X' || after == 'b' || after == 'B');
        if (prefix || after == '_' || after == '.' || after == 'e' || after == 'E') {
            return false;
        }
    }
    // With at most 18 digits the sum stays below 10^18, so no overflow check is needed; e.g. "42"
    // gives 42 and a float value of 42.0.
    std::int64_t value = 0;
    for (const char* digit = first; digit != last; ++digit) {
        value = value * 10 + (*digit - '0');
    }
    skipTo(last);
    token.kind = Token::IntegerLiteral;
    token.intValue = value;
    token.floatValue = static_cast<double>(value);
    finishToken(token);
    return true;
}

void Scanner::consumeNumberLiteral(Token& token) {
    startToken(token);
    if (takeShortDecimal(token)) {
        return;
    }
    unsigned char base = 10;
    bool negative = false;
    // Only a leading 0 can start a prefix: "0o" octal, "0x" or "0X" hex, "0b" or "0B" binary;
    // anything else stays decimal.
    if (m_ch == '0') {
        const char prefix = peek();
        base = prefix == 'o' ? 8 : (prefix == 'x' || prefix == 'X') ? 16 : (prefix == 'b' || prefix == 'B') ? 2 : 10;
    }
    // Both prefix bytes are skipped; a minus after a prefix is reported but still taken as the
    // sign.
    if (base != 10) {
        nextCh();
        nextCh();
        if (m_haveCh && m_ch == '-') {
            error(Errors::negative_non_decimal);
            nextCh();
            negative = true;
        }
    } else if (m_ch == '-') {
        nextCh();
        negative = true;
    }
    // m_digits is reused across literals to keep its capacity; it holds the digits without sign,
    // prefix or underscores.
    std::string& digits = m_digits;
    digits.clear();
    consumeNumberLiteral(base, digits);
    // A fraction or exponent turns the literal into a float, even after a non-decimal prefix,
    // which is only reported.
    if (m_haveCh && (m_ch == '.' || m_ch == 'e' || m_ch == 'E')) {
        if (base != 10) {
            error(Errors::float_non_decimal);
        }
        if (m_ch == '.') {
            digits += '.';
            nextCh();
            consumeNumberLiteral(base, digits);
        }
        if (m_haveCh && (m_ch == 'e' || m_ch == 'E')) {
            digits += m_ch;
            nextCh();
            if (m_haveCh && (m_ch == '+' || m_ch == '-')) {
                digits += m_ch;
                nextCh();
            }
            consumeNumberLiteral(base, digits);
        }
        // The sign is applied after conversion; e.g. "-2.5" collects "2.5" and gives -2.5.
        const double value = float_value(digits);
        token.kind = Token::FloatLiteral;
        token.floatValue = negative ? -value : value;
        finishToken(token);
        return;
    }
    // An out-of-range integer is reported, and the token is finished without being made an integer
    // literal.
    if (!fitsInteger(digits, base, negative)) {
        error(Errors::integer_out_of_range);
        finishToken(token);
        return;
    }
    const std::uint64_t magnitude = static_cast<std::uint64_t>(parseIntegerLiteral(digits, base));
    token.kind = Token::IntegerLiteral;
    // Negation works on the unsigned magnitude, so the lowest value comes out right:
    // "-9223372036854775808" has magnitude 2^63, which wraps to the int64 minimum.
    token.intValue = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    token.negative = negative;
    token.floatValue = static_cast<double>(token.intValue);
    finishToken(token);
}

void Scanner::consumeString(Token& token) {
    startToken(token);
    if (m_ch != '"' && m_ch != '\'') {
        error(Errors::expected_quote);
        finishToken(token);
        return;
    }
    // Either quote opens, and only the same quote closes, with no escapes; e.g. 'a"b' holds a"b.
    // An unclosed string is reported by expect at end of text and is still a string literal.
    const char quote = m_ch;
    nextCh();
    while (m_haveCh && m_ch != quote) {
        token.text += m_ch;
        nextCh();
    }
    expect(quote);
    token.kind = Token::StringLiteral;
    finishToken(token);
}

// next calls this on a letter or underscore, so digits appear only after the first byte; the text
// is then looked up, and an unknown name becomes an identifier.
void Scanner::consumeName(Token& token) {
    startToken(token);
    if (m_haveCh && isNameByte(m_ch)) {
        const char* const last = runEnd(isNameByte);
        token.text.assign(m_next - 1, last);
        skipTo(last);
    }
    token.kind = m_keywords.find(token.text);
    finishToken(token);
}

void Scanner::consumeSpecialChars(Token& token) {
    startToken(token);
    // At end of text the token is Eof and nothing is consumed.
    if (atEnd()) {
        token.kind = Token::Eof;
        finishToken(token);
        return;
    }
    switch (m_ch) {
        case '[': token.kind = Token::LBracket; break;
        case ']': token.kind = Token::RBracket; break;
        case '{': token.kind = Token::LBrace; break;
        case '}': token.kind = Token::RBrace; break;
        case '(': token.kind = Token::LParen; break;
        case ')': token.kind = Token::RParen; break;
        case ':': token.kind = Token::Colon; break;
        case ';': token.kind = Token::Semicolon; break;
        case '.': token.kind = Token::Dot; break;
        case ',': token.kind = Token::Comma; break;
        case '@': token.kind = Token::At; break;
        // Each take is tried in order, so the first matching second byte decides; e.g. "&&=" reads
        // as && followed by =.
        case '!': token.kind = take('=') ? Token::NotEqual : Token::ExclamationPoint; break;
        case '%': token.kind = take('=') ? Token::PercentEqual : Token::Percent; break;
        case '^': token.kind = take('=') ? Token::CaretEqual : Token::Caret; break;
        case '~': token.kind = take('=') ? Token::TildeEqual : Token::Tilde; break;
        case '=': token.kind = take('=') ? Token::DoubleEqual : Token::Equal; break;
        case '/': token.kind = take('=') ? Token::SlashEqual : Token::Slash; break;
        case '&':
            token.kind = take('&') ? Token::DoubleAmpersand : take('=') ? Token::AmpersandEqual : Token::Ampersand;
            break;
        case '|':
            token.kind = take('=') ? Token::PipeEqual : take('|') ? Token::DoublePipe : Token::Pipe;
            break;
        case '+':
            token.kind = take('+') ? Token::DoublePlus : take('=') ? Token::PlusEqual : Token::Plus;
            break;
        case '-':
            token.kind = take('=') ? Token::MinusEqual : take('>') ? Token::Arrow : Token::Minus;
            break;
        // "**=" is one token: after a second '*', a '=' is taken as well.
        case '*':
            if (take('*')) {
                token.kind = take('=') ? Token::DoubleAsteriskEqual : Token::DoubleAsterisk;
            } else {
                token.kind = take('=') ? Token::AsteriskEqual : Token::Asterisk;
            }
            break;
        case '<':
            if (take('<')) {
                token.kind = take('=') ? Token::LeftShiftEqual : Token::LeftShift;
            } else {
                token.kind = take('=') ? Token::LessThanEqual : Token::LessThan;
            }
            break;
        case '>':
            if (take('=')) {
                token.kind = Token::GreaterThanEqual;
            } else if (take('>')) {
                token.kind = take('=') ? Token::RightShiftEqual : Token::RightShift;
            } else {
                token.kind = Token::GreaterThan;
            }
            break;
        default:
            // A NUL byte inside the text is refused like any other stray byte, so nothing after it is lost.
            error(Errors::unknown_character(m_ch));
            token.kind = Token::None;
            break;
    }
    // Moves past the last byte of the operator or past the refused byte, so scanning always
    // advances.
    nextCh();
    finishToken(token);
}

// The token text runs from the first slash up to the newline, which is consumed but not kept; a
// comment at end of text stops there.
void Scanner::lineComment(Token& token) {
    startToken(token);
    while (m_haveCh && m_ch != '\n') {
        token.text += m_ch;
        nextCh();
    }
    if (m_haveCh) {
        nextCh();
    }
    token.kind = comment_token_kind(token.text);
    finishToken(token);
}

void Scanner::blockComment() {
    nextCh();
    nextCh();
    while (m_haveCh && !(m_ch == '*' && peek() == '/')) {
        nextCh();
    }
    expect('*');
    expect('/');
}

// Loops over any run of blanks and comments. It returns true only when a line comment is an i- or
// o-comment, which then is the token; a plain comment is dropped and the loop goes on. A lone '/'
// returns false, so it scans as an operator.
bool Scanner::consumeWhitespaceAndComments(Token& token) {
    while (true) {
        while (m_haveCh && isBlank(m_ch)) {
            nextCh();
        }
        if (!m_haveCh || m_ch != '/') {
            return false;
        }
        const char after = peek();
        if (after == '/') {
            lineComment(token);
            if (token.kind != Token::None) {
                return true;
            }
        } else if (after == '*') {
            blockComment();
        } else {
            return false;
        }
    }
}

}  // namespace CompilerParser

namespace CompilerTamrelIR {

using CompilerParser::Token;

Token TamrelIRScanner::next() {
    Token token;
    next(token);
    return token;
}

void TamrelIRScanner::next(Token& token) {
    if (consumeWhitespaceAndComments(token)) {
        return;
    }
    // The end is tested before m_ch is looked at, since no byte is current there.
    if (atEnd()) {
        consumeSpecialChars(token);
    } else if (isLetter(m_ch) || m_ch == '_') {
        consumeName(token);
    } else if ((m_ch >= '0' && m_ch <= '9') || ((m_ch == '.' || m_ch == '-') && CompilerParser::isDigit(peek()))) {
        consumeNumberLiteral(token);
    } else if (m_ch == '"' || m_ch == '\'') {
        consumeString(token);
    } else {
        consumeSpecialChars(token);
    }
}

void TamrelIRScanner::prepare_scanner_class() {
    // Registers every kind from Tamrelir through Reset under its written text, except Measure,
    // whose name here is "MEASURE"; the names after the loop add further spellings that scan as
    // the kinds shown.
    for (int k = Token::Tamrelir; k <= Token::Reset; ++k) {
        const auto kind = static_cast<Token::Kind>(k);
        m_keywords.set(kind == Token::Measure ? std::string("MEASURE") : CompilerParser::keyword_text(kind), kind);
    }
    m_keywords.set("RPHI", Token::RPhi);
    m_keywords.set("IntegerLiteral", Token::IntegerLiteral);
    m_keywords.set("FloatLiteral", Token::FloatLiteral);
    m_keywords.set("REALEXP", Token::RealExp);
    m_keywords.set("//", Token::LineCommentMark);
    m_keywords.set("/*", Token::BlockCommentOpen);
    m_keywords.set("*/", Token::BlockCommentClose);
}

}  // namespace CompilerTamrelIR
