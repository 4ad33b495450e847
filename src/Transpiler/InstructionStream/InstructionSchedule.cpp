/*
 * Lays a list of native operations out in numbered time layers so they can be written as an
 * instruction stream. A Scheduler takes the operations in order. Measurements are checked and
 * listed apart from the layers, and BARRIER aligns the clocks of its qubits. Every other gate is
 * checked by check_writable and placed in a layer chosen from per-qubit clocks, which then move
 * past it. With pair groups on, a two-qubit gate skips forward over two-qubit layers of another
 * group; otherwise it takes the later of its two clocks. Layers keep pointers to the gates, and a
 * layer's duration is the largest of its gates' durations.
 */
#include "InstructionSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "InstructionStreamErrors.h"

namespace Vantor3 {

namespace {

namespace errors = InstructionStreamErrors;

std::string kind_name(GateType type) {
    const std::string_view name = gate_traits(type).name;
    // A kind with no name in the gate traits is shown by its number, as "unknown(n)".
    return name.empty() ? "unknown(" + std::to_string(static_cast<int>(type)) + ")" : std::string(name);
}

// Kinds not listed return true; place refuses them before this check runs.
bool has_entry_shape(const QGate& gate) {
    const size_t qubits = gate.qubits_num();
    const size_t parameters = gate.parameters().size();
    switch (gate.gate_type()) {
        case GateType::RPHI:
            return qubits == 1 && parameters == 2;
        case GateType::CZ:
        case GateType::MS:
            return qubits == 2;
        case GateType::ECHO:
            // ECHO may have zero parameters or one.
            return qubits == 1 && parameters <= 1;
        case GateType::IDLE:
            return qubits == 1 && parameters == 1;
        default:
            return true;
    }
}

// The checks that keep the written text valid JSON that reads back to the same operations.
void check_writable(const QGate& gate) {
    if (!has_entry_shape(gate)) {
        throw errors::malformed_gate(kind_name(gate.gate_type()), gate.qubits(), gate.parameters().size());
    }
    const auto parameters = gate.parameters();
    // This runs before the IDLE range test, because trunc of NaN compares false both ways and
    // would slip past it.
    if (!std::all_of(parameters.begin(), parameters.end(), [](double p) { return std::isfinite(p); })) {
        throw errors::non_finite_parameter(kind_name(gate.gate_type()), gate.qubits());
    }
    if (gate.gate_type() == GateType::IDLE) {
        // Truncation is toward zero, so -0.5 gives -0 and passes, -1.5 gives -1 and fails, and 3.9
        // counts as 3.
        const double duration = std::trunc(parameters[0]);
        if (duration < 0.0 || duration > std::numeric_limits<int>::max()) {
            throw errors::idle_duration_out_of_range(parameters[0], gate.qubits());
        }
    }
    if (gate.gate_type() == GateType::MS && gate.is_dagger()) {
        throw errors::daggered_ms(gate.qubits());
    }
}

class Scheduler {
  public:
    Scheduler(const ChipBackend& backend, int qubit_offset, bool use_two_qubit_groups)
        : m_backend(backend), m_qubit_offset(qubit_offset), m_grouped(use_two_qubit_groups) {}

    void place(const QProgOperation& operation) {
        // Measurements get no layer; they are listed in program order, and each marks its qubit so
        // that any later gate on it throws.
        if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            check_qubit(measure->get_qubit());
            m_measured.insert(measure->get_qubit());
            m_schedule.measurements.emplace_back(measure->get_qubit(), measure->get_cbit().index);
        } else if (const auto* gate = std::get_if<QGate>(&operation)) {
            place(*gate);
        } else {
            throw errors::unsupported_node();
        }
    }

    // Moves the schedule out, leaving the scheduler's copy empty.
    InstructionSchedule take() { return std::move(m_schedule); }

  private:
    void place(const QGate& gate) {
        const GateType kind = gate.gate_type();
        const auto qubits = gate.qubits();
        switch (kind) {
            case GateType::BARRIER:
                // A barrier places no gate; it only moves its qubits' clocks to the latest among
                // them.
                align_clocks(qubits);
                return;
            case GateType::RPHI:
            case GateType::ECHO:
            case GateType::IDLE:
            case GateType::CZ:
            case GateType::MS:
                break;
            default:
                // The stage name depends on the mode: "scheduling" with pair groups, "layering"
                // without.
                throw errors::unsupported_gate(m_grouped ? "scheduling" : "layering", kind_name(kind),
                                               qubits);
        }
        // Shape and parameters are checked before placement, so duration_of can read IDLE's
        // parameter 0 and cast it to int.
        check_writable(gate);
        for (size_t q : qubits) {
            check_qubit(q);
            if (m_measured.count(q) != 0) {
                throw errors::gate_after_measurement(kind_name(kind), q);
            }
        }
        if (qubits.size() == 1) {
            place_one_qubit(gate, qubits[0]);
        } else if (m_grouped) {
            place_grouped(gate, std::min(qubits[0], qubits[1]), std::max(qubits[0], qubits[1]));
        } else {
            place_layered(gate, qubits[0], qubits[1]);
        }
    }

