/*
 * Drives the parsing of an IR program into the collector. An IRQProgNodeCollector builds a
 * prepared token helper and a scanner, then read creates the parser and parses at once, so parse
 * errors leave its constructor. parseProgram reads statements until end of input and hands the
 * collector's nodes to the optional sink after each statement. parseStatement routes declarations,
 * built-in and custom gate statements, and block statements by token kind; every path returns
 * nullptr, so the work is done on the collector. ends_body marks the tokens that close a block.
 */
#include <iostream>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;
using CompilerParser::Statement;

// The scanner is set after the base Parser and the collector are built from the same call tree.
IRQProgNodeCollectorParser::IRQProgNodeCollectorParser(std::shared_ptr<CompilerParser::Scanner> scanner,
                                                       Token::KindText kindText,
                                                       std::shared_ptr<Vantor3::DebugCallTree> callTree, bool flag)
    : Parser(kindText, callTree, flag), m_callTree(callTree), m_collector(callTree), m_kindText(std::move(kindText)) {
    set_scanner(std::move(scanner));
}

// True for the tokens that close a brace, gate, dagger, control, qif or qwhile body, and for end
// of input.
bool IRQProgNodeCollectorParser::ends_body(Token::Kind kind) {
    switch (kind) {
        case Token::RBrace:
        case Token::Eof:
        case Token::EndQGate:
        case Token::EndDagger:
        case Token::EndControl:
        case Token::QElseIf:
        case Token::QElse:
        case Token::QEndIf:
        case Token::QEndWhile:
            return true;
        default:
            return false;
    }
}

// The message goes to standard error and is thrown as std::runtime_error with the same text.
void IRQProgNodeCollectorParser::invalid_statement() {
    const std::string text = Errors::invalid_statement(current().toString(m_kindText));
    std::cerr << text;
    throw std::runtime_error(text);
}

std::vector<std::shared_ptr<Statement>> IRQProgNodeCollectorParser::parseProgram() {
    // Leading None tokens are skipped before the first statement.
    while (current().kind == Token::None) {
        scan();
    }
    std::vector<std::shared_ptr<Statement>> statements;
    while (current().kind != Token::Eof) {
        // A token that closes a body, with no block open to close, starts no statement.
        if (ends_body(current().kind)) {
            // invalid_statement throws, so a stray closer stops parsing.
            invalid_statement();
        }
        statements.push_back(parseStatement());
        // The sink is called only while the collector's node list is non-empty, and receives that
        // whole list.
        if (m_sink && !m_collector.get_nodes().empty()) {
            m_sink(m_collector.get_nodes());
        }
    }
    return statements;
}

std::shared_ptr<Statement> IRQProgNodeCollectorParser::parseStatement() {
    const Token::Kind kind = current().kind;
    // A closer returns nullptr and consumes nothing; the loops that call this check ends_body
    // themselves.
    if (ends_body(kind)) {
        return nullptr;
    }
    if (kind == Token::Include) {
        parseInclude();
        return nullptr;
    }
    if (kind == Token::QInit || kind == Token::CReg) {
        parse_declaration(false);
        return nullptr;
    }
    // Gate statements are tried before the switch, so a gate token never reaches it.
    if (try_parse_quantum_gate_declaration()) {
        return nullptr;
    }
    switch (kind) {
        case Token::CRegister:
            parse_assign_statement();
            break;
        case Token::Barrier:
            parse_barrier_statement();
            break;
        case Token::QGate: {
            parse_custom_gate_definition();
            // The parsed definition is copied under its name, replacing any earlier one of the
            // same name, and every field of the working copy is cleared for the next definition.
            CompilerParser::CustomTamrelIRGate& stored = m_definitions[m_working_definition.gate_name];
            stored = m_working_definition;
            m_working_definition.gate_name.clear();
            m_working_definition.gate_param_values.clear();
            m_working_definition.gate_params.clear();
            m_working_definition.qubit_param_values.clear();
            m_working_definition.qubit_params.clear();
            m_working_definition.operations.clear();
            break;
        }
        case Token::Dagger:
            parse_dagger_statement();
            break;
        case Token::Control:
            parse_control_statement();
            break;
        case Token::QIf:
            parse_qif_statement();
            break;
        case Token::QWhile:
            parse_qwhile_statement();
            break;
        case Token::Measure:
            parse_measure_statement();
            break;
        case Token::Reset:
            parse_reset_statement();
            break;
        default:
            // Any other token throws.
            invalid_statement();
    }
    return nullptr;
}

