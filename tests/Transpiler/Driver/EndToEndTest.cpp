/*
 * Runs random programs of up to eight qubits through the default pass sequence onto a line, a grid
 * and a heavy-hexagon chip, at levels 0 to 2 and in two bases. Two SnapshotPass copies, one before
 * and one after routing, hold the gates and mapping that check_routed needs. Each result must hold
 * only basis kinds, put every two-qubit gate on a coupled pair, and match the input once the start
 * placement and final mapping are applied. Some trials are transpiled twice to see that the text
 * repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Support/ProgramBuilders.h"
#include "Support/RandomStates.h"
#include "Transpiler/Support/CouplingFixtures.h"
#include "Transpiler/Support/DagFixtures.h"
#include "Transpiler/Support/DenseOracle.h"
#include "Transpiler/Support/RoutedCircuitChecker.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;
using transpiler_test::Placement;

// Keeps the gates and mapping of the DAG as it passes, for checks between the passes.
class SnapshotPass : public TranspilationPass {
  public:
    SnapshotPass() : TranspilationPass("snapshot", 1) {}
    // Runs as one pass in the list and copies the DAG's gates and mapping at that point, leaving
    // the DAG unchanged.
    void operate(DAGQCircuit& dag, const TranspilationParameter&) const override {
        gates = dag.gate_list();
        mapping = dag.mapping;
    }
    DAGQCircuit operate(const QCircuit&, const TranspilationParameter&) const override { return {}; }

    // Mutable because operate is const and these fields are written from it.
    mutable std::vector<QGate> gates;
    mutable std::unordered_map<int, int> mapping;
};

// The names handed to the transpiler and the gate types a result in that basis may hold.
struct Basis {
    std::vector<std::string> names;
    std::set<GateType> types;
};

const std::vector<Basis> bases = {{{"CNOT", "U3"}, {GateType::CNOT, GateType::U3}},
                                  {{"CZ", "RX", "RZ"}, {GateType::CZ, GateType::RX, GateType::RZ}}};

// Random programs of up to 8 qubits with wide gates, without SWAP gates of their own (the routed-circuit
// check reads every SWAP as one the router inserted).
std::vector<QGate> random_program(std::mt19937_64& rng) {
    // rng() % 7 is 0 to 6, so programs use 2 to 8 qubits and hold 12 to 31 gates.
    const size_t n = 2 + rng() % 7;
    std::vector<QGate> gates;
    const size_t count = 12 + rng() % 20;
    while (gates.size() < count) {
        // Wide gates are asked for only when there are at least three qubits.
        QGate gate = test_support::random_gate(rng, n, {.wide = n >= 3});
        if (gate.gate_type() != GateType::SWAP) {
            gates.push_back(gate);
        }
    }
    return gates;
}

struct Transpiled {
    QProg result;
    std::vector<QGate> before_routing;
    std::vector<QGate> routed;
    std::unordered_map<int, int> final_mapping;
};

Transpiled transpile(const std::vector<QGate>& gates, const Edges& edges, int level, const Basis& basis) {
    DefaultTranspilationPasses defaults;
    SnapshotPass before;
    SnapshotPass after;
    // before sits between layout and routing and after right behind routing, so together they hold
    // the routing pass's input and output.
    Transpiler transpiler({defaults.init_pass, defaults.pre_optimization_pass, defaults.layout_pass, before,
                           defaults.routing_pass, after, defaults.post_optimization_pass});
    QProg result = transpiler.transpile(test_support::program_of(gates), edges, {}, level, basis.names);
    return {result, before.gates, after.gates, after.mapping};
}

// The largest distance between the result applied to placed random states and the input's output placed by
// the final mapping, after one global phase taken from the first state; -1 when too many qubits are
// touched to simulate.
double placed_distance(const std::vector<QGate>& input, const std::vector<QGate>& output, const Placement& start,
                       const std::unordered_map<int, int>& final_mapping, std::mt19937_64& rng) {
    // Only the logical qubits the input uses are simulated, with logical[k] as bit k of the input
    // state.
    const std::vector<size_t> logical = test_support::qubits_in_use(input);
    std::map<size_t, size_t> start_of;
    std::map<size_t, size_t> final_of;
    std::set<size_t> touched;
    // Every physical qubit the output touches must have a bit in the placed state.
    for (const QGate& gate : output) {
        for (const size_t q : gate.qubits()) {
            touched.insert(q);
        }
    }
    // A qubit the passes removed every gate from keeps a place of its own, the same at both ends.
    size_t spare = 1000;
    for (const size_t q : logical) {
        const auto placed = start.find(q);
        const auto mapped = final_mapping.find(static_cast<int>(q));
        // A qubit without a start place or a final mapping gets one spare number, used at both
        // ends, so it is expected to end where it started.
        if (placed == start.end() || mapped == final_mapping.end()) {
            start_of[q] = final_of[q] = spare++;
        } else {
            start_of[q] = placed->second;
            final_of[q] = static_cast<size_t>(mapped->second);
        }
        touched.insert(start_of[q]);
        touched.insert(final_of[q]);
    }
    // More than 16 touched qubits would need over 65,536 amplitudes per state, so the trial is not
    // simulated.
    if (touched.size() > 16) {
        return -1.0;
    }
    std::map<size_t, size_t> bit;
    for (const size_t q : touched) {
        // Touched qubits get bits 0, 1, ... in ascending order, since bit.size() grows by one with
        // each insertion.
        bit.emplace(q, bit.size());
    }
    // Moves bit k of each index to the bit of where[logical[k]], leaving amplitudes on other bits
    // at zero. For example, with logical {0, 2}, where {0→5, 2→3} and touched {3, 5}, index 1
    // (qubit 0 set) lands on bit 1, that is index 2.
    const auto place = [&](const Eigen::VectorXcd& state, const std::map<size_t, size_t>& where) {
        Eigen::VectorXcd placed = Eigen::VectorXcd::Zero(Eigen::Index{1} << touched.size());
        for (Eigen::Index index = 0; index < state.size(); ++index) {
            Eigen::Index target = 0;
            for (size_t k = 0; k < logical.size(); ++k) {
                if (((index >> k) & 1) != 0) {
                    target |= Eigen::Index{1} << bit.at(where.at(logical[k]));
                }
            }
            placed(target) = state(index);
        }
        return placed;
    };
    std::map<size_t, size_t> logical_bit;
    for (size_t k = 0; k < logical.size(); ++k) {
        logical_bit[logical[k]] = k;
    }
    double worst = 0.0;
    std::complex<double> phase = 0.0;
    // Two random states are checked per trial.
    for (int sample = 0; sample < 2; ++sample) {
        const Eigen::VectorXcd psi = test_support::random_state(logical.size(), rng);
        Eigen::VectorXcd expected = psi;
        for (const QGate& gate : input) {
            transpiler_test::apply_gate(gate, expected, [&](size_t q) { return logical_bit.at(q); });
        }
        // The expected state is the input's result placed by the final mapping; the actual one is
        // the input state placed at the start and run through the output.
        expected = place(expected, final_of);
        Eigen::VectorXcd actual = place(psi, start_of);
        for (const QGate& gate : output) {
            transpiler_test::apply_gate(gate, actual, [&](size_t q) { return bit.at(q); });
        }
        // The global phase is fixed from the first state and reused for the second, so a different
        // phase per state shows up as a distance.
        if (sample == 0) {
            const std::complex<double> overlap = expected.dot(actual);
            phase = overlap / std::abs(overlap);
        }
        // The largest amplitude difference once that phase is removed.
        worst = std::max(worst, (actual - phase * expected).cwiseAbs().maxCoeff());
    }
    return worst;
}

TEST(TranspilerEndToEnd, RandomProgramsReachTheChipAndTheBasisWithTheirUnitary) {
    const std::vector<std::pair<std::string, Edges>> chips = {{"line", generate_topology(8, "linear")},
                                                              {"grid", generate_topology(8, "square")},
                                                              {"heavy hexagon", transpiler_test::kHeavyHexagon}};
    std::mt19937_64 rng(4040);
    size_t simulated = 0;
    // 300 trials: the chip changes every trial, the level every 3 and the basis every 9. Trial 10,
    // for one, runs on the grid at level 0 in the CZ, RX, RZ basis.
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<QGate> gates = random_program(rng);
        const auto& [chip, edges] = chips[static_cast<size_t>(trial) % chips.size()];
        const int level = (trial / 3) % 3;
        const Basis& basis = bases[static_cast<size_t>(trial / 9) % bases.size()];
        SCOPED_TRACE(testing::Message() << "trial " << trial << " on the " << chip << ", level " << level << ", basis "
                                        << basis.names.front());

        const Transpiled out = transpile(gates, edges, level, basis);
        const transpiler_test::RoutedCheck routed =
            transpiler_test::check_routed(out.before_routing, out.routed, out.final_mapping, edges, 12);

        // Edges are undirected here, so each is stored in both directions.
        std::set<std::pair<size_t, size_t>> coupled;
        for (const auto& edge : edges) {
            coupled.insert({static_cast<size_t>(edge[0]), static_cast<size_t>(edge[1])});
            coupled.insert({static_cast<size_t>(edge[1]), static_cast<size_t>(edge[0])});
        }
        const std::vector<QGate> result = out.result.gate_operations(false);
        for (const QGate& gate : result) {
            EXPECT_EQ(basis.types.count(gate.gate_type()), 1U) << transpiler_test::full_text(gate);
            // A gate wider than two qubits stops the test, as the coupling check below reads only
            // the first two qubits.
            ASSERT_LE(gate.qubits_num(), 2U) << transpiler_test::full_text(gate);
            if (gate.qubits_num() == 2) {
                EXPECT_EQ(coupled.count({gate.qubits()[0], gate.qubits()[1]}), 1U) << transpiler_test::full_text(gate);
            }
        }
        const double distance = placed_distance(gates, result, routed.start, out.final_mapping, rng);
        // -1 marks a trial too large to simulate.
        if (distance >= 0.0) {
            ++simulated;
            EXPECT_LT(distance, 1e-9);
        }
        if (trial % 10 == 0) {
            // Every tenth trial is transpiled again from scratch and must give the same gate text,
            // so the result does not vary for the same input.
            EXPECT_EQ(transpiler_test::full_text(transpile(gates, edges, level, basis).result.gate_operations(false)),
                      transpiler_test::full_text(result));
        }
    }
    // At least 250 of the 300 trials must be small enough to simulate, so the equivalence check is
    // not skipped wholesale.
    EXPECT_GT(simulated, 250U);
}

}  // namespace
