/*
 * Parses a custom gate definition into m_working_definition: its name, its qubit parameters,
 * optional gate parameters, and body operations up to the end keyword. Each body line names a
 * built-in gate or a definition already stored. Its qubit names are kept as names and its
 * parameter expressions as text, because both are resolved only when the gate is called.
 * parse_custom_gate_operations checks each line's counts, against shape_of for a built-in or
 * against the stored definition otherwise. It also requires every qubit name to be a qubit
 * parameter of the gate being defined.
 */
#include <algorithm>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;
using CompilerParser::IdentifierExpression;
using CompilerParser::IdentifierList;

namespace {

// How many qubits and parameters one gate of a built-in class takes.
struct GateShape {
    size_t qubits;
    size_t parameters;
};

// One gate of a built-in keyword's class: its qubits and parameters (ECHO takes 0 or 1 parameter).
GateShape shape_of(Token::Kind kind) {
    using P = IRQProgNodeCollectorParser;
    if (kind == Token::Echo || P::is_single_gate_without_parameter(kind)) {
        return {1, 0};
    }
    if (P::is_single_gate_with_one_parameter(kind)) {
        return {1, 1};
    }
    if (P::is_single_gate_with_two_parameter(kind)) {
        return {1, 2};
    }
    if (P::is_single_gate_with_three_parameter(kind)) {
        return {1, 3};
    }
    if (P::is_single_gate_with_four_parameter(kind)) {
        return {1, 4};
    }
    if (P::is_double_gate_without_parameter(kind)) {
        return {2, 0};
    }
    if (P::is_double_gate_with_one_parameter(kind)) {
        return {2, 1};
    }
    if (P::is_double_gate_with_four_parameter(kind)) {
        return {2, 4};
    }
    // Any kind not matched above falls to three qubits and no parameters. shape_of is called here
    // only for built-in kinds.
    return {3, 0};
}

// Collects the identifiers' names in list order.
std::vector<std::string> names_of(const IdentifierList& list) {
    std::vector<std::string> names;
    for (const auto& identifier : list.identifiers) {
        names.push_back(identifier->name);
    }
    return names;
}

}  // namespace

// Reads at least one identifier, then one more after each comma; any other token ends the list. A
// '(' right after a comma also ends it without being consumed, so with q0, q1, ( the caller gets
// the '('.
std::shared_ptr<IdentifierList> IRQProgNodeCollectorParser::parse_identifier_list() {
    std::vector<std::shared_ptr<IdentifierExpression>> identifiers;
    identifiers.push_back(std::make_shared<IdentifierExpression>(expect(Token::Identifier).text));
    while (current().kind == Token::Comma) {
        scan();
        if (current().kind == Token::LParen) {
            break;
        }
        identifiers.push_back(std::make_shared<IdentifierExpression>(expect(Token::Identifier).text));
    }
    return std::make_shared<IdentifierList>(std::move(identifiers));
}

// Rebuilds each parameter between commas as text: its tokens are rendered and joined by single
// blanks, and the text is scanned again when the gate is called. The closing ')' stays current for
// the caller. Example: theta * 2, phi gives two texts, one for theta * 2 and one for phi.
std::shared_ptr<IdentifierList> IRQProgNodeCollectorParser::parse_identifier_list_of_gate_params() {
    std::vector<std::shared_ptr<IdentifierExpression>> texts;
    std::string text;
    while (true) {
        const Token token = current();
        if (token.kind == Token::Comma || token.kind == Token::RParen) {
            texts.push_back(std::make_shared<IdentifierExpression>(text));
            if (token.kind == Token::RParen) {
                return std::make_shared<IdentifierList>(std::move(texts));
            }
            text.clear();
            scan();
        } else if (token.kind == Token::Eof) {
            skip(Token::RParen);
        } else {
            // A blank between tokens keeps them apart when the text is read again.
            if (!text.empty()) {
                text.push_back(' ');
            }
            text.append(CompilerParser::render_token(token, m_kindText));
            scan();
        }
    }
}

