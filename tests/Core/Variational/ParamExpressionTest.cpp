/*
 * Checks ParamExpression, an expression over positions of a shared Parameter block kept as a flat
 * list of nodes in post-order. Values are read from the block only by calculate_expression_val,
 * which caches them in the expression and in later copies; calculate_gradient_val then applies the
 * chain rule at those cached values and adds into the block's gradients. Combining expressions
 * requires a common block, and the text form looks labels up when printing. Hand-worked cases, a
 * random tree with a plain-arithmetic mirror and central finite differences check values and
 * derivatives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Variational/IndexOutOfBoundsException.h"
#include "Core/Variational/ParamExpression.h"
#include "Support/ErrorCapture.h"

using Vantor3::IndexOutOfBoundsException;
using Vantor3::Parameter;
using Vantor3::VQCParamSystem::ParamExpression;
using Vantor3::VQCParamSystem::ParamExpressionType;
using Vantor3::VQCParamSystem::ParamPlaceholder;

namespace {

using Type = ParamExpressionType;

// Expected for a constant and for a sum of two placeholders, neither of which has a single
// placeholder.
const char* const kNoPlaceholder =
    "ParamExpression::first_placeholder_idx : The ParamExpression object has no placeholder.";
// Expected when a placeholder exists but sits under another node, as in element plus 1.0.
const char* const kNotVariable =
    "ParamExpression::first_placeholder_idx : The ParamExpression object is not a variable";

std::shared_ptr<Parameter> block(const std::vector<size_t>& dims) {
    auto p = std::make_shared<Parameter>();
    p->set_dims_info(dims);
    return p;
}

// pos is a flat row-major position: in a 2 by 3 block, position 3 prints as [1,0] and 5 as [1,2].
ParamExpression element(const std::shared_ptr<Parameter>& p, size_t pos) {
    return ParamExpression(ParamPlaceholder{p, pos});
}

// Binds the values and evaluates the expression at them.
double evaluate(ParamExpression& e, Parameter& p, const std::vector<double>& values) {
    // The bind must come first, since the value is read from the block only during the evaluation.
    p.bind_data(values.data());
    e.calculate_expression_val();
    return e.get_expression_val();
}

// A default expression has no node: neither constant nor variable, value 0, no block, and
// evaluating or differentiating it does nothing.
TEST(VariationalParamExpression, EmptyExpressionIsZeroAndInert) {
    auto p = block({2});
    ParamExpression e;
    EXPECT_EQ(e.to_string(), "");
    EXPECT_EQ(e.get_expression_val(), 0.0);
    EXPECT_FALSE(e.is_constant());
    EXPECT_FALSE(e.is_variable());
    EXPECT_EQ(e.parameter(), nullptr);
    e.calculate_expression_val();
    e.calculate_gradient_val(1.0);
    EXPECT_EQ(e.get_expression_val(), 0.0);
    EXPECT_TRUE(e.flatten_exps().empty());
}

TEST(VariationalParamExpression, ConstantNeedsNoEvaluation) {
    const ParamExpression c(2.5);
    EXPECT_TRUE(c.is_constant());
    EXPECT_FALSE(c.is_variable());
    EXPECT_EQ(c.get_expression_val(), 2.5);
    EXPECT_EQ(c.to_string(), "2.5");
    EXPECT_EQ(c.parameter(), nullptr);
    EXPECT_THROW_WITH(c.placeholder_idx(), std::runtime_error, kNoPlaceholder);
}

TEST(VariationalParamExpression, PlaceholderReadsTheBoundValueOnlyWhenEvaluated) {
    auto p = block({2, 3});
    ParamExpression e = element(p, 3);
    EXPECT_EQ(e.to_string(), "Param([1,0])");
    EXPECT_TRUE(e.is_variable());
    EXPECT_EQ(e.placeholder_idx(), 3u);
    EXPECT_EQ(e.parameter(), p);
    EXPECT_EQ(e.variables(), (std::set<size_t>{3}));
    e.calculate_expression_val();
    EXPECT_EQ(e.get_expression_val(), 0.0);

    const std::vector<double> values = {0, 0, 0, 1.25, 0, 0};
    p->bind_data(values.data());
    // Binding alone leaves the cached 0; only the following calculate_expression_val picks up
    // 1.25.
    EXPECT_EQ(e.get_expression_val(), 0.0);
    e.calculate_expression_val();
    EXPECT_EQ(e.get_expression_val(), 1.25);
}

TEST(VariationalParamExpression, PlaceholderWithoutParameterIsRejected) {
    EXPECT_THROW(ParamExpression(ParamPlaceholder{nullptr, 0}), std::invalid_argument);
}

TEST(VariationalParamExpression, CombinationLaysNodesOutInPostOrder) {
    auto p = block({3});
    const ParamExpression sum = element(p, 0) + element(p, 1);
    ASSERT_EQ(sum.flatten_exps().size(), 3u);
    // Post-order puts the children first: the two placeholders are nodes 0 and 1, and the SUM node
    // at 2 lists them.
    EXPECT_EQ(sum.flatten_exps()[2].type, Type::SUM);
    EXPECT_EQ(sum.flatten_exps()[2].child_s, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(sum.to_string(), "(Param([0])+Param([1]))");
    EXPECT_EQ(sum.variables(), (std::set<size_t>{0, 1}));
    EXPECT_THROW_WITH(sum.placeholder_idx(), std::runtime_error, kNoPlaceholder);
    EXPECT_THROW_WITH((element(p, 0) + 1.0).placeholder_idx(), std::runtime_error, kNotVariable);

    // The right operand's child indices move with its nodes; element positions do not.
    const ParamExpression product = element(p, 2) * sum;
    const auto& nodes = product.flatten_exps();
    ASSERT_EQ(nodes.size(), 5u);
    // Worked through: element 2 becomes node 0, the sum's nodes move from 0..2 to 1..3 so its
    // children {0, 1} become {1, 2}, and PRODUCT at 4 joins node 0 with the sum at 3.
    EXPECT_EQ(nodes[0].child_s, (std::vector<size_t>{2}));
    EXPECT_EQ(nodes[1].child_s, (std::vector<size_t>{0}));
    EXPECT_EQ(nodes[2].child_s, (std::vector<size_t>{1}));
    EXPECT_EQ(nodes[3].type, Type::SUM);
    EXPECT_EQ(nodes[3].child_s, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(nodes[4].type, Type::PRODUCT);
    EXPECT_EQ(nodes[4].child_s, (std::vector<size_t>{0, 3}));
    // The operands are unchanged.
    EXPECT_EQ(sum.flatten_exps().size(), 3u);
}

// Sums are parenthesised and products are not; a scale prints its factor first, a shift its number
// last, and a constant left operand keeps its place; numbers print with six significant digits, in
// exponent form for 1e-7 and 123456789.
TEST(VariationalParamExpression, TextForms) {
    auto p = block({2, 3});
    p->set_label_of_element({0, 0}, "a");
    p->set_label_of_element({0, 1}, "b");
    const ParamExpression a = element(p, 0);
    const ParamExpression b = element(p, 1);
    const ParamExpression unlabelled = element(p, 5);
    const std::vector<std::pair<ParamExpression, std::string>> cases = {
        {(a + b) * 2.0, "2*(a+b)"},
        {a + 0.5, "(a+0.5)"},
        {a * b, "a*b"},
        {a * b + unlabelled, "(a*b+Param([1,2]))"},
        {a * (b + unlabelled), "a*(b+Param([1,2]))"},
        {unlabelled * 3.0, "3*Param([1,2])"},
        {a + -0.25, "(a+-0.25)"},
        {ParamExpression(3.14159265), "3.14159"},
        {ParamExpression(1e-7), "1e-07"},
        {ParamExpression(123456789.0), "1.23457e+08"},
        {ParamExpression(0.5) + a, "(0.5+a)"},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(e.to_string(), text);
}

TEST(VariationalParamExpression, LabelsAreLookedUpWhenPrinting) {
    auto p = block({2});
    const ParamExpression e = element(p, 1) * 2.0;
    EXPECT_EQ(e.to_string(), "2*Param([1])");
    // Labelling after the expression was built still changes its text.
    p->set_label_of_element({1}, "theta");
    EXPECT_EQ(e.to_string(), "2*theta");
}

// At x = 2 and y = 5, 3x + xy gives 6 + 10 = 16; the partial derivatives are 3 + y = 8 and x = 2.
TEST(VariationalParamExpression, ChainRuleWorkedExample) {
    auto p = block({2});
    ParamExpression e = element(p, 0) * 3.0 + element(p, 0) * element(p, 1);
    EXPECT_EQ(evaluate(e, *p, {2.0, 5.0}), 16.0);
    e.calculate_gradient_val(1.0);
    EXPECT_EQ(p->gradients(), (std::vector<double>{8.0, 2.0}));
    // Contributions accumulate and scale with the incoming derivative.
    e.calculate_gradient_val(0.5);
    // The second call with 0.5 adds 4 and 1 to the stored 8 and 2.
    EXPECT_EQ(p->gradients(), (std::vector<double>{12.0, 3.0}));
}

TEST(VariationalParamExpression, ProductsDifferentiateAtTheLastEvaluation) {
    auto p = block({2});
    const std::vector<double> values = {2.0, 5.0};
    p->bind_data(values.data());

    ParamExpression product = element(p, 0) * element(p, 1);
    // The product reads its factors from the cached node values, so differentiating before any
    // evaluation adds zero.
    product.calculate_gradient_val(1.0);
    EXPECT_EQ(p->gradients(), (std::vector<double>{0.0, 0.0}));
    product.calculate_expression_val();
    EXPECT_EQ(product.get_expression_val(), 10.0);
    product.calculate_gradient_val(1.0);
    // After evaluating at (2, 5), each derivative is the other factor: 5 and 2.
    EXPECT_EQ(p->gradients(), (std::vector<double>{5.0, 2.0}));

    ParamExpression scaled = element(p, 0) * 3.0;
    scaled.calculate_gradient_val(2.0);
    // The scaled expression adds 3 x 2 = 6 on top of the 5 already accumulated at position 0,
    // giving 11.
    EXPECT_EQ(p->gradient_at(0), 11.0);
}

// Each copy carries the cached values it had when copied: 0 before any evaluation, 1.5 + 1.5 = 3
// after the first, and e itself 8 after the second.
TEST(VariationalParamExpression, CopiesKeepTheirOwnStoredValues) {
    auto p = block({1});
    ParamExpression e = element(p, 0) + element(p, 0);
    const ParamExpression before = e;
    evaluate(e, *p, {1.5});
    const ParamExpression after = e;
    evaluate(e, *p, {4.0});
    EXPECT_EQ(before.get_expression_val(), 0.0);
    EXPECT_EQ(after.get_expression_val(), 3.0);
    EXPECT_EQ(e.get_expression_val(), 8.0);
}

// An expression paired with a closure that computes the same value from plain doubles, for
// comparison.
struct Built {
    ParamExpression expr;
    std::function<double(const std::vector<double>&)> value;
};

// A random tree of sums, products, shifts and scales over the elements of p, with a plain-arithmetic mirror.
Built random_tree(std::mt19937& rng, const std::shared_ptr<Parameter>& p, int depth) {
    std::uniform_real_distribution<double> constant(-2.0, 2.0);
    // Needs a block of at least one element.
    std::uniform_int_distribution<size_t> pos(0, p->size() - 1);
    // Depth 0 allows only the two leaf kinds; otherwise kinds 4 and 5 both reach the binary case,
    // where a second draw picks sum or product by its parity.
    std::uniform_int_distribution<int> kind(0, depth == 0 ? 1 : 5);
    switch (kind(rng)) {
        case 0: {
            const size_t i = pos(rng);
            return {element(p, i), [i](const std::vector<double>& v) { return v[i]; }};
        }
        case 1: {
            const double c = constant(rng);
            return {ParamExpression(c), [c](const std::vector<double>&) { return c; }};
        }
        case 2: {
            Built inner = random_tree(rng, p, depth - 1);
            const double k = constant(rng);
            return {inner.expr + k, [k, f = inner.value](const std::vector<double>& v) { return f(v) + k; }};
        }
        case 3: {
            Built inner = random_tree(rng, p, depth - 1);
            const double k = constant(rng);
            return {inner.expr * k, [k, f = inner.value](const std::vector<double>& v) { return f(v) * k; }};
        }
        default: {
            Built left = random_tree(rng, p, depth - 1);
            Built right = random_tree(rng, p, depth - 1);
            // An expression over the block cannot take a constants-only right operand; both operations
            // commute, so the operands swap.
            if (left.expr.parameter() && !right.expr.parameter()) std::swap(left, right);
            if (kind(rng) % 2 == 0) {
                return {left.expr + right.expr, [f = left.value, g = right.value](
                                                    const std::vector<double>& v) { return f(v) + g(v); }};
            }
            return {left.expr * right.expr,
                    [f = left.value, g = right.value](const std::vector<double>& v) { return f(v) * g(v); }};
        }
    }
}

TEST(VariationalParamExpression, ChainRuleMatchesFiniteDifferences) {
    // The fixed seed makes the 200 trees reproducible; block sizes and depths both cycle through 1
    // to 4.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> value(-1.5, 1.5);
    for (int trial = 0; trial < 200; ++trial) {
        auto p = block({1 + static_cast<size_t>(trial % 4)});
        Built built = random_tree(rng, p, 1 + trial % 4);
        std::vector<double> v(p->size());
        for (double& x : v) x = value(rng);

        const double f = evaluate(built.expr, *p, v);
        // The tree's value must match the mirror before its derivatives are compared; the
        // tolerance grows with the magnitude of f.
        ASSERT_NEAR(f, built.value(v), 1e-12 * (1.0 + std::abs(f))) << built.expr.to_string();
        built.expr.calculate_gradient_val(1.0);
        // The gradients are copied out before the finite-difference evaluations below rebind the
        // block.
        const std::vector<double> analytic = p->gradients();

        const double h = 1e-6;
        for (size_t j = 0; j < v.size(); ++j) {
            std::vector<double> up = v, down = v;
            up[j] += h;
            down[j] -= h;
            // Central difference with h = 1e-6; the relative tolerance of 1e-6 leaves room for its
            // rounding error.
            const double numeric = (evaluate(built.expr, *p, up) - evaluate(built.expr, *p, down)) / (2 * h);
            EXPECT_NEAR(analytic[j], numeric, 1e-6 * (1.0 + std::abs(numeric)))
                << built.expr.to_string() << " element " << j;
        }
    }
}

// Expressions over several elements with their derivatives worked out by hand, checked against the
// chain rule and against central finite differences.
TEST(VariationalParamExpression, TableOfExpressionsAgainstAnalyticDerivatives) {
    auto p = block({3});
    const ParamExpression x = element(p, 0), y = element(p, 1), z = element(p, 2);
    using Values = std::vector<double>;
    const struct {
        std::string text;
        ParamExpression expr;
        std::function<double(const Values&)> value;
        std::function<Values(const Values&)> gradient;
    } cases[] = {
        {"x + y", x + y, [](const Values& v) { return v[0] + v[1]; },
         [](const Values&) {
             return Values{1, 1, 0};
         }},
        {"x * y", x * y, [](const Values& v) { return v[0] * v[1]; },
         [](const Values& v) {
             return Values{v[1], v[0], 0};
         }},
        {"x * x", x * x, [](const Values& v) { return v[0] * v[0]; },
         [](const Values& v) {
             return Values{2 * v[0], 0, 0};
         }},
        {"(x + 2) * y * 3", (x + 2.0) * y * 3.0, [](const Values& v) { return (v[0] + 2) * v[1] * 3; },
         [](const Values& v) {
             return Values{3 * v[1], 3 * (v[0] + 2), 0};
         }},
        {"x * y * z + z", x * y * z + z, [](const Values& v) { return v[0] * v[1] * v[2] + v[2]; },
         [](const Values& v) {
             return Values{v[1] * v[2], v[0] * v[2], v[0] * v[1] + 1};
         }},
        {"(x + y) * (y + z)", (x + y) * (y + z),
         [](const Values& v) { return (v[0] + v[1]) * (v[1] + v[2]); },
         [](const Values& v) {
             // At (0.3, -1.2, 2.5) the y derivative is 0.3 - 2.4 + 2.5 = 0.4, since y appears in
             // both factors.
             return Values{v[1] + v[2], v[0] + 2 * v[1] + v[2], v[0] + v[1]};
         }},
        {"z * -0.5 + y * y * y", z * -0.5 + y * y * y,
         [](const Values& v) { return -0.5 * v[2] + v[1] * v[1] * v[1]; },
         [](const Values& v) {
             return Values{0, 3 * v[1] * v[1], -0.5};
         }},
    };
    const Values points[] = {{0.3, -1.2, 2.5}, {-2.0, 0.0, 0.7}};
    for (const auto& c : cases) {
        for (const Values& v : points) {
            SCOPED_TRACE(c.text);
            // The cases are const, so each point evaluates its own copy of the expression.
            ParamExpression e = c.expr;
            EXPECT_NEAR(evaluate(e, *p, v), c.value(v), 1e-12);
            e.calculate_gradient_val(1.0);
            const Values analytic = c.gradient(v);
            const Values chained = p->gradients();
            ASSERT_EQ(chained.size(), 3u);
            const double h = 1e-6;
            for (size_t j = 0; j < 3; ++j) {
                EXPECT_NEAR(chained[j], analytic[j], 1e-12) << "element " << j;
                Values up = v, down = v;
                up[j] += h;
                down[j] -= h;
                const double numeric = (evaluate(e, *p, up) - evaluate(e, *p, down)) / (2 * h);
                EXPECT_NEAR(numeric, analytic[j], 1e-6 * (1.0 + std::abs(analytic[j]))) << "element " << j;
            }
        }
    }
}

// A right operand from another block is refused, and so is a constant, which has no block;
// append_exps checks the same, and every refusal leaves e's nodes and variables untouched.
TEST(VariationalParamExpression, OperandsMustShareTheParameter) {
    auto p = block({2});
    auto q = block({2});
    ParamExpression e = element(p, 0) + 1.0;
    const size_t nodes = e.flatten_exps().size();
    EXPECT_THROW_WITH(e + element(q, 0), std::runtime_error, "parameter must same.");
    EXPECT_THROW_WITH(e * ParamExpression(2.0), std::runtime_error, "parameter must same.");
    EXPECT_THROW_WITH(e.append_exps(Type::SUM, element(q, 1)), std::runtime_error, "parameter must same.");
    EXPECT_EQ(e.flatten_exps().size(), nodes);
    EXPECT_EQ(e.variables(), (std::set<size_t>{0}));
}

// The constant left operand takes the right operand's block, so 2 x 1.5 = 3 and the derivative at
// position 1 is 2.
TEST(VariationalParamExpression, ConstantLeftOperandAdoptsTheParameter) {
    auto p = block({2});
    ParamExpression e = ParamExpression(2.0) * element(p, 1);
    EXPECT_EQ(e.parameter(), p);
    EXPECT_EQ(evaluate(e, *p, {0.0, 1.5}), 3.0);
    e.calculate_gradient_val(1.0);
    EXPECT_EQ(p->gradients(), (std::vector<double>{0.0, 2.0}));
}

TEST(VariationalParamExpression, EmptyOperandCountsAsZero) {
    auto p = block({1});
    const ParamExpression empty;
    const ParamExpression c(1.5);
    struct Case {
        ParamExpression expr;
        double value;
        double gradient;
    };
    const std::vector<Case> cases = {
        {empty + element(p, 0), 3.0, 1.0},
        {empty * element(p, 0), 0.0, 0.0},
        {empty + 2.5, 2.5, 0.0},
        {empty * 3.0, 0.0, 0.0},
        {empty + empty, 0.0, 0.0},
        {c + empty, 1.5, 0.0},
        {c * empty, 0.0, 0.0},
        {(c + empty) * element(p, 0), 4.5, 1.5},
    };
    // Taken by value because evaluating and differentiating change the expression and the cases
    // are const.
    for (Case k : cases) {
        EXPECT_EQ(evaluate(k.expr, *p, {3.0}), k.value) << k.expr.to_string();
        k.expr.calculate_gradient_val(1.0);
        EXPECT_EQ(p->gradient_at(0), k.gradient) << k.expr.to_string();
    }
    // An empty right operand has no parameter, like any constant.
    EXPECT_THROW_WITH(element(p, 0) + empty, std::runtime_error, "parameter must same.");
}

TEST(VariationalParamExpression, AppendingToItselfDoubles) {
    auto p = block({1});
    ParamExpression e = element(p, 0) + 1.0;
    // The result is (x + 1) + (x + 1), which gives 6 at x = 2.
    e.append_exps(Type::SUM, e);
    EXPECT_EQ(e.to_string(), "((Param([0])+1)+(Param([0])+1))");
    EXPECT_EQ(evaluate(e, *p, {2.0}), 6.0);
}

// SUM and PRODUCT need an expression operand, SCALED and SHIFTED a number, and CONSTANT and
// VARIABLE are refused either way; each refusal leaves the single node.
TEST(VariationalParamExpression, AppendRejectsKindsThatDoNotFitTheOperand) {
    auto p = block({1});
    ParamExpression e = element(p, 0);
    for (Type t : {Type::SUM, Type::PRODUCT, Type::CONSTANT, Type::VARIABLE}) {
        EXPECT_THROW(e.append_exps(t, 2.0), std::invalid_argument);
    }
    for (Type t : {Type::SCALED, Type::SHIFTED, Type::CONSTANT, Type::VARIABLE}) {
        EXPECT_THROW(e.append_exps(t, element(p, 0)), std::invalid_argument);
    }
    EXPECT_EQ(e.flatten_exps().size(), 1u);
}

TEST(VariationalParamExpression, AnotherObjectRebindsPositions) {
    auto p = block({2});
    auto q = block({8});
    ParamExpression e = element(p, 0) * element(p, 1);
    evaluate(e, *p, {2.0, 5.0});

    // The copy moves onto block q, mapping position 0 to 4 and 1 to 7; the cached 10 comes along,
    // and new values 3 and 0.5 give 1.5, with derivatives 0.5 and 3 written to q only.
    ParamExpression moved = e.another_object(q, {{0, 4}, {1, 7}});
    EXPECT_EQ(moved.parameter(), q);
    EXPECT_EQ(moved.variables(), (std::set<size_t>{4, 7}));
    EXPECT_EQ(moved.get_expression_val(), 10.0);
    EXPECT_EQ(moved.to_string(), "Param([4])*Param([7])");

    const std::vector<double> values = {0, 0, 0, 0, 3.0, 0, 0, 0.5};
    q->bind_data(values.data());
    moved.calculate_expression_val();
    EXPECT_EQ(moved.get_expression_val(), 1.5);
    moved.calculate_gradient_val(1.0);
    EXPECT_EQ(q->gradient_at(4), 0.5);
    EXPECT_EQ(q->gradient_at(7), 3.0);
    EXPECT_EQ(p->gradients(), (std::vector<double>{0.0, 0.0}));

    // A map missing position 1 throws out_of_range and a null block invalid_argument; the original
    // stays on p with positions 0 and 1.
    EXPECT_THROW(e.another_object(q, {{0, 4}}), std::out_of_range);
    EXPECT_EQ(e.parameter(), p);
    EXPECT_EQ(e.variables(), (std::set<size_t>{0, 1}));
    EXPECT_THROW(e.another_object(nullptr, {{0, 4}, {1, 7}}), std::invalid_argument);
}

TEST(VariationalParamExpression, ElementsOutsideANewShapeAreNeverRead) {
    auto p = block({2, 3});
    ParamExpression e = element(p, 1) * element(p, 5);
    evaluate(e, *p, {0, 2, 0, 0, 0, 3});
    // Shrinking the block to two elements leaves position 5 beyond its end: evaluation and
    // differentiation throw, the cached 2 x 3 = 6 survives, the new two-entry gradients stay zero,
    // and printing shows an empty index for position 5.
    p->set_dims_info({2});

    EXPECT_THROW(e.calculate_expression_val(), IndexOutOfBoundsException);
    EXPECT_EQ(e.get_expression_val(), 6.0);
    EXPECT_THROW(e.calculate_gradient_val(1.0), IndexOutOfBoundsException);
    EXPECT_EQ(p->gradients(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(e.to_string(), "Param([1])*Param([])");
}

// The array is freed before evaluation, so the expected 0.25 + 0.5 = 0.75 needs bind_data to keep
// the values beyond the caller's array.
TEST(VariationalParamExpression, ValuesOutliveTheCallersArray) {
    auto p = block({2});
    ParamExpression e = element(p, 0) + element(p, 1);
    {
        auto values = std::make_unique<double[]>(2);
        values[0] = 0.25;
        values[1] = 0.5;
        p->bind_data(values.get());
    }
    e.calculate_expression_val();
    EXPECT_EQ(e.get_expression_val(), 0.75);
}

// 300000 sums nested on the left give 0.5 + 2 x 300000 and derivatives 1 and 300000. The text
// opens with one parenthesis per level, then Param([0]) at offset depth, then 12 characters per
// level, for 13 x depth + 10 in all.
TEST(VariationalParamExpression, DeepExpressionsDoNotExhaustTheStack) {
    auto p = block({2});
    ParamExpression e = element(p, 0);
    const ParamExpression one = element(p, 1);
    const size_t depth = 300000;
    for (size_t i = 0; i < depth; ++i) e.append_exps(Type::SUM, one);

    EXPECT_EQ(evaluate(e, *p, {0.5, 2.0}), 0.5 + 2.0 * depth);
    e.calculate_gradient_val(1.0);
    EXPECT_EQ(p->gradients(), (std::vector<double>{1.0, static_cast<double>(depth)}));
    const std::string text = e.to_string();
    EXPECT_EQ(text.size(), depth * std::string("(+Param([1]))").size() + std::string("Param([0])").size());
    EXPECT_EQ(text.substr(depth, 11), "Param([0])+");
}

}  // namespace
