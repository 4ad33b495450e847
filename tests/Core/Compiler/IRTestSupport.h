/*
 * Turns the IR scanner's and parser's results into short strings that tests can compare with one
 * EXPECT_EQ. Scanner helpers share one kind-name map, build a prepared scanner over a text, and
 * write each token as its kind, its span and its literal value. The expression and node helpers
 * walk a tree or node list recursively into S-expressions and summaries. outcome runs a call and
 * turns any exception into "type: message", or "ok" when nothing is thrown, and read builds on it
 * so that a test sees either the collected nodes or the error in one string.
 */
#pragma once

// Helpers for the IR reader's tests: one-line token dumps, expression trees as S-expressions, and node
// lists as short summaries.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Compiler/IRQProgNodeCollector.h"
#include "Core/Compiler/Parser.h"
#include "Core/Compiler/Scanner.h"
#include "Core/Compiler/Token.h"

namespace ir_test {

using CompilerParser::Token;

// The map is built only once, on the first call, by a token helper that must prepare its token
// class before its kind text is taken. Function-local static initialisation runs once even with
// several threads, and every later call returns the same map.
inline Token::KindText kind_text() {
    static const Token::KindText map = [] {
        CompilerTamrelIR::TamrelIRTokenHelper helper;
        helper.prepare_token_class();
        return helper.kind_text();
    }();
    return map;
}

// A scanner over `text`, given as a stream or as the text itself.
inline std::shared_ptr<CompilerTamrelIR::TamrelIRScanner> scanner_of(const std::string& text,
                                                                     bool through_stream = true) {
    // With through_stream the text is wrapped in a string stream; otherwise it goes to the
    // constructor that takes text. This lets a golden case run both ways and check that they give
    // the same tokens.
    auto scanner = through_stream
                       ? std::make_shared<CompilerTamrelIR::TamrelIRScanner>(
                             std::make_shared<std::istringstream>(text), kind_text(), nullptr)
                       : std::make_shared<CompilerTamrelIR::TamrelIRScanner>(text, kind_text(), nullptr);
    // Every scanner built in these tests is prepared this way before its first next().
    scanner->prepare_scanner_class();
    return scanner;
}

// "kind@line:column-endLine:endColumn", then the value or text of literals, names and comments.
inline std::string dump(const Token& token) {
    const auto text = kind_text()->find(token.kind);
    // Kinds missing from the map print as their number, which is why some tokens in the expected
    // dumps start with a bare number.
    std::string out = text != kind_text()->end() ? text->second : std::to_string(token.kind);
    // For example, a one-byte name at the start of the first line prints its span as "@1:1-1:2",
    // the end column being one past its last byte.
    for (const auto& [separator, value] : {std::pair<const char*, std::uint64_t>{"@", token.line},
                                           {":", token.column},
                                           {"-", token.endLine},
                                           {":", token.endColumn}}) {
        out.append(separator).append(std::to_string(value));
    }
    switch (token.kind) {
        // The stored value is printed, followed by " neg" when the token's negative flag is set,
        // e.g. "[-1 neg]".
        case Token::IntegerLiteral:
            out.append("[")
                .append(std::to_string(token.intValue))
                .append((token.negative ? " neg" : ""))
                .append("]");
            break;
        case Token::FloatLiteral: {
            char value[32];
            // Seventeen significant digits print any double exactly, so a value near 0.3 shows as
            // 0.29999999999999999 rather than a rounded 0.3.
            std::snprintf(value, sizeof value, "%.17g", token.floatValue);
            out.append(std::string("[")).append(value).append("]");
            break;
        }
        case Token::Identifier:
        case Token::StringLiteral:
        case Token::ICommentToken:
        case Token::OCommentToken:
            // Names, strings and comments show their text without quotes.
            out.append("[").append(token.text).append("]");
            break;
        default:
            break;
    }
    return out;
}

// The tokens up to and including the first EOF, one dump each, joined by blanks.
inline std::string dump_tokens(const std::string& text, bool through_stream = true) {
    auto scanner = scanner_of(text, through_stream);
    std::string out;
    // The cap of 10000 tokens ends the loop even if the scanner never gives EOF.
    for (int i = 0; i < 10000; ++i) {
        const Token token = scanner->next();
        // Tokens are separated by one blank, with none before the first.
        out.append((out.empty() ? "" : " ")).append(dump(token));
        if (token.kind == Token::Eof) {
            break;
        }
    }
    return out;
}

// Each node is matched by dynamic cast against the constant, name, unary and binary types in turn,
// and its children are written recursively. A node of none of these types, null included, writes
// "?".
inline std::string sexpr(const std::shared_ptr<CompilerParser::Expression>& node) {
    using namespace CompilerParser;
    if (auto constant = std::dynamic_pointer_cast<Constant>(node)) {
        // A constant's flags choose which alternative of its value is read: bool first, then
        // double, otherwise a 64-bit integer.
        if (constant->isBool) {
            return std::get<bool>(constant->value) ? "true" : "false";
        }
        if (constant->isFP) {
            char value[32];
            std::snprintf(value, sizeof value, "%.17g", std::get<double>(constant->value));
            return value;
        }
        return std::to_string(std::get<std::int64_t>(constant->value));
    }
    if (auto identifier = std::dynamic_pointer_cast<IdentifierExpression>(node)) {
        return identifier->name;
    }
    if (auto unary = std::dynamic_pointer_cast<UnaryExpression>(node)) {
        static const char* const names[] = {"~", "!", "neg", "?", "sin", "cos", "tan", "exp", "ln", "sqrt"};
        // The operator number indexes the name table, so the table's order must follow the
        // operators' numbering. For example, unary op 2 on operand x writes "(neg x)".
        return std::string("(") + names[unary->op] + " " + sexpr(unary->operand) + ")";
    }
    if (auto binary = std::dynamic_pointer_cast<BinaryExpression>(node)) {
        static const char* const names[] = {"^", "+",  "-",  "*",  "/", "%",   "<<", ">>", "<", "<=",
                                            ">", ">=", "==", "!=", "&", "xor", "|",  "&&", "||"};
        // Operands are written left then right, so op 1 on 2 and x gives "(+ 2 x)".
        return std::string("(") + names[binary->op] + " " + sexpr(binary->lhs) + " " + sexpr(binary->rhs) +
               ")";
    }
    return "?";
}

// Names a parameterised case by its index and the text it reads: letters and digits kept, every run of
// other bytes one "_", at most 40 bytes of it.
struct CaseName {
    // gtest accepts only letters, digits and underscores in case names and wants them unique,
    // which the leading index secures. For example, case 3 with text "H q[0]" becomes "3_H_q_0_".
    // Because the prefix already ends in "_", leading bytes of other kinds add nothing, so "$H" as
    // case 0 gives "0_H".
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name = std::to_string(info.index) + "_";
        for (const char c : std::string(info.param.text)) {
            // The length check comes before each byte is added, so the name stops growing once it
            // is over 40 bytes long.
            if (name.size() > 40) break;
            const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (kept) {
                name += c;
            } else if (name.back() != '_') {
                name += '_';
            }
        }
        return name;
    }
};

