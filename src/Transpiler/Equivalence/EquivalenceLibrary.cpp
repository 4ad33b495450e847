/*
 * Stores rewrite rules under a one-element set holding the source type, and answers the lookups,
 * source listings and rule counts the search needs. Each rule keeps its target set together with
 * an exploration order that has no duplicates.
 */
#include "Transpiler/EquivalenceLibrary.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Vantor3 {

// XOR of the type values gives equal sets the same hash whatever their iteration order.
size_t Hasher::operator()(const GateTypeSet& types) const {
    std::uint64_t hash = 0;
    for (const GateType type : types) {
        hash ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(type));
    }
    return static_cast<size_t>(hash);
}

// Equal sizes plus every left member found in right means both sets hold the same types, in any
// order.
bool LibraryNodeEqual::operator()(const GateTypeSet& left, const GateTypeSet& right) const {
    return left.size() == right.size() &&
           std::all_of(left.begin(), left.end(), [&](GateType type) { return right.count(type) != 0; });
}

void EquivalenceLibrary::add_equivalence(GateType source, std::unordered_set<GateType> targets, RuleFunction rule) {
    // For an unordered set, the exploration order is the targets sorted by value.
    std::vector<GateType> order(targets.begin(), targets.end());
    std::sort(order.begin(), order.end());
    m_rules[GateTypeSet{source}].push_back({std::move(targets), std::move(order), std::move(rule)});
}

void EquivalenceLibrary::add_equivalence(GateType source, std::initializer_list<GateType> targets, RuleFunction rule) {
    // An initializer list keeps its written order through the vector overload rather than being
    // sorted.
    add_equivalence(source, std::vector<GateType>(targets), std::move(rule));
}

void EquivalenceLibrary::add_equivalence(GateType source, const std::vector<GateType>& targets_in_order,
                                         RuleFunction rule) {
    // Duplicates are dropped, keeping first occurrences, so {RZ, X1, RZ} explores RZ and then X1.
    std::vector<GateType> order;
    for (const GateType type : targets_in_order) {
        if (std::find(order.begin(), order.end(), type) == order.end()) {
            order.push_back(type);
        }
    }
    GateTypeSet targets(order.begin(), order.end());
    m_rules[GateTypeSet{source}].push_back({std::move(targets), std::move(order), std::move(rule)});
}

const std::vector<EquivalenceRule>* EquivalenceLibrary::rules_of(GateType source) const {
    const auto found = m_rules.find(GateTypeSet{source});
    return found == m_rules.end() ? nullptr : &found->second;
}

std::vector<GateType> EquivalenceLibrary::sources() const {
    std::vector<GateType> types;
    for (const auto& [key, rules] : m_rules) {
        types.insert(types.end(), key.begin(), key.end());
    }
    std::sort(types.begin(), types.end());
    return types;
}

size_t EquivalenceLibrary::rule_count() const {
    size_t count = 0;
    for (const auto& entry : m_rules) {
        count += entry.second.size();
    }
    return count;
}

}  // namespace Vantor3
