#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// One gate of a circuit DAG with its dependency edges. An edge u -> v is stored twice: v among u's
// successors and u among v's predecessors, each list in the order the edges were made.
struct DAGNode {
    size_t id = 0;
    QGate gate;
    std::list<DAGNode*> predecessors;
    std::list<DAGNode*> successors;

    // Removes the first predecessor (successor) entry of the node with this id; the other node is not
    // touched.
    void remove_pre_node(size_t node_id);
    void remove_post_node(size_t node_id);
    // Removes every entry that points to this node from its neighbours' lists; its own lists stay.
    void remove_edges();
};

// A two-qubit block: the qubits of the gate that started it and its node ids in an order in which
// every node follows the nodes it depends on.
struct Block2q {
    std::vector<size_t> qubits;
    std::vector<size_t> node_ids;
};

// A circuit as the transpiler passes see it: one node per gate, the nodes in gate order, edges between
// consecutive gates on a shared wire, the logical-to-physical mapping that layout chooses and routing
// consumes, and whether that mapping is a complete layout.
//
// Invariants: for every node n of `node_list`, node_index[n.id] == &n and n.id < next_id; every
// non-null entry of `node_index` points into `node_list`; node_index.size() == next_id. Nodes live in a
// std::list, so edges and the index can hold plain pointers that survive insertions and removals.
//
// Edges are consistent after `build()` and after the edits that say they keep them. Gates above the
// unitary codes (barriers, measurements, echoes, idles) and gates on three or more qubits get no
// edges, and no edge crosses them on any wire.
class DAGQCircuit {
  public:
    DAGQCircuit();
    // A deep copy whose edges point to its own nodes. The measure record and the layout-complete flag
    // are not copied.
    DAGQCircuit(const DAGQCircuit& other);
    DAGQCircuit(DAGQCircuit&& other) noexcept;
    DAGQCircuit& operator=(const DAGQCircuit&) = delete;
    // Takes over the other's nodes, index, next id, cached circuit and mapping; keeps this DAG's own
    // measure record and layout-complete flag. The other is left without nodes and mapping.
    DAGQCircuit& operator=(DAGQCircuit&& other) noexcept;
    ~DAGQCircuit() = default;

    // Removes every node and the measure record; the mapping and the layout-complete flag stay.
    void clear();
    // Replaces the contents with the program's gates and measurements, its circuits flattened; Kraus
    // operations and branch or loop programs are not carried. No edges are built. With
    // `control_limit_mode`, a gate with more than five controls is refused.
    void from_qprog(const QProg& prog, bool unused_flag, bool control_limit_mode);
    // Replaces the contents with the circuit's unitary gates; barriers and other markers are dropped.
    void from_circuit(const QCircuit& circuit, bool only_two_qubit);
    // Recomputes every edge from the node order.
    void build();

    QProg to_qprog() const;
    // The node gates as a circuit, rebuilt only when nodes were added or removed since the last call.
    const QCircuit& circuit();
    std::vector<QGate> gate_list() const;
    std::vector<QGate> gates() const { return gate_list(); }
    std::vector<int> nodes() const;
    size_t get_num_gates() const { return node_list.size(); }

    // Appends a node for the gate at the end of the list, with the next id and no edges.
    DAGNode& append_node(QGate gate);

    // Editing.
    void add_edge(DAGNode* source, DAGNode* target);
    void add_edge(size_t source_id, size_t target_id);
    void remove_edge(DAGNode* source, DAGNode* target);
    void remove_edge(size_t source_id, size_t target_id);
    size_t in_degree(size_t id) const;
    size_t out_degree(size_t id) const;
    // Removes the node and joins each of its wires from the latest predecessor to the earliest
    // successor on that wire; edges stay consistent.
    void remove_vertex(DAGNode* node);
    void remove_vertex(size_t id);
    // Removes the nodes with these ids without touching any edge list: call `build()` before reading
    // edges again. An id that names no node is refused before anything is removed.
    void remove_vertexs_need_build(const std::vector<size_t>& ids);
    void remove_back();
    // New nodes for the gates directly after the node with this id; the new nodes have no edges.
    void insert(size_t id, const std::vector<QGate>& gates);
    // For every entry, new nodes after the node named by the key, keys taken in ascending order. Every
    // key is checked first, so a refused call leaves the DAG unchanged.
    void batch_insert(const std::map<size_t, std::vector<QGate>>& insertions);
    // Renumbers the nodes 0..n-1 in list order; edges stay valid.
    void reallocate_index();
    // The node gates in list order, moved out, then `clear()`.
    std::vector<QGate> take_gate_list();

    // Analyses; all but the three list readers need consistent edges.
    std::vector<size_t> in_neighbors(size_t id) const;
    std::vector<size_t> out_neighbors(size_t id) const;
    std::vector<std::vector<size_t>> in_edges(size_t id) const;
    std::vector<std::vector<size_t>> out_edges(size_t id) const;
    std::vector<std::pair<int, int>> edges() const;
    std::vector<QGate> get_initial_front_layer_gates() const;
    std::vector<QGate> two_qubit_gates() const;
    std::vector<int> two_qubit_gate_nodes() const;
    // Runs of nodes of the given types along single-successor chains.
    std::vector<std::vector<int>> collect_runs(std::set<GateType> types) const;
    // Runs of one-qubit gates (true) or of gates not on exactly one qubit (false).
    std::vector<std::vector<int>> collect_runs(bool single) const;
    std::vector<Block2q> collect_2q_blocks() const;
    std::vector<std::vector<int>> layers() const;
    size_t get_depth() const;
    // A longest dependency path, first node first; among equally long paths, the one ending at the
    // smallest id, then the earliest in predecessor-list order.
    std::vector<int> longest_path() const;
    // The exhaustive search `longest_path` stands for, from the node with this id: every backward path
    // from it is walked with `path` as its prefix, a path that ends at a node without predecessors marks
    // that node in `marks` and replaces `best` when strictly longer (so the first found wins ties), and
    // `path` is given back as it came. Paths are listed from the node back to their start. Its cost grows
    // with the number of paths, exponentially on a ladder of two-qubit gates; `longest_path` finds the
    // same path in linear time. Refuses an id that names no node.
    static void longest_path_dfs(DAGQCircuit& dag, int id, std::vector<int>& marks, std::vector<int>& path,
                                 std::vector<int>& best);
    // Per qubit index, the ids of the nodes acting on it in list order.
    std::vector<std::list<int>> to_qubits_dag() const;

    // Members the passes read and refill directly.
    std::vector<QGate> measure_record;
    std::list<DAGNode> node_list;
    std::vector<DAGNode*> node_index;
    size_t next_id = 0;
    std::unordered_map<int, int> mapping;
    bool layout_complete = false;

  private:
    template <typename Selects>
    std::vector<std::vector<int>> collect_runs_where(Selects&& selects) const;
    DAGNode& present_node(size_t id) const;
    std::list<DAGNode>::iterator place_after(std::list<DAGNode>::iterator position,
                                             const std::vector<QGate>& gates);

    QCircuit m_circuit;
    bool m_circuit_stale = true;
};

// True when b acts on a qubit of a that `claimed` does not hold yet; every such qubit is claimed.
bool check_gate_connected(const QGate& a, const QGate& b, std::set<int>& claimed);

}  // namespace Vantor3
