// The tree-building statement routines of the parser interface. The reading path of TamrelIR never calls
// them; they serve a consumer that drives the parser through that interface with its own tokens.

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

using namespace CompilerParser;

namespace {

// The operator code of an assignment token, or -1.
int assignment_code(Token::Kind kind) {
    // Assigns the operators codes 0 to 12 in this order. For example, "-=" gives 2 and "**=" gives
    // 12. Any other token gives -1, which `parseAssignmentStatement` reports as a missing
    // operator. A measure statement also uses code 0, the same as "=".
    switch (kind) {
        case Token::Equal: return 0;
        case Token::PlusEqual: return 1;
        case Token::MinusEqual: return 2;
        case Token::AsteriskEqual: return 3;
        case Token::SlashEqual: return 4;
        case Token::AmpersandEqual: return 5;
        case Token::PipeEqual: return 6;
        case Token::TildeEqual: return 7;
        case Token::CaretEqual: return 8;
        case Token::LeftShiftEqual: return 9;
        case Token::RightShiftEqual: return 10;
        case Token::PercentEqual: return 11;
        case Token::DoubleAsteriskEqual: return 12;
        default: return -1;
    }
}

// These four kinds can start a gate call. `parseGateCallStatement` keeps consuming them for as
// long as they appear.
bool is_modifier(Token::Kind kind) {
    return kind == Token::InvModifier || kind == Token::PowModifier || kind == Token::CtrlModifier ||
           kind == Token::NegCtrlModifier;
}

}  // namespace

// Chooses the statement from the current token without consuming it. Modifiers, identifiers,
// gphase and s all start a gate call. Any other token yields nullptr, which `parseGateDefinition`
// takes as the end of a body.
std::shared_ptr<QuantumStatement> IRQProgNodeCollectorParser::parseQuantumStatement() {
    const Token::Kind kind = current().kind;
    if (is_modifier(kind) || kind == Token::Identifier || kind == Token::GPhaseKeyword || kind == Token::SKeyword) {
        return parseGateCallStatement();
    }
    if (kind == Token::ResetKeyword) {
        return parseResetStatement();
    }
    if (kind == Token::BarrierKeyword) {
        return parseBarrierStatement();
    }
    return nullptr;
}

std::shared_ptr<GateCallStatement> IRQProgNodeCollectorParser::parseGateCallStatement() {
    // Saved before anything is consumed, so the statement's debug span starts at its first
    // modifier or its name.
    const Token first = current();
    std::vector<std::shared_ptr<GateModifier>> modifiers;
    // Each modifier must be followed by an "@", which is consumed before the next modifier or the
    // gate name is checked.
    while (is_modifier(current().kind)) {
        modifiers.push_back(parseGateModifier());
        skip(Token::At);
    }
    const Token::Kind kind = current().kind;
    // Only gphase may appear without qubits; every other gate needs at least one operand.
    const bool may_have_no_operands = kind == Token::GPhaseKeyword;
    // The gphase and s keywords are consumed here because they are not identifiers. For every
    // other gate name, `expect` below consumes the name and returns its text.
    if (kind == Token::GPhaseKeyword || kind == Token::SKeyword) {
        scan();
    }
    const std::string name = kind == Token::GPhaseKeyword ? std::string("gphase")
                             : kind == Token::SKeyword    ? std::string("s")
                                                          : expect(Token::Identifier).text;
    std::vector<std::shared_ptr<Expression>> params;
    // Reads comma-separated expressions up to ")". For example, "()" gives no parameters and "(a,
    // b)" gives two. The closing parenthesis is consumed after the loop.
    if (current().kind == Token::LParen) {
        scan();
        while (current().kind != Token::RParen) {
            params.push_back(parseExpression());
            if (current().kind == Token::RParen) {
                break;
            }
            skip(Token::Comma);
        }
        skip(Token::RParen);
    }
    // A bracket after the gate name is refused with its own error, so it is not misread as an
    // operand.
    if (current().kind == Token::LBracket) {
        error(current(), Errors::gate_call_designator);
    }
    // Operands are read up to the ";", which is left for the `expect` below. That `expect` also
    // supplies the last token of the debug span.
    std::vector<std::shared_ptr<GateOperand>> operands = parse_operand_list();
    if (operands.empty() && !may_have_no_operands) {
        error(current(), Errors::no_gate_operands);
    }
    const Token last = expect(Token::Semicolon);
    return std::make_shared<GateCallStatement>(makeDebugInfo(first, last), name, std::move(modifiers),
                                               std::move(params), std::move(operands));
}

