/*
 * Holds a circuit as a dependency graph: nodes live in a std::list in circuit order, and
 * node_index maps each id to its node's address, or to null once that node is removed, so edges
 * can be plain pointers. from_qprog or from_circuit fill the list, and build must then run to
 * derive edges from qubit wires before any graph query. to_qprog, circuit and gate_list read the
 * gates back in list order. circuit caches its result until an edit sets m_circuit_stale.
 */
#include "Transpiler/DAGQCircuit.h"

#include <algorithm>
#include <variant>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Only a capacity hint for node_index; more ids than this still work.
constexpr size_t kReservedIndexEntries = 5000;
// Largest number of controls from_qprog accepts when its control-limit flag is set.
constexpr size_t kControlLimit = 5;
// Starting width of build's wire table; grow_to_cover widens it for higher qubit numbers.
constexpr size_t kInitialWires = 100;

// Makes qubit a valid index, filling new wires with -1 (no gate seen yet); it never shrinks the
// table.
void grow_to_cover(std::vector<int>& wires, size_t qubit) {
    if (qubit >= wires.size()) {
        wires.resize(qubit + 1, -1);
    }
}

}  // namespace

DAGQCircuit::DAGQCircuit() { node_index.reserve(kReservedIndexEntries); }

// The copied nodes still point at other's nodes, so each neighbour pointer is swapped for this
// copy's node of the same id. This needs every neighbour to be a present node with an id below
// next_id.
DAGQCircuit::DAGQCircuit(const DAGQCircuit& other)
    : node_list(other.node_list),
      node_index(other.next_id, nullptr),
      next_id(other.next_id),
      mapping(other.mapping),
      m_circuit(other.m_circuit),
      m_circuit_stale(other.m_circuit_stale) {
    for (DAGNode& node : node_list) {
        node_index[node.id] = &node;
    }
    for (DAGNode& node : node_list) {
        for (DAGNode*& predecessor : node.predecessors) {
            predecessor = node_index[predecessor->id];
        }
        for (DAGNode*& successor : node.successors) {
            successor = node_index[successor->id];
        }
    }
}

// Moving a std::list or a vector keeps node addresses, so the pointers inside the nodes and in
// node_index stay valid; other is then reset to an empty graph.
DAGQCircuit::DAGQCircuit(DAGQCircuit&& other) noexcept
    : measure_record(std::move(other.measure_record)),
      node_list(std::move(other.node_list)),
      node_index(std::move(other.node_index)),
      next_id(other.next_id),
      mapping(std::move(other.mapping)),
      layout_complete(other.layout_complete),
      m_circuit(std::move(other.m_circuit)),
      m_circuit_stale(other.m_circuit_stale) {
    other.node_list.clear();
    other.node_index.clear();
    other.next_id = 0;
    other.mapping.clear();
}

// splice relinks other's list nodes instead of copying them, so node addresses stay valid, and
// with them every edge pointer and the moved node_index.
DAGQCircuit& DAGQCircuit::operator=(DAGQCircuit&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    node_list.clear();
    node_list.splice(node_list.end(), other.node_list);
    node_index = std::move(other.node_index);
    other.node_index.clear();
    next_id = other.next_id;
    other.next_id = 0;
    m_circuit = other.m_circuit;
    m_circuit_stale = other.m_circuit_stale;
    mapping = std::move(other.mapping);
    other.mapping.clear();
    return *this;
}

// Also marks the cached circuit stale, so the next circuit() call rebuilds it as empty.
void DAGQCircuit::clear() {
    node_list.clear();
    node_index.clear();
    measure_record.clear();
    next_id = 0;
    m_circuit_stale = true;
}

// node_index grows in step with next_id, which keeps node_index[id] equal to the node with that
// id. List storage never moves, so the returned reference and the stored address stay valid. The
// node has no edges until build runs.
DAGNode& DAGQCircuit::append_node(QGate gate) {
    DAGNode& node = node_list.emplace_back();
    node.id = next_id;
    node.gate = std::move(gate);
    node_index.push_back(&node);
    ++next_id;
    m_circuit_stale = true;
    return node;
}

// Clears first, then checks every gate before adding any node, so a control-limit failure leaves
// the node list empty. A measurement becomes a Measure gate whose single parameter holds the
// classical bit index. Other operation kinds are dropped, and the second argument is unused.
void DAGQCircuit::from_qprog(const QProg& prog, bool, bool control_limit_mode) {
    clear();
    std::vector<QGate> collected;
    for (const QProgOperation& operation : prog.flatten_operations()) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            if (control_limit_mode && gate->control_qubits().size() > kControlLimit) {
                throw TranspilerErrors::too_many_controls();
            }
            collected.push_back(*gate);
        } else if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            QGate gate(GateType::Measure, {measure->get_qubit()},
                       {static_cast<double>(measure->get_cbit().index)});
            measure_record.push_back(gate);
            collected.push_back(std::move(gate));
        }
    }
    node_index.reserve(node_index.size() + collected.size());
    for (QGate& gate : collected) {
        append_node(std::move(gate));
    }
}

