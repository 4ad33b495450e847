/*
 * Implements one SABRE routing sweep for RoutingPass::sabre_mapping. sabre_mapping completes the
 * start mapping, then calls place, check_routable, start_front and run in that order, and calls
 * finish only when run completes, which writes the final placement back. During run the sweep
 * executes front gates whose qubits are adjacent, which releases the next gates from the per-qubit
 * chains. Otherwise it applies the SWAP that the scoring functions rate lowest. Positions,
 * occupants and decay belong to the sweep, while the chains and pending set it consumes are copies
 * owned by sabre_mapping.
 */
#include <algorithm>
#include <climits>
#include <random>
#include <tuple>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/Routing/MappingChecks.h"
#include "Transpiler/RoutingPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using FrontEntry = std::tuple<int, int, int>;

// The only draw is the placement of an empty start mapping; a fixed seed keeps even that reproducible.
constexpr unsigned kPlacementSeed = 5489u;

// Picked from the method string; any string other than decay or lookahead gives basic.
enum class Scoring { basic, lookahead, decay };

Scoring scoring_of(const std::string& method) {
    if (method == "decay") {
        return Scoring::decay;
    }
    return method == "lookahead" ? Scoring::lookahead : Scoring::basic;
}

// One SABRE sweep: the front layer of two-qubit gates whose predecessors have run, executed where its
// qubits are adjacent, otherwise moved by the best-scoring SWAP; after `budget` SWAPs without progress
// the front gates are walked together along shortest paths instead.
class SabreSweep {
  public:
    // Keeps references to the caller's gates, tables and coupling data, which must outlive the
    // sweep. m_physical_count is one past the last entry of coupling.nodes, so node ids index the
    // per-node vectors. The no-progress budget equals the number of circuit qubits: 5 qubits allow
    // 5 SWAPs between executed gates before release_budget.
    SabreSweep(const RoutingPass& pass, const std::vector<QGate>& gates,
               const std::vector<std::vector<size_t>>& gate_qubits, const std::vector<size_t>& circuit_qubits,
               QubitChains& chains, std::set<size_t>& pending, const DAG& coupling, const std::string& method,
               bool layout_only)
        : m_pass(pass),
          m_gates(gates),
          m_gate_qubits(gate_qubits),
          m_chains(chains),
          m_pending(pending),
          m_distances(coupling.distance_matrix),
          m_adjacency(coupling.adjacency),
          m_scoring(scoring_of(method)),
          m_emit(!layout_only),
          m_physical_count(coupling.nodes.empty() ? 0 : static_cast<size_t>(*coupling.nodes.rbegin()) + 1),
          m_budget(circuit_qubits.size()) {}

    void place(const std::unordered_map<int, int>& mapping);
    void check_routable() const;
    void start_front();
    bool run(const std::atomic<bool>& stop);
    void finish(std::unordered_map<int, int>& mapping);
    DAGQCircuit take_result() { return std::move(m_result); }

  private:
    int position(size_t logical) const { return m_positions[logical]; }
    int distance(int a, int b) const { return m_distances[static_cast<size_t>(a)][static_cast<size_t>(b)]; }
    void exchange(int p, int q);
    void emit(const QGate& gate) { m_result.append_node(gate); }
    void emit_swap(int p, int q);
    void take_chain_heads(size_t qubit);
    bool execute_ready();
    void swap_step();
    void release_budget();

    const RoutingPass& m_pass;
    const std::vector<QGate>& m_gates;
    const std::vector<std::vector<size_t>>& m_gate_qubits;
    QubitChains& m_chains;
    std::set<size_t>& m_pending;
    const std::vector<std::vector<int>>& m_distances;
    const std::vector<std::vector<int>>& m_adjacency;
    const Scoring m_scoring;
    const bool m_emit;
    const size_t m_physical_count;
    const size_t m_budget;

