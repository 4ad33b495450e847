#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;

std::vector<size_t> IRQProgNodeCollectorParser::parse_operand() {
    expect(Token::QRegister);
    if (current().kind == Token::LBracket) {
        return {parse_index()};
    }
    const size_t total = m_collector.get_qubits_size();
    m_collector.ensure_room(total);
    std::vector<size_t> qubits(total);
    for (size_t q = 0; q < total; ++q) {
        qubits[q] = q;
    }
    return qubits;
}

std::vector<double> IRQProgNodeCollectorParser::parse_parameter_values(size_t k) {
    std::vector<double> values;
    for (size_t i = 0; i < k; ++i) {
        if (i > 0) {
            expect(Token::Comma);
        }
        values.push_back(parse_fp_expression());
    }
    return values;
}

void IRQProgNodeCollectorParser::add_gates(const std::string& name, const std::vector<size_t>& qubits,
                                           const std::vector<double>& params) {
    for (const size_t qubit : qubits) {
        m_collector.add_qgate(name, {qubit}, params);
    }
}

bool IRQProgNodeCollectorParser::parse_single_gate_without_parameter() {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    const bool bare = lookahead().kind != Token::LBracket;
    add_gates(name, parse_operand(), {});
    // A bare first operand ends the statement; a bare operand later in the list does not.
    if (bare) {
        return true;
    }
    while (current().kind == Token::Comma) {
        scan();
        add_gates(name, parse_operand(), {});
    }
    return true;
}

bool IRQProgNodeCollectorParser::parse_echo_gate() {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    std::vector<size_t> qubits = parse_operand();
    while (current().kind == Token::Comma && lookahead().kind == Token::QRegister) {
        expect(Token::Comma);
        const std::vector<size_t> more = parse_operand();
        qubits.insert(qubits.end(), more.begin(), more.end());
    }
    std::vector<double> params;
    if (current().kind == Token::Comma) {
        expect(Token::Comma);
        expect(Token::LParen);
        params.push_back(parse_fp_expression());
        expect(Token::RParen);
    }
    add_gates(name, qubits, params);
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_one_parameter() {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    const std::vector<size_t> qubits = parse_operand();
    expect(Token::Comma);
    const bool enclosed = current().kind == Token::LParen;
    if (enclosed) {
        scan();
    }
    const double value = parse_fp_expression();
    if (enclosed) {
        expect(Token::RParen);
    }
    add_gates(name, qubits, {value});
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_parameters(size_t k) {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    const std::vector<size_t> qubits = parse_operand();
    expect(Token::Comma);
    expect(Token::LParen);
    const std::vector<double> values = parse_parameter_values(k);
    expect(Token::RParen);
    add_gates(name, qubits, values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_two_parameter() { return parse_single_gate_with_parameters(2); }

bool IRQProgNodeCollectorParser::parse_single_gate_with_three_parameter() {
    return parse_single_gate_with_parameters(3);
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_four_parameter() {
    return parse_single_gate_with_parameters(4);
}

std::vector<size_t> IRQProgNodeCollectorParser::parse_two_qubits(const char* equal_message) {
    const size_t first = parse_qbit_index();
    expect(Token::Comma);
    const size_t second = parse_qbit_index();
    if (first == second) {
        throw std::runtime_error(equal_message);
    }
    return {first, second};
}

bool IRQProgNodeCollectorParser::parse_double_gate_without_parameter() {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    const std::vector<size_t> qubits = parse_two_qubits(Errors::double_gate_same_qubits_no_parameter);
    m_collector.add_qgate(name, qubits, {});
    return true;
}

bool IRQProgNodeCollectorParser::parse_double_gate_with_parameters(size_t k) {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    // The qubits are compared before any parameter is read.
    const std::vector<size_t> qubits = parse_two_qubits(Errors::double_gate_same_qubits);
    expect(Token::Comma);
    expect(Token::LParen);
    const std::vector<double> values = parse_parameter_values(k);
    expect(Token::RParen);
    m_collector.add_qgate(name, qubits, values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_double_gate_with_one_parameter() { return parse_double_gate_with_parameters(1); }

bool IRQProgNodeCollectorParser::parse_double_gate_with_four_parameter() {
    return parse_double_gate_with_parameters(4);
}

bool IRQProgNodeCollectorParser::parse_triple_gate_without_parameter() {
    const std::string& name = current().kindToString(current().kind, m_kindText);
    scan();
    const size_t a = parse_qbit_index();
    expect(Token::Comma);
    const size_t b = parse_qbit_index();
    expect(Token::Comma);
    const size_t c = parse_qbit_index();
    if (a == b || a == c || b == c) {
        throw Errors::triple_gate_same_qubits();
    }
    m_collector.add_qgate(name, {a, b, c}, {});
    return true;
}

}  // namespace CompilerTamrelIR
