#pragma once

// Checks shared by the rule tests: a rule's output multiplied out by the dense reference against the
// source gate's own operator, up to a global phase, for the plain and the daggered source.

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Support/DenseReference.h"
#include "Transpiler/EquivalenceLibrary.h"

namespace equivalence_test {

using test_support::Mat;
using test_support::Qubits;
using Vantor3::GateType;
using Vantor3::QGate;

using RawRule = std::vector<QGate> (*)(const QGate&);

// One row of a rule table: the rule under test and the source kind it translates.
struct NamedRule {
    const char* name;
    RawRule rule;
    GateType source;
    // Empty: the targets the standard library registers for the rule under this source.
    std::set<GateType> unregistered_targets;
};

// |1 - |tr(A^dagger B)| / d|: 0 when the two agree up to a global phase.
inline double phase_distance(const Mat& a, const Mat& b) {
    return std::abs(1.0 - std::abs((a.adjoint() * b).trace()) / static_cast<double>(a.rows()));
}

// The reference operator of a gate; a singly controlled code is read as its base kind under its control.
inline Mat source_operator(const QGate& gate, const Qubits& in_use) {
    const GateType base = Vantor3::gate_traits(gate.gate_type()).controlled_from;
    if (base == GateType::GATE_NOP) {
        return test_support::gate_operator(gate, in_use);
    }
    QGate plain(base, gate.target_qubits(), gate.control_qubits(), gate.parameters());
    plain.set_dagger(gate.is_dagger());
    return test_support::gate_operator(plain, in_use);
}

// The list that replaces a daggered source: every mark toggled, the order reversed.
inline std::vector<QGate> inverted(std::vector<QGate> gates) {
    for (QGate& gate : gates) {
        gate.dagger_in_place();
    }
    std::reverse(gates.begin(), gates.end());
    return gates;
}

inline testing::AssertionResult equal_up_to_phase(const std::vector<QGate>& gates, const QGate& source,
                                                  const Qubits& in_use, double tolerance = 1e-9) {
    const double distance = phase_distance(test_support::unitary(gates, in_use), source_operator(source, in_use));
    if (distance < tolerance) {
        return testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "distance " << distance << " for " << gates.size() << " gates";
    return testing::AssertionFailure() << text.str();
}

inline testing::AssertionResult emits_only(const std::vector<QGate>& gates, const std::set<GateType>& allowed) {
    for (const QGate& gate : gates) {
        if (allowed.count(gate.gate_type()) == 0) {
            return testing::AssertionFailure() << "emits type " << static_cast<int>(gate.gate_type());
        }
        if (!gate.control_qubits().empty() || gate.is_dagger()) {
            return testing::AssertionFailure() << "emits a controlled or daggered gate";
        }
    }
    return testing::AssertionSuccess();
}

// The rule's output for the source and, inverted, for the daggered source, against the reference.
inline testing::AssertionResult rule_realises(RawRule rule, const QGate& source, const Qubits& in_use,
                                              const std::set<GateType>& allowed) {
    const std::vector<QGate> out = rule(source);
    if (auto types = emits_only(out, allowed); !types) {
        return types;
    }
    if (auto plain = equal_up_to_phase(out, source, in_use); !plain) {
        return plain << " (plain source)";
    }
    QGate daggered = source;
    daggered.dagger_in_place();
    if (auto inverse = equal_up_to_phase(inverted(rule(daggered)), daggered, in_use); !inverse) {
        return inverse << " (daggered source)";
    }
    return testing::AssertionSuccess();
}

// The target types the standard library registers for this function under this source.
inline std::set<GateType> registered_targets(GateType source, RawRule rule) {
    const auto* rules = Vantor3::EquivalenceLibrary::get_std_library()->rules_of(source);
    if (rules != nullptr) {
        for (const Vantor3::EquivalenceRule& entry : *rules) {
            const RawRule* held = entry.function.target<RawRule>();
            if (held != nullptr && *held == rule) {
                return {entry.targets.begin(), entry.targets.end()};
            }
        }
    }
    return {};
}

// Random angles in [-7, 7] and the angles where the case rules change form.
inline std::vector<double> special_angles() {
    const double pi = test_support::pi;
    return {0.0, pi / 2, -pi / 2, pi, 3 * pi / 2, 2 * pi, -2 * pi, -1e-9, -1e-17, pi / 2 + 5e-7};
}

// Parameter lists of the given length: every special angle in every place (the others random), all
// places on one special angle, and random lists.
inline std::vector<std::vector<double>> angle_lists(size_t length, std::mt19937_64& rng, size_t random_lists = 20) {
    std::uniform_real_distribution<double> angle(-7.0, 7.0);
    const auto random_list = [&] {
        std::vector<double> list(length);
        for (double& value : list) {
            value = angle(rng);
        }
        return list;
    };
    std::vector<std::vector<double>> lists;
    if (length == 0) {
        return {{}};
    }
    for (const double special : special_angles()) {
        lists.push_back(std::vector<double>(length, special));
        for (size_t place = 0; place < length; ++place) {
            std::vector<double> list = random_list();
            list[place] = special;
            lists.push_back(list);
        }
    }
    for (size_t i = 0; i < random_lists; ++i) {
        lists.push_back(random_list());
    }
    return lists;
}

}  // namespace equivalence_test