    DAGQCircuit m_result;
    // m_positions maps logical id to node and m_occupants maps node to logical id, both -1 when
    // empty; exchange keeps them inverse to each other.
    std::vector<int> m_positions;
    std::vector<int> m_occupants;
    // Entries are (gate index, qubit, other qubit) for two-qubit gates that head the chains of
    // both their qubits.
    std::vector<FrontEntry> m_front;
    // Per gate, how many of its two chains have reached it; the gate joins the front on the second
    // arrival.
    std::vector<int> m_arrivals;
    // For each gate, indices of one-qubit gates to emit just before it; filled only when emitting.
    std::vector<std::vector<size_t>> m_predecessors;
    // Per-node weight, starting at 1.0, that multiplies basic and decay scores.
    std::vector<double> m_decay;
    // Per node, the node holding the other qubit of the same front gate, or -1; rebuilt on every
    // swap_step.
    std::vector<int> m_partner;
    std::vector<std::vector<int>> m_extended;
    std::vector<ScoredSWAP> m_candidates;
    std::vector<size_t> m_qubit_indices;
    // SWAPs made since the last executed gate, sized to the budget, so release_budget can undo
    // them.
    std::vector<std::pair<int, int>> m_swap_log;
    size_t m_swaps_since_progress = 0;
    // Counts SWAPs toward the decay reset; executing a gate does not clear it.
    size_t m_swaps_since_reset = 0;
};

// Sizes the vectors by the largest logical id and by m_physical_count, so every mapped node id
// must be below m_physical_count. Example: {0→2, 3→0} gives positions [2,-1,-1,0] and occupants
// [3,-1,0,...].
void SabreSweep::place(const std::unordered_map<int, int>& mapping) {
    int largest_logical = -1;
    for (const auto& [logical, physical] : mapping) {
        largest_logical = std::max(largest_logical, logical);
    }
    m_positions.assign(static_cast<size_t>(largest_logical + 1), -1);
    m_occupants.assign(m_physical_count, -1);
    for (const auto& [logical, physical] : mapping) {
        m_positions[static_cast<size_t>(logical)] = physical;
        m_occupants[static_cast<size_t>(physical)] = logical;
    }
}

// Fails before any SWAP if a gate qubit has no position, or if a two-qubit gate's nodes are
// disconnected, which distance reports as INT_MAX. Barrier slots have no qubits and pass.
void SabreSweep::check_routable() const {
    for (size_t index = 0; index < m_gate_qubits.size(); ++index) {
        const std::vector<size_t>& qubits = m_gate_qubits[index];
        for (const size_t qubit : qubits) {
            if (qubit >= m_positions.size() || m_positions[qubit] == -1) {
                throw TranspilerErrors::qubit_not_mapped(qubit);
            }
        }
        if (qubits.size() == 2 && distance(position(qubits[0]), position(qubits[1])) == INT_MAX) {
            throw TranspilerErrors::unreachable_pair(index, position(qubits[0]), position(qubits[1]));
        }
    }
}

// Seeds the front with gates that head both of their qubits' chains. Example: if chain 0 starts
// with (3, 1) and chain 1 with (3, 0), gate 3 arrives once at q=0 and a second time at q=1. It
// then enters the front as (3, 1, 0), and both chains pop it. It also resets decay to 1.0 and
// sizes the scratch vectors that swap_step uses.
void SabreSweep::start_front() {
    if (m_emit) {
        m_predecessors = get_precessor_single_gates_map(m_gate_qubits);
    }
    m_decay.assign(m_physical_count, 1.0);
    m_arrivals.assign(m_gates.size(), 0);
    for (size_t q = 0; q < m_chains.size(); ++q) {
        if (m_chains[q].empty()) {
            continue;
        }
        const auto [g, other] = m_chains[q].front();
        if (++m_arrivals[static_cast<size_t>(g)] == 2) {
            m_front.emplace_back(g, static_cast<int>(q), other);
            for (const size_t qubit : m_gate_qubits[static_cast<size_t>(g)]) {
                m_chains[qubit].pop_front();
            }
        }
    }
    for (size_t q = 0; q < m_chains.size(); ++q) {
        m_qubit_indices.push_back(q);
    }
    m_partner.assign(m_physical_count, -1);
    size_t largest_qubit = 0;
    for (const std::vector<size_t>& qubits : m_gate_qubits) {
        for (const size_t qubit : qubits) {
            largest_qubit = std::max(largest_qubit, qubit);
        }
    }
    // Indexed by node; the size also covers the largest gate qubit id.
    m_extended.resize(std::max(m_adjacency.size(), largest_qubit) + 1);
    m_swap_log.resize(m_budget);
}

