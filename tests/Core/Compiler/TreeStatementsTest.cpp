// The tree-building routines driven by a scripted token source: kinds the TamrelIR scanner never produces
// reach them only this way.

#include <gtest/gtest.h>

#include <random>

#include "Core/Compiler/IRTestSupport.h"

namespace {

using namespace CompilerParser;
using CompilerTamrelIR::IRQProgNodeCollectorParser;
using ir_test::outcome;

// Returns the prepared tokens, each on its own column of line 1, then the end of input for ever.
class ScriptedScanner : public Scanner {
  public:
    // The base scanner is handed an empty stream, so every token comes from m_tokens; whatever
    // line and column the caller set are overwritten here, so the third token always reports
    // column 3.
    explicit ScriptedScanner(std::vector<Token> tokens)
        : Scanner(std::make_shared<std::istringstream>(""), ir_test::kind_text(), nullptr), m_tokens(std::move(tokens)) {
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            m_tokens[i].line = 1;
            m_tokens[i].column = i + 1;
        }
    }
    // Tokens come out in script order. After the last one, each call builds a fresh Eof placed one
    // column past the script, so a four-token script yields Eof at column 5 on every later call.
    Token next() override {
        if (m_next < m_tokens.size()) {
            return m_tokens[m_next++];
        }
        Token end;
        end.kind = Token::Eof;
        end.line = 1;
        end.column = m_tokens.size() + 1;
        return end;
    }

  private:
    std::vector<Token> m_tokens;
    // Index of the next token to hand out; it only grows and stops at m_tokens.size().
    size_t m_next = 0;
};

// Only the kind is set; text, numeric values and position keep their defaults until the scanner
// assigns line and column.
Token k(Token::Kind kind) {
    Token token;
    token.kind = kind;
    return token;
}
Token id(const std::string& name) {
    Token token = k(Token::Identifier);
    token.text = name;
    return token;
}
// The value goes in intValue only; the token's text stays empty.
Token integer(std::int64_t value) {
    Token token = k(Token::IntegerLiteral);
    token.intValue = value;
    return token;
}

// Bundles a parser with its own ScriptedScanner, so each script gets a fresh parser and collector.
struct Scripted {
    explicit Scripted(std::vector<Token> tokens)
        : parser(std::make_shared<ScriptedScanner>(std::move(tokens)), ir_test::kind_text(), nullptr, false) {
        // Two scans run before any routine is called; the tests then expect current() to hold the
        // first scripted token.
        parser.scan();
        parser.scan();
    }
    IRQProgNodeCollectorParser parser;
};

// Each operand becomes a leading space, its name and, only when an index expression exists, that
// index in brackets. For example, a with index 0 and then b give " a[0] b", and an empty list
// gives "".
std::string operands(const std::vector<std::shared_ptr<GateOperand>>& list) {
    std::string text;
    for (const auto& operand : list) {
        text.append(" ").append(operand->name).append((operand->index ? "[" + ir_test::sexpr(operand->index) + "]" : ""));
    }
    return text;
}

