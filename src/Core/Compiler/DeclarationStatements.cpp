/*
 * Parses declarations and simple statements into m_collector. QINIT and CREG set the register
 * totals from a non-negative integer literal. Indices and floating-point arguments take a short
 * path when lone_literal finds a single literal; otherwise a full expression is parsed and
 * evaluated. Measure and barrier each have a per-qubit form and a whole-register form, chosen by
 * whether '[' follows the register.
 */
#include <limits>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;

// Dispatches on the current token; any other token returns false with nothing consumed.
bool IRQProgNodeCollectorParser::parse_declaration(bool) {
    if (current().kind == Token::QInit) {
        return parse_qinit_declaration();
    }
    if (current().kind == Token::CReg) {
        return parse_cinit_declaration();
    }
    return false;
}

bool IRQProgNodeCollectorParser::parse_qinit_declaration() {
    skip(Token::QInit);
    const Token count = expect(Token::IntegerLiteral);
    // Negative counts are refused before the cast, which would otherwise turn -1 into the largest
    // size_t.
    if (count.intValue < 0) {
        throw Errors::negative_register("QINIT", count.intValue);
    }
    m_collector.set_qbit_total(static_cast<size_t>(count.intValue));
    return true;
}

bool IRQProgNodeCollectorParser::parse_cinit_declaration() {
    skip(Token::CReg);
    const Token count = expect(Token::IntegerLiteral);
    if (count.intValue < 0) {
        throw Errors::negative_register("CREG", count.intValue);
    }
    m_collector.set_cbit_total(static_cast<size_t>(count.intValue));
    return true;
}

// Skips the keyword and the file name string, then moves past one more token.
void IRQProgNodeCollectorParser::parseInclude() {
    skip(Token::Include);
    skip(Token::StringLiteral);
    scan();
}

// Reads a bracketed index. A single literal is read directly and anything else as an expression;
// either way the value is taken with getUInt.
size_t IRQProgNodeCollectorParser::parse_index() {
    skip(Token::LBracket);
    if (const auto literal = lone_literal()) {
        skip(Token::RBracket);
        return literal->getUInt();
    }
    const std::shared_ptr<CompilerParser::Expression> index = parseExpression();
    skip(Token::RBracket);
    return index->getUInt();
}

size_t IRQProgNodeCollectorParser::parse_qbit_index() {
    skip(Token::QRegister);
    return parse_index();
}

double IRQProgNodeCollectorParser::parse_fp_expression() {
    if (const auto literal = lone_literal()) {
        return literal->getFP();
    }
    return parseExpression()->getFP();
}

bool IRQProgNodeCollectorParser::parse_measure_statement() {
    skip(Token::Measure);
    skip(Token::QRegister);
    // With an index, one qubit is measured into one bit: measure q[2], c[0] adds the pair (2, 0).
    if (current().kind == Token::LBracket) {
        const size_t qubit = parse_index();
        skip(Token::Comma);
        skip(Token::CRegister);
        const size_t cbit = parse_index();
        m_collector.add_measure_literal(qubit, cbit);
        return true;
    }
    skip(Token::Comma);
    skip(Token::CRegister);
    // The whole-register form pairs qubit k with bit k, so the two totals must match. Room for all
    // the pairs is reserved before the first is added.
    if (m_collector.get_qubits_size() != m_collector.get_cbits_size()) {
        throw Errors::measure_totals_differ();
    }
    m_collector.ensure_room(m_collector.get_cbits_size());
    for (size_t k = 0; k < m_collector.get_cbits_size(); ++k) {
        m_collector.add_measure_literal(k, k);
    }
    return true;
}

bool IRQProgNodeCollectorParser::parse_reset_statement() {
    skip(Token::Reset);
    skip(Token::QRegister);
    if (current().kind == Token::LBracket) {
        parse_index();
        while (current().kind == Token::Comma) {
            scan();
            parse_qbit_index();
        }
    }
    m_collector.add_reset_literal(0);
}

// The first index is optional; each operand after a comma must be an indexed qubit register.
// barrier q[0], q[2] gives {0, 2}, while barrier q alone covers every qubit.
bool IRQProgNodeCollectorParser::parse_barrier_statement() {
    skip(Token::Barrier);
    skip(Token::QRegister);
    std::vector<size_t> qubits;
    if (current().kind == Token::LBracket) {
        qubits.push_back(parse_index());
    }
    while (current().kind == Token::Comma) {
        scan();
        qubits.push_back(parse_qbit_index());
    }
    if (qubits.empty()) {
        m_collector.add_barrier_all_qbit();
    } else {
        m_collector.add_barrier_literal(qubits);
    }
    return true;
}

// The index and value are parsed so that input moves forward, and both results are discarded.
bool IRQProgNodeCollectorParser::parse_assign_statement() {
    skip(Token::CRegister);
    parse_index();
    skip(Token::Equal);
    parse_fp_expression();
    return true;
}

double IRQProgNodeCollectorParser::parse_param() {
    parseExpression();
    return std::numeric_limits<double>::max();
}

std::shared_ptr<CompilerParser::DeclarationExpression> IRQProgNodeCollectorParser::parseDeclarationExpression() {
    // A measure keyword starts a measure expression, a '[' is reported as an array expression
    // error, and anything else is parsed as a plain expression.
    if (current().kind == Token::MeasureKeyword) {
        return std::make_shared<CompilerParser::DeclarationExpression>(parseMeasureExpression());
    }
    if (current().kind == Token::LBracket) {
        error(current(), Errors::array_expression);
    }
    return std::make_shared<CompilerParser::DeclarationExpression>(parseExpression());
}

// Returns the bracketed expression itself, not its value.
std::shared_ptr<CompilerParser::Expression> IRQProgNodeCollectorParser::parseTypeDesignator() {
    skip(Token::LBracket);
    std::shared_ptr<CompilerParser::Expression> expression = parseExpression();
    skip(Token::RBracket);
    return expression;
}

}  // namespace CompilerTamrelIR
