// The adjoint engine's windows against a dense reference: the stages a plan makes, run tile by tile, must
// give the state that applying the gates one by one gives, and the overlaps taken on the way must be those
// of the dense states at the same point, whatever the window and tile sizes (small ones here, so that a
// six-qubit circuit spreads over many windows, tiles and outside controls).

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/Variational/AdjointKernels.h"
#include "Core/Variational/SweepPlan.h"
#include "Support/DenseReference.h"
#include "Support/RandomStates.h"

namespace {

using namespace Vantor3;
using adjoint_sweep::OverlapPoint;
using adjoint_sweep::PlannedOperation;
using adjoint_sweep::SweepOperation;
using adjoint_sweep::TileStep;
using adjoint_sweep::Window;
using test_support::Mat;
using test_support::Vec;

// Six qubits give 64 amplitudes: small enough for dense reference matrices, and wide enough for
// the small windows and tiles in shapes to split the state.
constexpr size_t qubits = 6;

struct Shape {
    // Passed to plan_stages as the window capacity.
    size_t capacity;
    // Passed to plan_stages as the tile size in qubits; the largest value, 12, exceeds the six
    // qubits.
    size_t tile_qubits;
};

// Window and tile sizes from one target per window (a window per gate at most) to the whole state.
const Shape shapes[] = {{1, 1}, {1, 3}, {2, 3}, {3, 5}, {8, 12}};

// Distinct qubits drawn at random.
std::vector<size_t> distinct_qubits(std::mt19937_64& rng, size_t count) {
    // Shuffling all six qubits and keeping the first count gives distinct ones, so count must not
    // exceed six.
    std::vector<size_t> all = test_support::all_qubits(qubits);
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(count);
    return all;
}

// Gates of every shape the tiles carry: one-qubit runs that fuse, controls inside and outside a window,
// two-target kinds that reduce to a controlled pair and some that do not, three targets, daggers, waits.
std::vector<QGate> random_gates(std::mt19937_64& rng, size_t count) {
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<QGate> gates;
    // Some cases push two gates, so the list can end one gate longer than count.
    while (gates.size() < count) {
        // Four qubits cover the widest case, the CP with an extra control on q[3].
        const std::vector<size_t> q = distinct_qubits(rng, 4);
        switch (kind(rng)) {
            // RY then RZ on one qubit, a run the plan can fuse.
            case 0:
                gates.push_back(RY(q[0], angle(rng)));
                gates.push_back(RZ(q[0], angle(rng)));
                break;
            case 1:
                // RX with two controls.
                gates.push_back(RX(q[0], angle(rng)).control({q[1], q[2]}));
                break;
            case 2:
                gates.push_back(CNOT(q[0], q[1]));
                break;
            case 3:
                // CZ with one more control, three qubits in all.
                gates.push_back(CZ(q[0], q[1]).control({q[2]}));
                break;
            case 4:
                gates.push_back(SWAP(q[0], q[1]));
                break;
            case 5:
                gates.push_back(ISWAP(q[0], q[1]).dagger());
                break;
            case 6:
                gates.push_back(U3(q[0], angle(rng), angle(rng), angle(rng)).dagger());
                break;
            case 7:
                // TOFFOLI given as three targets with no controls.
                gates.push_back(QGate(GateType::TOFFOLI, {q[0], q[1], q[2]}, {}));
                break;
            case 8:
                gates.push_back(H(q[0]));
                // The barrier exercises waits, which produce no operation.
                gates.push_back(BARRIER({q[0], q[1]}));
                break;
            default:
                gates.push_back(CP(q[0], q[1], angle(rng)).control({q[3]}));
                break;
        }
    }
    return gates;
}

// Runs each window over ket, and over bra when it is not null, writing overlaps by slot; every
// stage must be a Window, because std::get throws std::bad_variant_access on a machine gate.
Vec run(const std::vector<adjoint_sweep::Stage>& stages, adjoint_kernels::StateVector& ket,
        adjoint_kernels::StateVector* bra, std::vector<std::complex<double>>& overlaps) {
    for (const adjoint_sweep::Stage& stage : stages) {
        adjoint_kernels::run_window(std::get<Window>(stage), ket, bra, overlaps);
    }
    // The result is copied out of the kernel's state into a dense vector.
    return Eigen::Map<const Vec>(ket.data(), static_cast<Eigen::Index>(ket.size()));
}

std::vector<PlannedOperation> operations_of(const std::vector<QGate>& gates) {
    std::vector<PlannedOperation> operations;
    for (const QGate& gate : gates) {
        // Starting from true lets the expectation check that tile_operation clears the flag for
        // every gate here.
        bool needs_machine = true;
        const std::optional<SweepOperation> operation = adjoint_sweep::tile_operation(gate, false, qubits, needs_machine);
        EXPECT_FALSE(needs_machine) << gate_traits(gate.gate_type()).name;
        // Gates with no operation, such as barriers, are dropped, so operation indices can differ
        // from gate indices.
        if (operation) operations.emplace_back(*operation);
    }
    return operations;
}

TEST(AdjointSweepPlan, StagesApplyTheGatesInOrder) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        std::mt19937_64 rng(seed);
        const std::vector<QGate> gates = random_gates(rng, 30);
        const Vec start = test_support::random_state(qubits, rng);
        // Reference result: the gates applied one by one to the dense state.
        const Vec expected = test_support::apply(gates, test_support::all_qubits(qubits), start);
        for (const Shape& shape : shapes) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", window of " + std::to_string(shape.capacity) +
                         ", tile of " + std::to_string(shape.tile_qubits));
            // Each shape starts from its own copy of start, because run changes the state in
            // place.
            adjoint_kernels::StateVector state(start.data(), start.data() + start.size());
            std::vector<std::complex<double>> no_overlaps;
            // With no bra and no overlaps, only the ket is evolved.
            const Vec result = run(adjoint_sweep::plan_stages(operations_of(gates), qubits, shape.capacity,
                                                              shape.tile_qubits),
                                   state, nullptr, no_overlaps);
            EXPECT_LT((result - expected).norm(), 1e-12);
        }
    }
}