// Renders a statement as short text so tests can compare whole strings. A null statement gives
// "null" and an unrecognised type gives "?". The casts are tried in order and the first match
// wins.
std::string dump(const std::shared_ptr<Statement>& statement) {
    if (!statement) {
        return "null";
    }
    if (auto call = std::dynamic_pointer_cast<GateCallStatement>(statement)) {
        std::string text = "call " + call->name;
        // Modifiers print in source order, each ending in "@". A true isKind44 prints " ctrl" and
        // a false one prints " negctrl", and a count prints in parentheses only when present, as
        // in "ctrl@ negctrl(2)@".
        for (const auto& modifier : call->modifiers) {
            if (std::dynamic_pointer_cast<InvGateModifier>(modifier)) {
                text += " inv@";
            } else if (auto pow = std::dynamic_pointer_cast<PowGateModifier>(modifier)) {
                text.append(" pow(").append(ir_test::sexpr(pow->exponent)).append(")@");
            } else if (auto ctrl = std::dynamic_pointer_cast<CtrlGateModifier>(modifier)) {
                text += std::string(ctrl->isKind44 ? " ctrl" : " negctrl") +
                        (ctrl->count ? "(" + ir_test::sexpr(ctrl->count) + ")" : "") + "@";
            }
        }
        // Each parameter is wrapped in its own parentheses and printed after the modifiers and
        // before the operands.
        for (const auto& p : call->params) {
            text.append(" (").append(ir_test::sexpr(p)).append(")");
        }
        return text + operands(call->operands);
    }
    if (auto barrier = std::dynamic_pointer_cast<BarrierStatement>(statement)) {
        return "barrier" + operands(barrier->operands);
    }
    if (auto reset = std::dynamic_pointer_cast<ResetStatement>(statement)) {
        // A reset holds a single operand, which is wrapped in a list so operands() can print it.
        return "reset" + operands({reset->operand});
    }
    // The operator value is printed as a bare number after "assign", and the tests expect the
    // plain "=" to print as 0. A measurement on the right-hand side is printed as "measure" plus
    // its operand; any other value is printed as an s-expression.
    if (auto assignment = std::dynamic_pointer_cast<AssignmentStatement>(statement)) {
        std::string value = "?";
        if (auto measured = std::dynamic_pointer_cast<MeasureExpression>(assignment->value->expression)) {
            value = "measure" + operands({measured->operand});
        } else {
            value = ir_test::sexpr(assignment->value->expression);
        }
        return "assign" + std::to_string(assignment->op) + " " + assignment->target->name +
               (assignment->index ? "[" + ir_test::sexpr(assignment->index) + "]" : "") + " = " + value;
    }
    if (auto version = std::dynamic_pointer_cast<VersionDeclaration>(statement)) {
        // std::to_string on the version field gives six decimals, so 3.0 prints "3.000000".
        return "version " + std::to_string(version->version);
    }
    if (auto gate = std::dynamic_pointer_cast<GateDeclaration>(statement)) {
        // The parameter names sit between "(" and " )", followed by the qubit names and then the
        // body. Each body statement is dumped recursively and ends with ";", so an opaque gate
        // shows an empty "{ }".
        std::string text = std::string(gate->isOpaque ? "opaque " : "gate ") + gate->name + " (";
        for (const auto& p : gate->params->identifiers) {
            text.append(" ").append(p->name);
        }
        text += " )";
        for (const auto& q : gate->qubits->identifiers) {
            text.append(" ").append(q->name);
        }
        text += " {";
        for (const auto& s : gate->body) {
            text.append(" ").append(dump(s)).append(";");
        }
        return text + " }";
    }
    // Only the sizes of the two bodies are shown, not their contents.
    if (auto branch = std::dynamic_pointer_cast<IfStatement>(statement)) {
        return "if " + ir_test::sexpr(branch->condition) + " then " + std::to_string(branch->thenBody.size()) +
               " else " + std::to_string(branch->elseBody.size());
    }
    return "?";
}

