/*
 * Builds variational gates from a gate type, qubits and a list of angles in which at least one
 * entry is a parameter expression. Each builder asks the QGateImplementation singleton for a gate
 * of that type with one zero angle per parameter given. It then wraps that gate with the parameter
 * list and a kind, so the real angles appear only when the gate is later evaluated. The overloads
 * for gates with several angles differ in where the expression sits: plain doubles come before it
 * and VariationalParam entries after it.
 */
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/Variational/VariationalQuantumGate.h"

namespace Vantor3 {

using VQCParamSystem::ParamExpression;

namespace {

// The zeros only give the gate its parameter count; converting the variational gate builds a new
// QGate from the evaluated list.
QGate zero_angle_gate(GateType type, std::vector<size_t> targets, std::vector<size_t> controls,
                      size_t angle_count) {
    return QGateImplementation::getInstance().implement(type, std::move(targets), std::move(controls),
                                                        std::vector<double>(angle_count, 0.0));
}

// Every qubit passed in becomes a target and none a control. The angle count equals params.size(),
// e.g. 1 for P and 3 for U3.
VariationalQuantumGate build(GateType type, std::vector<size_t> targets,
                             std::vector<VariationalParam> params) {
    const size_t angle_count = params.size();
    return VariationalQuantumGate(zero_angle_gate(type, std::move(targets), {}, angle_count), params, type);
}

// The controlled rotations embed the plain rotation with one control but keep a kind of their own.
VariationalQuantumGate build_controlled(GateType kind, size_t control, size_t target,
                                        const ParamExpression& e) {
    // The underlying gate is of the type gate_traits names as controlled_from, with one control,
    // while the wrapper records kind, so the gate is printed and identified as the controlled
    // kind.
    const GateType rotation = gate_traits(kind).controlled_from;
    return VariationalQuantumGate(zero_angle_gate(rotation, {target}, {control}, 1), {e}, kind);
}

}  // namespace

VariationalQuantumGate P(size_t q, const ParamExpression& e) { return build(GateType::P, {q}, {e}); }
VariationalQuantumGate IDLE(size_t q, const ParamExpression& e) { return build(GateType::IDLE, {q}, {e}); }
VariationalQuantumGate RX(size_t q, const ParamExpression& e) { return build(GateType::RX, {q}, {e}); }
VariationalQuantumGate RY(size_t q, const ParamExpression& e) { return build(GateType::RY, {q}, {e}); }
VariationalQuantumGate RZ(size_t q, const ParamExpression& e) { return build(GateType::RZ, {q}, {e}); }
VariationalQuantumGate U1(size_t q, const ParamExpression& e) { return build(GateType::U1, {q}, {e}); }

VariationalQuantumGate CP(size_t control, size_t target, const ParamExpression& e) {
    return build(GateType::CP, {control, target}, {e});
}
// Produces exactly the same gate as CP, kind included.
VariationalQuantumGate CR(size_t control, size_t target, const ParamExpression& e) {
    return CP(control, target, e);
}
VariationalQuantumGate RXX(size_t q0, size_t q1, const ParamExpression& e) {
    return build(GateType::RXX, {q0, q1}, {e});
}
VariationalQuantumGate RYY(size_t q0, size_t q1, const ParamExpression& e) {
    return build(GateType::RYY, {q0, q1}, {e});
}
VariationalQuantumGate RZZ(size_t q0, size_t q1, const ParamExpression& e) {
    return build(GateType::RZZ, {q0, q1}, {e});
}
VariationalQuantumGate RZX(size_t q0, size_t q1, const ParamExpression& e) {
    return build(GateType::RZX, {q0, q1}, {e});
}

// Unlike CP, the first qubit here is placed as a real control rather than as a target.
VariationalQuantumGate CRX(size_t control, size_t target, const ParamExpression& e) {
    return build_controlled(GateType::CRX, control, target, e);
}
VariationalQuantumGate CRY(size_t control, size_t target, const ParamExpression& e) {
    return build_controlled(GateType::CRY, control, target, e);
}
VariationalQuantumGate CRZ(size_t control, size_t target, const ParamExpression& e) {
    return build_controlled(GateType::CRZ, control, target, e);
}

// The two U2 overloads put the expression either first, followed by a double or another
// expression, or second after a double.
VariationalQuantumGate U2(size_t q, const ParamExpression& e, const VariationalParam& v) {
    return build(GateType::U2, {q}, {e, v});
}
VariationalQuantumGate U2(size_t q, double x, const ParamExpression& e) {
    return build(GateType::U2, {q}, {x, e});
}
VariationalQuantumGate RPHI(size_t q, const ParamExpression& e, const VariationalParam& v) {
    return build(GateType::RPHI, {q}, {e, v});
}
VariationalQuantumGate RPHI(size_t q, double x, const ParamExpression& e) {
    return build(GateType::RPHI, {q}, {x, e});
}

// The three U3 overloads place the expression at position 0, 1 or 2; any entries before it are
// plain doubles.
VariationalQuantumGate U3(size_t q, const ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2) {
    return build(GateType::U3, {q}, {e, v1, v2});
}
VariationalQuantumGate U3(size_t q, double x, const ParamExpression& e, const VariationalParam& v) {
    return build(GateType::U3, {q}, {x, e, v});
}
VariationalQuantumGate U3(size_t q, double x1, double x2, const ParamExpression& e) {
    return build(GateType::U3, {q}, {x1, x2, e});
}

// The U4 overloads follow the same pattern across four angles, with the expression at position 0
// to 3.
VariationalQuantumGate U4(size_t q, const ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2, const VariationalParam& v3) {
    return build(GateType::U4, {q}, {e, v1, v2, v3});
}
VariationalQuantumGate U4(size_t q, double x, const ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2) {
    return build(GateType::U4, {q}, {x, e, v1, v2});
}
VariationalQuantumGate U4(size_t q, double x1, double x2, const ParamExpression& e,
                          const VariationalParam& v) {
    return build(GateType::U4, {q}, {x1, x2, e, v});
}
VariationalQuantumGate U4(size_t q, double x1, double x2, double x3, const ParamExpression& e) {
    return build(GateType::U4, {q}, {x1, x2, x3, e});
}

// CU passes both qubits as targets together with four angles, placed in the same pattern as U4.
VariationalQuantumGate CU(size_t q0, size_t q1, const ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2, const VariationalParam& v3) {
    return build(GateType::CU, {q0, q1}, {e, v1, v2, v3});
}
VariationalQuantumGate CU(size_t q0, size_t q1, double x, const ParamExpression& e,
                          const VariationalParam& v1, const VariationalParam& v2) {
    return build(GateType::CU, {q0, q1}, {x, e, v1, v2});
}
VariationalQuantumGate CU(size_t q0, size_t q1, double x1, double x2, const ParamExpression& e,
                          const VariationalParam& v) {
    return build(GateType::CU, {q0, q1}, {x1, x2, e, v});
}
VariationalQuantumGate CU(size_t q0, size_t q1, double x1, double x2, double x3, const ParamExpression& e) {
    return build(GateType::CU, {q0, q1}, {x1, x2, x3, e});
}

}  // namespace Vantor3
