#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Compiler/Expression.h"
#include "Core/Compiler/Scanner.h"
#include "Core/Compiler/Statement.h"
#include "Core/Compiler/Token.h"
#include "Core/Utilities/DebugCallTree.h"

namespace CompilerParser {

// Where a syntax error is: the position of the token it is about.
struct DebugInfo {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string fileName;
    std::shared_ptr<DebugInfo> parent;
};

class CompilerError : public std::exception {
  public:
    CompilerError(std::string message, std::shared_ptr<DebugInfo> debugInfo)
        : message(std::move(message)), debugInfo(std::move(debugInfo)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    std::shared_ptr<DebugInfo> debugInfo;
};

// The base of the recursive-descent parsers of IR text: a stack of scanners with one token of lookahead
// each, syntax errors reported on standard error and thrown, and the expression grammar.
class Parser {
  public:
    struct ScannerState {
        std::shared_ptr<Scanner> scanner;
        // The token before the current one, the current one and the one after it, in three slots that
        // turn on each scan, so that a scan writes one token and moves none.
        std::array<Token, 3> tokens;
        std::size_t current_slot = 0;
        std::optional<std::string> fileName;

        Token& previous() { return tokens[(current_slot + 2) % 3]; }
        const Token& previous() const { return tokens[(current_slot + 2) % 3]; }
        Token& current() { return tokens[current_slot]; }
        const Token& current() const { return tokens[current_slot]; }
        Token& next() { return tokens[(current_slot + 1) % 3]; }
        const Token& next() const { return tokens[(current_slot + 1) % 3]; }
    };

    Parser(Token::KindText kindText, std::shared_ptr<Vantor3::DebugCallTree> callTree, bool option);
    virtual ~Parser() = default;

    virtual std::shared_ptr<VersionDeclaration> parseVersionDeclaration() = 0;
    virtual std::vector<std::shared_ptr<Statement>> parseProgram() = 0;
    virtual std::shared_ptr<Statement> parseStatement() = 0;
    virtual std::shared_ptr<QuantumStatement> parseQuantumStatement() = 0;
    virtual void parseInclude() = 0;
    virtual std::shared_ptr<AssignmentStatement> parseAssignmentStatement() = 0;
    virtual std::shared_ptr<AssignmentStatement> parseMeasureStatement() = 0;
    virtual std::shared_ptr<ResetStatement> parseResetStatement() = 0;
    virtual std::shared_ptr<BarrierStatement> parseBarrierStatement() = 0;
    virtual std::shared_ptr<Statement> parseDeclaration(bool) = 0;
    virtual std::shared_ptr<GateDeclaration> parseGateDefinition() = 0;
    virtual std::shared_ptr<GateDeclaration> parseOpaqueGateDefinition() = 0;
    virtual std::shared_ptr<GateCallStatement> parseGateCallStatement() = 0;
    virtual std::shared_ptr<GateModifier> parseGateModifier() = 0;
    virtual std::shared_ptr<GateOperand> parseGateOperand() = 0;
    virtual std::shared_ptr<DeclarationExpression> parseDeclarationExpression() { return nullptr; }
    virtual std::shared_ptr<Expression> parseMeasureExpression() { return nullptr; }
    virtual std::shared_ptr<IdentifierList> parseIdentifierList() = 0;
    virtual std::shared_ptr<Expression> parseTypeDesignator() = 0;
    virtual std::shared_ptr<IfStatement> parseIfStatement() = 0;
    virtual std::vector<std::shared_ptr<Statement>> parseBlockOrStatement() = 0;

    // Pushes a scanner whose tokens come first; its three tokens start as None.
    void set_scanner(std::shared_ptr<Scanner> scanner);
    // The references stand until the next scan.
    const Token& current() const { return top().current(); }
    // The token the last scan moved past, the one `expect` last returned.
    const Token& previous() const { return top().previous(); }
    // Advances one token; true when it has just dropped a finished inner scanner. Comment tokens are
    // dropped here: no statement reads them.
    bool scan();
    Token expect(const Token::Kind& kind, const std::optional<std::string>& context = std::nullopt);
    // `expect` for a token whose value nobody reads.
    void skip(Token::Kind kind);
    [[noreturn]] void error(const Token& token, const std::string& message);
    std::shared_ptr<DebugInfo> makeDebugInfo(const Token& token);
    std::shared_ptr<DebugInfo> makeDebugInfo(const Token& first, const Token& last);