TEST(TreeStatements, GateCallsWithModifiersParametersAndOperands) {
    // A gphase with no parameters or operands still produces a call that is named gphase and has
    // nothing else.
    Scripted gphase({k(Token::GPhaseKeyword), k(Token::Semicolon)});
    EXPECT_EQ(dump(gphase.parser.parseQuantumStatement()), "call gphase");
    Scripted modified({k(Token::InvModifier), k(Token::At), k(Token::PowModifier), k(Token::LParen), integer(2),
                       k(Token::RParen), k(Token::At), id("g"), id("a"), k(Token::Semicolon)});
    EXPECT_EQ(dump(modified.parser.parseQuantumStatement()), "call g inv@ pow(2)@ a");
    // A trailing comma is accepted both inside the parameter list "(1,)" and after the last
    // operand "a[0],".
    Scripted controls({k(Token::CtrlModifier), k(Token::At), k(Token::NegCtrlModifier), k(Token::LParen), integer(2),
                       k(Token::RParen), k(Token::At), k(Token::SKeyword), k(Token::LParen), integer(1), k(Token::Comma),
                       k(Token::RParen), id("a"), k(Token::LBracket), integer(0), k(Token::RBracket), k(Token::Comma),
                       k(Token::Semicolon)});
    EXPECT_EQ(dump(controls.parser.parseQuantumStatement()), "call s ctrl@ negctrl(2)@ (1) a[0]");
    // Empty parentheses produce no parameters, so nothing prints between the name and the
    // operands.
    Scripted empty_params({id("g"), k(Token::LParen), k(Token::RParen), id("a"), k(Token::Semicolon)});
    EXPECT_EQ(dump(empty_params.parser.parseGateCallStatement()), "call g a");
    Scripted barrier({k(Token::BarrierKeyword), id("a"), k(Token::Comma), id("b"), k(Token::Semicolon)});
    EXPECT_EQ(dump(barrier.parser.parseQuantumStatement()), "barrier a b");
    // A barrier with no operands is accepted and prints as the bare word.
    Scripted bare_barrier({k(Token::BarrierKeyword), k(Token::Semicolon)});
    EXPECT_EQ(dump(bare_barrier.parser.parseBarrierStatement()), "barrier");
    Scripted reset({k(Token::ResetKeyword), id("a"), k(Token::LBracket), integer(1), k(Token::RBracket),
                    k(Token::Semicolon)});
    EXPECT_EQ(dump(reset.parser.parseQuantumStatement()), "reset a[1]");
    // A token that starts no quantum statement yields null and is left unconsumed, as the next
    // check confirms.
    Scripted none({k(Token::RBrace)});
    EXPECT_EQ(dump(none.parser.parseQuantumStatement()), "null");
    EXPECT_EQ(none.parser.current().kind, Token::RBrace);
}

TEST(TreeStatements, AssignmentsMeasurementsVersionsDefinitionsAndIfs) {
    // A measure statement becomes an assignment with operator 0, whose target is the register
    // after the arrow and whose value is the measured operand.
    Scripted measure({k(Token::MeasureKeyword), id("a"), k(Token::LBracket), integer(0), k(Token::RBracket),
                      k(Token::Arrow), id("b"), k(Token::LBracket), integer(1), k(Token::RBracket),
                      k(Token::Semicolon)});
    EXPECT_EQ(dump(measure.parser.parseMeasureStatement()), "assign0 b[1] = measure a[0]");
    // A compound operator is kept as the assignment's op value, which the test expects to be 12.
    Scripted assign({id("x"), k(Token::LBracket), integer(1), k(Token::RBracket), k(Token::DoubleAsteriskEqual),
                     integer(3), k(Token::Semicolon)});
    EXPECT_EQ(dump(assign.parser.parseAssignmentStatement()), "assign12 x[1] = 3");
    Scripted measured_value({id("x"), k(Token::Equal), k(Token::MeasureKeyword), id("q"), k(Token::Semicolon)});
    EXPECT_EQ(dump(measured_value.parser.parseAssignmentStatement()), "assign0 x = measure q");
    // The version number must arrive as a FloatLiteral; an integer token is refused in the failure
    // cases below.
    Token version_number = k(Token::FloatLiteral);
    version_number.floatValue = 3.0;
    Scripted version({k(Token::VersionKeyword), version_number, k(Token::Semicolon)});
    EXPECT_EQ(dump(version.parser.parseVersionDeclaration()), "version 3.000000");
    // An opaque definition without parentheses gets an empty parameter list and an empty body.
    Scripted opaque({k(Token::OpaqueKeyword), id("g"), id("a"), k(Token::Comma), id("b"), k(Token::Semicolon)});
    EXPECT_EQ(dump(opaque.parser.parseOpaqueGateDefinition()), "opaque g ( ) a b { }");
    Scripted gate({k(Token::GateDefinitionKeyword), id("g"), k(Token::LParen), id("t"), k(Token::RParen), id("a"),
                   k(Token::LBrace), id("h"), id("a"), k(Token::Semicolon), k(Token::RBrace)});
    EXPECT_EQ(dump(gate.parser.parseGateDefinition()), "gate g ( t ) a { call h a; }");
    Scripted empty_gate({k(Token::GateDefinitionKeyword), id("g"), id("a"), k(Token::LBrace), k(Token::RBrace)});
    EXPECT_EQ(dump(empty_gate.parser.parseGateDefinition()), "gate g ( ) a { }");
    // The then-body is braced and the else-body is a single unbraced statement. The then-body
    // counts as two statements and the else-body as one, and the gate tokens are also sent to the
    // collector.
    Scripted branch({k(Token::IfKeyword), k(Token::LParen), id("c"), k(Token::RParen), k(Token::LBrace),
                     k(Token::QInit), integer(1), k(Token::H), k(Token::QRegister), k(Token::LBracket), integer(0),
                     k(Token::RBracket), k(Token::RBrace), k(Token::ElseKeyword), k(Token::X), k(Token::QRegister),
                     k(Token::LBracket), integer(0), k(Token::RBracket)});
    EXPECT_EQ(dump(branch.parser.parseIfStatement()), "if c then 2 else 1");
    // The collector holds the then-branch gate before the else-branch gate. The QInit statement
    // does not appear in the summary.
    EXPECT_EQ(ir_test::summary(branch.parser.collector().get_nodes()), "H(0); X(0)");
}

