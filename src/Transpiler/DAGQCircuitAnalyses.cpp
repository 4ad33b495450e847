/*
 * Answers read-only queries over the edges that build produced: neighbour and edge lists, Kahn
 * layering with depth and longest path, runs of gates along single-successor chains, and two-qubit
 * blocks. Each query walks node_list for order and follows the pointer lists stored in each node.
 * Every query therefore assumes that predecessors and successors mirror each other and that the
 * edges are current. Results name nodes by id, and ids index node_index, so visited tables are
 * sized by node_index rather than by the node count.
 */
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

std::vector<size_t> ids_of(const std::list<DAGNode*>& nodes) {
    std::vector<size_t> ids;
    ids.reserve(nodes.size());
    for (const DAGNode* node : nodes) {
        ids.push_back(node->id);
    }
    return ids;
}

// The present nodes in Kahn's order, layer by layer; each layer in node-list order, later layers
// filled in the order their last predecessor was released.
std::vector<std::vector<const DAGNode*>> kahn_layers(const std::list<DAGNode>& node_list) {
    // Each node waits for as many releases as it has predecessors, duplicates included. Example:
    // edges 0→2 and 1→2 give layers {0,1} then {2}, since 2's count goes 2, 1, 0 as 0 and 1 are
    // released. A node on a cycle never reaches zero and appears in no layer.
    std::unordered_map<const DAGNode*, size_t> waiting;
    waiting.reserve(node_list.size());
    std::vector<const DAGNode*> current;
    for (const DAGNode& node : node_list) {
        waiting[&node] = node.predecessors.size();
        if (node.predecessors.empty()) {
            current.push_back(&node);
        }
    }
    std::vector<std::vector<const DAGNode*>> layers;
    while (!current.empty()) {
        std::vector<const DAGNode*> next;
        for (const DAGNode* node : current) {
            for (const DAGNode* successor : node->successors) {
                if (--waiting[successor] == 0) {
                    next.push_back(successor);
                }
            }
        }
        layers.push_back(std::move(current));
        current = std::move(next);
    }
    return layers;
}

}  // namespace

// id must name a present node; present_node does not check it.
std::vector<size_t> DAGQCircuit::in_neighbors(size_t id) const {
    return ids_of(present_node(id).predecessors);
}

std::vector<size_t> DAGQCircuit::out_neighbors(size_t id) const {
    return ids_of(present_node(id).successors);
}

// Each edge is a two-element vector {source, target}, in predecessor-list order.
std::vector<std::vector<size_t>> DAGQCircuit::in_edges(size_t id) const {
    std::vector<std::vector<size_t>> result;
    for (const size_t predecessor : in_neighbors(id)) {
        result.push_back({predecessor, id});
    }
    return result;
}

std::vector<std::vector<size_t>> DAGQCircuit::out_edges(size_t id) const {
    std::vector<std::vector<size_t>> result;
    for (const size_t successor : out_neighbors(id)) {
        result.push_back({id, successor});
    }
    return result;
}

// Lists each edge once, from its source's successor list, with sources taken in list order.
std::vector<std::pair<int, int>> DAGQCircuit::edges() const {
    std::vector<std::pair<int, int>> result;
    for (const DAGNode& node : node_list) {
        for (const DAGNode* successor : node.successors) {
            result.emplace_back(static_cast<int>(node.id), static_cast<int>(successor->id));
        }
    }
    return result;
}

// build leaves barrier gates without edges, so they appear here alongside the first gates on each
// wire.
std::vector<QGate> DAGQCircuit::get_initial_front_layer_gates() const {
    std::vector<QGate> result;
    for (const DAGNode& node : node_list) {
        if (node.predecessors.empty()) {
            result.push_back(node.gate);
        }
    }
    return result;
}

std::vector<QGate> DAGQCircuit::two_qubit_gates() const {
    std::vector<QGate> result;
    for (const int id : two_qubit_gate_nodes()) {
        result.push_back(node_index[static_cast<size_t>(id)]->gate);
    }
    return result;
}

std::vector<int> DAGQCircuit::two_qubit_gate_nodes() const {
    std::vector<int> result;
    for (const DAGNode& node : node_list) {
        if (node.gate.qubits_num() == 2) {
            result.push_back(static_cast<int>(node.id));
        }
    }
    return result;
}