// A case's text as gtest prints it: quoted, with its control bytes escaped.
inline void print_case_text(const std::string& text, std::ostream* out) {
    *out << testing::PrintToString(text);
}

// A parser over `text` that has read its first token, for driving the grammar directly.
struct ExpressionReader {
    // The first scan only fills the lookahead and leaves the current token as None. The second
    // makes the text's first token current, so grammar methods can be called at once.
    explicit ExpressionReader(const std::string& text)
        : parser(std::make_shared<CompilerParser::TamrelIRExpressionParser>(scanner_of(text), kind_text(),
                                                                            nullptr)) {
        parser->scan();
        parser->scan();
    }
    std::shared_ptr<CompilerParser::TamrelIRExpressionParser> parser;
};

// The message of whatever `call` throws: "type: message".
template <typename Call>
std::string outcome(Call call) {
    // Handlers are tried in order, so the specific exception types come before std::exception,
    // which would otherwise take every standard one. A call that returns normally gives "ok".
    try {
        call();
    } catch (const CompilerParser::CompilerError& error) {
        return std::string("CompilerError: ") + error.what();
    } catch (const CompilerParser::UnsupportedInputError& error) {
        return std::string("UnsupportedInputError: ") + error.what();
    } catch (const std::out_of_range& error) {
        return std::string("out_of_range: ") + error.what();
    } catch (const std::runtime_error& error) {
        return std::string("runtime_error: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("exception: ") + error.what();
    } catch (...) {
        return "an exception that is no std::exception";
    }
    return "ok";
}

}  // namespace ir_test

