/*
 * Wraps a QGate with an optional list of parameters, each either a plain double or an expression
 * over one shared parameter block. Construction records that block and every element the
 * expressions use. to_qgate evaluates the list into concrete angles for a new QGate with the
 * stored gate's type, qubits and dagger flag. to_string prints the gate in a text form with
 * control and dagger markers. another_object rebuilds the gate against another block, with its
 * indices remapped.
 */
#include "Core/Variational/VariationalQuantumGate.h"

#include <fmt/format.h>

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "VariationalErrors.h"

namespace Vantor3 {

using VQCParamSystem::ParamExpression;

namespace {

// Example: {0,2} gives "q[0],q[2]".
std::string qubit_list(const std::vector<size_t>& qubits) {
    std::string text;
    for (size_t i = 0; i < qubits.size(); ++i) {
        if (i != 0) text += ",";
        text += fmt::format("q[{}]", qubits[i]);
    }
    return text;
}

// Fixed-point output at the requested precision, e.g. 0.5 at 3 gives "0.500".
std::string number_text(double x, unsigned int precision) { return fmt::format("{:.{}f}", x, precision); }

}  // namespace

// A plain gate: no parameter list, and the kind is taken from the gate itself.
VariationalQuantumGate::VariationalQuantumGate(const QGate& g) : type(g.gate_type()), gate(g) {}

VariationalQuantumGate::VariationalQuantumGate(const QGate& g, const std::vector<VariationalParam>& params,
                                               GateType t) {
    // An empty list makes a plain gate, and t is ignored.
    if (params.empty()) {
        type = g.gate_type();
        gate = g;
        return;
    }
    for (const VariationalParam& param : params) {
        if (const auto* e = std::get_if<ParamExpression>(&param)) {
            // Every expression must refer to the first block seen, compared by pointer; a gate
            // cannot mix blocks.
            if (parameter_ && e->parameter() != parameter_) {
                throw std::runtime_error(variational_errors::gate_parameters_differ);
            }
            if (!parameter_) parameter_ = e->parameter();
            collect_variables(*e);
        }
        param_s.push_back(param);
    }
    type = t;
    gate = g;
}

// reset() first, so no parameter list or variables from an earlier gate survive the assignment.
VariationalQuantumGate& VariationalQuantumGate::operator=(const QGate& g) {
    reset();
    gate = g;
    type = g.gate_type();
    return *this;
}

void VariationalQuantumGate::collect_variables(const ParamExpression& e) {
    variable_s.insert(e.variables().begin(), e.variables().end());
}

// Only a plain gate fills out; a gate with a parameter list leaves it empty.
void VariationalQuantumGate::get_params(std::vector<double>& out) const {
    out.clear();
    if (param_s.empty()) out = gate.parameters();
}

void VariationalQuantumGate::reset() {
    parameter_.reset();
    type = GateType::GATE_UNDEFINED;
    gate = QGate();
    param_s.clear();
    variable_s.clear();
}

QGate VariationalQuantumGate::to_qgate() {
    if (param_s.empty()) return gate;
    std::vector<double> values;
    values.reserve(param_s.size());
    for (VariationalParam& param : param_s) {
        values.push_back(std::visit(
            [](auto& p) -> double {
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, double>) {
                    return p;
                } else {
                    // Each expression is recomputed from whatever values are bound at this moment,
                    // which is why the method is not const.
                    p.calculate_expression_val();
                    return p.get_expression_val();
                }
            },
            param));
    }
    // The new gate keeps the stored gate's type, targets, controls and dagger flag; only the
    // angles are replaced.
    return QGate(gate.gate_type(), gate.target_qubits(), gate.control_qubits(), values)
        .set_dagger(gate.is_dagger());
}

std::string VariationalQuantumGate::to_string(unsigned int precision) const {
    const std::vector<size_t> controls = gate.control_qubits();
    std::string text;
    if (!controls.empty()) text += "CONTROL " + qubit_list(controls) + "\n";
    if (gate.is_dagger()) text += "DAGGER\n";
    // CP is printed as "CR" and RPHI as "RPhi"; any other kind uses the gate's own name.
    if (type == GateType::CP) {
        text += "CR ";
    } else if (type == GateType::RPHI) {
        text += "RPhi ";
    } else {
        text += gate.name() + " ";
    }
    text += qubit_list(gate.target_qubits());

    std::vector<std::string> params;
    if (!param_s.empty()) {
        for (const VariationalParam& param : param_s) {
            params.push_back(std::visit(
                [precision](const auto& p) -> std::string {
                    if constexpr (std::is_same_v<std::decay_t<decltype(p)>, double>) {
                        return number_text(p, precision);
                    } else {
                        return p.to_string();
                    }
                },
                param));
        }
    } else {
        for (double x : gate.parameters()) params.push_back(number_text(x, precision));
    }
    // The parameters follow the qubits after a comma, e.g. a single 0.5 at precision 2 appends
    // ",(0.50)".
    if (!params.empty()) text += fmt::format(",({})", fmt::join(params, ","));
    text += "\n";

    if (gate.is_dagger()) text += "ENDDAGGER\n";
    if (!controls.empty()) text += "ENDCONTROL\n";
    return text;
}

VariationalQuantumGate VariationalQuantumGate::another_object(
    std::shared_ptr<Parameter> p, const std::unordered_map<size_t, size_t>& old_idx__new_idx) const {
    std::vector<VariationalParam> params;
    params.reserve(param_s.size());
    for (const VariationalParam& param : param_s) {
        if (const auto* e = std::get_if<ParamExpression>(&param)) {
            params.emplace_back(e->another_object(p, old_idx__new_idx));
        } else {
            params.push_back(param);
        }
    }
    // The constructor re-derives the block and the variables from the re-bound expressions, and
    // keeps the kind.
    return VariationalQuantumGate(gate, params, type);
}

}  // namespace Vantor3
