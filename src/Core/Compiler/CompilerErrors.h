/*
 * Holds the IR reader's two bounds and its fault texts. Each builder only returns an exception
 * object or a string; the scanner, parser and node collector decide whether to throw it or report
 * it. The bounds are also written into some texts, so changing max_nesting or max_nodes changes
 * the messages that name them.
 */
#pragma once

// The error texts of the IR reader, in one place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace CompilerParser::Errors {

// The reader's one bound on nesting: expression trees, blocks, branches and loops, and the expansion of
// custom gates. Deeper input is refused before the recursion that would walk it.
inline constexpr size_t max_nesting = 500;
// The most program nodes one read makes, and the largest register a declaration may ask for. A node
// holds some 600 bytes by the time it is a program, so a read stays within about 600 MB.
inline constexpr size_t max_nodes = 1000000;

inline std::runtime_error kind_without_text(long long kind) {
    // The kind is printed as its integer, since it has no text of its own.
    return std::runtime_error(
        "Error: CompilerParser::Token::kindToString | The kind is without string. The kind's enum val is " +
        std::to_string(kind));
}

inline std::runtime_error no_scanner() { return std::runtime_error("No scanner available"); }

// The line the scanner and the parser write to standard error for a fault at a position.
inline std::string at_position(std::uint64_t line, std::uint64_t column, const std::string& message) {
    return "Error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message +
           "\n";
}

// The scanner's diagnostics: it reports them and goes on.
inline std::string expected_character(char expected, char found) {
    // The expected character is printed as its decimal code, the found one as itself: ';' against
    // 'x' gives "Expected '59', got 'x'".
    return "Expected '" + std::to_string(static_cast<int>(expected)) + "', got '" + std::string(1, found) +
           "'";
}
inline std::string unknown_character(char found) {
    // The byte is widened through signed char, so a byte above 127 prints negative: 0xC3 gives
    // "-61".
    return "Unknown character '" + std::to_string(static_cast<int>(static_cast<signed char>(found))) + "'";
}
// Plain strings, handed to at_position as its message rather than thrown.
inline constexpr const char* negative_non_decimal = "Negative numbers are only allowed in base 10";
inline constexpr const char* float_non_decimal = "Float literals are only allowed in base 10";
inline constexpr const char* unparsable_float = "Unable to parse float literal";
inline constexpr const char* integer_out_of_range = "Integer literal out of range";
inline constexpr const char* expected_quote = "expected `\"` or `'`";
// The one fault the scanner throws: a float literal beyond the range of double.
inline std::out_of_range float_out_of_range() { return std::out_of_range("stod"); }

// The parser's syntax errors.
inline std::string expected_token(const std::string& expected, const std::string& found,
                                  const std::optional<std::string>& context, long long expected_kind,
                                  long long found_kind) {
    // expected_token("]", ")", "after if keyword.", k1, k2) gives "Expected ']', got ')'. after if
    // keyword." then a second line with both kinds as integers; without a context, no space is
    // added.
    std::string message = "Expected '" + expected + "', got '" + found + "'.";
    if (context) {
        message += " " + *context;
    }
    message += "\nExpected(int) '" + std::to_string(expected_kind) + "', got(int) '" +
               std::to_string(found_kind) + "'.";
    return message;
}
inline std::string expected_expression(const std::string& found) {
    // The found text goes in as given, between "got " and the final period.
    return "Expected expression, got " + found + ".";
}
// Strings only: the reader chooses where they appear.
inline constexpr const char* after_if_keyword = "after if keyword.";
inline constexpr const char* after_if_condition = "after if condition.";
inline constexpr const char* array_expression = "Array expressions not supported yet";
inline constexpr const char* gate_call_designator = "Designator not yet supported for gate call statements";
inline constexpr const char* no_gate_operands = "Expected gate operands";
inline constexpr const char* no_gate_modifier = "Expected gate modifier";
inline constexpr const char* multidimensional_index = "Multidimensional indexing not supported yet.";
inline constexpr const char* no_assignment_operator = "Expected assignment operator";

inline std::string nesting_too_deep() {
    // With max_nesting at 500 this reads "Nesting deeper than 500 levels is not supported."
    return "Nesting deeper than " + std::to_string(max_nesting) + " levels is not supported.";
}

