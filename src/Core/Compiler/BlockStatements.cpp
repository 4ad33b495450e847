/*
 * Reads the IR's block statements (dagger and control blocks, QIF chains and QWHILE loops), all
 * through parse_body, which parses statements until ends_body accepts the current token and passes
 * each statement's starting node count to a callback. Blocks leave their statements in the
 * collector between start_add_block_qprog_nodes and end_add_block_qprog_nodes. Branches and loops
 * move each statement's new nodes into their own body lists, charge the body's gates once more,
 * then add the finished node. Each statement holds a NestingGuard for its whole parse.
 */
#include <set>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"

namespace CompilerTamrelIR {

namespace Errors = CompilerParser::Errors;
using Vantor3::QIFNode;
using Vantor3::QProgNodeVariant;
using Vantor3::QWhileNode;

// The count is taken before each statement so the callback can find the nodes that statement
// added: a list of 7 that grows to 9 hands over 7, and the new nodes sit at 7 and 8.
void IRQProgNodeCollectorParser::parse_body(const std::function<void(size_t)>& after_statement) {
    while (!ends_body(current().kind)) {
        const size_t noted = m_collector.get_nodes().size();
        parseStatement();
        after_statement(noted);
    }
}

// A brace opens a body that must end with a brace; without one, the body runs to the end keyword
// the caller checks, and the return value tells the caller which case it was.
bool IRQProgNodeCollectorParser::parse_block_body() {
    const bool braced = current().kind == Token::LBrace;
    if (braced) {
        scan();
    }
    parse_body([](size_t) {});
    if (braced) {
        skip(Token::RBrace);
    }
    return braced;
}

bool IRQProgNodeCollectorParser::parse_dagger_statement() {
    const NestingGuard guard(*this, current());
    skip(Token::Dagger);
    m_collector.start_add_block_qprog_nodes();
    // An unbraced dagger body must end with an EndDagger token, or dagger_not_closed is thrown.
    if (!parse_block_body()) {
        if (current().kind != Token::EndDagger) {
            throw Errors::dagger_not_closed();
        }
        scan();
    }
    // The block closes with no controls and the flag true, where parse_control_statement passes
    // its controls and false.
    m_collector.end_add_block_qprog_nodes({}, true);
    return true;
}

bool IRQProgNodeCollectorParser::parse_control_statement() {
    const NestingGuard guard(*this, current());
    skip(Token::Control);
    const std::vector<size_t> controls = parse_controlbit_list();
    m_collector.start_add_block_qprog_nodes();
    if (!parse_block_body()) {
        skip(Token::EndControl);
    }
    m_collector.end_add_block_qprog_nodes(controls, false);
    return true;
}

std::vector<size_t> IRQProgNodeCollectorParser::parse_controlbit_list() {
    std::set<size_t> controls;
    // An item starting with a quantum register is a qubit index, any other an expression read as
    // unsigned. The set drops repeats and sorts: q[2], 0, q[2] give {0, 2}.
    const auto item = [this]() {
        return current().kind == Token::QRegister ? parse_qbit_index() : static_cast<size_t>(parseExpression()->getUInt());
    };
    controls.insert(item());
    while (current().kind == Token::Comma) {
        scan();
        controls.insert(item());
    }
    return {controls.begin(), controls.end()};
}

std::vector<size_t> IRQProgNodeCollectorParser::parse_condition_expression() {
    skip(Token::CRegister);
    std::vector<size_t> cbits;
    // A register without an index adds no bit: a bare first register returns an empty list, and
    // c[1], c, c[3] give {1, 3}.
    if (current().kind != Token::LBracket) {
        return cbits;
    }
    cbits.push_back(parse_index());
    while (current().kind == Token::Comma) {
        scan();
        skip(Token::CRegister);
        if (current().kind == Token::LBracket) {
            cbits.push_back(parse_index());
        }
    }
    return cbits;
}

namespace {

void move_nodes_since(std::vector<QProgNodeVariant>& from, size_t noted, std::vector<QProgNodeVariant>& body) {
    for (size_t i = noted; i < from.size(); ++i) {
        if (from[i].valueless_by_exception()) {
            throw Errors::empty_branch_node();
        }
        body.push_back(std::move(from[i]));
    }
    from.resize(noted);
}

}  // namespace

void IRQProgNodeCollectorParser::parse_branch_operations(QIFNode& node, size_t noted) {
    move_nodes_since(m_collector.get_nodes(), noted, node.body);
}

void IRQProgNodeCollectorParser::parse_branch_operations(QWhileNode& node, size_t noted) {
    move_nodes_since(m_collector.get_nodes(), noted, node.body);
}

void IRQProgNodeCollectorParser::charge_body_copy(size_t gates_before) {
    // A branch or loop node holds its body, and the program made of it copies the body once per enclosing
    // level: its gates count once more, so that nesting cannot multiply a body past the bound.
    m_collector.charge(m_collector.gates_in_list() - gates_before);
}

int IRQProgNodeCollectorParser::parse_qif_statement() {
    const NestingGuard guard(*this, current());
    skip(Token::QIf);
    const size_t gates_before = m_collector.gates_in_list();
    QIFNode statement;
    // Arms record their keyword: 1 for QIF, 3 for each QELSEIF, 2 for QELSE; later arms join the
    // first one's branches in source order, the else arm last.
    statement.branch_kind = 1;
    statement.cbits = parse_condition_expression();
    const auto read_arm = [this](QIFNode& arm) {
        parse_body([this, &arm](size_t noted) { parse_branch_operations(arm, noted); });
    };
    read_arm(statement);
    while (current().kind == Token::QElseIf) {
        scan();
        QIFNode arm;
        arm.branch_kind = 3;
        arm.cbits = parse_condition_expression();
        read_arm(arm);
        statement.branches.push_back(std::move(arm));
    }
    if (current().kind == Token::QElse) {
        scan();
        QIFNode arm;
        arm.branch_kind = 2;
        read_arm(arm);
        statement.branches.push_back(std::move(arm));
    }
    skip(Token::QEndIf);
    charge_body_copy(gates_before);
    m_collector.add_qif_literal(statement);
    return 1;
}

int IRQProgNodeCollectorParser::parse_qwhile_statement() {
    const NestingGuard guard(*this, current());
    skip(Token::QWhile);
    const size_t gates_before = m_collector.gates_in_list();
    QWhileNode loop;
    loop.cbits = parse_condition_expression();
    parse_body([this, &loop](size_t noted) { parse_branch_operations(loop, noted); });
    skip(Token::QEndWhile);
    charge_body_copy(gates_before);
    m_collector.add_qwhile_literal(loop);
    return 1;
}

}  // namespace CompilerTamrelIR