bool IRQProgNodeCollectorParser::parse_custom_gate_definition() {
    skip(Token::QGate);
    CompilerParser::CustomTamrelIRGate& definition = m_working_definition;
    // The name must not be one of the reserved spellings. The check is exact, so case matters.
    definition.gate_name = expect(Token::Identifier).text;
    if (definition.built_in_gates.count(definition.gate_name) > 0) {
        throw Errors::reserved_gate_name(definition.gate_name);
    }
    // Qubit parameters start bound to 0 and gate parameters to 0.0; each call rebinds them by
    // position.
    for (const std::string& name : names_of(*parse_identifier_list())) {
        definition.qubit_params.push_back(name);
        definition.qubit_param_values[name] = 0;
    }
    if (current().kind == Token::LParen) {
        skip(Token::LParen);
        for (const std::string& name : names_of(*parse_identifier_list())) {
            definition.gate_params.push_back(name);
            definition.gate_param_values[name] = 0.0;
        }
        skip(Token::RParen);
    }
    // Body lines are read until the end keyword; each one either adds an operation or throws.
    while (current().kind != Token::EndQGate) {
        parse_custom_gate_operations();
    }
    skip(Token::EndQGate);
    return true;
}

bool IRQProgNodeCollectorParser::parse_custom_gate_operations() {
    const Token gate = current();
    // Only definitions already stored in m_definitions can be used in a body.
    const auto stored = m_definitions.find(gate.text);
    const bool built_in = is_gate_built_in(gate.kind);
    if (!built_in && stored == m_definitions.end()) {
        // Punctuation and the end of input carry no text; their kind's text names them.
        throw Errors::unknown_body_gate(gate.text.empty() ? gate.kindToString(gate.kind, m_kindText) : gate.text);
    }
    CompilerParser::TamrelIRGateOperation operation;
    operation.gate_name = gate.text;
    scan();
    operation.qubit_names = names_of(*parse_identifier_list());
    if (current().kind == Token::LParen) {
        skip(Token::LParen);
        operation.param_exprs = names_of(*parse_identifier_list_of_gate_params());
        skip(Token::RParen);
    }
    const size_t qubit_count = operation.qubit_names.size();
    const size_t parameter_count = operation.param_exprs.size();
    if (built_in) {
        const GateShape shape = shape_of(gate.kind);
        if (qubit_count != shape.qubits) {
            throw Errors::body_qubit_count(gate.text, shape.qubits, qubit_count);
        }
        // Sorting puts equal names next to each other, so CNOT a, a is refused while CNOT a, b
        // passes.
        std::vector<std::string> sorted = operation.qubit_names;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            throw Errors::body_qubits_repeat(gate.text);
        }
        // ECHO is the only kind whose parameter count may be 0 or 1; shape_of reports 0 for it.
        const bool echo_fits = gate.kind == Token::Echo && parameter_count <= 1;
        if (parameter_count != shape.parameters && !echo_fits) {
            throw Errors::body_parameter_count(gate.text, shape.parameters, parameter_count);
        }
    } else {
        // A call to a custom gate is checked only for its counts, not for repeated qubit names.
        if (qubit_count != stored->second.qubit_params.size()) {
            throw Errors::custom_qubit_count("parse_custom_gate_operations", gate.text);
        }
        if (parameter_count != stored->second.gate_params.size()) {
            throw Errors::custom_parameter_count("parse_custom_gate_operations", gate.text);
        }
    }
    // A qubit name that is no qubit parameter would have no qubit to stand for.
    const auto& parameters = m_working_definition.qubit_param_values;
    for (const std::string& name : operation.qubit_names) {
        if (parameters.count(name) == 0) {
            throw Errors::unbound_qubit_name(m_working_definition.gate_name, name);
        }
    }
    m_working_definition.operations.push_back(std::move(operation));
    return true;
}

}  // namespace CompilerTamrelIR
