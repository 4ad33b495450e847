#pragma once

// Checks a routed circuit against its input without trusting the router: every two-qubit gate sits on a
// coupling edge; undoing the SWAPs from the final mapping gives a start placement under which the
// routed gates, read back through the placement, are each logical wire's gates in order; and, where the
// touched physical qubits are few enough, the routed circuit applied to the placed state of a random
// input equals the placed output of the input circuit (no phase freedom: routing adds only SWAPs).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/DenseOracle.h"

namespace transpiler_test {

using Vantor3::GateType;
using Placement = std::map<size_t, size_t>;  // logical -> physical

struct RoutedCheck {
    bool dense_checked = false;
    size_t swaps = 0;
    // Where each logical qubit started, found by undoing the SWAPs from the final mapping.
    Placement start;
};

// The input gates reach the routed circuit without their SWAP gates, so every routed SWAP is one the
// router inserted. Barriers are left out of the comparison.
inline RoutedCheck check_routed(const std::vector<QGate>& input, const std::vector<QGate>& routed,
                                const std::unordered_map<int, int>& final_mapping,
                                const std::vector<std::vector<int>>& edges, size_t dense_limit = 14) {
    RoutedCheck result;
    std::set<std::pair<size_t, size_t>> coupled;
    for (const auto& edge : edges) {
        coupled.insert({static_cast<size_t>(edge[0]), static_cast<size_t>(edge[1])});
        coupled.insert({static_cast<size_t>(edge[1]), static_cast<size_t>(edge[0])});
    }
    std::map<size_t, size_t> occupant;  // physical -> logical
    for (const auto& [logical, physical] : final_mapping) {
        occupant[static_cast<size_t>(physical)] = static_cast<size_t>(logical);
    }
    for (auto gate = routed.rbegin(); gate != routed.rend(); ++gate) {
        if (gate->gate_type() == GateType::SWAP) {
            const auto q = gate->target_qubits();
            std::swap(occupant[q[0]], occupant[q[1]]);
        }
    }
    Placement& start = result.start;
    for (const auto& [physical, logical] : occupant) {
        start[logical] = physical;
    }

    std::map<size_t, std::vector<std::string>> expected_wires;
    std::vector<QGate> input_unitary;
    for (const QGate& gate : input) {
        if (gate.gate_type() == GateType::BARRIER) {
            continue;
        }
        input_unitary.push_back(gate);
        for (const size_t q : gate.qubits()) {
            expected_wires[q].push_back(full_text(gate));
        }
    }
    std::map<size_t, std::vector<std::string>> replayed_wires;
    std::map<size_t, size_t> now = occupant;
    std::set<size_t> touched;
    for (const QGate& gate : routed) {
        const std::vector<size_t> physical = gate.qubits();
        touched.insert(physical.begin(), physical.end());
        if (physical.size() == 2) {
            EXPECT_TRUE(coupled.count({physical[0], physical[1]}) != 0)
                << full_text(gate) << " is not on a coupling edge";
        }
        if (gate.gate_type() == GateType::SWAP) {
            ++result.swaps;
            std::swap(now[physical[0]], now[physical[1]]);
            continue;
        }
        std::vector<int> back(*std::max_element(physical.begin(), physical.end()) + 1, -1);
        for (const size_t p : physical) {
            back[p] = static_cast<int>(now.at(p));
        }
        const QGate logical = Vantor3::remap_qgate(gate, back);
        for (const size_t q : logical.qubits()) {
            replayed_wires[q].push_back(full_text(logical));
        }
    }
    EXPECT_EQ(replayed_wires, expected_wires);

    for (const auto& [logical, physical] : start) {
        if (expected_wires.count(logical) != 0) {
            touched.insert(physical);
            touched.insert(static_cast<size_t>(final_mapping.at(static_cast<int>(logical))));
        }
    }
    if (touched.size() > dense_limit || expected_wires.empty()) {
        return result;
    }
    result.dense_checked = true;
    std::vector<size_t> logical_qubits;
    for (const auto& entry : expected_wires) {
        logical_qubits.push_back(entry.first);
    }
    std::map<size_t, size_t> logical_bit;
    for (size_t k = 0; k < logical_qubits.size(); ++k) {
        logical_bit[logical_qubits[k]] = k;
    }
    std::map<size_t, size_t> physical_bit;
    for (const size_t p : touched) {
        physical_bit.emplace(p, physical_bit.size());
    }
    const auto place = [&](const Eigen::VectorXcd& logical_state,
                           const std::function<size_t(size_t)>& where) {
        Eigen::VectorXcd placed = Eigen::VectorXcd::Zero(Eigen::Index{1} << touched.size());
        for (Eigen::Index index = 0; index < logical_state.size(); ++index) {
            Eigen::Index target = 0;
            for (size_t k = 0; k < logical_qubits.size(); ++k) {
                if (((index >> k) & 1) != 0) {
                    target |= Eigen::Index{1} << physical_bit.at(where(logical_qubits[k]));
                }
            }
            placed(target) = logical_state(index);
        }
        return placed;
    };
    std::mt19937_64 rng(logical_qubits.size() * 131 + routed.size());
    for (int sample = 0; sample < 2; ++sample) {
        const Eigen::VectorXcd psi = test_support::random_state(logical_qubits.size(), rng);
        Eigen::VectorXcd out = psi;
        for (const QGate& gate : input_unitary) {
            apply_gate(gate, out, [&](size_t q) { return logical_bit.at(q); });
        }
        Eigen::VectorXcd physical = place(psi, [&](size_t q) { return start.at(q); });
        for (const QGate& gate : routed) {
            if (gate.gate_type() != GateType::BARRIER) {
                apply_gate(gate, physical, [&](size_t p) { return physical_bit.at(p); });
            }
        }
        const Eigen::VectorXcd expected =
            place(out, [&](size_t q) { return static_cast<size_t>(final_mapping.at(static_cast<int>(q))); });
        EXPECT_LT((physical - expected).cwiseAbs().maxCoeff(), 1e-10);
    }
    return result;
}

}  // namespace transpiler_test
