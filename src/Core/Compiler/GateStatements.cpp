/*
 * Parses the built-in gate statements of the IR into calls on the collector. Each parser reads the
 * gate token through statement_gate, scans past it, reads qubit operands and any parameters, then
 * calls add_gate once with all the qubits or add_gates once per qubit. m_qubits, m_values and
 * m_one_qubit are scratch vectors reused by every statement, so a reference returned into them
 * holds only until the next parse call. Two- and three-qubit gates refuse repeated qubits.
 */
#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;

// "q[1]" adds one index; a bare register adds every qubit 0 to total - 1, so "q[1], q" over 3
// qubits gives 1, 0, 1, 2.
void IRQProgNodeCollectorParser::parse_operand(std::vector<size_t>& qubits) {
    skip(Token::QRegister);
    if (current().kind == Token::LBracket) {
        qubits.push_back(parse_index());
        return;
    }
    // Each listed qubit becomes a gate, the ones listed before this operand included.
    const size_t total = m_collector.get_qubits_size();
    m_collector.ensure_room(qubits.size() + total);
    for (size_t q = 0; q < total; ++q) {
        qubits.push_back(q);
    }
}

// Exactly k comma-separated values are read into values, which is cleared first; k = 0 reads
// nothing.
void IRQProgNodeCollectorParser::parse_parameter_values(size_t k, std::vector<double>& values) {
    values.clear();
    for (size_t i = 0; i < k; ++i) {
        if (i > 0) {
            skip(Token::Comma);
        }
        values.push_back(parse_fp_expression());
    }
}

// Clears the shared m_qubits and returns a reference to it.
std::vector<size_t>& IRQProgNodeCollectorParser::parse_first_operand() {
    m_qubits.clear();
    parse_operand(m_qubits);
    return m_qubits;
}

IRQProgNodeCollectorParser::StatementGate IRQProgNodeCollectorParser::statement_gate() {
    const Token::Kind kind = current().kind;
    // The cache is indexed by token kind, and at() throws for a kind past its end; name and
    // collector entry are looked up once per kind, and a null entry stays cached, sending later
    // calls through the name path.
    StatementGateCache& cached = m_statement_entries.at(static_cast<size_t>(kind));
    if (cached.name == nullptr) {
        cached.name = &current().kindToString(kind, m_kindText);
        cached.entry = m_collector.entry_of(*cached.name);
    }
    return {*cached.name, cached.entry};
}

void IRQProgNodeCollectorParser::add_gate(const StatementGate& gate, const std::vector<size_t>& qubits,
                                          const std::vector<double>& params) {
    // A cached entry is used directly; without one the collector is given the gate's name.
    if (gate.entry != nullptr) {
        m_collector.add_qgate(*gate.entry, qubits, params);
    } else {
        m_collector.add_qgate(gate.name, qubits, params);
    }
}

void IRQProgNodeCollectorParser::add_gates(const StatementGate& gate, const std::vector<size_t>& qubits,
                                           const std::vector<double>& params) {
    for (const size_t qubit : qubits) {
        // Each qubit is passed alone through the first slot of the scratch vector, giving one gate
        // per qubit.
        m_one_qubit[0] = qubit;
        add_gate(gate, m_one_qubit, params);
    }
}

bool IRQProgNodeCollectorParser::parse_single_gate_without_parameter() {
    const StatementGate gate = statement_gate();
    scan();
    // The test is made before the operand is read: the current token is still the register, and
    // the lookahead shows whether a bracket follows.
    const bool bare = lookahead().kind != Token::LBracket;
    add_gates(gate, parse_first_operand(), {});
    // A bare first operand ends the statement; a bare operand later in the list does not.
    if (bare) {
        // "H q" applies H to every qubit and stops, while "H q[0], q[1]" goes on through the list.
        return true;
    }
    while (current().kind == Token::Comma) {
        scan();
        add_gates(gate, parse_first_operand(), {});
    }
    return true;
}