// <bra| (controls all 1) letter(target) |ket> on dense states.
std::complex<double> dense_overlap(const Vec& bra, const Vec& ket, const OverlapPoint& point) {
    // Builds X, Y or Z on the target, then multiplies in each control's projector onto |1>. The
    // projectors act on other qubits, so the order of the product does not change the operator.
    Mat op = test_support::on_qubit(test_support::pauli(point.letter == GateType::X   ? 'X'
                                                        : point.letter == GateType::Y ? 'Y'
                                                                                      : 'Z'),
                                    point.target, qubits);
    for (size_t c : point.controls) op = test_support::on_qubit(test_support::proj1(), c, qubits) * op;
    // Eigen's dot conjugates bra, giving <bra|op|ket>.
    return bra.dot(op * ket);
}

TEST(AdjointSweepPlan, OverlapsAreThoseOfTheDenseStatesAtTheirGate) {
    const GateType letters[] = {GateType::X, GateType::Y, GateType::Z};
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        std::mt19937_64 rng(seed);
        const std::vector<QGate> gates = random_gates(rng, 30);
        std::vector<PlannedOperation> operations = operations_of(gates);
        // An overlap before every third operation, on qubits and controls of its own.
        std::vector<std::optional<OverlapPoint>> points(operations.size());
        size_t slots = 0;
        // Operations 0, 3, 6 and so on get overlap slots 0, 1, 2 and so on, in order.
        for (size_t i = 0; i < operations.size(); i += 3) {
            const std::vector<size_t> q = distinct_qubits(rng, 3);
            // Letters cycle through X, Y and Z over the slots; odd slots also get two controls,
            // given in ascending order.
            OverlapPoint point{letters[slots % 3], q[0], {}, slots};
            if (slots % 2 == 1) point.controls = {std::min(q[1], q[2]), std::max(q[1], q[2])};
            // The overlap travels with the planned operation, and points keeps a copy by operation
            // index for the dense sweep.
            std::get<SweepOperation>(operations[i]).overlap = point;
            points[i] = point;
            ++slots;
        }
        // The dense sweep: each overlap on the states the operations before it made.
        Vec ket = test_support::random_state(qubits, rng);
        Vec bra = test_support::random_state(qubits, rng);
        const Vec ket_start = ket;
        const Vec bra_start = bra;
        std::vector<std::complex<double>> expected(slots);
        // op counts only the gates that acts_on_state accepts; indexing points by it takes these
        // to be exactly the gates that operations_of keeps.
        size_t op = 0;
        for (const QGate& gate : gates) {
            if (acts_on_state(gate.gate_type())) {
                // The overlap is taken before its operation's gate is applied.
                if (points[op]) expected[points[op]->slot] = dense_overlap(bra, ket, *points[op]);
                ++op;
            }
            const Mat g = test_support::gate_operator(gate, test_support::all_qubits(qubits));
            // bra goes through the same gates as ket, so each overlap sees both states at the same
            // point.
            ket = g * ket;
            bra = g * bra;
        }
        for (const Shape& shape : shapes) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", window of " + std::to_string(shape.capacity) +
                         ", tile of " + std::to_string(shape.tile_qubits));
            adjoint_kernels::StateVector ket_state(ket_start.data(), ket_start.data() + ket_start.size());
            adjoint_kernels::StateVector bra_state(bra_start.data(), bra_start.data() + bra_start.size());
            // Overlaps are stored by the slot number in each point, not by operation index.
            std::vector<std::complex<double>> overlaps(slots);
            const Vec ket_end = run(adjoint_sweep::plan_stages(operations, qubits, shape.capacity, shape.tile_qubits),
                                    ket_state, &bra_state, overlaps);
            EXPECT_LT((ket_end - ket).norm(), 1e-12);
            // The bra must also come out evolved through all the gates.
            EXPECT_LT((Eigen::Map<const Vec>(bra_state.data(), bra.size()) - bra).norm(), 1e-12);
            for (size_t k = 0; k < slots; ++k) EXPECT_LT(std::abs(overlaps[k] - expected[k]), 1e-12) << k;
        }
    }
}

