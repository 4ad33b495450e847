/*
 * Evaluates expression trees made of constants, operators, identifiers, identifier lists and
 * measure operands, each node answering four getters: floating, boolean, signed and unsigned. A
 * node's getter calls a getter on its children, so the type asked for at the root decides how the
 * whole tree is computed. Integer results wrap on 64 bits, floating results turned into integers
 * go through range-checked conversions that throw, and division by zero throws. Identifiers other
 * than pi and PI, and identifier lists, print diagnostics and throw. Constructors record each
 * node's depth as one more than its deepest child.
 */
#include "Core/Compiler/Expression.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <type_traits>

#include "Core/Compiler/CompilerErrors.h"

namespace CompilerParser {

namespace {

// Both bounds are exact powers of two, which a double holds exactly, so the range tests below
// compare without rounding.
constexpr double two_to_63 = 9223372036854775808.0;
constexpr double two_to_64 = 18446744073709551616.0;

// Signed arithmetic wraps, computed on the unsigned bits.
std::int64_t wrap(std::uint64_t bits) { return static_cast<std::int64_t>(bits); }
std::uint64_t bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// Truncated toward zero; a value no 64-bit integer holds is refused rather than left undefined.
std::int64_t fp_to_signed(double value) {
    // Written as a negated range so that NaN, for which every comparison is false, is refused too;
    // 9.3e18 throws, while -2^63 itself passes and becomes INT64_MIN.
    if (!(value >= -two_to_63 && value < two_to_63)) {
        throw Errors::not_an_integer(value);
    }
    return static_cast<std::int64_t>(value);
}

// Values from 2^63 convert exactly; smaller ones, negatives included, through their signed bits.
std::uint64_t fp_to_unsigned(double value) {
    // The accepted range is [-2^63, 2^64), so -1.0 passes and comes back as all 64 bits set.
    if (!(value >= -two_to_63 && value < two_to_64)) {
        throw Errors::not_an_integer(value);
    }
    if (value >= two_to_63) {
        // Subtracting 2^63 brings the value into the range a signed conversion handles, then the
        // top bit is put back: 2^63 + 2048 gives 2048 with bit 63 set.
        return static_cast<std::uint64_t>(value - two_to_63) | (std::uint64_t{1} << 63);
    }
    return bits(static_cast<std::int64_t>(value));
}

// Codes 4 to 8 pick sin, cos, tan, exp and log; every other code, 9 included, takes the square
// root, so callers test is_function first.
double apply_function(int op, double x) {
    switch (op) {
        case 4:
            return std::sin(x);
        case 5:
            return std::cos(x);
        case 6:
            return std::tan(x);
        case 7:
            return std::exp(x);
        case 8:
            return std::log(x);
        default:
            return std::sqrt(x);
    }
}

bool is_function(int op) { return op >= 4 && op <= 9; }

// The identifier's name and the getter that was called go to standard output before the exception
// leaves.
[[noreturn]] void identifier_failure(const std::string& name, const char* getter, const char* thrown) {
    std::cout << Errors::current_identifier << name << "\n";
    std::cout << Errors::identifier_getter << getter << "\n";
    throw UnsupportedInputError(thrown);
}

[[noreturn]] void list_failure(const char* getter, const char* thrown) {
    std::cout << Errors::list_getter << getter << "\n";
    throw UnsupportedInputError(thrown);
}

}  // namespace

// An integer constant is converted from its signed storage whatever isSigned says: stored bits of
// 2^63 read as -2^63 here, while asFP gives +2^63 for an unsigned constant.
double Constant::getFP() const {
    return isFP ? std::get<double>(value) : static_cast<double>(std::get<std::int64_t>(value));
}

// Only a constant flagged isBool reads the bool alternative; any other constant is true when
// nonzero.
bool Constant::getBool() const {
    if (isBool) {
        return std::get<bool>(value);
    }
    return isFP ? std::get<double>(value) != 0.0 : std::get<std::int64_t>(value) != 0;
}

// A floating constant is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int64_t Constant::getSInt() const {
    return isFP ? fp_to_signed(std::get<double>(value)) : std::get<std::int64_t>(value);
}

// An integer constant is reinterpreted from its signed bits, so a stored -1 reads as 2^64 - 1.
std::uint64_t Constant::getUInt() const {
    return isFP ? fp_to_unsigned(std::get<double>(value)) : bits(std::get<std::int64_t>(value));
}

double Constant::asFP() const {
    if (isFP) {
        return getFP();
    }
    return isSigned ? static_cast<double>(getSInt()) : static_cast<double>(getUInt());
}

// Depth is one more than the deeper operand, the figure the parser's nesting check compares.
BinaryExpression::BinaryExpression(int op, std::shared_ptr<Expression> lhs, std::shared_ptr<Expression> rhs)
    : Expression(std::max(lhs->depth(), rhs->depth()) + 1),
      op(op),
      lhs(std::move(lhs)),
      rhs(std::move(rhs)) {}

