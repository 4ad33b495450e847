#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Core/Compiler/UnsupportedInputError.h"

namespace CompilerParser {

// A node of an expression tree. Nodes never change after construction and are evaluated afresh by every
// getter; each knows the depth of the tree below it, so a reader can refuse trees too deep to walk.
class Expression {
  public:
    virtual ~Expression() = default;
    virtual std::string getName() = 0;
    virtual double getFP() const = 0;
    virtual bool getBool() const = 0;
    virtual std::int64_t getSInt() const = 0;
    virtual std::uint64_t getUInt() const = 0;

    size_t depth() const { return m_depth; }

  protected:
    explicit Expression(size_t depth) : m_depth(depth) {}

  private:
    size_t m_depth;
};

class Constant : public Expression {
  public:
    using Value = std::variant<std::int64_t, double, bool>;

    Constant(Value value, bool isSigned, bool isFP, bool isBool)
        : Expression(1), value(value), isSigned(isSigned), isFP(isFP), isBool(isBool) {}

    std::string getName() override { return "Constant"; }
    double getFP() const override;
    bool getBool() const override;
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;
    virtual double asFP() const;

    const Value value;
    const bool isSigned;
    const bool isFP;
    const bool isBool;
};

class BinaryExpression : public Expression, public std::enable_shared_from_this<BinaryExpression> {
  public:
    BinaryExpression(int op, std::shared_ptr<Expression> lhs, std::shared_ptr<Expression> rhs);

    std::string getName() override { return "BinaryExpr"; }
    double getFP() const override;
    bool getBool() const override;
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;

    const int op;
    const std::shared_ptr<Expression> lhs;
    const std::shared_ptr<Expression> rhs;
};

class UnaryExpression : public Expression, public std::enable_shared_from_this<UnaryExpression> {
  public:
    UnaryExpression(std::shared_ptr<Expression> operand, int op);

    std::string getName() override { return "UnaryExpr"; }
    double getFP() const override;
    bool getBool() const override;
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;

    const std::shared_ptr<Expression> operand;
    const int op;
};

// A name. Only "pi" and "PI" have a value, and only as a floating number; every other use writes its lines
// to standard output and throws `UnsupportedInputError`.
class IdentifierExpression : public Expression, public std::enable_shared_from_this<IdentifierExpression> {
  public:
    explicit IdentifierExpression(std::string name) : Expression(1), name(std::move(name)) {}

    std::string getName() override { return "IdentifierExpr (" + name + ")"; }
    double getFP() const override;
    bool getBool() const override;
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;

    const std::string name;
};

// A list of names; it has no value: every getter writes a line to standard output and throws
// `UnsupportedInputError`.
class IdentifierList : public Expression, public std::enable_shared_from_this<IdentifierList> {
  public:
    explicit IdentifierList(std::vector<std::shared_ptr<IdentifierExpression>> identifiers)
        : Expression(1), identifiers(std::move(identifiers)) {}

    std::string getName() override { return "IdentifierList"; }
    double getFP() const override;
    bool getBool() const override;
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;

    const std::vector<std::shared_ptr<IdentifierExpression>> identifiers;
};

// The operand of a gate call, barrier, reset or measurement: a name with an optional index.
struct GateOperand {
    std::string name;
    std::shared_ptr<Expression> index;
};

// A measurement as a value: the numeric getters read its operand's index.
class MeasureExpression : public Expression, public std::enable_shared_from_this<MeasureExpression> {
  public:
    explicit MeasureExpression(std::shared_ptr<GateOperand> operand);

    std::string getName() override { return operand->name; }
    double getFP() const override;
    bool getBool() const override { return false; }
    std::int64_t getSInt() const override;
    std::uint64_t getUInt() const override;

    const std::shared_ptr<GateOperand> operand;

  private:
    const Expression& index() const;
};

// The right-hand side of an assignment; every getter reads the wrapped expression.
class DeclarationExpression {
  public:
    explicit DeclarationExpression(std::shared_ptr<Expression> expression)
        : expression(std::move(expression)) {}

    virtual double getFP() const { return expression->getFP(); }
    virtual bool getBool() const { return expression->getBool(); }
    virtual std::int64_t getSInt() const { return expression->getSInt(); }
    virtual std::uint64_t getUInt() const { return expression->getUInt(); }
    virtual ~DeclarationExpression() = default;

    const std::shared_ptr<Expression> expression;
};

}  // namespace CompilerParser