// Swaps the logical qubits on nodes p and q and updates the position of each qubit present; an
// empty node (-1) simply moves to the other node.
void SabreSweep::exchange(int p, int q) {
    int& on_p = m_occupants[static_cast<size_t>(p)];
    int& on_q = m_occupants[static_cast<size_t>(q)];
    std::swap(on_p, on_q);
    if (on_p != -1) {
        m_positions[static_cast<size_t>(on_p)] = p;
    }
    if (on_q != -1) {
        m_positions[static_cast<size_t>(on_q)] = q;
    }
}

// In layout-only sweeps only the placement changes.
void SabreSweep::emit_swap(int p, int q) {
    if (m_emit) {
        emit(QGateImplementation::getInstance().implement(
            GateType::SWAP, {static_cast<size_t>(p), static_cast<size_t>(q)}, {}, {}));
    }
}

// Called for a qubit freed by an executed gate. The gate at the head of its chain gets an arrival,
// and on the second arrival it enters the front and is popped from both qubits' chains.
void SabreSweep::take_chain_heads(size_t qubit) {
    if (qubit >= m_chains.size() || m_chains[qubit].empty()) {
        return;
    }
    const auto [g, other] = m_chains[qubit].front();
    if (++m_arrivals[static_cast<size_t>(g)] == 2) {
        m_front.emplace_back(g, static_cast<int>(qubit), other);
        m_chains[static_cast<size_t>(other)].pop_front();
        m_chains[qubit].pop_front();
    }
}

// Executes every front gate whose qubits are adjacent; true when any was.
bool SabreSweep::execute_ready() {
    std::vector<FrontEntry> executed;
    for (const auto& [g, a, b] : m_front) {
        if (distance(position(static_cast<size_t>(a)), position(static_cast<size_t>(b))) != 1) {
            continue;
        }
        executed.emplace_back(g, a, b);
        m_swaps_since_progress = 0;
        if (m_emit) {
            // Pending one-qubit gates listed for g are emitted first at the current positions and
            // erased from m_pending, so finish does not emit them again.
            for (const size_t h : m_predecessors[static_cast<size_t>(g)]) {
                emit(remap_qgate(m_gates[h], m_positions));
                m_pending.erase(h);
            }
            emit(remap_qgate(m_gates[static_cast<size_t>(g)], m_positions));
        }
    }
    if (executed.empty()) {
        return false;
    }
    // Entries are removed only after the scan, because erasing during it would break the loop.
    // Gates released here are appended to the front and are handled on the next call.
    std::vector<size_t> released;
    for (const FrontEntry& entry : executed) {
        m_front.erase(std::remove(m_front.begin(), m_front.end(), entry), m_front.end());
        released.push_back(static_cast<size_t>(std::get<1>(entry)));
        released.push_back(static_cast<size_t>(std::get<2>(entry)));
    }
    for (const size_t qubit : released) {
        take_chain_heads(qubit);
    }
    return true;
}