bool IRQProgNodeCollectorParser::parse_echo_gate() {
    const StatementGate gate = statement_gate();
    scan();
    std::vector<size_t>& qubits = parse_first_operand();
    // Only a comma followed by a register extends the qubit list; a comma followed by "(" starts
    // the optional parameter, as in "ECHO q[0], q[1], (2.5)".
    while (current().kind == Token::Comma && lookahead().kind == Token::QRegister) {
        skip(Token::Comma);
        parse_operand(qubits);
    }
    m_values.clear();
    if (current().kind == Token::Comma) {
        skip(Token::Comma);
        skip(Token::LParen);
        m_values.push_back(parse_fp_expression());
        skip(Token::RParen);
    }
    add_gates(gate, qubits, m_values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_one_parameter() {
    const StatementGate gate = statement_gate();
    scan();
    const std::vector<size_t>& qubits = parse_first_operand();
    skip(Token::Comma);
    // The parentheses are optional: "RX q[0], 1.5" and "RX q[0], (1.5)" read the same.
    const bool enclosed = current().kind == Token::LParen;
    if (enclosed) {
        scan();
    }
    m_values.assign(1, parse_fp_expression());
    if (enclosed) {
        skip(Token::RParen);
    }
    add_gates(gate, qubits, m_values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_parameters(size_t k) {
    const StatementGate gate = statement_gate();
    scan();
    const std::vector<size_t>& qubits = parse_first_operand();
    skip(Token::Comma);
    skip(Token::LParen);
    parse_parameter_values(k, m_values);
    skip(Token::RParen);
    add_gates(gate, qubits, m_values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_two_parameter() { return parse_single_gate_with_parameters(2); }

bool IRQProgNodeCollectorParser::parse_single_gate_with_three_parameter() {
    return parse_single_gate_with_parameters(3);
}

bool IRQProgNodeCollectorParser::parse_single_gate_with_four_parameter() {
    return parse_single_gate_with_parameters(4);
}

// Two equal indices throw std::runtime_error with the caller's message; the pair is returned in
// m_qubits.
const std::vector<size_t>& IRQProgNodeCollectorParser::parse_two_qubits(const char* equal_message) {
    const size_t first = parse_qbit_index();
    skip(Token::Comma);
    const size_t second = parse_qbit_index();
    if (first == second) {
        throw std::runtime_error(equal_message);
    }
    m_qubits.assign({first, second});
    return m_qubits;
}

bool IRQProgNodeCollectorParser::parse_double_gate_without_parameter() {
    const StatementGate gate = statement_gate();
    scan();
    add_gate(gate, parse_two_qubits(Errors::double_gate_same_qubits_no_parameter), {});
    return true;
}

bool IRQProgNodeCollectorParser::parse_double_gate_with_parameters(size_t k) {
    const StatementGate gate = statement_gate();
    scan();
    // The qubits are compared before any parameter is read.
    const std::vector<size_t>& qubits = parse_two_qubits(Errors::double_gate_same_qubits);
    skip(Token::Comma);
    skip(Token::LParen);
    parse_parameter_values(k, m_values);
    skip(Token::RParen);
    add_gate(gate, qubits, m_values);
    return true;
}

bool IRQProgNodeCollectorParser::parse_double_gate_with_one_parameter() { return parse_double_gate_with_parameters(1); }

bool IRQProgNodeCollectorParser::parse_double_gate_with_four_parameter() {
    return parse_double_gate_with_parameters(4);
}

bool IRQProgNodeCollectorParser::parse_triple_gate_without_parameter() {
    const StatementGate gate = statement_gate();
    scan();
    const size_t a = parse_qbit_index();
    skip(Token::Comma);
    const size_t b = parse_qbit_index();
    skip(Token::Comma);
    const size_t c = parse_qbit_index();
    // Any two equal indices among the three throw.
    if (a == b || a == c || b == c) {
        throw Errors::triple_gate_same_qubits();
    }
    m_qubits.assign({a, b, c});
    add_gate(gate, m_qubits, {});
    return true;
}

}  // namespace CompilerTamrelIR