void DAGQCircuit::from_circuit(const QCircuit& circuit, bool only_two_qubit) {
    clear();
    std::vector<QGate> gates = circuit.gate_operations(only_two_qubit);
    // Capacity only; gates for which acts_on_state is false are skipped, so fewer nodes may be
    // added.
    node_index.reserve(2 * gates.size());
    for (QGate& gate : gates) {
        if (acts_on_state(gate.gate_type())) {
            append_node(std::move(gate));
        }
    }
}

// Rebuilds every edge from scratch by walking gates in list order and remembering, for each qubit,
// the id of the last node on that wire. It must run again after gates are added or removed without
// reconnection.
void DAGQCircuit::build() {
    for (DAGNode& node : node_list) {
        node.predecessors.clear();
        node.successors.clear();
    }
    std::vector<int> last_on_wire(kInitialWires, -1);
    for (DAGNode& node : node_list) {
        const QGate& gate = node.gate;
        const std::vector<size_t> qubits = gate.qubits();
        const int id = static_cast<int>(node.id);
        // A gate that does not act on the state, or that spans three or more qubits, gets no edges
        // and resets every wire. The gates after it therefore start with no predecessors, so it
        // acts as a full barrier.
        if (!acts_on_state(gate.gate_type()) || qubits.size() >= 3) {
            for (const size_t qubit : qubits) {
                grow_to_cover(last_on_wire, qubit);
            }
            std::fill(last_on_wire.begin(), last_on_wire.end(), -1);
            continue;
        }
        // Only a state-acting gate reaches this point, so such a gate on no qubits is an error.
        if (qubits.empty()) {
            throw TranspilerErrors::gate_without_qubits();
        }
        if (qubits.size() == 1) {
            grow_to_cover(last_on_wire, qubits[0]);
            int& last = last_on_wire[qubits[0]];
            if (last != -1) {
                add_edge(node_index[static_cast<size_t>(last)], &node);
            }
            last = id;
            continue;
        }
        const std::vector<size_t> targets = gate.target_qubits();
        const std::vector<size_t> controls = gate.control_qubits();
        // A two-qubit gate is linked on its first target and on its first control, or on its
        // second target when it has no control.
        const size_t wire_a = targets[0];
        const size_t wire_b = controls.empty() ? targets[1] : controls[0];
        grow_to_cover(last_on_wire, std::max(wire_a, wire_b));
        const int last_a = last_on_wire[wire_a];
        const int last_b = last_on_wire[wire_b];
        if (last_a != -1) {
            add_edge(node_index[static_cast<size_t>(last_a)], &node);
        }
        // Skipping last_b when it equals last_a avoids a duplicate edge. Example: a CNOT with id 0
        // on qubits 0 and 1, then a CZ with id 1 on the same pair; both wires last saw 0, so only
        // the single edge 0→1 is added.
        if (last_b != -1 && last_b != last_a) {
            add_edge(node_index[static_cast<size_t>(last_b)], &node);
        }
        last_on_wire[wire_a] = id;
        last_on_wire[wire_b] = id;
    }
}

// Measure nodes turn back into measurements from the first target and the parameter that
// from_qprog stored; at throws if either is missing.
QProg DAGQCircuit::to_qprog() const {
    QProg prog;
    for (const DAGNode& node : node_list) {
        const QGate& gate = node.gate;
        if (gate.gate_type() == GateType::Measure) {
            prog << QMeasure(Qubit(gate.target_qubits().at(0)),
                             CBit(static_cast<std::uint64_t>(gate.parameters().at(0))));
        } else {
            prog << gate;
        }
    }
    return prog;
}

// Not const because it refreshes the cache. The returned reference is to the cached member, so a
// later edit followed by another call changes what it shows.
const QCircuit& DAGQCircuit::circuit() {
    if (m_circuit_stale) {
        QCircuit rebuilt;
        for (const DAGNode& node : node_list) {
            rebuilt << node.gate;
        }
        m_circuit = std::move(rebuilt);
        m_circuit_stale = false;
    }
    return m_circuit;
}

std::vector<QGate> DAGQCircuit::gate_list() const {
    std::vector<QGate> gates;
    gates.reserve(node_list.size());
    for (const DAGNode& node : node_list) {
        gates.push_back(node.gate);
    }
    return gates;
}

// Ids come in list order, which is not ascending after insert or batch_insert.
std::vector<int> DAGQCircuit::nodes() const {
    std::vector<int> ids;
    ids.reserve(node_list.size());
    for (const DAGNode& node : node_list) {
        ids.push_back(static_cast<int>(node.id));
    }
    return ids;
}

}  // namespace Vantor3