// Reads one modifier. pow must have a parenthesised exponent. ctrl and negctrl take an optional
// parenthesised count, which stays null when absent. The boolean passed for a control modifier is
// true for ctrl and false for negctrl.
std::shared_ptr<GateModifier> IRQProgNodeCollectorParser::parseGateModifier() {
    const Token::Kind kind = current().kind;
    if (kind == Token::InvModifier) {
        scan();
        return std::make_shared<InvGateModifier>();
    }
    if (kind == Token::PowModifier) {
        scan();
        skip(Token::LParen);
        std::shared_ptr<Expression> exponent = parseExpression();
        skip(Token::RParen);
        return std::make_shared<PowGateModifier>(std::move(exponent));
    }
    if (kind == Token::CtrlModifier || kind == Token::NegCtrlModifier) {
        scan();
        std::shared_ptr<Expression> count;
        if (current().kind == Token::LParen) {
            scan();
            count = parseExpression();
            skip(Token::RParen);
        }
        return std::make_shared<CtrlGateModifier>(kind == Token::CtrlModifier, std::move(count));
    }
    // Reached only when the current token is not a modifier kind.
    error(current(), Errors::no_gate_modifier);
}

// An operand is a name plus an optional index; the index is null when no bracket follows the name.
std::shared_ptr<GateOperand> IRQProgNodeCollectorParser::parseGateOperand() {
    auto operand = std::make_shared<GateOperand>();
    operand->name = expect(Token::Identifier).text;
    operand->index = parse_optional_index();
    return operand;
}

// Reads at most one "[expr]" and returns null when there is no bracket. `parseAssignmentStatement`
// checks for a second bracket itself.
std::shared_ptr<Expression> IRQProgNodeCollectorParser::parse_optional_index() {
    if (current().kind != Token::LBracket) {
        return nullptr;
    }
    scan();
    std::shared_ptr<Expression> index = parseExpression();
    skip(Token::RBracket);
    return index;
}

// Returns an empty list when the current token is already ";". Otherwise operands must be
// separated by commas. The ";" is never consumed here, because the callers expect it.
std::vector<std::shared_ptr<GateOperand>> IRQProgNodeCollectorParser::parse_operand_list() {
    std::vector<std::shared_ptr<GateOperand>> operands;
    while (current().kind != Token::Semicolon) {
        operands.push_back(parseGateOperand());
        if (current().kind == Token::Semicolon) {
            break;
        }
        skip(Token::Comma);
    }
    return operands;
}

// Requires at least one name, so an empty list or a trailing comma fails in `expect`.
std::shared_ptr<IdentifierList> IRQProgNodeCollectorParser::parseIdentifierList() {
    std::vector<std::shared_ptr<IdentifierExpression>> identifiers;
    identifiers.push_back(std::make_shared<IdentifierExpression>(expect(Token::Identifier).text));
    while (current().kind == Token::Comma) {
        scan();
        identifiers.push_back(std::make_shared<IdentifierExpression>(expect(Token::Identifier).text));
    }
    return std::make_shared<IdentifierList>(std::move(identifiers));
}

// Unlike a gate call, a barrier is accepted with no operands, as in "barrier;".
std::shared_ptr<BarrierStatement> IRQProgNodeCollectorParser::parseBarrierStatement() {
    const Token first = expect(Token::BarrierKeyword);
    std::vector<std::shared_ptr<GateOperand>> operands = parse_operand_list();
    const Token last = expect(Token::Semicolon);
    return std::make_shared<BarrierStatement>(makeDebugInfo(first, last), std::move(operands));
}

// Takes exactly one operand; a comma-separated list would fail at the `expect` for ";".
std::shared_ptr<ResetStatement> IRQProgNodeCollectorParser::parseResetStatement() {
    const Token first = expect(Token::ResetKeyword);
    std::shared_ptr<GateOperand> operand = parseGateOperand();
    const Token last = expect(Token::Semicolon);
    return std::make_shared<ResetStatement>(makeDebugInfo(first, last), std::move(operand));
}

// The expression form has no arrow and no target; it only wraps the measured operand.
std::shared_ptr<Expression> IRQProgNodeCollectorParser::parseMeasureExpression() {
    skip(Token::MeasureKeyword);
    return std::make_shared<MeasureExpression>(parseGateOperand());
}

// "measure q[0] -> c[1];" becomes an assignment with operator code 0 to c at index 1. Its value is
// a declaration expression that wraps the measurement of q[0].
std::shared_ptr<AssignmentStatement> IRQProgNodeCollectorParser::parseMeasureStatement() {
    const Token first = expect(Token::MeasureKeyword);
    std::shared_ptr<GateOperand> measured = parseGateOperand();
    skip(Token::Arrow);
    auto target = std::make_shared<IdentifierExpression>(expect(Token::Identifier).text);
    std::shared_ptr<Expression> index = parse_optional_index();
    const Token last = expect(Token::Semicolon);
    auto value = std::make_shared<DeclarationExpression>(std::make_shared<MeasureExpression>(std::move(measured)));
    return std::make_shared<AssignmentStatement>(makeDebugInfo(first, last), 0, std::move(target), std::move(index),
                                                 std::move(value));
}

