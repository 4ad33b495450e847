#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

using GateTypeSet = std::unordered_set<GateType>;
// The replacement of one gate, in circuit order.
using RuleFunction = std::function<std::vector<QGate>(const QGate&)>;
// One step of a chain applied to a whole gate list: gates of the step's source type are replaced in
// place by the rule's output, every other gate is copied.
using ChainFunction = std::function<std::vector<QGate>(const std::vector<QGate>&)>;
using RuleChain = std::vector<ChainFunction>;
// Per source type the chain that turns one of its gates into basis gates; no entry for basis types.
using ChainTable = std::unordered_map<GateType, RuleChain>;
using RuleStep = std::pair<GateType, RuleFunction>;

// XOR of the member codes, so the hash does not depend on the order the members are stored in.
struct Hasher {
    size_t operator()(const GateTypeSet& types) const;
};

struct LibraryNodeEqual {
    bool operator()(const GateTypeSet& left, const GateTypeSet& right) const;
};

using VisitedMap = std::unordered_map<GateTypeSet, bool, Hasher, LibraryNodeEqual>;

// A rewrite: the rule function and the gate types it emits. The search explores the emitted types in
// `exploration_order`, never in the set's own iteration order, so chains are the same on every build.
struct EquivalenceRule {
    GateTypeSet targets;
    std::vector<GateType> exploration_order;
    RuleFunction function;
};

// Highest score first; rules of equal score keep the order they were inserted in.
using RankedRules = std::multimap<std::uint64_t, EquivalenceRule, std::greater<>>;

// The gate rewrite rules of the translation passes, keyed by source type, and the search that plans
// one rule chain per gate type into a basis.
class EquivalenceLibrary {
  public:
    EquivalenceLibrary() = default;
    ~EquivalenceLibrary() = default;

    // The process-wide library of the built-in rules, registered once on first use and read-only
    // afterwards; safe to call from several threads at once.
    static EquivalenceLibrary* get_std_library();

    // Appends the rule to the source's list; the same rule given twice is held twice. The search
    // explores the targets in ascending code order.
    void add_equivalence(GateType source, std::unordered_set<GateType> targets, RuleFunction rule);
    // As above, exploring the targets in the order listed.
    void add_equivalence(GateType source, std::initializer_list<GateType> targets, RuleFunction rule);
    void add_equivalence(GateType source, const std::vector<GateType>& targets_in_order, RuleFunction rule);

    // One chain per present type outside the basis. Types are searched in ascending code order, so the
    // failure reported when several cannot be converted is always the same. Never changes the library.
    ChainTable basic_search(const GateTypeSet& present, const std::vector<GateType>& basis) const;

    // The rules registered for the source in registration order, or null when there are none.
    const std::vector<EquivalenceRule>* rules_of(GateType source) const;
    // Every source type with at least one rule, in ascending code order.
    std::vector<GateType> sources() const;
    size_t rule_count() const;

  private:
    std::unordered_map<GateTypeSet, std::vector<EquivalenceRule>, Hasher, LibraryNodeEqual> m_rules;
};

// The chain applied to one gate: each chain function in turn, starting from the list [gate]. Dagger
// marks and control lists are left to the caller.
std::vector<QGate> apply_rule_chain(const RuleChain& chain, const QGate& gate);

}  // namespace Vantor3

// Ranks the rules of one source against the basis: CNOT, CZ and CP weigh 100, every other type 1,
// summed over the targets that lie in the basis.
Vantor3::RankedRules calculate_score(const std::vector<Vantor3::EquivalenceRule>& rules,
                                     const Vantor3::GateTypeSet& basis);

// Depth-first expansion of `current` into the basis: appends to `path` the steps that convert every
// member outside the basis and reports whether all of them could be converted. `visited` marks the sets
// on the current recursion path, which breaks every cycle among the rules. Members are explored in
// ascending code order; target sets of rules in their rule's exploration order.
bool dfs(const Vantor3::EquivalenceLibrary& library, const Vantor3::GateTypeSet& current,
         const Vantor3::GateTypeSet& basis, Vantor3::VisitedMap& visited, std::vector<Vantor3::RuleStep>& path);