// Expression evaluation. The texts of the Parts differ in their endings from getter to getter.
inline std::runtime_error division_by_zero(bool newline) {
    // Only the trailing newline depends on the flag; the rest of the text is fixed.
    return std::runtime_error(
        std::string("Statement | For a/b, b shouldn't be zero. Here, b is zero. Exit.") +
        (newline ? "\n" : ""));
}
// not_supported ends with a space and a newline, not_supported_fp with the space alone.
inline std::runtime_error not_supported() {
    return std::runtime_error("Statement | The expression is not valid or not be supported. Exit. \n");
}
inline std::runtime_error not_supported_fp() {
    return std::runtime_error("Statement | The expression is not valid or not be supported. Exit. ");
}
inline std::runtime_error not_an_integer(double value) {
    std::ostringstream text;
    // The value is streamed with default formatting, six significant digits, so 2.5 shows as "2.5"
    // and 1e20 as "1e+20".
    text << "Statement | The value " << value << " is not a 64-bit integer. Exit.\n";
    return std::runtime_error(text.str());
}
inline std::runtime_error measure_without_index() {
    return std::runtime_error("Statement | The measured operand has no index. Exit.\n");
}
// A name or a list of names has no value: a line or two on standard output, then the error with this text.
inline constexpr const char* current_identifier = "current identifier:";
// "<Pos>" is literal text; nothing here fills it in. The Statement prefixes name the getter's
// container, the shorter ones the getter that failed.
inline constexpr const char* identifier_getter = "Error: <Pos>:Statement >IdentifierExpression > ";
inline constexpr const char* list_getter = "Error: <Pos>:Statement >IdentifierList > ";
inline constexpr const char* identifier_fp = "Error: <Pos>:IdentifierExpression getFP";
inline constexpr const char* identifier_bool = "Error: <Pos>:IdentifierExpression getBool";
inline constexpr const char* identifier_sint = "Error: <Pos>:IdentifierExpression getSInt";
inline constexpr const char* identifier_uint = "Error: <Pos>:IdentifierExpression getUInt";
inline constexpr const char* list_fp = "Error: <Pos>:IdentifierList getFP";
inline constexpr const char* list_bool = "Error: <Pos>:IdentifierList getBool";
inline constexpr const char* list_sint = "Error: <Pos>:IdentifierList getSInt";
inline constexpr const char* list_uint = "Error: <Pos>:IdentifierList getUInt";

}  // namespace CompilerParser::Errors

namespace CompilerParser::Errors {

// The node collector.
inline std::runtime_error gate_not_supported(const std::string& name) {
    // The name follows "add_qgate |" with no space, so a gate foo reads "add_qgate |foo is not
    // supported by QGate. exit."
    return std::runtime_error("BuildQProg | QProgNodeCollector | add_qgate |" + name +
                              " is not supported by QGate. exit.\n");
}
inline std::runtime_error too_few_qubits() { return std::runtime_error("too little qubits is allocated"); }
inline std::runtime_error gate_creation_failed(const std::string& cause) {
    // The cause is appended straight after "qgate" with no separator between them.
    return std::runtime_error("BuildQProg | QProgNodeCollector | add_qgate | failed to create qgate" + cause);
}
inline std::runtime_error too_few_cbits() {
    return std::runtime_error("add_measure_literal too little cbits is allocated");
}
// A plain string rather than an exception. The adjacent literals join into one text, "will be ok
// in future.Now, it doesn't work.Exit." with its newline.
inline constexpr const char* reset_not_supported =
    "Compiler | BuildQProg | QProgNodeCollector | add_reset_literal | Warrnig: The Reset operation will be "
    "ok "
    "in future.Now, it doesn't work.Exit.\n";
inline std::runtime_error file_unreadable(const std::string& path, const std::string& reason) {
    // The path is quoted and the reason follows a colon, e.g. "Cannot read the TamrelIR file
    // 'a.ir': no such file".
    return std::runtime_error("Cannot read the TamrelIR file '" + path + "': " + reason);
}
inline std::runtime_error empty_program() {
    return std::runtime_error("Constructed a empty QProg object.\n");
}
inline std::runtime_error not_in_circuit() {
    // The text spans three lines, the second and third indented by a tab.
    return std::runtime_error(
        "Error: \n\t<Code Pos> QProgNodeCollector\n\t<Note>Now shouldn't add QMeasure to QCircuit.\n");
}
inline std::runtime_error too_many_nodes() {
    // With max_nodes at 1000000 the text names that count.
    return std::runtime_error("BuildQProg | QProgNodeCollector | the program would hold more than " +
                              std::to_string(max_nodes) + " nodes, more than one read makes.\n");
}
inline std::runtime_error register_too_large(const char* keyword, size_t total) {
    // The keyword comes from the caller: a keyword k with total 2000000 reads "BuildQProg |
    // QProgNodeCollector | k 2000000 is larger than the 1000000 one read supports."
    return std::runtime_error(std::string("BuildQProg | QProgNodeCollector | ") + keyword + " " +
                              std::to_string(total) + " is larger than the " + std::to_string(max_nodes) +
                              " one read supports.\n");
}

}  // namespace CompilerParser::Errors

