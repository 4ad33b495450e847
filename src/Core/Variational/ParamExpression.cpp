/*
 * Builds arithmetic expressions over elements of one shared Parameter and differentiates them in
 * reverse mode. Each expression is a flat vector of nodes in which every child comes before its
 * parent and the root is last. The operators copy the left operand and append the right operand's
 * nodes behind it. calculate_expression_val reads the element values and stores the node results.
 * stored_values, get_expression_val and calculate_gradient_val read only those stored results, so
 * calculate_expression_val must run first for them to be current. another_object copies an
 * expression onto a different Parameter through a map of positions.
 */
#include "Core/Variational/ParamExpression.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <variant>

#include "Core/Variational/IndexOutOfBoundsException.h"
#include "VariationalErrors.h"

namespace Vantor3::VQCParamSystem {

using Type = ParamExpressionType;

namespace {

// A default-formatted stream's text of a double (six significant digits), whatever the global locale.
std::string number_text(double x) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << x;
    return out.str();
}

// Rejects NaN and both infinities, so every CONSTANT, SHIFTED and SCALED value held in a node is
// finite.
void check_constant(double x) {
    if (!std::isfinite(x)) throw std::invalid_argument(variational_errors::constant_not_finite(x));
}

}  // namespace

// The single CONSTANT node is also the root.
ParamExpression::ParamExpression(double x) {
    check_constant(x);
    exps.emplace_back(Type::CONSTANT, x, std::vector<size_t>{});
}

// A VARIABLE node keeps the element position in child_s[0], not a node index. Its value stays 0
// until calculate_expression_val runs.
ParamExpression::ParamExpression(const ParamPlaceholder& ph) : parameter_(ph.parameter) {
    if (!parameter_) throw std::invalid_argument(variational_errors::placeholder_without_parameter);
    exps.emplace_back(Type::VARIABLE, 0.0, std::vector<size_t>{ph.pos});
    variable_s.insert(ph.pos);
}

// Both operands are left unchanged. For example, a single-node a plus a single-node b gives the
// nodes [a, b, SUM{0,1}].
ParamExpression ParamExpression::operator+(const ParamExpression& b) const {
    ParamExpression result = *this;
    result.append_exps(Type::SUM, b);
    return result;
}

ParamExpression ParamExpression::operator*(const ParamExpression& b) const {
    ParamExpression result = *this;
    result.append_exps(Type::PRODUCT, b);
    return result;
}

ParamExpression ParamExpression::operator+(double k) const {
    ParamExpression result = *this;
    result.append_exps(Type::SHIFTED, k);
    return result;
}

ParamExpression ParamExpression::operator*(double k) const {
    ParamExpression result = *this;
    result.append_exps(Type::SCALED, k);
    return result;
}

// The new unary node points at the current root. An empty, default-built expression first gets a
// CONSTANT 0 root, so x*2 on [VAR] gives [VAR, SCALED(2){0}], and on an empty expression gives
// [CONST 0, SCALED(2){0}].
void ParamExpression::append_exps(ParamExpressionType type, double k) {
    if (type != Type::SHIFTED && type != Type::SCALED) {
        throw std::invalid_argument(variational_errors::constant_joins);
    }
    check_constant(k);
    if (exps.empty()) exps.emplace_back(Type::CONSTANT, 0.0, std::vector<size_t>{});
    exps.emplace_back(type, k, std::vector<size_t>{exps.size() - 1});
}

void ParamExpression::append_exps(ParamExpressionType type, const ParamExpression& b) {
    if (type != Type::SUM && type != Type::PRODUCT) {
        throw std::invalid_argument(variational_errors::expressions_join);
    }
    // This throws when this expression already has a parameter and b's differs, including when b
    // has none. An expression without a parameter adopts b's at the end of the method.
    if (parameter_ && b.parameter_ != parameter_)
        throw std::runtime_error(variational_errors::different_parameters);
    // Joining an expression to itself would push into the same vector that the loop below
    // iterates, so the loop runs over a copy instead.
    if (&b == this) {
        const ParamExpression copy = b;
        append_exps(type, copy);
        return;
    }

    if (exps.empty()) exps.emplace_back(Type::CONSTANT, 0.0, std::vector<size_t>{});
    // For example, if this has 3 nodes (root 2) and b is [VAR p5, SCALED{0}], b's nodes land at 3
    // and 4, the SCALED child becomes 3, and the new root is SUM{2,4} at index 5.
    const size_t left_root = exps.size() - 1;
    const size_t offset = exps.size();
    if (b.exps.empty()) {
        exps.emplace_back(Type::CONSTANT, 0.0, std::vector<size_t>{});
    } else {
        for (const ParamExpression_& node : b.exps) {
            exps.push_back(node);
            // Child indices move with the nodes; a VARIABLE's entry is an element position and stays.
            if (node.type != Type::CONSTANT && node.type != Type::VARIABLE) {
                for (size_t& child : exps.back().child_s) child += offset;
            }
        }
    }
    exps.emplace_back(type, 0.0, std::vector<size_t>{left_root, exps.size() - 1});
    variable_s.insert(b.variable_s.begin(), b.variable_s.end());
    if (!parameter_) parameter_ = b.parameter_;
}