// Starts at each selected node in list order and follows the chain while the current node has
// exactly one successor and that successor is selected; how many predecessors that successor has
// is not checked. visited keeps each id in one run only. A start already covered yields an empty
// run, which is dropped. Example: a selected chain A→B→C in list order gives [A,B,C] from A, and
// nothing from B or C.
template <typename Selects>
std::vector<std::vector<int>> DAGQCircuit::collect_runs_where(Selects&& selects) const {
    std::vector<bool> visited(node_index.size(), false);
    std::vector<std::vector<int>> runs;
    for (const DAGNode& start : node_list) {
        if (!selects(start.gate)) {
            continue;
        }
        std::vector<int> run;
        const DAGNode* current = &start;
        while (true) {
            if (!visited[current->id]) {
                run.push_back(static_cast<int>(current->id));
                visited[current->id] = true;
            }
            if (current->successors.size() != 1) {
                break;
            }
            current = current->successors.front();
            if (!selects(current->gate)) {
                break;
            }
        }
        if (!run.empty()) {
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

std::vector<std::vector<int>> DAGQCircuit::collect_runs(std::set<GateType> types) const {
    return collect_runs_where([&types](const QGate& gate) { return types.count(gate.gate_type()) != 0; });
}

std::vector<std::vector<int>> DAGQCircuit::collect_runs(bool single) const {
    // When single is false, this selects every gate not on exactly one qubit, not only two-qubit
    // gates.
    return collect_runs_where([single](const QGate& gate) { return (gate.qubits_num() == 1) == single; });
}

// Grows one block around each unclaimed state-acting two-qubit gate, in list order. It first walks
// back over one-qubit predecessors, then forward over one-qubit successors and further two-qubit
// gates on the same qubits. marked claims each node for at most one block. Gates that do not act
// on the state are marked when met, so no block includes them or grows through them.
std::vector<Block2q> DAGQCircuit::collect_2q_blocks() const {
    std::vector<Block2q> blocks;
    blocks.reserve(node_index.size());
    std::vector<bool> marked(node_index.size(), false);
    // The number of the block that took each node, so that membership is one look-up.
    constexpr size_t kNoBlock = static_cast<size_t>(-1);
    std::vector<size_t> owner(node_index.size(), kNoBlock);
    for (const DAGNode& start : node_list) {
        if (!acts_on_state(start.gate.gate_type())) {
            marked[start.id] = true;
            continue;
        }
        if (marked[start.id] || start.gate.qubits_num() != 2) {
            continue;
        }
        Block2q block{start.gate.qubits(), {}};
        block.node_ids.reserve(32);
        // Adds a node only once and records the index this block will have once pushed; the
        // readiness test below compares against that index.
        const auto take = [&](const DAGNode* node) {
            if (!marked[node->id]) {
                block.node_ids.push_back(node->id);
                owner[node->id] = blocks.size();
                marked[node->id] = true;
            }
        };

        std::deque<const DAGNode*> queue{&start};
        while (!queue.empty()) {
            const DAGNode* node = queue.front();
            queue.pop_front();
            take(node);
            // The backward walk crosses only unmarked one-qubit gates and stops at earlier
            // multi-qubit gates.
            for (const DAGNode* predecessor : node->predecessors) {
                if (!acts_on_state(predecessor->gate.gate_type())) {
                    marked[predecessor->id] = true;
                } else if (!marked[predecessor->id] && predecessor->gate.qubits_num() == 1) {
                    queue.push_back(predecessor);
                }
            }
        }
        // The backward pass took the start first and earlier gates after it. Reversing puts the
        // earliest gates first and the start last, before the forward pass appends.
        std::reverse(block.node_ids.begin(), block.node_ids.end());

        // take is a no-op for the start now; the start is queued again only so its successors are
        // explored.
        queue.push_back(&start);
        while (!queue.empty()) {
            const DAGNode* node = queue.front();
            queue.pop_front();
            take(node);
            for (const DAGNode* successor : node->successors) {
                const QGate& gate = successor->gate;
                if (!acts_on_state(gate.gate_type())) {
                    marked[successor->id] = true;
                } else if (gate.qubits_num() == 1) {
                    // One-qubit successors are queued even if already taken; take keeps them from
                    // being added twice.
                    queue.push_back(successor);
                } else if (gate.qubits_num() != 2) {
                    throw TranspilerErrors::block_gate_too_wide();
                } else if (node->successors.size() == 1) {
                    const std::vector<size_t> qubits = gate.qubits();
                    const bool on_block_qubits =
                        std::all_of(qubits.begin(), qubits.end(), [&block](size_t q) {
                            return std::find(block.qubits.begin(), block.qubits.end(), q) !=
                                   block.qubits.end();
                        });
                    const bool ready = std::all_of(
                        successor->predecessors.begin(), successor->predecessors.end(),
                        [&](const DAGNode* predecessor) { return owner[predecessor->id] == blocks.size(); });
                    if (on_block_qubits && ready) {
                        queue.push_back(successor);
                    }
                }
            }
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::vector<std::vector<int>> DAGQCircuit::layers() const {
    std::vector<std::vector<int>> result;
    for (const auto& layer : kahn_layers(node_list)) {
        std::vector<int> ids;
        ids.reserve(layer.size());
        for (const DAGNode* node : layer) {
            ids.push_back(static_cast<int>(node->id));
        }
        result.push_back(std::move(ids));
    }
    return result;
}

// Number of Kahn layers, which equals the node count of the longest chain; 0 for an empty graph.
size_t DAGQCircuit::get_depth() const { return kahn_layers(node_list).size(); }

std::vector<int> DAGQCircuit::longest_path() const {
    // Longest backward path per node, by dynamic programming in topological order: the same path a
    // search over every backward path would keep, without its exponential cost.
    std::unordered_map<const DAGNode*, size_t> length;
    std::unordered_map<const DAGNode*, const DAGNode*> previous;
    for (const auto& layer : kahn_layers(node_list)) {
        for (const DAGNode* node : layer) {
            size_t best = 0;
            const DAGNode* chosen = nullptr;
            // The strict comparison keeps the first predecessor, in list order, among those of
            // equal length; sources get length 1 and a null link. Example: edges 0→2, 1→2 and 2→3,
            // with 2's predecessors listed as 0 then 1, give lengths 1, 1, 2, 3 and the path [0,
            // 2, 3].
            for (const DAGNode* predecessor : node->predecessors) {
                if (length[predecessor] > best) {
                    best = length[predecessor];
                    chosen = predecessor;
                }
            }
            length[node] = best + 1;
            previous[node] = chosen;
        }
    }
    // Scans by ascending id and keeps the first node of greatest length; an empty graph gives an
    // empty path.
    const DAGNode* end = nullptr;
    for (const DAGNode* node : node_index) {
        if (node != nullptr && (end == nullptr || length[node] > length[end])) {
            end = node;
        }
    }
    std::vector<int> path;
    // Links run from the end back to a source, hence the reversal.
    for (const DAGNode* node = end; node != nullptr; node = previous[node]) {
        path.push_back(static_cast<int>(node->id));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Walks every backward path from id to a node without predecessors. path is appended on entry and
// popped on exit, so it ends with its previous contents. Each source reached is set to 1 in marks,
// which grows as needed. best takes a copy of path only when path is strictly longer. Paths run
// from id back towards the start of the circuit.
void DAGQCircuit::longest_path_dfs(DAGQCircuit& dag, int id, std::vector<int>& marks, std::vector<int>& path,
                                   std::vector<int>& best) {
    if (id < 0 || static_cast<size_t>(id) >= dag.node_index.size() ||
        dag.node_index[static_cast<size_t>(id)] == nullptr) {
        throw TranspilerErrors::no_node_with_id("longest_path_dfs", id);
    }
    // An explicit stack of (node, next predecessor to walk), so that a long chain of gates cannot
    // exhaust the call stack; the walk is the recursive one, predecessors in list order.
    std::vector<std::pair<const DAGNode*, std::list<DAGNode*>::const_iterator>> stack;
    const auto enter = [&](const DAGNode* node) {
        path.push_back(static_cast<int>(node->id));
        if (!node->predecessors.empty()) {
            stack.emplace_back(node, node->predecessors.cbegin());
            return;
        }
        if (node->id >= marks.size()) {
            marks.resize(node->id + 1, 0);
        }
        marks[node->id] = 1;
        if (path.size() > best.size()) {
            best = path;
        }
        path.pop_back();
    };
    enter(dag.node_index[static_cast<size_t>(id)]);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->predecessors.cend()) {
            stack.pop_back();
            path.pop_back();
            continue;
        }
        // next is advanced before enter because enter may push onto stack and reallocate it, which
        // would leave the node and next bindings dangling.
        const DAGNode* predecessor = *next++;
        enter(predecessor);
    }
}

// Gives one list per qubit number, holding the ids of every node touching that qubit, in list
// order; unused qubits get empty lists. It reads gates, not edges, so it works before build.
std::vector<std::list<int>> DAGQCircuit::to_qubits_dag() const {
    std::vector<std::list<int>> wires;
    for (const DAGNode& node : node_list) {
        for (const size_t qubit : node.gate.qubits()) {
            if (qubit >= wires.size()) {
                wires.resize(qubit + 1);
            }
            wires[qubit].push_back(static_cast<int>(node.id));
        }
    }
    return wires;
}

}  // namespace Vantor3