// The kinds of the steps of a one-window plan over the whole state.
std::vector<TileStep::Kind> step_kinds(const std::vector<PlannedOperation>& operations) {
    // A window capacity of 8 and a 12-qubit tile hold the whole six-qubit state, so exactly one
    // window is expected.
    const std::vector<adjoint_sweep::Stage> stages = adjoint_sweep::plan_stages(operations, qubits, 8, 12);
    EXPECT_EQ(stages.size(), 1U);
    std::vector<TileStep::Kind> kinds;
    for (const TileStep& step : std::get<Window>(stages.at(0)).steps) kinds.push_back(step.kind);
    return kinds;
}

TEST(AdjointSweepPlan, OneQubitRunsFuseBetweenOverlapsAndControlledPairsStayPairs) {
    using Kind = TileStep::Kind;
    struct Case {
        std::string name;
        std::vector<QGate> gates;
        std::vector<Kind> kinds;
    };
    // In the CNOT case, RY and RZ cannot fuse across a gate on their qubit: the CNOT becomes an
    // exchange step and the lone RZ a diagonal one.
    const std::vector<Case> cases = {
        {"RY then RZ on a qubit: one matrix", {RY(0, 0.3), RZ(0, 0.2)}, {Kind::one_qubit}},
        {"a gate on another qubit between them", {RY(0, 0.3), RY(1, 0.1), RZ(0, 0.2)},
         {Kind::one_qubit, Kind::one_qubit}},
        {"a CNOT on the qubit between them", {RY(0, 0.3), CNOT(1, 0), RZ(0, 0.2)},
         {Kind::one_qubit, Kind::exchange, Kind::diagonal}},
        {"two phases: diagonal", {RZ(2, 0.3), T(2)}, {Kind::diagonal}},
        {"CZ and controlled phases: a controlled diagonal", {CZ(0, 1), CP(2, 3, 0.4)}, {Kind::diagonal, Kind::diagonal}},
        {"SWAP and ISWAP keep their matrix", {SWAP(0, 1), ISWAP(2, 3)}, {Kind::many_qubit, Kind::many_qubit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step_kinds(operations_of(c.gates)), c.kinds);
    }
    // An overlap splits a run: the rotation after it is undone in the overlap's own walk.
    std::vector<PlannedOperation> operations = operations_of({RZ(0, 0.2), RY(0, 0.3)});
    // The overlap is set on the second operation, the RY, while the RZ before it stays a diagonal
    // step.
    std::get<SweepOperation>(operations[1]).overlap = OverlapPoint{GateType::Y, 0, {}, 0};
    EXPECT_EQ(step_kinds(operations), (std::vector<Kind>{Kind::diagonal, Kind::overlap_then_rotate}));
}

TEST(AdjointSweepPlan, WaitsVanishAndGatesTheTilesCannotCarryGoToTheMachine) {
    bool needs_machine = true;
    // A barrier produces no operation and does not need the machine.
    EXPECT_FALSE(adjoint_sweep::tile_operation(BARRIER({0, 1}), false, qubits, needs_machine));
    EXPECT_FALSE(needs_machine);
    // I, IDLE and ECHO are likewise dropped without the machine.
    for (const QGate& gate : {I(0), IDLE(2, 3), ECHO(1, 0.5)}) {
        EXPECT_FALSE(adjoint_sweep::tile_operation(gate, false, qubits, needs_machine));
        EXPECT_FALSE(needs_machine) << gate_traits(gate.gate_type()).name;
    }
    // A control or target at index qubits lies outside the six-qubit state, and P0 is a kind the
    // tiles cannot carry; each yields no operation but sets needs_machine.
    for (const QGate& gate : {X(0).control({qubits}), X(qubits), QGate(GateType::P0, {1}, {})}) {
        EXPECT_FALSE(adjoint_sweep::tile_operation(gate, false, qubits, needs_machine));
        EXPECT_TRUE(needs_machine) << gate_traits(gate.gate_type()).name;
    }
    // A machine gate keeps its place: nothing after it joins the window before it.
    std::vector<PlannedOperation> operations = operations_of({RY(0, 0.1)});
    // The P0 gate is added directly as a machine operation, between two rotations on different
    // qubits.
    operations.emplace_back(QGate(GateType::P0, {1}, {}));
    const std::vector<PlannedOperation> after = operations_of({RY(2, 0.2)});
    operations.push_back(after[0]);
    const std::vector<adjoint_sweep::Stage> stages = adjoint_sweep::plan_stages(operations, qubits, 8, 12);
    // Window, machine gate, window: RY(2, 0.2) gets a window of its own after the machine gate,
    // even though it shares no qubit with RY(0, 0.1).
    ASSERT_EQ(stages.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<QGate>(stages[1]));
}

}  // namespace
