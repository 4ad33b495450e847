/*
 * Builds conditions on classical bits and prints them. Each condition's hash is taken over the
 * sorted bit list, so the same bits in any order hash alike; the default condition is
 * unconditional.
 */
#include "Core/QuantumCircuit/CBitConditionExpression.h"

#include <algorithm>
#include <functional>

namespace Vantor3 {

namespace {
std::vector<size_t> sorted(std::vector<size_t> bits) {
    std::sort(bits.begin(), bits.end());
    return bits;
}

// Every bit followed by ",", ascending, repeats kept: {5, 0, 2} gives "0,2,5,".
std::string key_text(const std::vector<size_t>& bits) {
    std::string key;
    for (size_t bit : sorted(bits)) {
        key += std::to_string(bit) + ",";
    }
    return key;
}
}  // namespace

// The unconditional condition hashes the empty text. A condition over no bits also has empty key
// text, so the two share a hash.
CBitConditionExpression::CBitConditionExpression()
    : m_unconditional(true), m_hash(std::hash<std::string>{}(std::string())) {}

CBitConditionExpression::CBitConditionExpression(std::vector<size_t> cbits)
    : m_cbits(std::move(cbits)),
      m_unconditional(false),
      m_hash(std::hash<std::string>{}(key_text(m_cbits))) {}

// Bits are printed ascending and comma-separated, each written as prefix[bit] when a prefix is
// given: bits {2, 0} with prefix "c" give "c[0],c[2]". An unconditional condition prints nothing.
std::string CBitConditionExpression::to_string(std::string prefix) const {
    if (m_unconditional) {
        return {};
    }
    std::string text;
    for (size_t bit : sorted(m_cbits)) {
        if (!text.empty()) {
            text += ",";
        }
        text += prefix.empty() ? std::to_string(bit) : prefix + "[" + std::to_string(bit) + "]";
    }
    return text;
}

}  // namespace Vantor3