// Makes exactly one SWAP. It builds m_partner from the front and lists every pair of a front node
// and one of its neighbours. It scores each pair with the selected cost function and applies the
// lowest; ties keep the first candidate. Lookahead and decay scoring also need front_sum, the
// total front distance, and the extended set.
void SabreSweep::swap_step() {
    for (std::vector<int>& list : m_extended) {
        list.clear();
    }
    m_candidates.clear();
    std::fill(m_partner.begin(), m_partner.end(), -1);
    int front_sum = 0;
    for (const auto& [g, a, b] : m_front) {
        const int pa = position(static_cast<size_t>(a));
        const int pb = position(static_cast<size_t>(b));
        m_partner[static_cast<size_t>(pa)] = pb;
        m_partner[static_cast<size_t>(pb)] = pa;
        if (m_scoring != Scoring::basic) {
            front_sum += distance(pa, pb);
        }
    }
    m_pass.get_gate_swap_candidate_list(m_partner, m_adjacency, m_candidates);
    // Empty only when no node holding a front qubit has a neighbour.
    if (m_candidates.empty()) {
        throw TranspilerErrors::no_swap_candidate(
            position(static_cast<size_t>(std::get<1>(m_front.front()))));
    }
    std::pair<int, int> extended{0, 0};
    if (m_scoring != Scoring::basic) {
        extended = m_pass.get_extended_set(m_chains, m_positions, m_partner, m_distances, m_extended,
                                           m_qubit_indices);
    }
    const int front_size = static_cast<int>(m_front.size());
    const ScoredSWAP* chosen = nullptr;
    for (ScoredSWAP& candidate : m_candidates) {
        switch (m_scoring) {
            case Scoring::basic:
                candidate.score =
                    m_pass.basic_cost_function(candidate.p, candidate.q, m_distances, m_partner, m_decay);
                break;
            case Scoring::lookahead:
                candidate.score = m_pass.lookahead_cost_function(candidate.p, candidate.q, front_size,
                                                                 extended.second, front_sum, extended.first,
                                                                 m_distances, m_partner, m_extended);
                break;
            case Scoring::decay:
                candidate.score = m_pass.decay_cost_function(candidate.p, candidate.q, front_size,
                                                             extended.second, front_sum, extended.first,
                                                             m_distances, m_partner, m_extended, m_decay);
                break;
        }
        if (chosen == nullptr || candidate.score < chosen->score) {
            chosen = &candidate;
        }
    }
    const int p = chosen->p;
    const int q = chosen->q;
    exchange(p, q);
    // The counter is 5 on the sixth SWAP after a reset, so that SWAP resets all weights instead of
    // bumping two; the counter rises only while under budget.
    if (m_swaps_since_reset > 4) {
        m_pass.reset_qubit_decay(m_decay);
        m_swaps_since_reset = 0;
    } else {
        // Basic scoring lowers the weight of the two swapped nodes by 0.001, while lookahead and
        // decay raise it.
        const double step = m_scoring == Scoring::basic ? -0.001 : 0.001;
        m_decay[static_cast<size_t>(p)] += step;
        m_decay[static_cast<size_t>(q)] += step;
    }
    emit_swap(p, q);
    // The index stays below m_budget because reaching the budget sends the counter back to zero in
    // release_budget.
    m_swap_log[m_swaps_since_progress] = {p, q};
    ++m_swaps_since_progress;
    if (m_swaps_since_progress < m_budget) {
        ++m_swaps_since_reset;
    } else {
        release_budget();
    }
}

// Walks each front pair together along a dijkstra path: the first qubit steps forward half the
// path and the second steps back toward it. Example with a 5-node path n0..n4: SWAPs (n0,n1) and
// (n1,n2) bring the first qubit to n2, then (n4,n3) brings the second to n3, adjacent to it.
// Afterwards decay and both counters restart.
void SabreSweep::release_budget() {
    if (m_emit) {
        // When emitting, the SWAPs since the last executed gate are undone newest first and taken
        // off the end of the result, where they sit because nothing else was emitted after that
        // gate.
        for (size_t k = m_swaps_since_progress; k-- > 0;) {
            exchange(m_swap_log[k].first, m_swap_log[k].second);
            m_result.remove_back();
        }
    }
    for (const auto& [g, a, b] : m_front) {
        const int from = position(static_cast<size_t>(a));
        const int to = position(static_cast<size_t>(b));
        const std::vector<int> path = dijkstra(m_distances, from, to);
        if (path.empty()) {
            throw TranspilerErrors::unreachable_pair(static_cast<size_t>(g), from, to);
        }
        // Signed lengths let half - 2 go below zero, which leaves the second loop empty, e.g. for
        // a 3-node path.
        const auto length = static_cast<long>(path.size());
        const long half = length / 2;
        for (long i = 1; i <= half; ++i) {
            exchange(path[static_cast<size_t>(i - 1)], path[static_cast<size_t>(i)]);
            emit_swap(path[static_cast<size_t>(i - 1)], path[static_cast<size_t>(i)]);
        }
        for (long j = 0; j <= half - 2; ++j) {
            const int nearer = path[static_cast<size_t>(length - 2 - j)];
            const int farther = path[static_cast<size_t>(length - 1 - j)];
            exchange(nearer, farther);
            emit_swap(farther, nearer);
        }
    }
    m_pass.reset_qubit_decay(m_decay);
    m_swaps_since_progress = 0;
    m_swaps_since_reset = 0;
}

