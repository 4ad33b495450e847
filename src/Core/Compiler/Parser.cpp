/*
 * Drives parsing over a stack of scanners, one per open input, where the top scanner fills a
 * three-slot ring of tokens that the parser reads as current and next. scan moves the ring on,
 * drops i- and o-comment tokens, and pops a finished included input back to the one that included
 * it. expect and skip check the current kind before advancing. Every mismatch goes through error,
 * which prints the position and throws a CompilerError whose debug info comes from the top
 * scanner's file name and the include chain.
 */
#include "Core/Compiler/Parser.h"

#include <iostream>

#include "Core/Compiler/CompilerErrors.h"

namespace CompilerParser {

Parser::Parser(Token::KindText kindText, std::shared_ptr<Vantor3::DebugCallTree> callTree, bool option)
    : m_kindText(std::move(kindText)), m_callTree(std::move(callTree)), m_option(option) {}

void Parser::set_scanner(std::shared_ptr<Scanner> scanner) {
    m_scanners.push_back(ScannerState{std::move(scanner), {}, 0, std::nullopt});
}

void Parser::no_scanner() { throw Errors::no_scanner(); }

bool Parser::scan() {
    ScannerState& state = top();
    // The ring index moves one on and wraps after slot 2 back to 0; the freed slot is then
    // refilled as the new lookahead.
    state.current_slot = (state.current_slot + 1) % 3;
    do {
        state.scanner->next(state.next());
    } while (state.next().kind == Token::ICommentToken || state.next().kind == Token::OCommentToken);
    // At the end of an included input the finished scanner is popped and the include chain steps
    // back one level, and true reports the switch; the last remaining scanner is never popped, so
    // its Eof stays current.
    if (state.current().kind == Token::Eof && m_scanners.size() > 1) {
        m_scanners.pop_back();
        if (m_includedFrom) {
            m_includedFrom = m_includedFrom->parent;
        }
        return true;
    }
    return false;
}

// unexpected throws through error, so the copy below is made only on a match.
Token Parser::expect(const Token::Kind& kind, const std::optional<std::string>& context) {
    if (current().kind != kind) {
        unexpected(kind, context);
    }
    // A copy: the token also stays behind as the previous one.
    Token taken = top().current();
    scan();
    return taken;
}

void Parser::skip(Token::Kind kind) {
    if (current().kind != kind) {
        unexpected(kind, std::nullopt);
    }
    scan();
}

void Parser::unexpected(Token::Kind kind, const std::optional<std::string>& context) {
    const Token& token = current();
    const std::string expected = token.kindToString(kind, m_kindText);
    const std::string found = token.kindToString(token.kind, m_kindText);
    error(token, Errors::expected_token(expected, found, context, kind, token.kind));
}

void Parser::error(const Token& token, const std::string& message) {
    std::cerr << Errors::at_position(token.line, token.column, message);
    throw CompilerError(message, makeDebugInfo(token));
}

std::shared_ptr<DebugInfo> Parser::makeDebugInfo(const Token& token) {
    const ScannerState& state = top();
    return std::make_shared<DebugInfo>(
        DebugInfo{token.line, token.column, state.fileName.value_or("<input>"), m_includedFrom});
}

std::shared_ptr<DebugInfo> Parser::makeDebugInfo(const Token& first, const Token&) {
    return makeDebugInfo(first);
}

// The depth is tested before it is counted, so it never passes max_nesting: the guard that would
// go one level past the limit throws.
Parser::NestingGuard::NestingGuard(Parser& parser, const Token& at) : m_parser(parser) {
    if (m_parser.m_nesting >= Errors::max_nesting) {
        m_parser.error(at, Errors::nesting_too_deep());
    }
    ++m_parser.m_nesting;
}

// m_scanner is copied from scanner before set_scanner moves it, so both the member and the scanner
// stack hold it; kindText is copied into the base first and then moved into m_expressionKindText.
TamrelIRExpressionParser::TamrelIRExpressionParser(std::shared_ptr<Scanner> scanner, Token::KindText kindText,
                                                   std::shared_ptr<Vantor3::DebugCallTree> callTree)
    : Parser(kindText, std::move(callTree), false),
      m_scanner(scanner),
      m_expressionKindText(std::move(kindText)) {
    set_scanner(std::move(scanner));
}

}  // namespace CompilerParser
