#include "Core/QuantumCircuit/QCircuitFusion.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Core/QuantumCircuit/BlockUnitary.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
// Upward, on purpose: a fused block is the unitary of its gates, computed by the one engine for it.
#include "Core/QuantumInformation/GateListUnitary.h"

namespace Vantor3 {

namespace {

// The one- and two-qubit pass walks the whole program from every seed; beyond this it is skipped.
constexpr size_t max_qubits_for_seed_pass = 17;
constexpr size_t max_window_qubits = 5;

// A gate whose full matrix is unitary. Projectors and oracles built from non-unitary matrices would turn
// into wrong U4 angles or fail the oracle's unitarity check, and barriers and waits mean something beyond
// their matrix, so all of those stay where they are.
bool is_fusable(const QGate& gate) {
    if (gate.qubits_num() == 0) {
        return false;
    }
    switch (gate_traits(gate.gate_type()).role) {
        case GateRole::unitary:
            return true;
        case GateRole::oracle:
            return gate.oracle_matrix().isUnitary(unitarity_tolerance);
        default:
            return false;
    }
}

bool all_in(const std::vector<size_t>& qubits, const std::vector<size_t>& set) {
    return std::all_of(qubits.begin(), qubits.end(),
                       [&](size_t q) { return std::find(set.begin(), set.end(), q) != set.end(); });
}

// Whether the gate stops the group from growing over its qubits: it does unless it acts on the group's
// qubits alone. Its qubits then leave the set, since no later gate on them may move past it.
bool exclude_escaped_qubits(std::vector<size_t>& set, const QGate& gate, bool fusable) {
    const std::vector<size_t> qubits = gate.qubits();
    if (fusable && all_in(qubits, set)) {
        return false;
    }
    for (const size_t q : qubits) {
        set.erase(std::remove(set.begin(), set.end(), q), set.end());
    }
    return true;
}

// The gate that does what `gates` (in program order) do.
QGate fused_gate(const std::vector<QGate>& gates) {
    std::set<size_t> qubit_set;
    for (const QGate& gate : gates) {
        const std::vector<size_t> qubits = gate.qubits();
        qubit_set.insert(qubits.begin(), qubits.end());
    }
    const std::vector<size_t> sorted(qubit_set.begin(), qubit_set.end());
    return BlockUnitary::gate_from_unitary(sorted, QuantumInformation::gate_list_unitary(gates, sorted));
}

// Worked out once per gate: an oracle's unitarity check is not cheap.
std::vector<bool> fusable_flags(const std::vector<QGate>& gates) {
    std::vector<bool> flags;
    flags.reserve(gates.size());
    for (const QGate& gate : gates) {
        flags.push_back(is_fusable(gate));
    }
    return flags;
}

// The gates of a flattened program in order, removed (GATE_NOP) gates left out.
std::vector<QGate> take_gates(QProg& flat) {
    std::vector<QGate> gates;
    for (const auto& operation : flat.operation_list()) {
        if (const auto* gate = std::get_if<QGate>(&operation);
            gate && gate->gate_type() != GateType::GATE_NOP) {
            gates.push_back(*gate);
        }
    }
    return gates;
}

}  // namespace

void OCircuitFusion::replace_by_gates(QProg& prog, QProg& flat, const std::vector<QGate>& gates) {
    flat.m_operations.clear();
    // Whatever the program was, what remains is a plain list of gates.
    flat.m_prog_type = QProgType::QPROG;
    flat.m_branch_data.reset();
    flat.m_while_condition.reset();
    flat.reset_quantum_register();
    // The measured bits are gone with the measurements.
    flat.m_classical_register.cbits.clear();
    flat.m_classical_register.cbits_cached = false;
    for (const QGate& gate : gates) {
        flat << gate;
    }
    prog = std::move(flat);
}

void OCircuitFusion::fusion(QProg& prog) {
    if (prog.operation_list().empty()) {
        return;
    }
    QProg flat = prog.flatten();
    std::vector<QGate> gates = take_gates(flat);
    if (flat.qubits_num() <= max_qubits_for_seed_pass) {
        fuse_around_seeds(gates, 1);
        fuse_around_seeds(gates, 2);
    }
    aggreate(gates);
    replace_by_gates(prog, flat, gates);
}

void OCircuitFusion::fusion(QCircuit& circuit) {
    QProg prog(circuit);
    fusion(prog);
    circuit = prog.to_circuit();
}

void OCircuitFusion::multi_bit_gate_fusion(QProg& prog) {
    if (prog.operation_list().empty()) {
        return;
    }
    QProg flat = prog.flatten();
    std::vector<QGate> gates = take_gates(flat);
    aggreate(gates);
    replace_by_gates(prog, flat, gates);
}

void OCircuitFusion::fuse_around_seeds(std::vector<QGate>& gates, size_t seed_size) const {
    std::vector<bool> fusable = fusable_flags(gates);
    // Positions are signed: the walk runs down to 0 and a replacement can move it below.
    for (auto i = static_cast<std::ptrdiff_t>(gates.size()) - 1; i >= 0; --i) {
        const QGate& seed = gates[static_cast<size_t>(i)];
        if (!seed.control_qubits().empty() || seed.qubits_num() != seed_size ||
            !fusable[static_cast<size_t>(i)]) {
            continue;
        }
        const std::vector<size_t> seed_qubits = seed.qubits();
        std::vector<size_t> group = {static_cast<size_t>(i)};
        const auto scan = [&](std::ptrdiff_t from, std::ptrdiff_t step) {
            std::vector<size_t> open = seed_qubits;
            for (std::ptrdiff_t j = from; j >= 0 && j < static_cast<std::ptrdiff_t>(gates.size());
                 j += step) {
                const QGate& gate = gates[static_cast<size_t>(j)];
                if (!gate.control_qubits().empty()) {
                    return;
                }
                if (!exclude_escaped_qubits(open, gate, fusable[static_cast<size_t>(j)])) {
                    group.push_back(static_cast<size_t>(j));
                } else if (open.empty()) {
                    return;
                }
            }
        };
        scan(i + 1, 1);
        scan(i - 1, -1);
        if (group.size() < 2) {
            continue;
        }
        std::sort(group.begin(), group.end());
        std::vector<QGate> members;
        for (const size_t position : group) {
            members.push_back(gates[position]);
        }
        // Every member commutes with the gates between it and the seed, so the fused gate takes the
        // seed's place.
        QGate fused = fused_gate(members);
        std::vector<QGate> rewritten;
        std::vector<bool> rewritten_fusable;
        rewritten.reserve(gates.size() - group.size() + 1);
        std::ptrdiff_t fused_position = 0;
        for (size_t position = 0, next = 0; position < gates.size(); ++position) {
            if (next < group.size() && group[next] == position) {
                ++next;
                if (position == static_cast<size_t>(i)) {
                    fused_position = static_cast<std::ptrdiff_t>(rewritten.size());
                    rewritten.push_back(fused);
                    rewritten_fusable.push_back(true);
                }
                continue;
            }
            rewritten.push_back(std::move(gates[position]));
            rewritten_fusable.push_back(fusable[position]);
        }
        gates = std::move(rewritten);
        fusable = std::move(rewritten_fusable);
        i = fused_position;
    }
}

double OCircuitFusion::size_cost(size_t qubit_count) const {
    if (qubit_count == 0) {
        return m_cost_factor;
    }
    if (qubit_count <= size_cost_count && m_size_costs[qubit_count - 1] > 0) {
        return m_size_costs[qubit_count - 1];
    }
    switch (qubit_count) {
        case 1:
        case 2:
            return 1.0;
        case 3:
            return 1.1;
        case 4:
            return 3.0;
        default:
            return std::pow(m_cost_factor, static_cast<double>(qubit_count) - 2);
    }
}

double OCircuitFusion::distance_cost(const std::vector<QGate>& gates, int from, int to) const {
    std::set<size_t> qubits;
    for (int position = std::max(from, 0); position <= to && position < static_cast<int>(gates.size());
         ++position) {
        const std::vector<size_t> gate_qubits = gates[static_cast<size_t>(position)].qubits();
        qubits.insert(gate_qubits.begin(), gate_qubits.end());
    }
    return size_cost(qubits.size());
}

bool OCircuitFusion::aggreate(std::vector<QGate>& gates) const {
    const size_t count = gates.size();
    if (count <= 1) {
        return false;
    }
    // cost[i]: the least cost of gates 0 .. i; split[i]: the first gate of the window ending at i (i
    // itself when gate i stays alone).
    std::vector<double> cost(count);
    std::vector<size_t> split(count);
    cost[0] = m_cost_factor;
    split[0] = 0;
    bool fused_any = false;
    const std::vector<bool> fusable = fusable_flags(gates);
    for (size_t i = 1; i < count; ++i) {
        split[i] = i;
        cost[i] = cost[i - 1] + m_cost_factor;
        if (!fusable[i]) {
            continue;
        }
        // Scanning once with the widest limit sees every window of the narrower limits too; ties go to
        // the longer window.
        std::vector<size_t> window_qubits = gates[i].qubits();
        for (size_t f = i; f-- > 0;) {
            if (!fusable[f]) {
                break;
            }
            for (const size_t q : gates[f].qubits()) {
                if (std::find(window_qubits.begin(), window_qubits.end(), q) == window_qubits.end()) {
                    window_qubits.push_back(q);
                }
            }
            if (window_qubits.size() > max_window_qubits) {
                break;
            }
            const double candidate = size_cost(window_qubits.size()) + (f > 0 ? cost[f - 1] : 0.0);
            if (cost[i] >= candidate) {
                cost[i] = candidate;
                split[i] = f;
                fused_any = true;
            }
        }
    }
    if (!fused_any) {
        return false;
    }
    // Windows traced back from the end, then rebuilt front to back.
    std::vector<std::pair<size_t, size_t>> windows;
    for (auto end = static_cast<std::ptrdiff_t>(count) - 1; end >= 0;) {
        const size_t start = split[static_cast<size_t>(end)];
        windows.emplace_back(start, static_cast<size_t>(end));
        end = static_cast<std::ptrdiff_t>(start) - 1;
    }
    std::vector<QGate> rewritten;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        const auto [start, end] = *window;
        if (start == end) {
            rewritten.push_back(std::move(gates[start]));
        } else {
            rewritten.push_back(fused_gate({gates.begin() + static_cast<std::ptrdiff_t>(start),
                                            gates.begin() + static_cast<std::ptrdiff_t>(end) + 1}));
        }
    }
    gates = std::move(rewritten);
    return true;
}

}  // namespace Vantor3
