/*
 * Handles a call to a user-defined gate in the program. parse_custom_gate_call_statement reads the
 * name, the qubit operands and optional arguments in parentheses, checks both counts, binds them,
 * sizes the whole expansion with expansion_size and reserves room in the collector. It then
 * evaluates the body and expands it. expand sends built-in operations to the collector and passes
 * nested custom ones to parse_custom_gate_call_nesting. That function binds the values the outer
 * level has already evaluated and recurses through expand. Definitions in m_definitions are bound
 * in place, so each one is rebound at every use.
 */
#include <algorithm>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;
using CompilerParser::CustomTamrelIRGate;

namespace {

// Maps qubit indices to qubit_params by position; callers check that the counts are equal first.
void bind_qubits(CustomTamrelIRGate& definition, const std::vector<size_t>& qubits) {
    for (size_t i = 0; i < qubits.size(); ++i) {
        definition.qubit_param_values[definition.qubit_params[i]] = qubits[i];
    }
}

}  // namespace

// Reads register operands separated by commas while the current token is a qubit register, keeping
// whatever parse_operand appends. Any token other than a comma ends the list, and no leading
// register gives an empty vector.
std::vector<size_t> IRQProgNodeCollectorParser::parse_call_operands() {
    std::vector<size_t> qubits;
    while (current().kind == Token::QRegister) {
        parse_operand(qubits);
        if (current().kind != Token::Comma) {
            break;
        }
        skip(Token::Comma);
    }
    return qubits;
}

bool IRQProgNodeCollectorParser::parse_custom_gate_call_statement() {
    const std::string name = current().text;
    // at throws if the name has no stored definition.
    CustomTamrelIRGate& definition = m_definitions.at(name);
    scan();
    const std::vector<size_t> qubits = parse_call_operands();
    // Qubits are checked and bound before any argument is parsed.
    if (qubits.size() != definition.qubit_params.size()) {
        throw Errors::custom_qubit_count("parse_custom_gate_call_statement", definition.gate_name);
    }
    bind_qubits(definition, qubits);
    std::vector<double> arguments;
    if (current().kind == Token::LParen) {
        skip(Token::LParen);
        // Arguments are read one expression at a time, separated by commas, until a ')' follows
        // one.
        while (true) {
            arguments.push_back(parse_fp_expression());
            if (current().kind == Token::RParen) {
                break;
            }
            skip(Token::Comma);
        }
        skip(Token::RParen);
    }
    if (arguments.size() != definition.gate_params.size()) {
        throw Errors::custom_parameter_count("parse_custom_gate_call_statement", definition.gate_name);
    }
    definition.update_gate_param(arguments);
    // Recursion, depth and size are settled before the first gate is made, so a gate that doubles at every
    // level is refused at once.
    std::set<std::string> open;
    std::map<std::string, std::pair<size_t, size_t>> known;
    // Only the gate count goes to the collector; the height serves the depth checks inside
    // expansion_size.
    m_collector.ensure_room(expansion_size(name, 0, open, known).first);
    definition.update_gate_operations(m_kindText);
    expand(definition);
    return true;
}

// Counts the built-in gates name expands to, and the nesting height below it, with a depth-first
// walk. open holds the names on the current path, so meeting one of them again means recursion.
// known caches finished results, so each definition is walked once. Example: if A calls B twice
// and B holds three built-ins, B gives {3, 0}, the second B comes from known, and A gives {6, 1}.
std::pair<size_t, size_t> IRQProgNodeCollectorParser::expansion_size(
    const std::string& name, size_t depth, std::set<std::string>& open,
    std::map<std::string, std::pair<size_t, size_t>>& known) const {
    const auto seen = known.find(name);
    if (seen != known.end()) {
        // A cached subtree must still fit below the current depth: depth plus its height may not
        // pass max_nesting.
        if (depth + seen->second.second > Errors::max_nesting) {
            throw Errors::expansion_too_deep(name);
        }
        return seen->second;
    }
    if (depth > Errors::max_nesting) {
        throw Errors::expansion_too_deep(name);
    }
    if (!open.insert(name).second) {
        throw Errors::recursive_gate(name);
    }
    size_t gates = 0;
    size_t height = 0;
    for (const CompilerParser::TamrelIRGateOperation& operation : m_definitions.at(name).operations) {
        size_t count = 1;
        if (m_definitions.count(operation.gate_name) > 0) {
            const auto [nested, nested_height] = expansion_size(operation.gate_name, depth + 1, open, known);
            count = nested;
            height = std::max(height, nested_height + 1);
        }
        // The sum saturates at max_nodes + 1. Repeated doubling therefore cannot wrap size_t, and
        // once the total passes max_nodes it stays above it.
        gates = std::min(gates + count, Errors::max_nodes + 1);
    }
    open.erase(name);
    return known[name] = {gates, height};
}

void IRQProgNodeCollectorParser::expand(CustomTamrelIRGate& definition) {
    // Iterates over a copy of the operations, then clears the definition's per-call bindings once
    // every operation has been emitted.
    const std::vector<CompilerParser::TamrelIRGateOperation> operations = definition.operations;
    for (const CompilerParser::TamrelIRGateOperation& operation : operations) {
        if (m_definitions.count(operation.gate_name) > 0) {
            // A nested custom gate receives the indices and numbers this level has already
            // evaluated.
            parse_custom_gate_call_nesting(operation.gate_name, operation.qubits, operation.params);
        } else {
            m_collector.add_qgate(operation.gate_name, operation.qubits, operation.params);
        }
    }
    definition.clear_operation_bindings();
}

// Same checks and binding as a top-level call, but with no operand parsing and no size check; the
// outer call's expansion_size already counted this subtree.
void IRQProgNodeCollectorParser::parse_custom_gate_call_nesting(const std::string& name,
                                                                const std::vector<size_t>& qubits,
                                                                const std::vector<double>& params) {
    CustomTamrelIRGate& definition = m_definitions.at(name);
    if (qubits.size() != definition.qubit_params.size()) {
        throw Errors::custom_qubit_count("parse_custom_gate_call_nesting", definition.gate_name);
    }
    bind_qubits(definition, qubits);
    if (params.size() != definition.gate_params.size()) {
        throw Errors::custom_parameter_count("parse_custom_gate_call_nesting", definition.gate_name);
    }
    definition.update_gate_param(params);
    definition.update_gate_operations(m_kindText);
    // Prints the nested definition's bindings and operations to standard output before expanding
    // it.
    definition.print_custom_gate_info();
    expand(definition);
}

}  // namespace CompilerTamrelIR
