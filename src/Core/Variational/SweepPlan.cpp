/*
 * Turns circuit gates into tile operations and groups those operations into windows that the
 * adjoint engine runs as single passes. tile_operation checks that a gate's kind and qubits suit
 * the tiles, flattens its matrix (adjointed when asked) row-major, and rewrites a two-target
 * matrix that is the identity where one target is 0 as a controlled one-qubit matrix. plan_stages
 * then scans the operations in order and pulls into each window the later operations that share no
 * qubit with anything left behind. It hands those members to WindowBuilder, which renumbers qubits
 * to local indices, fuses an overlap with the matching rotation after it, and multiplies
 * consecutive uncontrolled one-qubit matrices on a qubit into one step.
 */
#include "SweepPlan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3::adjoint_sweep {

namespace {

std::uint64_t qubit_mask(const std::vector<size_t>& qubits) {
    std::uint64_t mask = 0;
    // Repeated qubits set the same bit, which tiles_carry relies on to spot repeated targets.
    for (size_t q : qubits) mask |= std::uint64_t{1} << q;
    return mask;
}

// Whether the tiles apply the gate as the machine would: a unitary or oracle kind on as many distinct
// targets as it has, none of them a control, every qubit inside the state.
bool tiles_carry(const QGate& gate, const std::vector<size_t>& targets, const std::vector<size_t>& controls,
                 size_t qubit_count) {
    const GateTraits& traits = gate_traits(gate.gate_type());
    const bool kind_fits = (traits.role == GateRole::unitary || traits.role == GateRole::oracle) &&
                           traits.kernel != GateKernel::unsupported &&
                           (traits.targets == targets.size() || traits.targets == any_count);
    // At most 63 qubits keeps every in-range qubit a valid shift of a 64-bit mask and an index
    // into WindowBuilder's 64-entry local table; an empty target list is refused.
    if (!kind_fits || targets.empty() || qubit_count > 63) return false;
    const std::uint64_t target_mask = qubit_mask(targets);
    const auto inside = [qubit_count](size_t q) { return q < qubit_count; };
    // Repeated targets collapse in the mask, so a popcount below the target count means a repeat:
    // targets {2, 2} give mask 0b100, popcount 1 against size 2.
    return std::popcount(target_mask) == static_cast<int>(targets.size()) &&
           (target_mask & qubit_mask(controls)) == 0 && std::all_of(targets.begin(), targets.end(), inside) &&
           std::all_of(controls.begin(), controls.end(), inside);
}

// Both matrices are 2x2 row-major {m00, m01, m10, m11}; the result is later times earlier, the
// single matrix for applying earlier first and then later.
std::vector<Amplitude> product_2x2(const std::vector<Amplitude>& later, const std::vector<Amplitude>& earlier) {
    return {later[0] * earlier[0] + later[1] * earlier[2], later[0] * earlier[1] + later[1] * earlier[3],
            later[2] * earlier[0] + later[3] * earlier[2], later[2] * earlier[1] + later[3] * earlier[3]};
}

// Exact comparisons pick the cheapest kind: any matrix with zero off-diagonals, the identity
// included, is diagonal, and only the exact pattern {0, 1, 1, 0} is an exchange.
TileStep::Kind one_qubit_kind(const std::vector<Amplitude>& m) {
    if (m[1] == 0.0 && m[2] == 0.0) return TileStep::Kind::diagonal;
    if (m[0] == 0.0 && m[3] == 0.0 && m[1] == 1.0 && m[2] == 1.0) return TileStep::Kind::exchange;
    return TileStep::Kind::one_qubit;
}

bool is_one_qubit_kind(TileStep::Kind kind) {
    return kind == TileStep::Kind::diagonal || kind == TileStep::Kind::exchange ||
           kind == TileStep::Kind::one_qubit;
}

// Whether m is exp(-i angle letter / 2) = c I - i s letter for some c and s, read off m and returned in
// them; the check is exact, so a matrix of any other form keeps its own step.
bool is_letter_rotation(GateType letter, const std::vector<Amplitude>& m, double& c, double& s) {
    const Amplitude i(0.0, 1.0);
    c = m[0].real();
    std::vector<Amplitude> expected;
    // c is always the real part of m0; s is read where the letter puts it: m1 = -i s for X, m2 = s
    // for Y (as -i s Y = [[0, -s], [s, 0]]), and m0 = c - i s for any other letter, which is taken
    // as Z.
    switch (letter) {
        case GateType::X:
            s = -m[1].imag();
            expected = {c, -i * s, -i * s, c};
            break;
        case GateType::Y:
            s = m[2].real();
            expected = {c, -s, s, c};
            break;
        default:
            s = -m[0].imag();
            expected = {Amplitude(c, -s), 0.0, 0.0, Amplitude(c, s)};
            break;
    }
    return m == expected;
}

// Builds one Window from operations given in circuit order: the qubits of window_qubits get local
// indices in ascending order, and m_last_step holds, per window qubit, the index of the last step
// that touched it, so that a new one-qubit matrix can be folded into that step.
class WindowBuilder {
  public:
    WindowBuilder(std::uint64_t window_qubits, size_t qubit_count) : m_last_step(qubit_count, no_step) {
        for (size_t q = 0; q < qubit_count; ++q) {
            if ((window_qubits >> q) & 1U) {
                m_local[q] = m_window.qubits.size();
                m_window.qubits.push_back(q);
            }
        }
        m_window_mask = window_qubits;
    }