// For example, "x[2] += 1;" gives target x, index 2 and operator code 1. A second bracket such as
// "x[1][2]" is reported as a multidimensional index.
std::shared_ptr<AssignmentStatement> IRQProgNodeCollectorParser::parseAssignmentStatement() {
    const Token first = current();
    auto target = std::make_shared<IdentifierExpression>(expect(Token::Identifier).text);
    std::shared_ptr<Expression> index = parse_optional_index();
    if (current().kind == Token::LBracket) {
        error(current(), Errors::multidimensional_index);
    }
    const int op = assignment_code(current().kind);
    if (op < 0) {
        error(current(), Errors::no_assignment_operator);
    }
    // Consumes the operator token that was just classified, so the value's parse starts at the
    // right-hand side.
    scan();
    std::shared_ptr<DeclarationExpression> value = parseDeclarationExpression();
    const Token last = expect(Token::Semicolon);
    return std::make_shared<AssignmentStatement>(makeDebugInfo(first, last), op, std::move(target), std::move(index),
                                                 std::move(value));
}

// The version must be written as a float literal. Its parsed `floatValue` is stored, not its text.
std::shared_ptr<VersionDeclaration> IRQProgNodeCollectorParser::parseVersionDeclaration() {
    const Token first = expect(Token::VersionKeyword);
    const Token version = expect(Token::FloatLiteral);
    const Token last = expect(Token::Semicolon);
    return std::make_shared<VersionDeclaration>(makeDebugInfo(first, last), version.floatValue);
}

namespace {

// The part a gate definition and an opaque one share: the keyword, the name, the optional parameter list
// (an empty list without one, never a null) and the qubit names.
struct GateHeader {
    // The keyword token, which starts the declaration's debug span.
    Token first;
    std::string name;
    // Empty rather than null when the declaration has no parentheses.
    std::shared_ptr<IdentifierList> params;
    std::shared_ptr<IdentifierList> qubits;
};

// Consumes the keyword, the name, an optional parameter list and the qubit list, in that order. It
// uses only the parser's public calls.
GateHeader parse_gate_header(IRQProgNodeCollectorParser& parser, Token::Kind keyword) {
    GateHeader header;
    header.first = parser.expect(keyword);
    header.name = parser.expect(Token::Identifier).text;
    // Set before the parenthesis check, so a declaration without parameters still gets a list.
    header.params = std::make_shared<IdentifierList>(std::vector<std::shared_ptr<IdentifierExpression>>{});
    if (parser.current().kind == Token::LParen) {
        parser.scan();
        // A parenthesised list must hold at least one name, so "()" is refused by
        // `parseIdentifierList`.
        header.params = parser.parseIdentifierList();
        parser.expect(Token::RParen);
    }
    // At least one qubit name is required.
    header.qubits = parser.parseIdentifierList();
    return header;
}

}  // namespace

// An opaque gate ends at ";" and has an empty body. The final flag marks it opaque.
std::shared_ptr<GateDeclaration> IRQProgNodeCollectorParser::parseOpaqueGateDefinition() {
    GateHeader header = parse_gate_header(*this, Token::OpaqueKeyword);
    const Token last = expect(Token::Semicolon);
    return std::make_shared<GateDeclaration>(makeDebugInfo(header.first, last), std::move(header.name),
                                             std::move(header.params), std::move(header.qubits),
                                             std::vector<std::shared_ptr<QuantumStatement>>{}, true);
}

// The body is read statement by statement until "}". The final false marks a declaration that has
// a body.
std::shared_ptr<GateDeclaration> IRQProgNodeCollectorParser::parseGateDefinition() {
    GateHeader header = parse_gate_header(*this, Token::GateDefinitionKeyword);
    skip(Token::LBrace);
    std::vector<std::shared_ptr<QuantumStatement>> body;
    while (current().kind != Token::RBrace) {
        std::shared_ptr<QuantumStatement> statement = parseQuantumStatement();
        // A token that starts no quantum statement (the end of input among them) can only be the
        // missing "}".
        if (!statement) {
            skip(Token::RBrace);
        }
        body.push_back(std::move(statement));
    }
    // Consumes the closing brace, which ends the debug span.
    const Token last = expect(Token::RBrace);
    return std::make_shared<GateDeclaration>(makeDebugInfo(header.first, last), std::move(header.name),
                                             std::move(header.params), std::move(header.qubits), std::move(body),
                                             false);
}

// The condition must be in parentheses, and each missing parenthesis gets its own error message.
// The else branch is optional.
std::shared_ptr<IfStatement> IRQProgNodeCollectorParser::parseIfStatement() {
    const Token first = expect(Token::IfKeyword);
    expect(Token::LParen, std::string(Errors::after_if_keyword));
    std::shared_ptr<Expression> condition = parseExpression();
    expect(Token::RParen, std::string(Errors::after_if_condition));
    std::vector<std::shared_ptr<Statement>> thenBody = parseBlockOrStatement();
    std::vector<std::shared_ptr<Statement>> elseBody;
    if (current().kind == Token::ElseKeyword) {
        scan();
        elseBody = parseBlockOrStatement();
    }
    // The span ends at the token after the statement, which is left unconsumed for the next parse.
    const Token last = current();
    return std::make_shared<IfStatement>(makeDebugInfo(first, last), std::move(condition), std::move(thenBody),
                                         std::move(elseBody));
}

}  // namespace CompilerTamrelIR