// Pairs a script with the routine to run on it and the exact text expected from outcome(). The
// routine's returned string is discarded.
struct FailureCase {
    std::vector<Token> tokens;
    std::string (*routine)(IRQProgNodeCollectorParser&);
    std::string message;
};

// Each case must fail with exactly its message and must also print a diagnostic to standard error.
TEST(TreeStatements, ExactMessages) {
    const auto call = [](IRQProgNodeCollectorParser& p) { return dump(p.parseGateCallStatement()); };
    const auto assignment = [](IRQProgNodeCollectorParser& p) { return dump(p.parseAssignmentStatement()); };
    const std::vector<FailureCase> cases = {
        {{id("g"), k(Token::Semicolon)}, call, "CompilerError: Expected gate operands"},
        {{id("g"), k(Token::LBracket)}, call, "CompilerError: Designator not yet supported for gate call statements"},
        {{k(Token::InvModifier), id("g")}, call,
         "CompilerError: Expected '@', got 'Identifier'.\nExpected(int) '79', got(int) '113'."},
        {{id("g"), id("a"), k(Token::LBracket), integer(1), k(Token::RBracket), k(Token::LBracket)}, call,
         "CompilerError: Expected ',', got '['.\nExpected(int) '64', got(int) '54'."},
        {{id("x"), k(Token::LBracket), integer(1), k(Token::RBracket), k(Token::LBracket)}, assignment,
         "CompilerError: Multidimensional indexing not supported yet."},
        {{id("x"), k(Token::DoubleEqual), integer(3)}, assignment, "CompilerError: Expected assignment operator"},
        {{id("x"), k(Token::Equal), k(Token::LBracket)}, assignment,
         "CompilerError: Array expressions not supported yet"},
        {{k(Token::VersionKeyword), integer(3), k(Token::Semicolon)},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseVersionDeclaration()); },
         "CompilerError: Expected 'FloatLiteral', got 'Integer_Literal'.\nExpected(int) '117', got(int) '116'."},
        {{k(Token::IfKeyword), k(Token::LParen), id("c"), id("d")},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseIfStatement()); },
         "CompilerError: Expected ')', got 'Identifier'. after if condition.\nExpected(int) '59', got(int) '113'."},
        {{k(Token::OpaqueKeyword), id("g"), k(Token::LParen), id("a"), k(Token::Comma), k(Token::RParen)},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseOpaqueGateDefinition()); },
         "CompilerError: Expected 'Identifier', got ')'.\nExpected(int) '113', got(int) '59'."},
        // A body token that starts no quantum statement, and the end of input, end the definition.
        {{k(Token::GateDefinitionKeyword), id("g"), id("a"), k(Token::LBrace), k(Token::QInit)},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseGateDefinition()); },
         "CompilerError: Expected '}', got 'QINIT'.\nExpected(int) '57', got(int) '129'."},
        {{k(Token::GateDefinitionKeyword), id("g"), id("a"), k(Token::LBrace)},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseGateDefinition()); },
         "CompilerError: Expected '}', got 'EOF'.\nExpected(int) '57', got(int) '62'."},
        // Every token that closes a body ends a braced block; only "}" closes it.
        {{k(Token::LBrace), k(Token::EndDagger)},
         [](IRQProgNodeCollectorParser& p) { return std::to_string(p.parseBlockOrStatement().size()); },
         "CompilerError: Expected '}', got 'ENDDAGGER'.\nExpected(int) '57', got(int) '176'."},
        {{k(Token::ResetKeyword)}, [](IRQProgNodeCollectorParser& p) {
             // The modifier result is dropped; only the thrown message matters, so the routine
             // returns an empty string.
             p.parseGateModifier();
             return std::string();
         },
         "CompilerError: Expected gate modifier"},
        {{k(Token::MeasureKeyword), id("a"), k(Token::Semicolon)},
         [](IRQProgNodeCollectorParser& p) { return dump(p.parseMeasureStatement()); },
         "CompilerError: Expected '->', got ';'.\nExpected(int) '66', got(int) '61'."},
    };
    // Standard error is captured before the parser is built, so output printed during the first
    // two scans is caught as well.
    for (const FailureCase& c : cases) {
        testing::internal::CaptureStderr();
        Scripted scripted(c.tokens);
        // The expected strings put the exception's kind before its message, as in "CompilerError:
        // ...".
        EXPECT_EQ(outcome([&] { c.routine(scripted.parser); }), c.message);
        const std::string line = testing::internal::GetCapturedStderr();
        // "Error at line " is 14 characters long, so only the diagnostic's prefix is checked. The
        // message is streamed with a failure so the failing case can be identified.
        EXPECT_EQ(line.substr(0, 14), "Error at line ") << c.message;
    }
    // The Reset kind has no text, so building the barrier error fails inside kindToString. That
    // raises a runtime_error in place of the CompilerError.
    Scripted no_text({k(Token::ResetKeyword)});
    EXPECT_EQ(outcome([&] { no_text.parser.parseBarrierStatement(); }),
              "runtime_error: Error: CompilerParser::Token::kindToString | The kind is without string. The kind's "
              "enum val is 51");
}