    // Every qubit is written plus the offset as a 32-bit integer.
    void check_qubit(size_t qubit) const {
        constexpr auto int32_max = std::numeric_limits<std::int32_t>::max();
        // The first test keeps qubit small enough for the cast to 64 bits to keep its value. With
        // a negative offset, a qubit above the 32-bit maximum can pass: qubit 2147483650 with
        // offset -10 is written as 2147483640.
        if (qubit > static_cast<size_t>(int32_max) * 2 ||
            static_cast<std::int64_t>(qubit) + m_qubit_offset > int32_max) {
            throw errors::qubit_out_of_range(qubit, m_qubit_offset);
        }
    }

    // operator[] creates a clock at 0 the first time a qubit is seen.
    size_t& clock(size_t qubit) { return m_clocks[qubit]; }

    void align_clocks(const std::vector<size_t>& qubits) {
        size_t latest = 0;
        for (size_t q : qubits) {
            // For example, clocks 1 and 4 both become 4; an empty list changes nothing.
            latest = std::max(latest, clock(q));
        }
        for (size_t q : qubits) {
            clock(q) = latest;
        }
    }

    int duration_of(const QGate& gate) const {
        switch (gate.gate_type()) {
            case GateType::RPHI:
                return m_backend.single_gate_duration;
            case GateType::ECHO:
                return m_backend.echo_duration;
            case GateType::IDLE:
                // check_writable has held the truncated value to 0 up to the largest int, so this
                // cast is defined.
                return static_cast<int>(gate.parameters()[0]);
            default:
                return m_backend.double_gate_duration;
        }
    }

    InstructionLayer& layer_at(size_t index, GateType kind) {
        // Only a newly made layer takes the gate's kind; an existing layer keeps its kind here.
        auto [layer, created] = m_schedule.layers.try_emplace(index);
        if (created) {
            layer->second.kind = kind;
        }
        return layer->second;
    }

    void add(InstructionLayer& layer, const QGate& gate) {
        layer.gates.push_back(&gate);
        layer.duration = std::max(layer.duration, duration_of(gate));
    }

    void place_one_qubit(const QGate& gate, size_t qubit) {
        const size_t t = clock(qubit);
        add(layer_at(t, gate.gate_type()), gate);
        // One-qubit gates join whatever layer is at their clock, two-qubit layers included.
        clock(qubit) = t + 1;
    }

    void place_layered(const QGate& gate, size_t first, size_t second) {
        // The gate goes at the later clock: clocks 2 and 5 put it in layer 5, and both clocks
        // become 6.
        const size_t t = std::max(clock(first), clock(second));
        add(layer_at(t, gate.gate_type()), gate);
        clock(first) = clock(second) = t + 1;
    }

    int group_of(size_t low, size_t high) const {
        const auto& groups = m_backend.pair_groups;
        // Pairs are looked up in both orders, and a pair not in the backend's groups gets -1.
        if (auto found = groups.find({low, high}); found != groups.end()) {
            return found->second;
        }
        if (auto found = groups.find({high, low}); found != groups.end()) {
            return found->second;
        }
        return -1;
    }

    // A two-qubit gate joins a layer of one-qubit gates, or one whose two-qubit gates share its own group.
    void place_grouped(const QGate& gate, size_t low, size_t high) {
        const int group = group_of(low, high);
        size_t t = std::max(clock(low), clock(high));
        for (auto layer = m_schedule.layers.find(t); layer != m_schedule.layers.end();
             layer = m_schedule.layers.find(++t)) {
            const bool two_qubit_layer =
                layer->second.kind == GateType::CZ || layer->second.kind == GateType::MS;
            // A gate of group -1 matches no layer, so it moves past every two-qubit layer.
            // Example: with clocks 2 and 3, where layer 3 is a CZ layer of group 1 and the gate is
            // in group 2, t moves to 4; if there is no layer 4, one is made there.
            const bool same_group = group >= 0 && layer->second.group >= 0 && layer->second.group == group;
            if (!two_qubit_layer || same_group) {
                break;
            }
        }
        InstructionLayer& layer = layer_at(t, gate.gate_type());
        // Joining a one-qubit layer turns it into a two-qubit layer of this group, so later
        // two-qubit gates of other groups skip it too.
        layer.group = group;
        layer.kind = gate.gate_type();
        add(layer, gate);
        clock(low) = clock(high) = t + 1;
    }

    const ChipBackend& m_backend;
    int m_qubit_offset;
    bool m_grouped;
    // Keyed by qubit, so that a program on a few far-apart qubits costs no more than one on a few near ones.
    std::unordered_map<size_t, size_t> m_clocks;
    std::unordered_set<size_t> m_measured;
    InstructionSchedule m_schedule;
};

}  // namespace

InstructionSchedule schedule_instructions(const std::vector<QProgOperation>& operations,
                                          const ChipBackend& backend, int qubit_offset,
                                          bool use_two_qubit_groups) {
    Scheduler scheduler(backend, qubit_offset, use_two_qubit_groups);
    // Operations are placed in list order, so each layer lists its gates in the order they were
    // given.
    for (const auto& operation : operations) {
        scheduler.place(operation);
    }
    return scheduler.take();
}

}  // namespace Vantor3
