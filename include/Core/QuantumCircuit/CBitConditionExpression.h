#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vantor3 {

// The classical-bit condition of a branch or loop: true when every listed bit reads 1. The default
// expression is unconditional (an else branch). Two conditions on the same bits, in any order, share
// one hash; the hash never leaves the process.
class CBitConditionExpression {
  public:
    CBitConditionExpression();
    explicit CBitConditionExpression(std::vector<size_t> cbits);

    const std::vector<size_t>& cbits() const { return m_cbits; }
    bool unconditional() const { return m_unconditional; }
    size_t hash() const { return m_hash; }

    // The bits ascending, joined by ",": "prefix[bit]" for a non-empty prefix, else the bare numbers.
    // Empty for the unconditional expression.
    std::string to_string(std::string prefix) const;

  private:
    std::vector<size_t> m_cbits;
    bool m_unconditional;
    size_t m_hash;
};

}  // namespace Vantor3