// Only SUM, PRODUCT and VARIABLE results are stored. A CONSTANT already holds its value, and
// SCALED and SHIFTED keep their constant k in value, so stored_values recomputes those two from
// their child.
void ParamExpression::calculate_expression_val() {
    // Children precede their parents, so one forward pass evaluates every node. The stored values are only
    // written once every element has been read, so a failed read leaves the expression as it was.
    std::vector<double> vals(exps.size());
    for (size_t i = 0; i < exps.size(); ++i) {
        const ParamExpression_& node = exps[i];
        switch (node.type) {
            case Type::SUM:
                vals[i] = vals[node.child_s[0]] + vals[node.child_s[1]];
                break;
            case Type::PRODUCT:
                vals[i] = vals[node.child_s[0]] * vals[node.child_s[1]];
                break;
            case Type::SCALED:
                vals[i] = vals[node.child_s[0]] * node.value;
                break;
            case Type::CONSTANT:
                vals[i] = node.value;
                break;
            case Type::VARIABLE:
                // val_at may throw, which is why the results go to vals first.
                vals[i] = parameter_->val_at(node.child_s[0]);
                break;
            case Type::SHIFTED:
                vals[i] = vals[node.child_s[0]] + node.value;
                break;
        }
    }
    for (size_t i = 0; i < exps.size(); ++i) {
        const Type type = exps[i].type;
        if (type == Type::SUM || type == Type::PRODUCT || type == Type::VARIABLE) exps[i].value = vals[i];
    }
}

// The results come from the last calculate_expression_val. Before any such call, SUM, PRODUCT and
// VARIABLE nodes read as 0, the value they were created with.
std::vector<double> ParamExpression::stored_values() const {
    std::vector<double> vals(exps.size());
    for (size_t i = 0; i < exps.size(); ++i) {
        const ParamExpression_& node = exps[i];
        switch (node.type) {
            case Type::SCALED:
                vals[i] = node.value * vals[node.child_s[0]];
                break;
            case Type::SHIFTED:
                vals[i] = node.value + vals[node.child_s[0]];
                break;
            default:
                vals[i] = node.value;
                break;
        }
    }
    return vals;
}

// An empty expression evaluates to 0.
double ParamExpression::get_expression_val() const { return exps.empty() ? 0.0 : stored_values().back(); }

// Applies the chain rule from the root, seeded with dg_div_df. A SUM passes g unchanged to both
// children. A PRODUCT passes each child g times the other child's stored value: for p0*p1 with
// values 3 and 4 and seed 1, p0's slot gains 4 and p1's gains 3.
void ParamExpression::calculate_gradient_val(double dg_div_df) {
    if (exps.empty()) return;
    // Checked up front so that a failure adds nothing to any slot.
    if (!variable_s.empty() && *variable_s.rbegin() >= parameter_->size()) throw IndexOutOfBoundsException();

    const std::vector<double> vals = stored_values();
    // Depth first, child 0's subtree before child 1's, so the slots receive their contributions in the
    // order of the expression's text.
    std::vector<std::pair<size_t, double>> pending{{exps.size() - 1, dg_div_df}};
    while (!pending.empty()) {
        const auto [i, g] = pending.back();
        pending.pop_back();
        const ParamExpression_& node = exps[i];
        switch (node.type) {
            case Type::SUM:
                // Child 1 is pushed first so that child 0 is popped first.
                pending.emplace_back(node.child_s[1], g);
                pending.emplace_back(node.child_s[0], g);
                break;
            case Type::PRODUCT:
                pending.emplace_back(node.child_s[1], g * vals[node.child_s[0]]);
                pending.emplace_back(node.child_s[0], g * vals[node.child_s[1]]);
                break;
            case Type::SCALED:
                pending.emplace_back(node.child_s[0], g * node.value);
                break;
            case Type::SHIFTED:
                pending.emplace_back(node.child_s[0], g);
                break;
            case Type::VARIABLE:
                parameter_->collect_gradient(node.child_s[0], g);
                break;
            case Type::CONSTANT:
                break;
        }
    }
}