namespace ir_test {

// Writes the name, the targets, then "|" and the controls if there are any, then the parameters in
// brackets and a "+" for a dagger. For example, a gate "CNOT" with target 1 and control 0 writes
// "CNOT(1|0)".
inline std::string describe_gate(const Vantor3::QGate& gate) {
    std::string text = gate.name() + "(";
    const auto join = [&text](const std::vector<size_t>& qubits) {
        for (size_t i = 0; i < qubits.size(); ++i) {
            text.append(i > 0 ? "," : "").append(std::to_string(qubits[i]));
        }
    };
    join(gate.target_qubits());
    if (!gate.control_qubits().empty()) {
        text += "|";
        join(gate.control_qubits());
    }
    text += ")";
    const auto params = gate.parameters();
    for (size_t i = 0; i < params.size(); ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", params[i]);
        // Parameters use the same %.17g form as the token dumps, and a gate without parameters
        // gets no brackets.
        text.append(i == 0 ? "[" : ",").append(value).append(i + 1 == params.size() ? "]" : "");
    }
    return text + (gate.is_dagger() ? "+" : "");
}

// Declared first because a node's summary recurses into the node lists of branch and loop bodies.
inline std::string summary(const std::vector<Vantor3::QProgNodeVariant>& nodes);

// The node's alternative is tested in turn, and one that is none of the first four is taken as a
// loop. If it is not a loop either, std::get throws std::bad_variant_access, which read reports
// through outcome.
inline std::string summary(const Vantor3::QProgNodeVariant& node) {
    using namespace Vantor3;
    const auto bits = [](const std::vector<size_t>& cbits) {
        std::string text = "[";
        for (size_t i = 0; i < cbits.size(); ++i) {
            text.append(i > 0 ? "," : "").append(std::to_string(cbits[i]));
        }
        return text + "]";
    };
    if (const auto* gate = std::get_if<QGate>(&node)) {
        return describe_gate(*gate);
    }
    if (const auto* measure = std::get_if<QMeasure>(&node)) {
        return "M(" + std::to_string(measure->get_qubit()) + "->" +
               std::to_string(measure->get_cbit().index) + ")";
    }
    if (const auto* circuit = std::get_if<QCircuit>(&node)) {
        std::string text = "C{";
        const auto gates = circuit->gate_operations(false);
        for (size_t i = 0; i < gates.size(); ++i) {
            text.append((i > 0 ? " " : "")).append(describe_gate(gates[i]));
        }
        return text + "}";
    }
    // A branch writes its kind number, its classical bits and its body, then each further arm the
    // same way after " ARM".
    if (const auto* branch = std::get_if<std::shared_ptr<QIFNode>>(&node)) {
        std::string text = "IF" + std::to_string((*branch)->branch_kind) + bits((*branch)->cbits) + "{" +
                           summary((*branch)->body) + "}";
        for (const QIFNode& arm : (*branch)->branches) {
            text.append(" ARM")
                .append(std::to_string(arm.branch_kind))
                .append(bits(arm.cbits))
                .append("{")
                .append(summary(arm.body))
                .append("}");
        }
        return text;
    }
    const auto& loop = std::get<std::shared_ptr<QWhileNode>>(node);
    return "WHILE" + bits(loop->cbits) + "{" + summary(loop->body) + "}";
}

inline std::string summary(const std::vector<Vantor3::QProgNodeVariant>& nodes) {
    std::string text;
    for (const auto& node : nodes) {
        // Summaries are joined with "; ", and nested bodies inside braces use the same separator.
        text.append((text.empty() ? "" : "; ")).append(summary(node));
    }
    return text;
}

// What reading `text` gives: the node summary, or the error as `outcome` writes it.
inline std::string read(const std::string& text) {
    std::string result;
    // The reader is built and its nodes summarised inside outcome, so a throw while reading
    // becomes the returned text. A program with no nodes gives "".
    const std::string error = outcome([&] {
        CompilerTamrelIR::IRQProgNodeCollector reader(std::make_shared<std::istringstream>(text), nullptr,
                                                      true);
        result = summary(reader.m_parser->collector().get_nodes());
    });
    // Any text other than "ok" is an error message from outcome.
    return error == "ok" ? result : error;
}

// As `read`, with the reader's lines on standard output and standard error dropped.
inline std::string read_quietly(const std::string& text) {
    // gtest allows one capture per stream at a time, so both captures are ended below and their
    // text thrown away, leaving later tests free to capture again.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const std::string result = read(text);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return result;
}

}  // namespace ir_test