    void add(const SweepOperation& operation) {
        double c = 0.0;
        double s = 0.0;
        // Fusion needs the matrix to act on exactly the overlap's target under the same controls
        // and to be an exact rotation about the overlap's letter; the overlap and the rotation
        // then share one walk over the pairs.
        if (operation.overlap && operation.targets.size() == 1 && operation.matrix.size() == 4 &&
            operation.targets[0] == operation.overlap->target && operation.controls == operation.overlap->controls &&
            is_letter_rotation(operation.overlap->letter, operation.matrix, c, s)) {
            TileStep step = overlap_step(*operation.overlap, TileStep::Kind::overlap_then_rotate);
            step.cos_half = c;
            step.sin_half = s;
            push(std::move(step), matrix_qubits(operation));
            return;
        }
        // Otherwise the overlap gets its own step ahead of the matrix, so it reads the state
        // before the matrix changes it.
        if (operation.overlap) {
            push(overlap_step(*operation.overlap, TileStep::Kind::overlap), overlap_qubits(*operation.overlap));
        }
        if (!operation.matrix.empty()) add_matrix(operation);
    }

    Window take() { return std::move(m_window); }

  private:
    static constexpr size_t no_step = static_cast<size_t>(-1);

    // Controls on window qubits become bits of their local indices; controls outside the window
    // stay as global qubit bits, which a tile matches against its base index.
    TileStep controlled_step(TileStep::Kind kind, const std::vector<size_t>& controls) const {
        TileStep step{};
        step.kind = kind;
        for (size_t c : controls) {
            if ((m_window_mask >> c) & 1U) {
                step.local_controls |= std::uint64_t{1} << m_local.at(c);
            } else {
                step.outside_controls |= std::uint64_t{1} << c;
            }
        }
        return step;
    }

    void push(TileStep step, const std::vector<size_t>& touched) {
        for (size_t q : touched) {
            // Only window qubits are recorded: a merge looks up only a target, and every target
            // lies in the window.
            if ((m_window_mask >> q) & 1U) m_last_step[q] = m_window.steps.size();
        }
        m_window.steps.push_back(std::move(step));
    }

    // The qubits of the matrix alone: a one-qubit matrix may later join the step only through its own qubit.
    static std::vector<size_t> matrix_qubits(const SweepOperation& operation) {
        std::vector<size_t> touched = operation.controls;
        touched.insert(touched.end(), operation.targets.begin(), operation.targets.end());
        return touched;
    }

    static std::vector<size_t> overlap_qubits(const OverlapPoint& overlap) {
        std::vector<size_t> touched = overlap.controls;
        touched.push_back(overlap.target);
        return touched;
    }

    TileStep overlap_step(const OverlapPoint& overlap, TileStep::Kind kind) const {
        TileStep step = controlled_step(kind, overlap.controls);
        step.target = m_local.at(overlap.target);
        step.letter = overlap.letter;
        step.slot = overlap.slot;
        return step;
    }

