#pragma once

#include <cstddef>
#include <array>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/Compiler/CustomGate.h"
#include "Core/Compiler/Parser.h"
#include "Core/Compiler/QProgNodeCollector.h"
#include "Core/Compiler/Scanner.h"
#include "Core/Compiler/Token.h"
#include "Core/Utilities/DebugCallTree.h"

namespace CompilerTamrelIR {

using CompilerParser::Token;

// The statement parser of TamrelIR: each statement goes to the node collector as soon as it is read.
// It also answers the tree-building operations of the parser interface, which the reading path never
// calls.
class IRQProgNodeCollectorParser : public CompilerParser::Parser {
  public:
    // Takes the nodes a top-level statement has made and leaves the list empty.
    using NodeSink = std::function<void(std::vector<Vantor3::QProgNodeVariant>&)>;

    IRQProgNodeCollectorParser(std::shared_ptr<CompilerParser::Scanner> scanner, Token::KindText kindText,
                               std::shared_ptr<Vantor3::DebugCallTree> callTree, bool flag);

    VantorCompiler::QProgNodeCollector& collector() { return m_collector; }
    // With a sink, the root list is handed over after each top-level statement, so a long program is
    // never held twice; without one it keeps every node.
    void set_node_sink(NodeSink sink) { m_sink = std::move(sink); }

    // The reading path.
    std::vector<std::shared_ptr<CompilerParser::Statement>> parseProgram() override;
    std::shared_ptr<CompilerParser::Statement> parseStatement() override;
    bool try_parse_quantum_gate_declaration();
    bool try_parse_block_statement();
    std::vector<std::shared_ptr<CompilerParser::Statement>> parseBlockOrStatement() override;
    std::shared_ptr<CompilerParser::Statement> parseDeclaration(bool) override { return nullptr; }

    static bool is_single_gate_without_parameter(Token::Kind kind);
    static bool is_single_gate_with_one_parameter(Token::Kind kind);
    static bool is_single_gate_with_two_parameter(Token::Kind kind);
    static bool is_single_gate_with_three_parameter(Token::Kind kind);
    static bool is_single_gate_with_four_parameter(Token::Kind kind);
    static bool is_double_gate_without_parameter(Token::Kind kind);
    static bool is_double_gate_with_one_parameter(Token::Kind kind);
    static bool is_double_gate_with_four_parameter(Token::Kind kind);
    static bool is_triple_gate_without_parameter(Token::Kind kind);
    static bool is_gate_built_in(Token::Kind kind);
    static bool is_StandardGateType(Token::Kind kind);

    // Declarations and plain statements.
    bool parse_declaration(bool);
    bool parse_qinit_declaration();
    bool parse_cinit_declaration();
    void parseInclude() override;
    bool parse_measure_statement();
    bool parse_reset_statement();
    bool parse_barrier_statement();
    bool parse_assign_statement();
    size_t parse_index();
    size_t parse_qbit_index();
    double parse_param();
    std::shared_ptr<CompilerParser::DeclarationExpression> parseDeclarationExpression() override;
    std::shared_ptr<CompilerParser::Expression> parseTypeDesignator() override;

    // Gate statements.
    bool parse_echo_gate();
    bool parse_single_gate_without_parameter();
    bool parse_single_gate_with_one_parameter();
    bool parse_single_gate_with_two_parameter();
    bool parse_single_gate_with_three_parameter();
    bool parse_single_gate_with_four_parameter();
    bool parse_double_gate_without_parameter();
    bool parse_double_gate_with_one_parameter();
    bool parse_double_gate_with_four_parameter();
    bool parse_triple_gate_without_parameter();

    // Blocks, branches and loops.
    bool parse_dagger_statement();
    bool parse_control_statement();
    std::vector<size_t> parse_controlbit_list();
    int parse_qif_statement();
    int parse_qwhile_statement();
    std::vector<size_t> parse_condition_expression();
    // Moves the nodes that the last body statement appended past `noted` into the node's body.
    void parse_branch_operations(Vantor3::QIFNode& node, size_t noted);
    void parse_branch_operations(Vantor3::QWhileNode& node, size_t noted);

    // Custom gates.
    bool parse_custom_gate_definition();
    bool parse_custom_gate_operations();
    std::shared_ptr<CompilerParser::IdentifierList> parse_identifier_list();
    std::shared_ptr<CompilerParser::IdentifierList> parse_identifier_list_of_gate_params();
    bool parse_custom_gate_call_statement();
    void parse_custom_gate_call_nesting(const std::string& name, const std::vector<size_t>& qubits,
                                        const std::vector<double>& params);

