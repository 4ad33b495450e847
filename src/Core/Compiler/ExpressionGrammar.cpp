/*
 * Parses expressions by recursive descent into Expression trees. From loosest to tightest binding,
 * parseExpression takes one leading unary operator and then + and -, comparison takes relational
 * operators, term takes * and /, factor takes ^, and exponentiation reads primaries. Every
 * compound node passes through checked, which reports an error once its depth exceeds
 * Errors::max_nesting, and NestingGuard counts each entry into parseExpression and each unary
 * minus. lone_literal is a shortcut that reads a single literal as a Constant when nothing follows
 * that could extend it.
 */
#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/Parser.h"

namespace CompilerParser {

namespace {

// The value the keyword PI stands for: eleven decimals, not the double nearest to pi.
constexpr double pi_keyword_value = 3.14159265359;

// The tokens after a primary at which one of the grammar's levels reads on.
bool continues_expression(Token::Kind kind) {
    switch (kind) {
        case Token::Plus:
        case Token::Minus:
        case Token::Asterisk:
        case Token::Slash:
        case Token::Caret:
        case Token::DoubleEqual:
        case Token::NotEqual:
        case Token::LessThan:
        case Token::GreaterThan:
        case Token::LessThanEqual:
        case Token::GreaterThanEqual:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The error is reported at the current token, after the oversized node is built; below the bound
// the node is returned unchanged.
std::shared_ptr<Expression> Parser::checked(std::shared_ptr<Expression> node) {
    if (node->depth() > Errors::max_nesting) {
        error(current(), Errors::nesting_too_deep());
    }
    return node;
}

// "3.5 )" yields a Constant with the scanner past 3.5, while "3 + 4" yields nullopt and consumes
// nothing.
std::optional<Constant> Parser::lone_literal() {
    const Token& token = current();
    const bool literal = token.kind == Token::IntegerLiteral || token.kind == Token::FloatLiteral;
    // Past the nesting bound, or where an inner scanner ends after the literal, the full grammar decides.
    if (!literal || m_nesting >= Errors::max_nesting || m_scanners.size() != 1 ||
        continues_expression(lookahead().kind)) {
        return std::nullopt;
    }
    std::optional<Constant> value;
    if (token.kind == Token::IntegerLiteral) {
        value.emplace(token.intValue, token.negative, false, false);
    } else {
        value.emplace(token.floatValue, true, true, false);
    }
    // The scan comes after the value is built, so the literal is consumed only on success.
    scan();
    return value;
}

std::shared_ptr<Expression> Parser::parseExpression() {
    const NestingGuard guard(*this, current());
    std::shared_ptr<Expression> left;
    const Token::Kind first = current().kind;
    // The unary operator applies to one term, not to a comparison: for "-2 < 3" the result is -2,
    // and the < is left for the caller.
    if (first == Token::Minus || first == Token::ExclamationPoint || first == Token::Tilde) {
        scan();
        // The codes match UnaryExpression: minus 2, ! 1, ~ 0.
        const int op = first == Token::Minus ? 2 : first == Token::ExclamationPoint ? 1 : 0;
        left = checked(std::make_shared<UnaryExpression>(term(), op));
    } else {
        left = comparison();
    }
    // + and - take comparisons as operands, so "a < b + c" parses as (a < b) + c.
    while (current().kind == Token::Plus || current().kind == Token::Minus) {
        const int op = current().kind == Token::Plus ? 1 : 2;
        scan();
        left = checked(std::make_shared<BinaryExpression>(op, left, comparison()));
    }
    return left;
}

std::shared_ptr<Expression> Parser::comparison() {
    std::shared_ptr<Expression> left = term();
    while (true) {
        int op = 0;
        switch (current().kind) {
            // The codes are the ones integer_operation and BinaryExpression::getFP give these
            // comparisons.
            case Token::DoubleEqual: op = 12; break;
            case Token::NotEqual: op = 13; break;
            case Token::LessThan: op = 8; break;
            case Token::GreaterThan: op = 10; break;
            case Token::LessThanEqual: op = 9; break;
            case Token::GreaterThanEqual: op = 11; break;
            default: return left;
        }
        scan();
        left = checked(std::make_shared<BinaryExpression>(op, left, term()));
    }
}

std::shared_ptr<Expression> Parser::term() {
    std::shared_ptr<Expression> left = factor();
    while (current().kind == Token::Asterisk || current().kind == Token::Slash) {
        const int op = current().kind == Token::Asterisk ? 3 : 4;
        scan();
        left = checked(std::make_shared<BinaryExpression>(op, left, factor()));
    }
    return left;
}

std::shared_ptr<Expression> Parser::factor() {
    std::shared_ptr<Expression> left = exponentiation();
    // ^ is left-associative and binds tighter than * and /: 2^3^2 is (2^3)^2, which is 64.
    while (current().kind == Token::Caret) {
        scan();
        left = checked(std::make_shared<BinaryExpression>(0, left, exponentiation()));
    }
    return left;
}

std::shared_ptr<Expression> Parser::exponentiation() {
    const Token token = current();
    switch (token.kind) {
        case Token::IntegerLiteral:
            scan();
            return std::make_shared<Constant>(token.intValue, token.negative, false, false);
        case Token::FloatLiteral:
            scan();
            return std::make_shared<Constant>(token.floatValue, true, true, false);
        // The PI keyword yields pi_keyword_value, while the identifier "pi" becomes an
        // IdentifierExpression with its own value.
        case Token::Pi:
            scan();
            return std::make_shared<Constant>(pi_keyword_value, true, true, false);
        case Token::Identifier:
            scan();
            return std::make_shared<IdentifierExpression>(token.text);
        case Token::LParen: {
            scan();
            // Parentheses re-enter parseExpression, so each level counts against the nesting
            // bound.
            std::shared_ptr<Expression> inner = parseExpression();
            skip(Token::RParen);
            return inner;
        }
        case Token::Minus: {
            const NestingGuard guard(*this, token);
            scan();
            // This minus applies to one primary only: in "3 * -2^2" it yields (-2)^2, which is 4.
            return checked(std::make_shared<UnaryExpression>(exponentiation(), 2));
        }
        case Token::Sin:
        case Token::Cos:
        case Token::Tan:
        case Token::Exp:
        case Token::Ln:
        case Token::Sqrt: {
            scan();
            skip(Token::LParen);
            std::shared_ptr<Expression> inner = parseExpression();
            skip(Token::RParen);
            // Subtracting 114 maps the six function tokens onto UnaryExpression codes 4 to 9, so
            // their kinds must stay consecutive in the order sin, cos, tan, exp, ln, sqrt.
            return checked(std::make_shared<UnaryExpression>(inner, token.kind - 114));
        }
        case Token::TrueLiteral:
            scan();
            return std::make_shared<Constant>(true, false, false, true);
        case Token::FalseLiteral:
            scan();
            return std::make_shared<Constant>(false, false, false, true);
        default:
            // Any other token is reported as a missing expression, with its text.
            error(token, Errors::expected_expression(token.toString(kindText())));
    }
}

}  // namespace CompilerParser