namespace {

// Codes 1 to 16 over 64-bit integers. Signed arithmetic wraps, computed on the unsigned bits; the one
// signed quotient that overflows, INT64_MIN / -1, is INT64_MIN, and its remainder 0.
template <typename Int>
Int integer_operation(int op, Int l, Int r, bool newline) {
    using Bits = std::uint64_t;
    const Bits lb = static_cast<Bits>(l);
    const Bits rb = static_cast<Bits>(r);
    switch (op) {
        case 1:
            return static_cast<Int>(lb + rb);
        case 2:
            return static_cast<Int>(lb - rb);
        case 3:
            return static_cast<Int>(lb * rb);
        case 4:
        case 5:
            if (r == 0) {
                throw Errors::division_by_zero(newline);
            }
            if constexpr (std::is_signed_v<Int>) {
                if (r == -1) {
                    // For r == -1 the native division is never reached; the quotient is negation
                    // done on the unsigned bits.
                    return op == 4 ? static_cast<Int>(0 - lb) : 0;
                }
            }
            return op == 4 ? l / r : l % r;
        case 6:
            // The shift count is masked to 0 to 63, so a shift by 65 acts as a shift by 1.
            return static_cast<Int>(lb << (rb & 63));
        case 7:
            return l >> (rb & 63);
        case 8:
            // Codes 8 to 13 give 1 or 0.
            return l < r;
        case 9:
            return l <= r;
        case 10:
            return l > r;
        case 11:
            return l >= r;
        case 12:
            return l == r;
        case 13:
            return l != r;
        case 14:
            return l & r;
        case 15:
            return l ^ r;
        // Code 16 and anything else lands here; the getters below reject codes outside 1 to 16
        // before calling.
        default:
            return l | r;
    }
}

}  // namespace

std::int64_t BinaryExpression::getSInt() const {
    // Code 0 is a power computed in double and converted back with the range check: 2^64 throws,
    // and 3 to the power -1 gives 0.333, truncated to 0.
    if (op == 0) {
        const double r = static_cast<double>(rhs->getSInt());
        return fp_to_signed(std::pow(static_cast<double>(lhs->getSInt()), r));
    }
    // The divisor is read first; when it is zero the left operand is never evaluated and
    // integer_operation throws division by zero.
    if (op == 4) {
        const std::int64_t r = rhs->getSInt();
        return integer_operation<std::int64_t>(op, r == 0 ? 0 : lhs->getSInt(), r, false);
    }
    // Codes 17 and 18 test truth with getBool and short-circuit, so the right operand is skipped
    // when the left decides.
    if (op == 17) {
        return lhs->getBool() && rhs->getBool() ? 1 : 0;
    }
    if (op == 18) {
        return lhs->getBool() || rhs->getBool() ? 1 : 0;
    }
    if (op < 0 || op > 16) {
        throw Errors::not_supported();
    }
    // Reading the left operand into a local fixes left-before-right evaluation, which passing both
    // calls as arguments would leave unspecified.
    const std::int64_t l = lhs->getSInt();
    return integer_operation<std::int64_t>(op, l, rhs->getSInt(), false);
}

std::uint64_t BinaryExpression::getUInt() const {
    if (op == 0) {
        const double r = static_cast<double>(rhs->getUInt());
        return fp_to_unsigned(std::pow(static_cast<double>(lhs->getUInt()), r));
    }
    if (op == 4) {
        const std::uint64_t r = rhs->getUInt();
        return integer_operation<std::uint64_t>(op, r == 0 ? 0 : lhs->getUInt(), r, true);
    }
    if (op < 0 || op > 16) {
        throw Errors::not_supported();
    }
    const std::uint64_t l = lhs->getUInt();
    return integer_operation<std::uint64_t>(op, l, rhs->getUInt(), true);
}

// Codes 1 to 3 and 8 to 13 work on doubles; comparisons give 1.0 or 0.0.
double BinaryExpression::getFP() const {
    switch (op) {
        case 0: {
            const double r = rhs->getFP();
            return std::pow(lhs->getFP(), r);
        }
        case 4: {
            const double r = rhs->getFP();
            // Both 0.0 and -0.0 compare equal to 0.0, so either divisor throws.
            if (r == 0.0) {
                throw Errors::division_by_zero(true);
            }
            return lhs->getFP() / r;
        }
        case 1:
            return lhs->getFP() + rhs->getFP();
        case 2:
            return lhs->getFP() - rhs->getFP();
        case 3:
            return lhs->getFP() * rhs->getFP();
        // These codes have no floating form and go through getSInt: 7.9 % 2 truncates 7.9 to 7 and
        // gives 1.0.
        case 5:
        case 6:
        case 7:
        case 14:
        case 15:
        case 16:
            return static_cast<double>(getSInt());
        case 8:
            return lhs->getFP() < rhs->getFP() ? 1.0 : 0.0;
        case 9:
            return lhs->getFP() <= rhs->getFP() ? 1.0 : 0.0;
        case 10:
            return lhs->getFP() > rhs->getFP() ? 1.0 : 0.0;
        case 11:
            return lhs->getFP() >= rhs->getFP() ? 1.0 : 0.0;
        case 12:
            return lhs->getFP() == rhs->getFP() ? 1.0 : 0.0;
        case 13:
            return lhs->getFP() != rhs->getFP() ? 1.0 : 0.0;
        // The operands are truncated to signed integers before the test, so 0.5 counts as false
        // here though getBool would call it true.
        case 17:
            return lhs->getSInt() != 0 && rhs->getSInt() != 0 ? 1.0 : 0.0;
        case 18:
            return lhs->getSInt() != 0 || rhs->getSInt() != 0 ? 1.0 : 0.0;
        default:
            throw Errors::not_supported_fp();
    }
}