// The first category matching the token kind wins; a token matching none is looked up by its text
// among defined custom gates, and false means no gate statement was read.
bool IRQProgNodeCollectorParser::try_parse_quantum_gate_declaration() {
    const Token::Kind k = current().kind;
    if (k == Token::Echo) {
        return parse_echo_gate();
    }
    if (is_single_gate_without_parameter(k)) {
        return parse_single_gate_without_parameter();
    }
    if (is_single_gate_with_one_parameter(k)) {
        return parse_single_gate_with_one_parameter();
    }
    if (is_single_gate_with_two_parameter(k)) {
        return parse_single_gate_with_two_parameter();
    }
    if (is_single_gate_with_three_parameter(k)) {
        return parse_single_gate_with_three_parameter();
    }
    if (is_single_gate_with_four_parameter(k)) {
        return parse_single_gate_with_four_parameter();
    }
    if (is_double_gate_without_parameter(k)) {
        return parse_double_gate_without_parameter();
    }
    if (is_double_gate_with_one_parameter(k)) {
        return parse_double_gate_with_one_parameter();
    }
    if (is_double_gate_with_four_parameter(k)) {
        return parse_double_gate_with_four_parameter();
    }
    if (is_triple_gate_without_parameter(k)) {
        return parse_triple_gate_without_parameter();
    }
    if (m_definitions.count(current().text) > 0) {
        return parse_custom_gate_call_statement();
    }
    return false;
}

// Closers other than EndQGate, QElseIf and QElse throw here; qif and qwhile count as parsed only
// when their parser returns 1.
bool IRQProgNodeCollectorParser::try_parse_block_statement() {
    switch (current().kind) {
        case Token::RBrace:
        case Token::Eof:
        case Token::EndDagger:
        case Token::EndControl:
        case Token::QEndIf:
        case Token::QEndWhile:
            throw Errors::unsupported_block(current().toString(m_kindText));
        case Token::Control:
            return parse_control_statement();
        case Token::QIf:
            return parse_qif_statement() == 1;
        case Token::QWhile:
            return parse_qwhile_statement() == 1;
        case Token::Dagger:
            return parse_dagger_statement();
        default:
            return false;
    }
}

std::vector<std::shared_ptr<Statement>> IRQProgNodeCollectorParser::parseBlockOrStatement() {
    std::vector<std::shared_ptr<Statement>> statements;
    if (current().kind == Token::LBrace) {
        scan();
        // Every token that closes a body ends the block; only "}" closes this one.
        while (!ends_body(current().kind)) {
            statements.push_back(parseStatement());
        }
        skip(Token::RBrace);
    } else {
        // Without a brace exactly one statement is read.
        statements.push_back(parseStatement());
    }
    return statements;
}

bool IRQProgNodeCollectorParser::is_single_gate_without_parameter(Token::Kind kind) {
    return kind == Token::H || kind == Token::X || (kind >= Token::T && kind <= Token::I);
}

bool IRQProgNodeCollectorParser::is_single_gate_with_one_parameter(Token::Kind kind) {
    // IDLE takes one parameter, like the rotations.
    return kind == Token::P || (kind >= Token::RX && kind <= Token::RZ) || kind == Token::U1 || kind == Token::IDLE;
}

bool IRQProgNodeCollectorParser::is_single_gate_with_two_parameter(Token::Kind kind) {
    return kind == Token::U2 || kind == Token::RPhi;
}