    // The tree-building routines.
    std::shared_ptr<CompilerParser::VersionDeclaration> parseVersionDeclaration() override;
    std::shared_ptr<CompilerParser::QuantumStatement> parseQuantumStatement() override;
    std::shared_ptr<CompilerParser::AssignmentStatement> parseAssignmentStatement() override;
    std::shared_ptr<CompilerParser::AssignmentStatement> parseMeasureStatement() override;
    std::shared_ptr<CompilerParser::ResetStatement> parseResetStatement() override;
    std::shared_ptr<CompilerParser::BarrierStatement> parseBarrierStatement() override;
    std::shared_ptr<CompilerParser::GateDeclaration> parseGateDefinition() override;
    std::shared_ptr<CompilerParser::GateDeclaration> parseOpaqueGateDefinition() override;
    std::shared_ptr<CompilerParser::GateCallStatement> parseGateCallStatement() override;
    std::shared_ptr<CompilerParser::GateModifier> parseGateModifier() override;
    std::shared_ptr<CompilerParser::GateOperand> parseGateOperand() override;
    std::shared_ptr<CompilerParser::Expression> parseMeasureExpression() override;
    std::shared_ptr<CompilerParser::IdentifierList> parseIdentifierList() override;
    std::shared_ptr<CompilerParser::IfStatement> parseIfStatement() override;

  private:
    // Counts the gates a branch or loop statement made since `gates_before` once more against the node
    // bound.
    void charge_body_copy(size_t gates_before);
    // The tokens at which no statement begins: they close a body, or the program.
    static bool ends_body(Token::Kind kind);
    [[noreturn]] void invalid_statement();
    // Appends the operand's qubits: a bare q stands for every declared qubit, an indexed one for its index.
    void parse_operand(std::vector<size_t>& qubits);
    // The qubits of a statement's first operand, in the reused list.
    std::vector<size_t>& parse_first_operand();
    double parse_fp_expression();
    // k expressions separated by ",", read as floating values into `values`.
    void parse_parameter_values(size_t k, std::vector<double>& values);
    // Two distinct qubits, in the reused list.
    const std::vector<size_t>& parse_two_qubits(const char* equal_message);
    bool parse_single_gate_with_parameters(size_t k);
    bool parse_double_gate_with_parameters(size_t k);
    // The gate a built-in gate statement makes: its keyword's text, and the factory entry, looked up once a
    // read for each keyword (null where the collector refuses the name: it then says why).
    struct StatementGate {
        const std::string& name;
        const VantorCompiler::QProgNodeCollector::GateEntry* entry;
    };
    StatementGate statement_gate();
    void add_gate(const StatementGate& gate, const std::vector<size_t>& qubits, const std::vector<double>& params);
    // One gate on each of `qubits`.
    void add_gates(const StatementGate& gate, const std::vector<size_t>& qubits, const std::vector<double>& params);
    // Reads statements until a token that closes a body; `after_statement` gets the length the current
    // node list had before each statement.
    void parse_body(const std::function<void(size_t)>& after_statement);
    // A block's statements, in braces or up to a closing keyword that the caller then checks; true for
    // the braced form, whose "}" has been read.
    bool parse_block_body();
    // The gates a call of `name` expands to, checked against recursion, nesting and the node bound before
    // any gate is made.
    // Both as (gates, height of the nesting below).
    std::pair<size_t, size_t> expansion_size(const std::string& name, size_t depth, std::set<std::string>& open,
                                             std::map<std::string, std::pair<size_t, size_t>>& known) const;
    void expand(CompilerParser::CustomTamrelIRGate& definition);
    std::vector<size_t> parse_call_operands();
    // Tree routines: "[" expression "]" when it stands here; operands separated by "," up to ";", a
    // trailing "," allowed.
    std::shared_ptr<CompilerParser::Expression> parse_optional_index();
    std::vector<std::shared_ptr<CompilerParser::GateOperand>> parse_operand_list();

    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    VantorCompiler::QProgNodeCollector m_collector;
    Token::KindText m_kindText;
    CompilerParser::CustomTamrelIRGate m_working_definition;
    std::map<std::string, CompilerParser::CustomTamrelIRGate> m_definitions;
    NodeSink m_sink;
    // Lists reused from gate statement to gate statement, so that reading a gate allocates nothing of its own.
    std::vector<size_t> m_qubits;
    std::vector<double> m_values;
    std::vector<size_t> m_one_qubit = std::vector<size_t>(1);
    // What `statement_gate` found for each keyword kind; a null name marks a kind not looked up yet.
    struct StatementGateCache {
        const std::string* name = nullptr;
        const VantorCompiler::QProgNodeCollector::GateEntry* entry = nullptr;
    };
    std::array<StatementGateCache, 256> m_statement_entries;
};

// The reading entry: builds the token tables, scanner and parser over the input and reads it whole.
class IRQProgNodeCollector {
  public:
    IRQProgNodeCollector(std::shared_ptr<std::istream> stream, std::shared_ptr<Vantor3::DebugCallTree> callTree,
                         bool);
    IRQProgNodeCollector(std::string text, std::shared_ptr<Vantor3::DebugCallTree> callTree,
                         IRQProgNodeCollectorParser::NodeSink sink);

    std::shared_ptr<TamrelIRTokenHelper> m_token_helper;
    std::shared_ptr<TamrelIRScanner> m_scanner;
    std::shared_ptr<IRQProgNodeCollectorParser> m_parser;
    std::shared_ptr<Vantor3::DebugCallTree> m_call_tree;

  private:
    void read(std::shared_ptr<TamrelIRScanner> scanner, IRQProgNodeCollectorParser::NodeSink sink);
};

}  // namespace CompilerTamrelIR
