/*
 * Runs small programs that hold a barrier through the Transpiler entry points at optimisation
 * levels 0 to 2. Three placements are used: no coupling edges, a four-qubit line, or the line plus
 * a reversed mapping. Each output must keep exactly one barrier, with gates that act like X before
 * it and X then CNOT after it on the qubits chosen. split_at_barrier cuts the gate list at the
 * barrier, placed works out where logical qubits 0 and 1 ended up and checks the barrier's qubits,
 * and for_every_case runs each check under a trace that names the case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Support/ProgramBuilders.h"
#include "Transpiler/Decompose.h"
#include "Transpiler/Translation/TranslationOracle.h"
#include "Transpiler/Transpiler.h"

namespace {

using namespace Vantor3;
using Edges = std::vector<std::vector<int>>;
using Mapping = std::unordered_map<int, int>;
using translation_test::same_up_to_frames;
using translation_test::same_up_to_phase;
using translation_test::unitary_of;

const Edges line = {{0, 1}, {1, 2}, {2, 3}};

enum class Placement { no_edges, edges, edges_and_mapping };

const char* name_of(Placement placement) {
    switch (placement) {
        case Placement::no_edges:
            return "no edges";
        case Placement::edges:
            return "edges";
        default:
            return "edges and mapping";
    }
}

// X(0), BARRIER(0 .. width-1), X(0), CNOT(0, 1); a one-qubit program is X(0), BARRIER(0), X(0). Both X
// gates would cancel if anything moved across the barrier.
struct BarrierProgram {
    // The barrier spans qubits 0 .. width - 1.
    size_t width;
    // When set, the CNOT is dropped, so the program touches only qubit 0.
    bool one_qubit;

    std::vector<QGate> after() const {
        if (one_qubit) {
            return {X(0)};
        }
        return {X(0), CNOT(0, 1)};
    }
    std::vector<size_t> barrier_qubits() const {
        std::vector<size_t> qubits(width);
        for (size_t q = 0; q < width; ++q) {
            qubits[q] = q;
        }
        return qubits;
    }
    QProg program() const {
        std::vector<QGate> gates = {X(0), BARRIER(barrier_qubits())};
        for (const QGate& gate : after()) {
            gates.push_back(gate);
        }
        return test_support::program_of(gates);
    }
    // A two-qubit program always needs at least 2 logical qubits because of its CNOT, even when
    // the barrier covers only qubit 0.
    size_t logical_qubits() const { return one_qubit ? 1 : std::max<size_t>(width, 2); }
    // Logical qubit q on physical 3 - q: a placement that fits the line and moves every qubit.
    Mapping mapping() const {
        Mapping mapping;
        for (size_t q = 0; q < logical_qubits(); ++q) {
            // For example, 0 goes to 3 and 1 goes to 2, which are neighbours on the line, so the
            // CNOT needs no routing.
            mapping[static_cast<int>(q)] = 3 - static_cast<int>(q);
        }
        return mapping;
    }
};

std::vector<BarrierProgram> barrier_programs() {
    // {1, true} and {1, false} both put the barrier on qubit 0 alone, but the second also runs a
    // CNOT onto qubit 1 outside the barrier.
    return {{1, true}, {1, false}, {2, false}, {3, false}, {4, false}};
}

struct Split {
    std::vector<QGate> before;
    QGate barrier;
    std::vector<QGate> after;
};

// This fails unless the output holds exactly one barrier. On success, it fills the gates before
// the barrier, the barrier itself, and the gates after it.
testing::AssertionResult split_at_barrier(const std::vector<QGate>& gates, Split& split) {
    const auto is_barrier = [](const QGate& gate) { return gate.gate_type() == GateType::BARRIER; };
    const auto count = std::count_if(gates.begin(), gates.end(), is_barrier);
    if (count != 1) {
        return testing::AssertionFailure() << count << " barriers in the result";
    }
    const auto barrier = std::find_if(gates.begin(), gates.end(), is_barrier);
    split.before.assign(gates.begin(), barrier);
    split.barrier = *barrier;
    split.after.assign(std::next(barrier), gates.end());
    return testing::AssertionSuccess();
}

std::set<size_t> qubits_of(const std::vector<QGate>& gates) {
    std::set<size_t> qubits;
    for (const QGate& gate : gates) {
        for (const size_t q : gate.qubits()) {
            qubits.insert(q);
        }
    }
    return qubits;
}

// This expects at least one gate with a qubit; the barrier always provides one here.
size_t register_size(const std::vector<QGate>& gates) { return *qubits_of(gates).rbegin() + 1; }

// Where the result put logical qubits 0 and 1: the one qubit acted on before the barrier, and the other
// one acted on after it. Checks the barrier's qubits against them (and against the mapping when one was
// given), and returns the placement of the qubits the gates use.
testing::AssertionResult placed(const Split& split, const BarrierProgram& program, Placement placement,
                                std::vector<size_t>& where) {
    const std::set<size_t> before = qubits_of(split.before);
    // Only X on logical 0 comes before the barrier, so its gates must sit on a single physical
    // qubit.
    if (before.size() != 1) {
        return testing::AssertionFailure()
               << "the gates before the barrier act on " << before.size() << " qubits";
    }
    where = {*before.begin()};
    std::set<size_t> after = qubits_of(split.after);
    // Removing logical 0's qubit leaves logical 1's qubit, or nothing in the one-qubit program.
    after.erase(where[0]);
    if (after.size() != (program.one_qubit ? 0U : 1U)) {
        return testing::AssertionFailure() << "the gates after the barrier act on other qubits";
    }
    if (!after.empty()) {
        where.push_back(*after.begin());
    }
    for (size_t q = 0; q < where.size(); ++q) {
        // Without edges the qubits stay in place, and with a mapping logical q goes to 3 - q. With
        // edges alone the router chooses, so no position is required.
        const size_t expected = placement == Placement::edges_and_mapping ? 3 - q : q;
        if (placement != Placement::edges && where[q] != expected) {
            return testing::AssertionFailure() << "logical qubit " << q << " on " << where[q];
        }
    }
    const std::vector<size_t> barrier = split.barrier.qubits();
    const std::set<size_t> barrier_set(barrier.begin(), barrier.end());
    // The barrier must keep its width, with no qubit listed twice.
    if (barrier_set.size() != program.width || barrier.size() != program.width) {
        return testing::AssertionFailure() << "a barrier of " << barrier.size() << " qubits";
    }
    for (size_t q = 0; q < program.width; ++q) {
        size_t expected = q;
        if (placement == Placement::edges_and_mapping) {
            expected = 3 - q;
        } else if (placement == Placement::edges) {
            // With edges alone, only barrier qubits whose placement is known from the gates are
            // checked; for example, width 4 checks logical 0 and 1 only.
            if (q >= where.size()) {
                continue;
            }
            expected = where[q];
        }
        if (barrier_set.count(expected) == 0) {
            return testing::AssertionFailure() << "the barrier misses logical qubit " << q;
        }
    }
    return testing::AssertionSuccess();
}

Edges edges_for(Placement placement) { return placement == Placement::no_edges ? Edges{} : line; }

Mapping mapping_for(Placement placement, const BarrierProgram& program) {
    return placement == Placement::edges_and_mapping ? program.mapping() : Mapping{};
}

// The result split at its one barrier, and where logical qubits 0 and 1 ended up.
testing::AssertionResult barrier_kept(const std::vector<QGate>& gates, const BarrierProgram& program,
                                      Placement placement, Split& split, std::vector<size_t>& where) {
    if (testing::AssertionResult found = split_at_barrier(gates, split); !found) {
        return found;
    }
    return placed(split, program, placement, where);
}

// Every level, placement and barrier program, each under its own trace.
template <typename Check>
void for_every_case(const std::vector<Placement>& placements, Check check) {
    // Every case runs at levels 0, 1 and 2.
    for (const int level : {0, 1, 2}) {
        for (const Placement placement : placements) {
            for (const BarrierProgram& program : barrier_programs()) {
                SCOPED_TRACE(testing::Message()
                             << "level " << level << ", " << name_of(placement) << ", width " << program.width
                             << (program.one_qubit ? " (one qubit)" : ""));
                check(level, placement, program);
            }
        }
    }
}

const std::vector<Placement> every_placement = {Placement::no_edges, Placement::edges,
                                                Placement::edges_and_mapping};

TEST(TranspilerBarriers, ProgramEntryKeepsBarriersAtEveryLevel) {
    for_every_case(every_placement, [](int level, Placement placement, const BarrierProgram& program) {
        for (const std::vector<std::string>& basis :
             {std::vector<std::string>{}, std::vector<std::string>{"U3", "CZ"}}) {
            SCOPED_TRACE(testing::Message() << "basis of " << basis.size());
            Transpiler transpiler;
            const QProg result = transpiler.transpile(program.program(), edges_for(placement),
                                                      mapping_for(placement, program), level, basis);
            const std::vector<QGate> gates = result.gate_operations(false);
            Split split;
            std::vector<size_t> where;
            ASSERT_TRUE(barrier_kept(gates, program, placement, split, where));
            const size_t n = register_size(gates);
            // The part before the barrier must still equal X on logical 0's physical qubit, up to
            // global phase.
            EXPECT_TRUE(same_up_to_phase(unitary_of(split.before, n), unitary_of({X(where[0])}, n)));
            std::vector<QGate> after = {X(where[0])};
            if (!program.one_qubit) {
                after.push_back(CNOT(where[0], where[1]));
            }
            EXPECT_TRUE(same_up_to_phase(unitary_of(split.after, n), unitary_of(after, n)));
            // With a basis given, only U3, CZ and the barrier itself may remain in the output.
            if (!basis.empty()) {
                for (const QGate& gate : gates) {
                    const GateType type = gate.gate_type();
                    EXPECT_TRUE(type == GateType::U3 || type == GateType::CZ || type == GateType::BARRIER)
                        << gate.name();
                }
            }
        }
    });
}

TEST(TranspilerBarriers, ChipEntryKeepsBarriersAtEveryLevel) {
    for_every_case(every_placement, [](int level, Placement placement, const BarrierProgram& program) {
        ChipBackend backend;
        backend.edges = edges_for(placement);
        // The backend's basis is {"RPhi", "CZ"}, so each X becomes a pulse that need not be an
        // exact X.
        backend.basic_gates = {"RPhi", "CZ"};
        Transpiler transpiler;
        const QProg result =
            transpiler.transpile(program.program(), backend, mapping_for(placement, program), level);
        const std::vector<QGate> gates = result.gate_operations(false);
        Split split;
        std::vector<size_t> where;
        ASSERT_TRUE(barrier_kept(gates, program, placement, split, where));
        // Pulses about moving frames: the gates before the barrier are X up to Z rotations, so their
        // product has nothing on its diagonal.
        const size_t n = register_size(gates);
        // A matrix with no weight on its diagonal swaps 0 and 1 on its qubit, which is all that
        // can be required of an X up to Z frames.
        EXPECT_LT(unitary_of(split.before, n).diagonal().norm(), 1e-9);
        std::vector<QGate> expected;
        if (!program.one_qubit) {
            expected.push_back(CNOT(where[0], where[1]));
        }
        // The two X gates multiply to the identity, so the whole output must match just the CNOT,
        // or nothing in the one-qubit program.
        EXPECT_TRUE(same_up_to_frames(unitary_of(gates, n), unitary_of(expected, n), n));
    });
}

// The run through a caller's pass list, without translation, and the decomposition into a basis.
TEST(TranspilerBarriers, PassListAndDecompositionKeepBarriers) {
    // This uses only the no_edges and edges placements.
    for_every_case({Placement::no_edges, Placement::edges}, [](int level, Placement placement,
                                                               const BarrierProgram& program) {
        Transpiler transpiler;
        const QProg result =
            transpiler.transpile(program.program(), edges_for(placement), "default", "default", "default",
                                 "default", "default", "default", level, std::vector<GateType>{});
        Split split;
        std::vector<size_t> where;
        EXPECT_TRUE(barrier_kept(result.gate_operations(false), program, placement, split, where));
    });
    for (const BarrierProgram& program : barrier_programs()) {
        // Decomposition does no placement, so the logical qubits must stay on their own indices,
        // as for no_edges.
        const QProg decomposed = decompose(program.program(), {"U3", "CZ"});
        Split split;
        std::vector<size_t> where;
        EXPECT_TRUE(
            barrier_kept(decomposed.gate_operations(false), program, Placement::no_edges, split, where))
            << "width " << program.width;
    }
}

}  // namespace
