// The IR reader's nodes become a program's operations, branch and loop nodes branch and loop programs.

#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

namespace {

// A branch or loop body as a plain program; nested branches and loops become its sub-programs.
QProg body_program(QProg& converter, const std::vector<QProgNodeVariant>& nodes) {
    // Gates, measures and circuits are appended as they are. Branch and loop nodes go back through
    // the converter, whose methods call this function again for their bodies, so nesting of any
    // depth is rebuilt from the inside out.
    QProg body;
    for (const QProgNodeVariant& node : nodes) {
        std::visit(Overloaded{[&body](const QGate& gate) { body << gate; },
                              [&body](const QMeasure& measure) { body << measure; },
                              [&body](const QCircuit& circuit) { body << circuit; },
                              [&](const std::shared_ptr<QIFNode>& branch) {
                                  body << converter.from_qprog_qifnode(branch);
                              },
                              [&](const std::shared_ptr<QWhileNode>& loop) {
                                  body << converter.from_qprog_qwhilenode(loop);
                              }},
                   node);
    }
    return body;
}

}  // namespace

// Gates, measures and circuits are moved out of nodes, so those entries are left moved-from. A
// valueless node throws before it is visited, with the nodes before it already appended.
void QProg::from_qprog_nodes(std::vector<QProgNodeVariant>& nodes) {
    for (QProgNodeVariant& node : nodes) {
        if (node.valueless_by_exception()) {
            throw std::runtime_error(circuit_errors::from_nodes);
        }
        std::visit(
            Overloaded{[this](QGate& gate) { append(std::move(gate)); },
                       [this](QMeasure& measure) { append(std::move(measure)); },
                       [this](QCircuit& circuit) { append(std::move(circuit)); },
                       [this](std::shared_ptr<QIFNode>& branch) { *this << from_qprog_qifnode(branch); },
                       [this](std::shared_ptr<QWhileNode>& loop) { *this << from_qprog_qwhilenode(loop); }},
            node);
    }
}

// The result is marked as a branch program before branch_kind is read. A node whose kind is not 1
// gives that empty branch program and never reaches finished_branch.
QProg QProg::from_qprog_qifnode(std::shared_ptr<QIFNode> node) {
    QProg result;
    result.init_branch_data();
    result.m_prog_type = QProgType::QIF;
    result.m_control_flow = true;
    if (node->branch_kind != 1) {
        return result;
    }
    // The node's own condition makes the first branch. Arms of kind 2 add an unconditional branch,
    // arms of kind 3 add a conditioned one, and arms of any other kind are skipped.
    result.add_condition_branch(CBitConditionExpression(node->cbits), body_program(*this, node->body));
    for (const QIFNode& arm : node->branches) {
        if (arm.branch_kind == 2) {
            result.add_condition_branch(CBitConditionExpression(), body_program(*this, arm.body));
        } else if (arm.branch_kind == 3) {
            result.add_condition_branch(CBitConditionExpression(arm.cbits), body_program(*this, arm.body));
        }
    }
    result.finished_branch();
    return result;
}

// The loop keeps its whole body as one sub-program, so the loop's first operation is the body that
// process_qwhile_prog later reads with front().
QProg QProg::from_qprog_qwhilenode(std::shared_ptr<QWhileNode> node) {
    QProg result;
    result.m_while_condition = CBitConditionExpression(node->cbits);
    result.m_prog_type = QProgType::QWHILE;
    result.m_control_flow = true;
    QProg body = body_program(*this, node->body);
    body.m_control_flow = true;
    result << body;
    return result;
}

}  // namespace Vantor3