namespace CompilerParser::Errors {

// The statement parser.
inline std::string invalid_statement(const std::string& token) {
    // A string, not an exception: the offending token is set between the Problem and Result lines.
    return "Error:\n\t<Expected> TamrelIR Statement\n\t<Problem> The string is invalid tamrelir "
           "string.It's " +
           token + "\n\t<Result> Exit.\n";
}
inline std::runtime_error unsupported_block(const std::string& token) {
    // The token follows "supprot:" with no space.
    return std::runtime_error("Error: Now, don't supprot:" + token + " Exit.\n");
}
inline std::runtime_error measure_totals_differ() {
    return std::runtime_error(
        "Error: For \"MEASURE q c\", qbits' total num should be same as cbits'. Here, they are different.");
}
inline std::runtime_error negative_register(const char* keyword, long long value) {
    // A keyword k with value -3 reads "BuildQProg | k -3: a register can't hold a negative number
    // of bits."
    return std::runtime_error(std::string("BuildQProg | ") + keyword + " " + std::to_string(value) +
                              ": a register can't hold a negative number of bits.\n");
}
// The two texts differ only in the routine name before the first one.
inline constexpr const char* double_gate_same_qubits_no_parameter =
    "parse_double_gate_without_parameter: qbit idxs of double gate should be different. Here, there are "
    "same.Exit.";
inline constexpr const char* double_gate_same_qubits =
    "qbit idxs of double gate should be different. Here, there are same.Exit.";
inline std::runtime_error triple_gate_same_qubits() {
    return std::runtime_error("qbit idxs of triple gate should be different. Here, there are same.");
}
inline std::runtime_error dagger_not_closed() {
    // parse_dagger_statement throws this when an unbraced dagger body is not followed by an
    // EndDagger token.
    return std::runtime_error("Error: IRQProgNodeCollectorParser::parse_dagger_statement.");
}
inline std::runtime_error empty_branch_node() {
    // move_nodes_since throws this when a node it is about to move into a branch or loop body is
    // valueless.
    return std::runtime_error("IRQProgNodeCollectorParser::parse_qif_branch_operations!!!");
}

// Custom gates.
inline std::string custom_prefix(const char* routine) {
    // custom_prefix("parse_custom_gate_definition") gives "IRQProgNodeCollectorParser |
    // parse_custom_gate_definition | ", the start of every custom gate text below.
    return std::string("IRQProgNodeCollectorParser | ") + routine + " | ";
}
inline std::runtime_error reserved_gate_name(const std::string& name) {
    return std::runtime_error(custom_prefix("parse_custom_gate_definition") + name +
                              " (i.e. Custom gate) conflict with built-in gates supported by TamrelIR.\n");
}
inline std::runtime_error unknown_body_gate(const std::string& name) {
    return std::runtime_error(custom_prefix("parse_custom_gate_operations") + name +
                              " is not a built-in gate or an existed QGATE supported by TamrelIR.\n");
}
inline std::runtime_error body_qubit_count(const std::string& name, size_t needed, size_t given) {
    // body_qubit_count("foo", 2, 3) ends "foo expects 2 qubit parameter(s), but got 3." with a
    // newline.
    return std::runtime_error(custom_prefix("parse_custom_gate_operations") + name + " expects " +
                              std::to_string(needed) + " qubit parameter(s), but got " +
                              std::to_string(given) + ".\n");
}
inline std::runtime_error body_qubits_repeat(const std::string& name) {
    return std::runtime_error(custom_prefix("parse_custom_gate_operations") + name +
                              " qubit parameters should be different.\n");
}
inline std::runtime_error body_parameter_count(const std::string& name, size_t needed, size_t given) {
    return std::runtime_error(custom_prefix("parse_custom_gate_operations") + name + " expects " +
                              std::to_string(needed) + " gate parameter(s), but got " +
                              std::to_string(given) + ".\n");
}
// These two take the routine from the caller; the other custom gate texts name a fixed routine.
inline std::runtime_error custom_qubit_count(const char* routine, const std::string& name) {
    return std::runtime_error(custom_prefix(routine) + "Qubit parameter count of " + name +
                              " (i.e. Custom gate) mismatch.\n");
}
inline std::runtime_error custom_parameter_count(const char* routine, const std::string& name) {
    return std::runtime_error(custom_prefix(routine) + "Gate parameter count of " + name +
                              " (i.e. Custom gate) mismatch.\n");
}
inline std::runtime_error unbound_qubit_name(const std::string& gate, const std::string& name) {
    // The unknown name comes first and the gate second: "r is not a qubit parameter of foo (i.e.
    // Custom gate)."
    return std::runtime_error(custom_prefix("parse_custom_gate_operations") + name +
                              " is not a qubit parameter of " + gate + " (i.e. Custom gate).\n");
}
inline std::runtime_error recursive_gate(const std::string& name) {
    return std::runtime_error(custom_prefix("parse_custom_gate_call_nesting") + name +
                              " (i.e. Custom gate) is called recursively.\n");
}
inline std::runtime_error expansion_too_deep(const std::string& name) {
    // With max_nesting at 500 the text ends "nests custom gates deeper than 500 levels."
    return std::runtime_error(custom_prefix("parse_custom_gate_call_nesting") + name +
                              " (i.e. Custom gate) " + "nests custom gates deeper than " +
                              std::to_string(max_nesting) + " levels.\n");
}
inline std::runtime_error non_finite_value(const std::string& gate, const std::string& parameter) {
    // The parameter is named before the gate: "the value of t of foo (i.e. Custom gate) is not
    // finite."
    return std::runtime_error(custom_prefix("parse_custom_gate_call_statement") + "the value of " +
                              parameter + " of " + gate + " (i.e. Custom gate) is not finite.\n");
}

}  // namespace CompilerParser::Errors