    // The expression grammar, loosest level first; `factor` reads powers and `exponentiation` a primary.
    std::shared_ptr<Expression> parseExpression();
    std::shared_ptr<Expression> comparison();
    std::shared_ptr<Expression> term();
    std::shared_ptr<Expression> factor();
    std::shared_ptr<Expression> exponentiation();

  protected:
    const Token::KindText& kindText() const { return m_kindText; }
    // A literal that no operator follows, read as `parseExpression` would read it but without building a
    // tree; nothing is read where the expression goes on.
    std::optional<Constant> lone_literal();
    // The look-ahead token, for the statements that decide on two tokens.
    const Token& lookahead() const { return top().next(); }
    // Counts one level of recursion and refuses the level past the reader's bound.
    class NestingGuard {
      public:
        NestingGuard(Parser& parser, const Token& at);
        ~NestingGuard() { --m_parser.m_nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

      private:
        Parser& m_parser;
    };

  private:
    ScannerState& top() {
        if (m_scanners.empty()) {
            no_scanner();
        }
        return m_scanners.back();
    }
    const ScannerState& top() const {
        if (m_scanners.empty()) {
            no_scanner();
        }
        return m_scanners.back();
    }
    [[noreturn]] static void no_scanner();
    [[noreturn]] void unexpected(Token::Kind kind, const std::optional<std::string>& context);
    // Refuses a tree deeper than the reader walks.
    std::shared_ptr<Expression> checked(std::shared_ptr<Expression> node);

    std::deque<ScannerState> m_scanners;
    std::shared_ptr<DebugInfo> m_includedFrom;
    Token::KindText m_kindText;
    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    bool m_option;
    size_t m_nesting = 0;
};

// The expression grammar alone, for one parameter text of a custom gate; its statement operations read
// nothing.
class TamrelIRExpressionParser : public Parser {
  public:
    TamrelIRExpressionParser(std::shared_ptr<Scanner> scanner, Token::KindText kindText,
                             std::shared_ptr<Vantor3::DebugCallTree> callTree);

    std::shared_ptr<VersionDeclaration> parseVersionDeclaration() override { return nullptr; }
    std::vector<std::shared_ptr<Statement>> parseProgram() override { return {}; }
    std::shared_ptr<Statement> parseStatement() override { return nullptr; }
    std::shared_ptr<QuantumStatement> parseQuantumStatement() override { return nullptr; }
    void parseInclude() override {}
    std::shared_ptr<AssignmentStatement> parseAssignmentStatement() override { return nullptr; }
    std::shared_ptr<AssignmentStatement> parseMeasureStatement() override { return nullptr; }
    std::shared_ptr<ResetStatement> parseResetStatement() override { return nullptr; }
    std::shared_ptr<BarrierStatement> parseBarrierStatement() override { return nullptr; }
    std::shared_ptr<Statement> parseDeclaration(bool) override { return nullptr; }
    std::shared_ptr<GateDeclaration> parseGateDefinition() override { return nullptr; }
    std::shared_ptr<GateDeclaration> parseOpaqueGateDefinition() override { return nullptr; }
    std::shared_ptr<GateCallStatement> parseGateCallStatement() override { return nullptr; }
    std::shared_ptr<GateModifier> parseGateModifier() override { return nullptr; }
    std::shared_ptr<GateOperand> parseGateOperand() override { return nullptr; }
    std::shared_ptr<IdentifierList> parseIdentifierList() override { return nullptr; }
    std::shared_ptr<Expression> parseTypeDesignator() override { return nullptr; }
    std::shared_ptr<IfStatement> parseIfStatement() override { return nullptr; }
    std::vector<std::shared_ptr<Statement>> parseBlockOrStatement() override { return {}; }

  private:
    std::shared_ptr<Scanner> m_scanner;
    Token::KindText m_expressionKindText;
};

}  // namespace CompilerParser
