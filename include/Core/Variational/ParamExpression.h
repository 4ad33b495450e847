#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Variational/Parameter.h"

namespace Vantor3::VQCParamSystem {

enum class ParamExpressionType : int {
    SUM = 0,       // child 0 plus child 1
    PRODUCT = 1,   // child 0 times child 1
    SCALED = 2,    // the node's constant times child 0
    CONSTANT = 3,  // the node's constant
    VARIABLE = 4,  // one element of the Parameter; child_s holds its flat position
    SHIFTED = 5,   // child 0 plus the node's constant
};

// One element of a Parameter, from which a one-element expression is made.
struct ParamPlaceholder {
    std::shared_ptr<Parameter> parameter;
    size_t pos = 0;
};

// A sum-and-product expression over elements of one Parameter. The nodes lie in one vector in post-order
// (children before parents, the root last) and refer to each other by index, so copying or combining
// expressions never re-links anything. Evaluation, differentiation and printing walk the nodes without
// recursion, so arbitrarily deep expressions cannot exhaust the stack.
//
// An empty expression (no nodes) is worth 0, also as an operand: combining with it acts as combining with
// the constant 0.
class ParamExpression {
public:
    struct ParamExpression_ {
        ParamExpression_(ParamExpressionType type, double value, std::vector<size_t> child_s)
            : type(type), value(value), child_s(std::move(child_s)) {}

        ParamExpressionType type;
        // The constant of CONSTANT, SCALED and SHIFTED; the last computed value of SUM, PRODUCT, VARIABLE.
        double value;
        std::vector<size_t> child_s;
    };

    ParamExpression() = default;
    explicit ParamExpression(double x);
    explicit ParamExpression(const ParamPlaceholder& ph);

    ParamExpression operator+(const ParamExpression& b) const;
    ParamExpression operator*(const ParamExpression& b) const;
    ParamExpression operator+(double k) const;
    ParamExpression operator*(double k) const;

    // type must be SHIFTED or SCALED.
    void append_exps(ParamExpressionType type, double k);
    // type must be SUM or PRODUCT; b must use this expression's Parameter unless this one has none.
    void append_exps(ParamExpressionType type, const ParamExpression& b);

    // Evaluates against the bound values and stores the values of SUM, PRODUCT and VARIABLE nodes.
    void calculate_expression_val();
    // The root's value from the stored node values; reads no Parameter.
    double get_expression_val() const;
    // Adds dg_div_df times the derivative with respect to each element into the Parameter's gradient slots.
    // Products use the values stored by the last calculate_expression_val.
    void calculate_gradient_val(double dg_div_df);

    bool is_constant() const;
    bool is_variable() const;
    const std::set<size_t>& variables() const { return variable_s; }
    const std::set<size_t>& placeholder_idxs() const { return variable_s; }
    const std::vector<ParamExpression_>& flatten_exps() const { return exps; }
    std::shared_ptr<Parameter> parameter() const { return parameter_; }
    // The position of a one-element expression.
    size_t placeholder_idx() const;
    std::string to_string() const;

    // The same expression over p, each element position replaced through the map.
    ParamExpression another_object(std::shared_ptr<Parameter> p,
                                   const std::unordered_map<size_t, size_t>& old_idx__new_idx) const;

private:
    // The value of every node as get_expression_val sees it.
    std::vector<double> stored_values() const;

    std::vector<ParamExpression_> exps;
    std::set<size_t> variable_s;
    std::shared_ptr<Parameter> parameter_;
};

}  // namespace Vantor3::VQCParamSystem
