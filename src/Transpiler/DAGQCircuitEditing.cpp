/*
 * Edits the graph in place. The edge helpers keep each predecessor list the mirror of the matching
 * successor list. Only remove_vertex reconnects a removed gate's neighbours; bulk removal,
 * remove_back and the insert calls leave edges for the next build. Calls that add or remove nodes
 * set m_circuit_stale. Ids are not reused except by reallocate_index, which renumbers the list
 * densely.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Removes only the first match, so one of several duplicate edges survives, and changes only this
// side of the edge.
void remove_first_with_id(std::list<DAGNode*>& nodes, size_t id) {
    const auto found =
        std::find_if(nodes.begin(), nodes.end(), [id](const DAGNode* node) { return node->id == id; });
    if (found != nodes.end()) {
        nodes.erase(found);
    }
}

}  // namespace

void DAGNode::remove_pre_node(size_t node_id) { remove_first_with_id(predecessors, node_id); }

void DAGNode::remove_post_node(size_t node_id) { remove_first_with_id(successors, node_id); }

// Detaches this node from its neighbours' lists, removing every copy, but leaves the node's own
// lists as they are.
void DAGNode::remove_edges() {
    for (DAGNode* predecessor : predecessors) {
        predecessor->successors.remove(this);
    }
    for (DAGNode* successor : successors) {
        successor->predecessors.remove(this);
    }
}

// Returns true when b uses some qubit of a that is not yet in claimed, and claims it. A claimed
// qubit cannot link another pair, so each wire through a removed gate is reconnected at most once.
bool check_gate_connected(const QGate& a, const QGate& b, std::set<int>& claimed) {
    const std::vector<size_t> shared_candidates = a.qubits();
    bool claimed_any = false;
    for (const size_t qubit : b.qubits()) {
        const bool on_a =
            std::find(shared_candidates.begin(), shared_candidates.end(), qubit) != shared_candidates.end();
        if (on_a && claimed.insert(static_cast<int>(qubit)).second) {
            claimed_any = true;
        }
    }
    return claimed_any;
}

// No check: id must be below node_index's size and must not name a removed node.
DAGNode& DAGQCircuit::present_node(size_t id) const { return *node_index[id]; }

// No duplicate check; remove_edge drops every copy.
void DAGQCircuit::add_edge(DAGNode* source, DAGNode* target) {
    source->successors.push_back(target);
    target->predecessors.push_back(source);
}

void DAGQCircuit::add_edge(size_t source_id, size_t target_id) {
    add_edge(&present_node(source_id), &present_node(target_id));
}

void DAGQCircuit::remove_edge(DAGNode* source, DAGNode* target) {
    source->successors.remove(target);
    target->predecessors.remove(source);
}

void DAGQCircuit::remove_edge(size_t source_id, size_t target_id) {
    remove_edge(&present_node(source_id), &present_node(target_id));
}

size_t DAGQCircuit::in_degree(size_t id) const { return present_node(id).predecessors.size(); }

size_t DAGQCircuit::out_degree(size_t id) const { return present_node(id).successors.size(); }

// Predecessors are tried highest id first and successors lowest id first, so where two pairs share
// a wire, the first pair in that order claims it. Example: removing a CX on qubits 0,1 with
// predecessors 3 on qubit 1 and 2 on qubit 0, and successors 7 on qubit 0 and 8 on qubit 1, adds
// only 3→8 and 2→7.
void DAGQCircuit::remove_vertex(DAGNode* node) {
    std::vector<DAGNode*> predecessors(node->predecessors.begin(), node->predecessors.end());
    std::vector<DAGNode*> successors(node->successors.begin(), node->successors.end());
    std::stable_sort(predecessors.begin(), predecessors.end(),
                     [](const DAGNode* a, const DAGNode* b) { return a->id > b->id; });
    std::stable_sort(successors.begin(), successors.end(),
                     [](const DAGNode* a, const DAGNode* b) { return a->id < b->id; });
    // Only the wires through the removed node are reconnected: a neighbour's other wires are claimed
    // up front, so two neighbours that share such a wire are not joined past the gates between them.
    std::set<int> claimed;
    const std::vector<size_t> through = node->gate.qubits();
    for (const auto* neighbours : {&predecessors, &successors}) {
        for (const DAGNode* neighbour : *neighbours) {
            for (const size_t qubit : neighbour->gate.qubits()) {
                if (std::find(through.begin(), through.end(), qubit) == through.end()) {
                    claimed.insert(static_cast<int>(qubit));
                }
            }
        }
    }
    for (DAGNode* predecessor : predecessors) {
        for (DAGNode* successor : successors) {
            if (check_gate_connected(predecessor->gate, successor->gate, claimed) &&
                std::find(predecessor->successors.begin(), predecessor->successors.end(), successor) ==
                    predecessor->successors.end()) {
                add_edge(predecessor, successor);
            }
        }
    }
    // The node is unlinked only after the bypass edges exist. remove_if scans the whole list, and
    // the id's slot in node_index stays null.
    node->remove_edges();
    const size_t id = node->id;
    node_list.remove_if([node](const DAGNode& candidate) { return &candidate == node; });
    node_index[id] = nullptr;
    m_circuit_stale = true;
}

void DAGQCircuit::remove_vertex(size_t id) { remove_vertex(&present_node(id)); }

// Every id is checked before anything is removed, so a bad id changes nothing. Neighbours are not
// reconnected; run build afterwards.
void DAGQCircuit::remove_vertexs_need_build(const std::vector<size_t>& ids) {
    for (const size_t id : ids) {
        if (id >= next_id || node_index[id] == nullptr) {
            throw TranspilerErrors::vertex_not_found();
        }
    }
    const std::unordered_set<size_t> doomed(ids.begin(), ids.end());
    for (auto node = node_list.begin(); node != node_list.end();) {
        if (doomed.count(node->id) != 0) {
            // The edges stay stale until the next build, but none may point at a destroyed node.
            node->remove_edges();
            node_index[node->id] = nullptr;
            node = node_list.erase(node);
        } else {
            ++node;
        }
    }
    m_circuit_stale = true;
}

// Removes the last node in list order without reconnecting its neighbours; an empty graph is left
// unchanged.
void DAGQCircuit::remove_back() {
    if (node_list.empty()) {
        return;
    }
    node_list.back().remove_edges();
    node_index[node_list.back().id] = nullptr;
    node_list.pop_back();
    m_circuit_stale = true;
}

// Adds nodes with fresh ids right after position, in the order of gates, with no edges and no
// stale mark. It returns the iterator to the node that followed position, which list insertion
// leaves valid.
std::list<DAGNode>::iterator DAGQCircuit::place_after(std::list<DAGNode>::iterator position,
                                                      const std::vector<QGate>& gates) {
    auto before = std::next(position);
    for (const QGate& gate : gates) {
        auto created = node_list.emplace(before, DAGNode{next_id, gate, {}, {}});
        node_index.push_back(&*created);
        ++next_id;
    }
    return before;
}

// Linear search by id; a removed id is not found and throws.
void DAGQCircuit::insert(size_t id, const std::vector<QGate>& gates) {
    const auto found =
        std::find_if(node_list.begin(), node_list.end(), [id](const DAGNode& node) { return node.id == id; });
    if (found == node_list.end()) {
        throw TranspilerErrors::insert_index_out_of_range();
    }
    place_after(found, gates);
    m_circuit_stale = true;
}

void DAGQCircuit::batch_insert(const std::map<size_t, std::vector<QGate>>& insertions) {
    for (const auto& [key, gates] : insertions) {
        if (key >= next_id || node_index[key] == nullptr) {
            throw TranspilerErrors::insert_index_out_of_range();
        }
    }
    // Ids are handed out in ascending key order, whatever the order of the keyed nodes in the list.
    std::unordered_map<size_t, std::list<DAGNode>::iterator> keyed_nodes;
    // Iterators are gathered before any insertion, and std::list insertion leaves them valid.
    // Example: with next_id 10, key 7 with one gate and key 2 with two gates give ids 10 and 11
    // after node 2, and 12 after node 7.
    for (auto node = node_list.begin(); node != node_list.end(); ++node) {
        if (insertions.count(node->id) != 0) {
            keyed_nodes.emplace(node->id, node);
        }
    }
    for (const auto& [key, gates] : insertions) {
        place_after(keyed_nodes.at(key), gates);
    }
    m_circuit_stale = true;
}

// Renumbers the present nodes 0 to n-1 in list order and drops null slots. Edges are pointers, so
// they survive, but ids returned by earlier queries no longer match.
void DAGQCircuit::reallocate_index() {
    next_id = 0;
    node_index.clear();
    node_index.reserve(node_list.size());
    for (DAGNode& node : node_list) {
        node.id = next_id++;
        node_index.push_back(&node);
    }
}

// The gates are moved out before clear, which would otherwise destroy them.
std::vector<QGate> DAGQCircuit::take_gate_list() {
    std::vector<QGate> gates;
    gates.reserve(node_list.size());
    for (DAGNode& node : node_list) {
        gates.push_back(std::move(node.gate));
    }
    clear();
    return gates;
}

}  // namespace Vantor3