    void add_matrix(const SweepOperation& operation) {
        const std::vector<size_t> touched = matrix_qubits(operation);
        if (operation.targets.size() == 1) {
            const size_t q = operation.targets[0];
            // Nothing since the last step on q touched q: the two one-qubit matrices act as their product.
            if (operation.controls.empty() && m_last_step[q] != no_step) {
                TileStep& last = m_window.steps[m_last_step[q]];
                if (is_one_qubit_kind(last.kind) && last.local_controls == 0 && last.outside_controls == 0) {
                    // The new matrix comes after the old one, so it is the left factor; the kind
                    // is chosen again, e.g. X followed by X gives the identity, which becomes a
                    // diagonal step.
                    last.matrix = product_2x2(operation.matrix, last.matrix);
                    last.kind = one_qubit_kind(last.matrix);
                    return;
                }
            }
            TileStep step = controlled_step(one_qubit_kind(operation.matrix), operation.controls);
            step.target = m_local.at(q);
            step.matrix = operation.matrix;
            push(std::move(step), touched);
            return;
        }
        // Targets arrive sorted, so local_targets follow the matrix's bit order; controls outside
        // the window live only in the outside_controls mask.
        TileStep step = controlled_step(TileStep::Kind::many_qubit, operation.controls);
        for (size_t t : operation.targets) step.local_targets.push_back(m_local.at(t));
        for (size_t c : operation.controls) {
            if ((m_window_mask >> c) & 1U) step.local_control_list.push_back(m_local.at(c));
        }
        step.matrix = operation.matrix;
        push(std::move(step), touched);
    }

    Window m_window;
    std::uint64_t m_window_mask = 0;
    std::vector<size_t> m_last_step;
    // The local index of each window qubit.
    std::array<size_t, 64> m_local{};
};

// A two-target matrix that is the identity wherever one target is 0 is a one-qubit matrix on the other
// target under one more control (CNOT, CZ, the controlled rotations): the tiles apply it to the pairs
// alone instead of multiplying out the 4x4 matrix.
void as_controlled_one_qubit(SweepOperation& operation) {
    if (operation.targets.size() != 2) return;
    const std::vector<Amplitude>& m = operation.matrix;
    // Each target is tried as the control, the smaller one (bit 0) first, so a matrix that passes
    // both ways, such as diag(1, 1, 1, -1), is read as controlled on the smaller target.
    for (size_t control_bit = 0; control_bit < 2; ++control_bit) {
        const size_t control = size_t{1} << control_bit;
        bool identity_where_clear = true;
        for (size_t row = 0; row < 4 && identity_where_clear; ++row) {
            for (size_t column = 0; column < 4; ++column) {
                // Only the block where both row and column have the control bit set is free;
                // everything else must be exactly the identity, which also means zero coupling
                // between the control-clear and control-set halves.
                if ((row & control) != 0 && (column & control) != 0) continue;
                if (m[row * 4 + column] != (row == column ? Amplitude(1.0) : Amplitude(0.0))) {
                    identity_where_clear = false;
                    break;
                }
            }
        }
        if (!identity_where_clear) continue;
        // Rows and columns `control` and 3 hold the other target at 0 and 1 with the control set.
        const std::vector<Amplitude> block = {m[control * 4 + control], m[control * 4 + 3], m[3 * 4 + control],
                                              m[3 * 4 + 3]};
        // Example: targets a < b and rows {1,0,0,0}, {0,0,0,1}, {0,0,1,0}, {0,1,0,0} pass for bit
        // 0; the block {m11, m13, m31, m33} is {0, 1, 1, 0}, so the operation becomes X on b with
        // a added to the controls.
        operation.controls.push_back(operation.targets[control_bit]);
        // The new control is never already among the controls, since tiles_carry refuses a target
        // that is also a control; sorting keeps them ascending.
        std::sort(operation.controls.begin(), operation.controls.end());
        operation.targets = {operation.targets[1 - control_bit]};
        operation.matrix = block;
        return;
    }
}

}  // namespace

