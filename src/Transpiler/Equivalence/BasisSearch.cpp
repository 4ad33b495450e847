/*
 * Plans, for each gate type present, a sequence of rewrite steps that turns its gates into gates
 * of a target basis, and runs those steps on single gates. A depth-first search over the library's
 * rules, trying them in calculate_score order, records steps in pre-order, so a rule's step comes
 * before the steps that rewrite the types it produces. Repeated steps are merged afterwards.
 * basic_search wraps each step as a function over a whole gate list, and apply_rule_chain passes
 * one gate through those functions in turn.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Transpiler/Equivalence/BasisSearch.h"
#include "Transpiler/EquivalenceLibrary.h"
#include "Transpiler/TranspilerErrors.h"

using namespace Vantor3;

namespace {

using RawRule = std::vector<QGate> (*)(const QGate&);

// Two-qubit basis gates dominate a rule's score: CNOT, CZ and CP count 100, every other type 1.
std::uint64_t weight(GateType type) {
    return type == GateType::CNOT || type == GateType::CZ || type == GateType::CP ? 100 : 1;
}

bool in_basis(const GateTypeSet& basis, GateType type) { return basis.count(type) != 0; }

// Steps are the same when they rewrite the same source with the same plain function. A callable that is
// not a plain function equals no other step, so it is never merged away.
bool same_step(const RuleStep& left, const RuleStep& right) {
    if (left.first != right.first) {
        return false;
    }
    const RawRule* a = left.second.target<RawRule>();
    const RawRule* b = right.second.target<RawRule>();
    return a != nullptr && b != nullptr && *a == *b;
}

// Succeeds only if every member of current outside the basis converts, and a failed member does
// not end the loop over the rest. Rules whose target set is already being expanded higher up are
// skipped. This stops a chain from looping, as in {H, CNOT} to {X1, RZ, CZ} and back.
bool expand(const EquivalenceLibrary& library, const GateTypeSet& current, const std::vector<GateType>& order,
            const GateTypeSet& basis, VisitedMap& visited, std::vector<RuleStep>& path) {
    // Reset to false on return, so visited holds only the current path, and a set that failed in
    // one branch is tried again in another.
    visited[current] = true;
    bool result = true;
    for (const GateType member : order) {
        if (in_basis(basis, member)) {
            continue;
        }
        const std::vector<EquivalenceRule>* rules = library.rules_of(member);
        if (rules == nullptr) {
            throw TranspilerErrors::gate_without_rules(gate_type_to_name.at(member), basis.size());
        }
        // Steps added while trying a rule that fails are cut back to this length.
        const size_t saved = path.size();
        bool converted = false;
        for (const auto& [score, rule] : calculate_score(*rules, basis)) {
            const auto seen = visited.find(rule.targets);
            if (seen != visited.end() && seen->second) {
                continue;
            }
            path.emplace_back(member, rule.function);
            if (expand(library, rule.targets, rule.exploration_order, basis, visited, path)) {
                converted = true;
                break;
            }
            path.resize(saved);
        }
        result = result && converted;
    }
    visited[current] = false;
    return result;
}

// Keeps the last occurrence of every repeated step; the others keep their order.
void remove_repeated_steps(std::vector<RuleStep>& path) {
    // Keeping the last copy matters. A to B, B to C, D to B, B to C becomes A to B, D to B, B to
    // C, which still rewrites the B gates that D to B makes.
    std::vector<RuleStep> kept;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool repeated_later = std::any_of(path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end(),
                                                [&](const RuleStep& later) { return same_step(path[i], later); });
        if (!repeated_later) {
            kept.push_back(std::move(path[i]));
        }
    }
    path = std::move(kept);
}

ChainFunction chain_function(RuleStep step) {
    return [step = std::move(step)](const std::vector<QGate>& gates) {
        std::vector<QGate> out;
        out.reserve(gates.size());
        for (const QGate& gate : gates) {
            if (gate.gate_type() == step.first) {
                std::vector<QGate> replacement = step.second(gate);
                out.insert(out.end(), std::make_move_iterator(replacement.begin()),
                           std::make_move_iterator(replacement.end()));
            } else {
                out.push_back(gate);
            }
        }
        return out;
    };
}

}  // namespace

// Targets outside the basis add nothing. With basis {X1, RZ, CZ}, CNOT to {X1, RZ, CZ} scores 1 +
// 1 + 100 = 102, and CNOT to {U3, CP} scores 0.
RankedRules calculate_score(const std::vector<EquivalenceRule>& rules, const GateTypeSet& basis) {
    RankedRules ranked;
    for (const EquivalenceRule& rule : rules) {
        std::uint64_t score = 0;
        for (const GateType type : rule.targets) {
            if (in_basis(basis, type)) {
                score += weight(type);
            }
        }
        ranked.emplace(score, rule);
    }
    return ranked;
}

bool dfs(const EquivalenceLibrary& library, const GateTypeSet& current, const GateTypeSet& basis,
         VisitedMap& visited, std::vector<RuleStep>& path) {
    // Sorting by type value makes the plan independent of the set's iteration order.
    std::vector<GateType> order(current.begin(), current.end());
    std::sort(order.begin(), order.end());
    return expand(library, current, order, basis, visited, path);
}

namespace Vantor3 {

std::vector<RuleStep> equivalence::planned_steps(const EquivalenceLibrary& library, GateType type,
                                                 const GateTypeSet& basis, size_t basis_length) {
    VisitedMap visited;
    std::vector<RuleStep> path;
    // A type already in the basis succeeds with an empty path.
    if (!dfs(library, GateTypeSet{type}, basis, visited, path)) {
        throw TranspilerErrors::source_not_convertible(gate_type_to_name.at(type), basis_length);
    }
    remove_repeated_steps(path);
    return path;
}

ChainTable EquivalenceLibrary::basic_search(const GateTypeSet& present, const std::vector<GateType>& basis) const {
    const GateTypeSet basis_set(basis.begin(), basis.end());
    std::vector<GateType> ordered(present.begin(), present.end());
    std::sort(ordered.begin(), ordered.end());
    ChainTable table;
    // A type with an empty plan gets no table entry, so its gates pass through untouched. Any
    // unconvertible type throws before a table is returned.
    for (const GateType type : ordered) {
        for (RuleStep& step : equivalence::planned_steps(*this, type, basis_set, basis.size())) {
            table[type].push_back(chain_function(std::move(step)));
        }
    }
    return table;
}

std::vector<QGate> apply_rule_chain(const RuleChain& chain, const QGate& gate) {
    std::vector<QGate> gates{gate};
    for (const ChainFunction& step : chain) {
        gates = step(gates);
    }
    return gates;
}

}  // namespace Vantor3