bool IRQProgNodeCollectorParser::is_single_gate_with_three_parameter(Token::Kind kind) { return kind == Token::U3; }

bool IRQProgNodeCollectorParser::is_single_gate_with_four_parameter(Token::Kind kind) { return kind == Token::U4; }

bool IRQProgNodeCollectorParser::is_double_gate_without_parameter(Token::Kind kind) {
    return kind == Token::CNOT || kind == Token::CZ || (kind >= Token::ISWAP && kind <= Token::SWAP);
}

bool IRQProgNodeCollectorParser::is_double_gate_with_one_parameter(Token::Kind kind) {
    return (kind >= Token::CRX && kind <= Token::CRZ) || (kind >= Token::ISWAPTHETA && kind <= Token::RZX);
}

bool IRQProgNodeCollectorParser::is_double_gate_with_four_parameter(Token::Kind kind) { return kind == Token::CU; }

bool IRQProgNodeCollectorParser::is_triple_gate_without_parameter(Token::Kind kind) { return kind == Token::TOFFOLI; }

bool IRQProgNodeCollectorParser::is_gate_built_in(Token::Kind kind) {
    // Built-in means Echo through X or P through TOFFOLI in token order.
    return (kind >= Token::Echo && kind <= Token::X) || (kind >= Token::P && kind <= Token::TOFFOLI);
}

// Unlike the range tests above, this lists each kind, Not and CR among them.
bool IRQProgNodeCollectorParser::is_StandardGateType(Token::Kind kind) {
    switch (kind) {
        case Token::Echo: case Token::H: case Token::X: case Token::Not: case Token::T: case Token::S:
        case Token::Y: case Token::Z: case Token::X1: case Token::Y1: case Token::Z1: case Token::I:
        case Token::U2: case Token::RPhi: case Token::U3: case Token::U4: case Token::RX: case Token::RY:
        case Token::RZ: case Token::U1: case Token::CNOT: case Token::CZ: case Token::CU: case Token::ISWAP:
        case Token::SQISWAP: case Token::SWAP: case Token::CR: case Token::CP: case Token::TOFFOLI:
            return true;
        default:
            return false;
    }
}

namespace {

// The token classes are prepared before the helper's kind text is given to a scanner.
std::shared_ptr<TamrelIRTokenHelper> prepared_token_helper() {
    auto helper = std::make_shared<TamrelIRTokenHelper>();
    helper->prepare_token_class();
    return helper;
}

}  // namespace

// The stream form ignores its bool and installs no sink.
IRQProgNodeCollector::IRQProgNodeCollector(std::shared_ptr<std::istream> stream,
                                           std::shared_ptr<Vantor3::DebugCallTree> callTree, bool)
    : m_token_helper(prepared_token_helper()), m_call_tree(callTree) {
    read(std::make_shared<TamrelIRScanner>(std::move(stream), m_token_helper->kind_text(), callTree), {});
}

IRQProgNodeCollector::IRQProgNodeCollector(std::string text, std::shared_ptr<Vantor3::DebugCallTree> callTree,
                                           IRQProgNodeCollectorParser::NodeSink sink)
    : m_token_helper(prepared_token_helper()), m_call_tree(callTree) {
    read(std::make_shared<TamrelIRScanner>(std::move(text), m_token_helper->kind_text(), callTree), std::move(sink));
}

// The scanner is prepared before the parser takes it, the sink is set before parsing, and
// parseProgram runs here, so all parsing finishes within construction.
void IRQProgNodeCollector::read(std::shared_ptr<TamrelIRScanner> scanner, IRQProgNodeCollectorParser::NodeSink sink) {
    m_scanner = std::move(scanner);
    m_scanner->prepare_scanner_class();
    m_parser = std::make_shared<IRQProgNodeCollectorParser>(m_scanner, m_token_helper->kind_text(), m_call_tree, false);
    m_parser->set_node_sink(std::move(sink));
    m_parser->parseProgram();
}

}  // namespace CompilerTamrelIR