std::optional<SweepOperation> tile_operation(const QGate& gate, bool inverse, size_t qubit_count,
                                             bool& needs_machine) {
    // Set first so that every early return leaves a defined flag.
    needs_machine = false;
    if (!acts_on_state(gate.gate_type())) return std::nullopt;
    std::vector<size_t> targets = gate.target_qubits();
    std::vector<size_t> controls = gate.control_qubits();
    std::sort(targets.begin(), targets.end());
    std::sort(controls.begin(), controls.end());
    // Repeated controls are dropped so that masks and control lists count each qubit once.
    controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    if (!tiles_carry(gate, targets, controls, qubit_count)) {
        needs_machine = true;
        return std::nullopt;
    }
    // Kinds with the skip kernel pass the checks but yield no operation and need no machine.
    if (gate_traits(gate.gate_type()).kernel == GateKernel::skip) return std::nullopt;
    GateMatrix matrix = gate.matrix_expanded();
    // The adjoint is taken when exactly one of dagger and inverse holds: a dagger gate asked for
    // its inverse applies its plain matrix.
    if (gate.is_dagger() != inverse) matrix = matrix.adjoint().eval();
    const auto dimension = static_cast<Eigen::Index>(size_t{1} << targets.size());
    // A matrix of any size other than 2^targets square, e.g. 2x2 for a two-target gate, is left to
    // the machine.
    if (matrix.rows() != dimension || matrix.cols() != dimension) {
        needs_machine = true;
        return std::nullopt;
    }
    SweepOperation operation{std::move(targets), std::move(controls), {}, std::nullopt};
    operation.matrix.reserve(static_cast<size_t>(dimension * dimension));
    // Row-major, the layout that as_controlled_one_qubit and the tile steps index as row *
    // dimension + column.
    for (Eigen::Index row = 0; row < dimension; ++row) {
        for (Eigen::Index column = 0; column < dimension; ++column) operation.matrix.push_back(matrix(row, column));
    }
    as_controlled_one_qubit(operation);
    return operation;
}

std::vector<Stage> plan_stages(const std::vector<PlannedOperation>& operations, size_t qubit_count,
                               size_t capacity, size_t tile_qubits) {
    // The shift would overflow at 64 qubits, so that case takes every bit.
    const std::uint64_t all_qubits =
        qubit_count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << qubit_count) - 1;
    std::vector<Stage> stages;
    std::vector<bool> done(operations.size(), false);
    // Each pass starts at the first operation no earlier window took; a machine gate there becomes
    // its own stage in place.
    for (size_t first = 0; first < operations.size(); ++first) {
        if (done[first]) continue;
        if (const QGate* gate = std::get_if<QGate>(&operations[first])) {
            stages.emplace_back(*gate);
            continue;
        }
        std::uint64_t window_targets = 0;
        std::uint64_t deferred = 0;
        std::vector<size_t> members;
        // The scan stops once every qubit is deferred, since no later operation could join.
        for (size_t i = first; i < operations.size() && (deferred & all_qubits) != all_qubits; ++i) {
            if (done[i]) continue;
            const SweepOperation* operation = std::get_if<SweepOperation>(&operations[i]);
            if (operation == nullptr) {
                // The machine's gates keep their place: nothing passes them.
                deferred = all_qubits;
                break;
            }
            // An overlap's target must lie in the window like the targets; its controls order it like
            // the gate's.
            std::uint64_t targets = qubit_mask(operation->targets);
            std::uint64_t touched = targets | qubit_mask(operation->controls);
            if (operation->overlap) {
                targets |= std::uint64_t{1} << operation->overlap->target;
                touched |= targets | qubit_mask(operation->overlap->controls);
            }
            // An operation sharing a qubit with one left behind stays behind too, and its qubits
            // join deferred so later operations on them keep their order with it.
            if ((touched & deferred) != 0) {
                deferred |= touched;
                continue;
            }
            const std::uint64_t grown = window_targets | targets;
            // The first member always joins, even past capacity, so each pass takes at least the
            // operation at first and the outer loop advances. With capacity 8 and targets 0..7, an
            // operation on qubit 8 would make 9, so it is deferred with its controls.
            if (members.empty() || static_cast<size_t>(std::popcount(grown)) <= capacity) {
                window_targets = grown;
                members.push_back(i);
                done[i] = true;
            } else {
                deferred |= touched;
            }
        }
        // The lowest other qubits fill the tile, so that it reads the state in contiguous runs.
        std::uint64_t tile = window_targets;
        // Example: targets {3, 9}, tile_qubits 12 and 20 qubits: 0, 1, 2, 4..8, 10 and 11 are
        // added, giving tile {0..11}. With fewer qubits than tile_qubits the tile is the whole
        // state; targets already past tile_qubits add nothing.
        for (size_t q = 0; q < qubit_count && static_cast<size_t>(std::popcount(tile)) < tile_qubits; ++q) {
            tile |= std::uint64_t{1} << q;
        }
        WindowBuilder builder(tile, qubit_count);
        for (size_t i : members) builder.add(std::get<SweepOperation>(operations[i]));
        stages.emplace_back(builder.take());
    }
    return stages;
}

}  // namespace Vantor3::adjoint_sweep