// Only equality and the logical codes give a boolean; comparisons 8 to 11 throw here.
bool BinaryExpression::getBool() const {
    switch (op) {
        case 12:
            // Equality compares truthiness, so 2 == 3 is true because both sides are nonzero.
            return lhs->getBool() == rhs->getBool();
        case 13:
            return lhs->getBool() != rhs->getBool();
        case 17:
            return lhs->getBool() && rhs->getBool();
        case 18:
            return lhs->getBool() || rhs->getBool();
        default:
            throw Errors::not_supported();
    }
}

// Codes: 0 bitwise not, 1 logical not, 2 negation, 4 to 9 the functions of apply_function.
UnaryExpression::UnaryExpression(std::shared_ptr<Expression> operand, int op)
    : Expression(operand->depth() + 1), operand(std::move(operand)), op(op) {}

double UnaryExpression::getFP() const {
    switch (op) {
        case 0:
            // Bitwise not goes through the signed value, so ~1.7 truncates to 1 and gives -2.0.
            return static_cast<double>(~operand->getSInt());
        case 1:
            return operand->getBool() ? 0.0 : 1.0;
        case 2:
            return 0.0 - operand->getFP();
        default:
            if (!is_function(op)) {
                throw Errors::not_supported();
            }
            return apply_function(op, operand->getFP());
    }
}

std::int64_t UnaryExpression::getSInt() const {
    switch (op) {
        case 0:
            return ~operand->getSInt();
        case 1:
            return operand->getBool() ? 0 : 1;
        case 2:
            // Negation on the unsigned bits wraps, so negating INT64_MIN gives INT64_MIN.
            return wrap(0 - bits(operand->getSInt()));
        default:
            if (!is_function(op)) {
                throw Errors::not_supported();
            }
            // The function runs on the integer as a double and the result is truncated: sqrt of 10
            // gives 3, while sqrt of -1 (NaN) and log of 0 (minus infinity) throw.
            return fp_to_signed(apply_function(op, static_cast<double>(operand->getSInt())));
    }
}

std::uint64_t UnaryExpression::getUInt() const {
    switch (op) {
        case 0:
            return ~operand->getUInt();
        case 1:
            return operand->getBool() ? 0 : 1;
        case 2:
            return 0 - operand->getUInt();
        default:
            if (!is_function(op)) {
                throw Errors::not_supported();
            }
            return fp_to_unsigned(apply_function(op, static_cast<double>(operand->getUInt())));
    }
}

// Logical not negates the operand's truth directly; the other codes are evaluated as doubles and
// tested against zero.
bool UnaryExpression::getBool() const {
    if (op == 1) {
        return !operand->getBool();
    }
    if (op != 0 && op != 2 && !is_function(op)) {
        throw Errors::not_supported();
    }
    return getFP() != 0.0;
}

double IdentifierExpression::getFP() const {
    // This is the double nearest to pi, unlike the constant the parser builds for the PI keyword.
    if (name == "pi" || name == "PI") {
        return 3.141592653589793;
    }
    identifier_failure(name, "getFP", Errors::identifier_fp);
}

bool IdentifierExpression::getBool() const { identifier_failure(name, "getBool", Errors::identifier_bool); }

std::int64_t IdentifierExpression::getSInt() const {
    identifier_failure(name, "getSInt", Errors::identifier_sint);
}

std::uint64_t IdentifierExpression::getUInt() const {
    identifier_failure(name, "getUInt", Errors::identifier_uint);
}

// Every getter of an identifier list prints the getter's name and throws.
double IdentifierList::getFP() const { list_failure("getFP", Errors::list_fp); }
bool IdentifierList::getBool() const { list_failure("getBool", Errors::list_bool); }
std::int64_t IdentifierList::getSInt() const { list_failure("getSInt", Errors::list_sint); }
std::uint64_t IdentifierList::getUInt() const { list_failure("getUInt", Errors::list_uint); }

// With no index the depth is 1, otherwise one more than the index expression.
MeasureExpression::MeasureExpression(std::shared_ptr<GateOperand> operand)
    : Expression(operand->index ? operand->index->depth() + 1 : 1), operand(std::move(operand)) {}

// A measure evaluates as its index expression; an operand without an index throws on every getter
// that reaches here.
const Expression& MeasureExpression::index() const {
    if (!operand->index) {
        throw Errors::measure_without_index();
    }
    return *operand->index;
}

double MeasureExpression::getFP() const { return index().getFP(); }
std::int64_t MeasureExpression::getSInt() const { return index().getSInt(); }
std::uint64_t MeasureExpression::getUInt() const { return index().getUInt(); }

}  // namespace CompilerParser