// Only the root decides. A SHIFTED root over a CONSTANT, such as the expression built by 2 + 3.0,
// is not constant.
bool ParamExpression::is_constant() const { return !exps.empty() && exps.back().type == Type::CONSTANT; }

bool ParamExpression::is_variable() const { return !exps.empty() && exps.back().type == Type::VARIABLE; }

// Requires exactly one distinct position and a VARIABLE root. p0*p0 has one position but a PRODUCT
// root, so it throws not_a_variable.
size_t ParamExpression::placeholder_idx() const {
    if (variable_s.size() != 1) {
        throw std::runtime_error(variational_errors::no_placeholder);
    }
    if (!is_variable()) {
        throw std::runtime_error(variational_errors::not_a_variable);
    }
    return *variable_s.begin();
}

// SUM is written as "(a+b)", PRODUCT as "a*b" without parentheses, SCALED as a "k*" prefix and
// SHIFTED as "(child+k)". Tracing (x+1)*2 with x labelled gives "2*(x+1)".
std::string ParamExpression::to_string() const {
    std::string out;
    if (exps.empty()) return out;

    // A stack of pieces still to write: a node to expand or a finished text, popped in writing order.
    std::vector<std::variant<size_t, std::string>> pending{exps.size() - 1};
    while (!pending.empty()) {
        std::variant<size_t, std::string> piece = std::move(pending.back());
        pending.pop_back();
        if (const std::string* text = std::get_if<std::string>(&piece)) {
            out += *text;
            continue;
        }
        const ParamExpression_& node = exps[std::get<size_t>(piece)];
        switch (node.type) {
            case Type::SUM:
                out += '(';
                pending.emplace_back(std::string(")"));
                pending.emplace_back(node.child_s[1]);
                pending.emplace_back(std::string("+"));
                pending.emplace_back(node.child_s[0]);
                break;
            case Type::PRODUCT:
                pending.emplace_back(node.child_s[1]);
                pending.emplace_back(std::string("*"));
                pending.emplace_back(node.child_s[0]);
                break;
            case Type::SCALED:
                out += number_text(node.value) + '*';
                pending.emplace_back(node.child_s[0]);
                break;
            case Type::CONSTANT:
                out += number_text(node.value);
                break;
            case Type::VARIABLE: {
                const size_t pos = node.child_s[0];
                // An element label takes precedence; an element without a label is written through
                // its n-dimensional index, for example Param([1,0]).
                const std::string label = parameter_->label_of_element_at(pos);
                if (!label.empty()) {
                    out += label;
                    break;
                }
                out += "Param([";
                const std::vector<size_t> idxs = parameter_->Nd_idx(pos);
                for (size_t j = 0; j < idxs.size(); ++j) {
                    if (j > 0) out += ',';
                    out += std::to_string(idxs[j]);
                }
                out += "])";
                break;
            }
            case Type::SHIFTED: {
                out += '(';
                std::string tail = "+";
                tail += number_text(node.value);
                tail += ')';
                pending.emplace_back(std::move(tail));
                pending.emplace_back(node.child_s[0]);
                break;
            }
        }
    }
    return out;
}

// Every position is mapped through old_idx__new_idx, and .at throws std::out_of_range for a
// position missing from the map. Node values are copied as they are, so a stored result stays
// stale until calculate_expression_val runs on the new parameter.
ParamExpression ParamExpression::another_object(
    std::shared_ptr<Parameter> p, const std::unordered_map<size_t, size_t>& old_idx__new_idx) const {
    // An expression with no variables may be rebound to no parameter.
    if (!p && !variable_s.empty()) {
        throw std::invalid_argument(variational_errors::rebind_without_parameter);
    }
    ParamExpression result;
    result.parameter_ = std::move(p);
    for (size_t pos : variable_s) result.variable_s.insert(old_idx__new_idx.at(pos));
    result.exps = exps;
    for (ParamExpression_& node : result.exps) {
        if (node.type == Type::VARIABLE) node.child_s[0] = old_idx__new_idx.at(node.child_s[0]);
    }
    return result;
}

}  // namespace Vantor3::VQCParamSystem