// Random kind sequences, cut at every length, end with a tree or an error: never a hang or a crash.
TEST(TreeStatements, RandomTokenSequencesTerminate) {
    // A fixed seed makes every run draw the same trials. Each trial draws its length, then its
    // kinds, then its routine, so changing that order changes every later trial.
    std::mt19937_64 rng(7);
    // The pool includes Eof and kinds that none of the routines accept, so a script can end or
    // fail at any point.
    const std::vector<Token::Kind> kinds = {
        Token::VersionKeyword, Token::GateDefinitionKeyword, Token::OpaqueKeyword, Token::IfKeyword,
        Token::ElseKeyword, Token::GPhaseKeyword, Token::InvModifier, Token::PowModifier, Token::CtrlModifier,
        Token::NegCtrlModifier, Token::ResetKeyword, Token::MeasureKeyword, Token::BarrierKeyword, Token::SKeyword,
        Token::LBracket, Token::RBracket, Token::LBrace, Token::RBrace, Token::LParen, Token::RParen,
        Token::Semicolon, Token::Comma, Token::Equal, Token::Arrow, Token::At, Token::Minus, Token::Plus,
        Token::Identifier, Token::IntegerLiteral, Token::FloatLiteral, Token::H, Token::QRegister,
        Token::CRegister, Token::QEndIf, Token::Eof, Token::PlusEqual, Token::TrueLiteral};
    // One routine is picked at random for each trial, covering every entry point exercised above.
    std::vector<std::string (*)(IRQProgNodeCollectorParser&)> routines = {
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseGateDefinition()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseOpaqueGateDefinition()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseQuantumStatement()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseAssignmentStatement()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseMeasureStatement()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseIfStatement()); },
        [](IRQProgNodeCollectorParser& p) { return dump(p.parseVersionDeclaration()); },
        [](IRQProgNodeCollectorParser& p) { return std::to_string(p.parseBlockOrStatement().size()); },
    };
    // Both output streams go to one sink during the loop, so the diagnostics of 100000 failures
    // stay off the console. Both are restored afterwards.
    std::ostringstream sink;
    auto* old_err = std::cerr.rdbuf(sink.rdbuf());
    auto* old_out = std::cout.rdbuf(sink.rdbuf());
    int finished = 0;
    for (int trial = 0; trial < 100000; ++trial) {
        std::vector<Token> tokens;
        // Scripts have between 0 and 11 tokens before any prefix is added.
        const size_t length = rng() % 12;
        for (size_t i = 0; i < length; ++i) {
            Token token = k(kinds[rng() % kinds.size()]);
            // Every token carries the text "t", identifiers included.
            token.text = "t";
            tokens.push_back(token);
        }
        // One trial in eight starts with the gate keyword, so the definition routines get past
        // their first token more often.
        if (trial % 8 == 0) {
            tokens.insert(tokens.begin(), k(Token::GateDefinitionKeyword));
        }
        Scripted scripted(tokens);
        // outcome() absorbs any exception, so a trial fails the test only by hanging or crashing.
        outcome([&] { routines[rng() % routines.size()](scripted.parser); });
        // The sink is emptied after each trial so its buffer does not grow across the loop.
        sink.str("");
        ++finished;
    }
    std::cerr.rdbuf(old_err);
    std::cout.rdbuf(old_out);
    // The counter reaches 100000 only if every trial returned.
    EXPECT_EQ(finished, 100000);
}