// Returns false, so finish never touches the mapping, when stop is raised between steps. Each step
// either executes ready gates or makes one SWAP, which may trigger release_budget.
bool SabreSweep::run(const std::atomic<bool>& stop) {
    while (!m_front.empty()) {
        if (stop.load()) {
            return false;
        }
        if (!execute_ready()) {
            swap_step();
        }
    }
    return true;
}

// Emits the one-qubit gates still pending, in index order and at the final positions. Then it
// rebuilds mapping from every placed logical id, spare ids included.
void SabreSweep::finish(std::unordered_map<int, int>& mapping) {
    if (m_emit) {
        for (const size_t h : m_pending) {
            emit(remap_qgate(m_gates[h], m_positions));
        }
    }
    mapping.clear();
    for (size_t logical = 0; logical < m_positions.size(); ++logical) {
        if (m_positions[logical] != -1) {
            mapping[static_cast<int>(logical)] = m_positions[logical];
        }
    }
}

// Places the circuit qubits on a shuffled topology path when there is no start mapping, refuses a
// mapping that leaves the graph or is not one-to-one, and gives every free node a spare id.
void complete_mapping(std::unordered_map<int, int>& mapping, const std::vector<size_t>& circuit_qubits,
                      const std::vector<size_t>& spare_ids, const DAG& coupling) {
    if (mapping.empty()) {
        std::vector<size_t> path = coupling.topology_path;
        std::mt19937 engine(kPlacementSeed);
        std::shuffle(path.begin(), path.end(), engine);
        // Stops at the shorter list, so circuit qubits beyond the path stay unplaced and
        // check_routable reports them.
        for (size_t i = 0; i < circuit_qubits.size() && i < path.size(); ++i) {
            mapping[static_cast<int>(circuit_qubits[i])] = static_cast<int>(path[i]);
        }
    }
    const std::unordered_map<int, int> holder = occupants_of(mapping, coupling);
    // A spare id that already has a place (a mapped qubit no gate uses) keeps it.
    auto spare = spare_ids.begin();
    // Nodes missing from holder take spare ids in order. Example: nodes 0..3, mapping {0→1, 2→3}
    // and spare ids {1, 3} give 1→0 and 3→2.
    for (const int node : coupling.nodes) {
        if (holder.count(node) != 0) {
            continue;
        }
        while (spare != spare_ids.end() && mapping.count(static_cast<int>(*spare)) != 0) {
            ++spare;
        }
        if (spare == spare_ids.end()) {
            // When the spare ids run out, the remaining nodes stay empty.
            break;
        }
        mapping[static_cast<int>(*spare++)] = node;
    }
}

}  // namespace

// chains and pending are taken by value because the sweep pops chain entries and erases pending
// gates, which leaves the caller's tables intact for later sweeps. mapping is the start placement
// and, when run completes, the end placement.
DAGQCircuit RoutingPass::sabre_mapping(const std::vector<QGate>& gates,
                                       const std::vector<std::vector<size_t>>& gate_qubits,
                                       const std::vector<size_t>& circuit_qubits,
                                       const std::vector<size_t>& spare_ids, QubitChains chains,
                                       std::set<size_t> pending, const DAG& coupling,
                                       std::unordered_map<int, int>& mapping, std::atomic<bool>& stop,
                                       const std::string& method, bool layout_only) const {
    complete_mapping(mapping, circuit_qubits, spare_ids, coupling);
    SabreSweep sweep(*this, gates, gate_qubits, circuit_qubits, chains, pending, coupling, method,
                     layout_only);
    sweep.place(mapping);
    sweep.check_routable();
    sweep.start_front();
    if (sweep.run(stop)) {
        sweep.finish(mapping);
    }
    return sweep.take_result();
}

}  // namespace Vantor3
