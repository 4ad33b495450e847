/*
 * Turns a user-defined gate's stored body into concrete operations for one call. The constructor
 * loads the reserved names into built_in_gates, so a definition can be checked against them. For a
 * call, update_gate_param binds parameter values by position. update_gate_operations then turns
 * each operation's qubit names into indices, and each parameter text into a number by substituting
 * the bound values and parsing again. It appends its results, so clear_operation_bindings must run
 * before the gate is bound again. tokens_of, render_token and seventeen_digit_text carry text
 * through the scanner and back.
 */
#include "Core/Compiler/CustomGate.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/Parser.h"
#include "Core/Compiler/Scanner.h"

namespace CompilerParser {

namespace {

// Names a custom gate may not take. The lookup is case-sensitive, so each accepted spelling is
// listed on its own.
const char* const reserved_names[] = {
    "H", "T", "S", "X", "Y", "Z", "I", "X1", "Y1", "Z1", "P", "PHASE", "RX", "RY", "RZ", "U0", "U1", "U2", "U3",
    "U4", "CZ", "CNOT", "CX", "SWAP", "ISWAP", "CP", "CU", "RXX", "RYY", "RZZ", "RZX", "TOFFOLI", "CCX", "SDG",
    "SX", "SXDG", "SXdg", "sxdg", "DCX", "CS", "cs", "CSDG", "CSdg", "CCZ", "ECR", "R", "XXMinusYY",
    "xx_minus_yy", "XXPlusYY", "xx_plus_yy", "r", "ecr", "ccz", "csdg", "dcx", "sx", "sdg", "h", "t", "s", "x",
    "y", "z", "i", "id", "x1", "y1", "z1", "p", "phase", "rx", "ry", "rz", "u0", "u1", "u2", "u3", "u4", "cz",
    "cnot", "cx", "swap", "iswap", "cp", "rxx", "ryy", "rzz", "rzx", "toffoli", "ccx", "cu", "v", "V", "W", "w",
    "CH", "ch", "crx", "cry", "crz", "CRX", "CRY", "CRZ", "CSWAP", "cswap", "CSX", "csx", "CU1", "cu1", "CU3",
    "cu3", "cphase", "CPHASE", "CY", "C3X", "C3SQRTX", "cy", "c3x", "c3sqrtx", "C4X", "c4x", "RC3X", "RCCX",
    "rc3x", "rccx", "TDG", "Sdg", "tdg", "Tdg",
};

// Scans text with a fresh scanner and collects every token before Eof. The Eof token is left out,
// so empty text gives an empty vector.
std::vector<Token> tokens_of(const std::string& text, const Token::KindText& kindText,
                             const std::shared_ptr<Vantor3::DebugCallTree>& callTree) {
    auto scanner = std::make_shared<CompilerTamrelIR::TamrelIRScanner>(std::make_shared<std::istringstream>(text),
                                                                      kindText, callTree);
    scanner->prepare_scanner_class();
    std::vector<Token> tokens;
    for (Token token = scanner->next(); token.kind != Token::Eof; token = scanner->next()) {
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

std::string seventeen_digit_text(double value) {
    char text[40];
    // %.17g gives 17 significant digits, which is enough for any IEEE double to read back as the
    // same value; for example 0.1 prints as 0.10000000000000001. Forty bytes hold the longest such
    // text, sign and exponent included.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Turns a token back into source text. Names, strings and comments use their own text, numbers are
// printed from their parsed values, and everything else uses its kind's text. An integer literal
// therefore loses any leading zeros, and a float takes the 17-digit form.
std::string render_token(const Token& token, const Token::KindText& kindText) {
    switch (token.kind) {
        case Token::Identifier:
        case Token::StringLiteral:
        case Token::ICommentToken:
        case Token::OCommentToken:
            return token.text;
        case Token::IntegerLiteral:
            return std::to_string(token.intValue);
        case Token::FloatLiteral:
            return seventeen_digit_text(token.floatValue);
        default:
            return token.kindToString(token.kind, kindText);
    }
}

CustomTamrelIRGate::CustomTamrelIRGate() : built_in_gates(std::begin(reserved_names), std::end(reserved_names)) {}

// Binds values to gate_params by position. values must be no longer than gate_params; callers make
// sure by checking that the counts are equal. A repeated name keeps the last value.
void CustomTamrelIRGate::update_gate_param(const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        gate_param_values[gate_params[i]] = values[i];
    }
}

// Every bound value is checked to be finite before any operation changes, so an infinite or NaN
// argument leaves all operations untouched.
void CustomTamrelIRGate::update_gate_operations(Token::KindText kindText) {
    for (const auto& [name, value] : gate_param_values) {
        if (!std::isfinite(value)) {
            throw Errors::non_finite_value(gate_name, name);
        }
    }
    // qubits and params are appended to, not replaced, so bindings left over would double them;
    // clear_operation_bindings empties them after each expansion. A qubit name missing from
    // qubit_param_values makes at throw.
    for (TamrelIRGateOperation& operation : operations) {
        for (const std::string& name : operation.qubit_names) {
            operation.qubits.push_back(qubit_param_values.at(name));
        }
        for (const std::string& text : operation.param_exprs) {
            auto callTree = std::make_shared<Vantor3::DebugCallTree>("TamrelIR Expression Parse");
            // Only whole names are replaced, each by its value in parentheses, so a name inside another
            // name or inside a number is left alone and a negative value keeps its meaning.
            std::string substituted;
            // Example: with phi bound to -0.5, the tokens of 2 - phi are rendered again with phi
            // replaced by (-0.5) and a blank after each token. The parsed expression then
            // evaluates to 2.5.
            for (const Token& token : tokens_of(text, kindText, callTree)) {
                const auto bound = gate_param_values.find(token.text);
                if (token.kind == Token::Identifier && bound != gate_param_values.end()) {
                    substituted.append("(").append(seventeen_digit_text(bound->second)).append(")");
                } else {
                    substituted.append(render_token(token, kindText));
                }
                substituted.push_back(' ');
            }
            auto scanner = std::make_shared<CompilerTamrelIR::TamrelIRScanner>(
                std::make_shared<std::istringstream>(substituted), kindText, callTree);
            scanner->prepare_scanner_class();
            TamrelIRExpressionParser parser(scanner, kindText, callTree);
            parser.scan();
            parser.scan();
            const std::shared_ptr<Expression> expression = parser.parseExpression();
            // Expecting Eof after one expression rejects text that has anything left after it.
            parser.expect(Token::Eof);
            // Each parameter becomes a plain double here, so expansion sees numbers only.
            operation.params.push_back(expression->getFP());
        }
    }
}

// Empties only the per-call results. Names, expression texts and bound values stay for the next
// call to rebind.
void CustomTamrelIRGate::clear_operation_bindings() {
    for (TamrelIRGateOperation& operation : operations) {
        operation.qubits.clear();
        operation.params.clear();
    }
}

// Writes the gate name, the current bindings and each operation's resolved qubits and parameters
// to standard output, each list followed by a comma.
void CustomTamrelIRGate::print_custom_gate_info() const {
    std::cout << "Custom Gate: " << gate_name << std::endl;
    for (const auto& [name, qubit] : qubit_param_values) {
        std::cout << "Qbit Params: " << name << "=" << qubit << std::endl;
    }
    for (const auto& [name, value] : gate_param_values) {
        std::cout << "Gate Params: " << name << "=" << value << std::endl;
    }
    for (const TamrelIRGateOperation& operation : operations) {
        std::cout << "\nGate Operations: " << std::endl << "\t" << operation.gate_name << " ";
        for (const size_t qubit : operation.qubits) {
            std::cout << qubit << ",";
        }
        for (const double value : operation.params) {
            std::cout << value << ",";
        }
    }
    std::cout << std::endl;
}

}  // namespace CompilerParser
