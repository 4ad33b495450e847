#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Compiler/Token.h"

namespace CompilerParser {

// One statement of a custom gate's body: a gate applied to qubit parameter names, with parameter texts
// evaluated at each call.
struct TamrelIRGateOperation {
    std::string gate_name;
    std::vector<std::string> param_exprs;
    std::vector<std::string> qubit_names;
    // Filled for the time of one expansion.
    std::vector<size_t> qubits;
    std::vector<double> params;
};

// A gate defined with QGATE: its name, parameters, body and the bindings of its last call.
class CustomTamrelIRGate {
  public:
    CustomTamrelIRGate();

    // Binds the i-th value to the i-th gate parameter.
    void update_gate_param(const std::vector<double>& values);
    // Fills the qubits and the values of every body statement from the current bindings: each parameter
    // text has the names of gate parameters replaced by their values (whole names only) and is read as one
    // expression, with nothing left after it.
    void update_gate_operations(Token::KindText kindText);
    void print_custom_gate_info() const;
    // Empties the qubits and values that an expansion filled.
    void clear_operation_bindings();

    std::string gate_name;
    std::vector<std::string> qubit_params;
    std::vector<std::string> gate_params;
    std::map<std::string, double> gate_param_values;
    std::map<std::string, size_t> qubit_param_values;
    std::vector<TamrelIRGateOperation> operations;
    // The names a definition may not take.
    std::set<std::string> built_in_gates;
};

// A double with 17 significant digits, in the shortest of fixed and exponent notation: the text the
// scanner reads back to the same double.
std::string seventeen_digit_text(double value);

// A token as a parameter text keeps it: names and string contents as written, integers in decimal, floats
// in 17 digits, every other token as its kind's text.
std::string render_token(const Token& token, const Token::KindText& kindText);

}  // namespace CompilerParser