// Records the name of each gate call visited and the use count of the pointer it received. Every
// other statement type falls through to the default visitor.
class Recorder : public DefaultInstVisitor {
  public:
    void visitGateCallStatement(std::shared_ptr<GateCallStatement> statement) override {
        seen.push_back(statement->name);
        // The use count is taken while the visitor holds its by-value parameter, so that parameter
        // is one of the owners counted.
        uses = statement.use_count();
    }
    std::vector<std::string> seen;
    long uses = 0;
};

TEST(TreeStatements, VisitorsSeeTheCallersNodes) {
    auto call = std::make_shared<GateCallStatement>(nullptr, "g", std::vector<std::shared_ptr<GateModifier>>{},
                                                    std::vector<std::shared_ptr<Expression>>{},
                                                    std::vector<std::shared_ptr<GateOperand>>{});
    auto barrier = std::make_shared<BarrierStatement>(nullptr, std::vector<std::shared_ptr<GateOperand>>{});
    auto branch = std::make_shared<IfStatement>(nullptr, nullptr, std::vector<std::shared_ptr<Statement>>{},
                                                std::vector<std::shared_ptr<Statement>>{});
    Recorder recorder;
    // The loop binds references into a temporary vector, so each node is owned by its local
    // variable, its vector element and the visitor's parameter.
    for (const std::shared_ptr<Statement>& statement : std::vector<std::shared_ptr<Statement>>{call, barrier, branch}) {
        statement->accept(&recorder);
    }
    // Only the call reaches the override; the barrier and the if statement produce nothing.
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"g"});
    // Three owners, namely call, its vector element and the parameter, show that accept hands over
    // a pointer that shares the caller's ownership.
    EXPECT_EQ(recorder.uses, 3);
    DefaultInstVisitor nothing;
    // The base visitor accepts a gate call without recording anything.
    call->accept(&nothing);
    ResetStatement unowned(nullptr, nullptr);
    // A node not owned by any shared_ptr cannot produce one for the visitor, so shared_from_this
    // throws std::bad_weak_ptr.
    EXPECT_THROW(unowned.accept(&nothing), std::bad_weak_ptr);
    // Visiting leaves the if statement's bodies as they were built.
    EXPECT_TRUE(branch->elseBody.empty());
}

}  // namespace
