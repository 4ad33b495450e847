/*
 * Routes a DAG circuit onto a coupling graph so that every two-qubit gate acts on adjacent
 * physical qubits. operate either renames gates through a complete layout or routes them with
 * SWAPs. Routing builds RoutingTables once with tables_for, then drives sabre_mapping sweeps
 * through a lambda that picks the forward or reversed tables. Without a start mapping it runs
 * kTrials trials on separate threads. Each trial refines its own path placement with a forward and
 * a backward layout-only sweep, then makes an emitting pass, and the result with the fewest gates
 * wins. Barriers split the emitting pass into runs routed in turn, with the placement carried from
 * one run to the next.
 */
#include "Transpiler/RoutingPass.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <thread>
#include <unordered_set>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/Routing/MappingChecks.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Number of start placements tried in parallel: the circuit qubits in ascending and in descending
// order along the topology path.
constexpr size_t kTrials = 2;

// Everything the sweeps of one routing call share, built once before any sweep runs.
struct RoutingTables {
    // Distinct qubit ids used by any gate, barriers included, sorted ascending after collection.
    std::vector<size_t> circuit_qubits;
    // Node ids of the coupling graph that no circuit qubit uses as its id; complete_mapping gives
    // these ids to nodes left empty.
    std::vector<size_t> spare_ids;
    std::vector<QGate> reversed_gates;
    // Qubits of gate l in forward (or reversed) order; barrier slots stay empty, so check_routable
    // and later lookups see no qubits for them.
    std::vector<std::vector<size_t>> forward_gate_qubits;
    std::vector<std::vector<size_t>> reverse_gate_qubits;
    // Indices of forward one-qubit gates; sabre_mapping copies this as the set of one-qubit gates
    // still to emit.
    std::set<size_t> single_gates;
    // Per-qubit chains of two-qubit gates built from {qubit, qubit, index} records, one set for
    // each direction.
    QubitChains forward_chains;
    QubitChains reverse_chains;
};

bool is_barrier(const QGate& gate) { return gate.gate_type() == GateType::BARRIER; }

// Collects qubits in first-use order and sorts them only after the width check. It classifies each
// gate in both directions in one pass: index l of the reverse tables refers to reversed_gates[l],
// which is gates[n-1-l]. A non-barrier gate with neither one nor two qubits makes the call throw.
// It also throws before any sweep when the topology path has fewer nodes than the circuit has
// qubits, for example a 5-qubit circuit on a 4-node path.
RoutingTables tables_for(const RoutingPass& pass, const std::vector<QGate>& gates, const DAG& graph) {
    RoutingTables tables;
    std::unordered_set<size_t> seen;
    for (const QGate& gate : gates) {
        for (const size_t qubit : gate.qubits()) {
            if (seen.insert(qubit).second) {
                tables.circuit_qubits.push_back(qubit);
            }
        }
    }
    // Node ids are int and qubit ids size_t, hence the casts; a node id counts as spare only when
    // no gate touches a qubit with that number.
    for (const int node : graph.nodes) {
        if (seen.count(static_cast<size_t>(node)) == 0) {
            tables.spare_ids.push_back(static_cast<size_t>(node));
        }
    }
    const size_t path_size = graph.topology_path.size();
    if (path_size < tables.circuit_qubits.size()) {
        throw TranspilerErrors::circuit_wider_than_topology(tables.circuit_qubits.size(), path_size);
    }
    tables.reversed_gates.assign(gates.rbegin(), gates.rend());
    std::sort(tables.circuit_qubits.begin(), tables.circuit_qubits.end());

    const size_t n = gates.size();
    tables.forward_gate_qubits.resize(n);
    tables.reverse_gate_qubits.resize(n);
    std::vector<std::vector<size_t>> forward_records;
    std::vector<std::vector<size_t>> reverse_records;
    std::unordered_set<size_t> double_gate_qubits;
    for (size_t l = 0; l < n; ++l) {
        const QGate& forward = gates[l];
        if (!is_barrier(forward)) {
            const std::vector<size_t> qubits = forward.qubits();
            if (qubits.size() == 2) {
                // Each record is {first qubit, second qubit, gate index}, the shape passed to
                // get_q2_gates_layers_list.
                forward_records.push_back({qubits[0], qubits[1], l});
                double_gate_qubits.insert(qubits.begin(), qubits.end());
            } else if (qubits.size() == 1) {
                tables.single_gates.insert(l);
            } else {
                throw TranspilerErrors::unsupported_arity(static_cast<int>(l), qubits.size());
            }
            tables.forward_gate_qubits[l] = qubits;
        }
        const QGate& reverse = tables.reversed_gates[l];
        if (!is_barrier(reverse)) {
            const std::vector<size_t> qubits = reverse.qubits();
            if (qubits.size() == 2) {
                reverse_records.push_back({qubits[0], qubits[1], l});
            } else if (qubits.size() != 1) {
                throw TranspilerErrors::unsupported_arity_in_reverse(static_cast<int>(l), qubits.size());
            }
            tables.reverse_gate_qubits[l] = qubits;
        }
    }
    if (path_size < double_gate_qubits.size()) {
        throw TranspilerErrors::double_gate_qubits_exceed_topology(double_gate_qubits.size(), path_size);
    }
    tables.forward_chains = pass.get_q2_gates_layers_list(forward_records);
    tables.reverse_chains = pass.get_q2_gates_layers_list(reverse_records);
    return tables;
}

// The barrier on the physical qubits its qubits occupy under the placement; unplaced qubits are left out.
QGate placed_barrier(const QGate& barrier, const std::unordered_map<int, int>& placement) {
    std::vector<size_t> targets;
    for (const size_t qubit : barrier.qubits()) {
        if (const auto found = placement.find(static_cast<int>(qubit)); found != placement.end()) {
            targets.push_back(static_cast<size_t>(found->second));
        }
    }
    return QGateImplementation::getInstance().implement(GateType::BARRIER, targets, {}, {});
}

// The start placement of a trial: the circuit qubits, in the given order, along the topology path.
std::unordered_map<int, int> along_path(const std::vector<size_t>& qubits, const std::vector<size_t>& path) {
    std::unordered_map<int, int> mapping;
    for (size_t i = 0; i < qubits.size(); ++i) {
        // path must be at least as long as qubits, which tables_for's width check ensures.
        // Example: qubits {0,3,5} on path [4,1,2,6] give 0→4, 3→1, 5→2; the descending order gives
        // 5→4, 3→1, 0→2.
        mapping[static_cast<int>(qubits[i])] = static_cast<int>(path[i]);
    }
    return mapping;
}

}  // namespace

// The QCircuit overload always throws; routing runs only on a DAGQCircuit.
DAGQCircuit RoutingPass::operate(const QCircuit&, const TranspilationParameter&) const {
    throw TranspilerErrors::routing_on_circuit_deprecated();
}

// Leaves the DAG untouched when the pass holds no topology. A complete, non-empty layout only
// needs its gates renamed onto physical qubits. Otherwise route inserts SWAPs, starting from
// whatever mapping the DAG carries, which may be empty.
void RoutingPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    if (topology_is_empty) {
        return;
    }
    const std::vector<QGate> gates = dag.gate_list();
    if (dag.layout_complete && !dag.mapping.empty()) {
        rename(dag, gates, dag.mapping, param.coupling_graph);
    } else {
        route(dag, gates, dag.mapping, param.coupling_graph, param.routing_method);
    }
}

// Applies a fixed layout without SWAPs. positions mirrors mapping as a vector indexed by logical
// id, with -1 where unset, so remap_qgate can look qubits up by index. Qubits of non-barrier gates
// missing from the layout take nodes from the back of the free list, in gate order, and the call
// throws once none remain.
void RoutingPass::rename(DAGQCircuit& dag, const std::vector<QGate>& gates,
                         std::unordered_map<int, int> mapping, const DAG& graph) const {
    std::vector<int> positions;
    const std::unordered_map<int, int> holder = occupants_of(mapping, graph);
    // Grows positions on demand, e.g. placing logical 7 into a vector of size 3 resizes it to 8,
    // with -1 at 3..6.
    const auto place = [&positions](size_t logical, int physical) {
        if (logical >= positions.size()) {
            positions.resize(logical + 1, -1);
        }
        positions[logical] = physical;
    };
    for (const auto& [logical, physical] : mapping) {
        place(static_cast<size_t>(logical), physical);
    }
    std::vector<int> free;
    for (const int node : graph.nodes) {
        if (holder.count(node) == 0) {
            free.push_back(node);
        }
    }
    for (const QGate& gate : gates) {
        if (is_barrier(gate)) {
            continue;
        }
        for (const size_t qubit : gate.qubits()) {
            if (mapping.count(static_cast<int>(qubit)) != 0) {
                continue;
            }
            if (free.empty()) {
                throw TranspilerErrors::no_free_physical_qubit(qubit);
            }
            mapping[static_cast<int>(qubit)] = free.back();
            place(qubit, free.back());
            free.pop_back();
        }
    }
    DAGQCircuit renamed;
    for (const QGate& gate : gates) {
        if (!is_barrier(gate)) {
            renamed.append_node(remap_qgate(gate, positions));
            continue;
        }
        // Qubits used only by barriers never get a node above, so placed_barrier drops them.
        renamed.append_node(placed_barrier(gate, mapping));
    }
    // Assigning the whole DAG replaces its mapping too, so the mapping is stored afterwards; route
    // does the same.
    dag = std::move(renamed);
    dag.mapping = std::move(mapping);
}

void RoutingPass::route(DAGQCircuit& dag, const std::vector<QGate>& gates,
                        std::unordered_map<int, int> mapping, const DAG& graph,
                        const std::string& method) const {
    // Built once and read by every sweep and both trial threads; sabre_mapping takes chains and
    // the pending set by value, so no sweep consumes these tables.
    const RoutingTables tables = tables_for(*this, gates, graph);
    // One sweep over the forward or reversed gates that moves placement to where the qubits end
    // up; the stop flag is never raised, so run does not stop early. The trials keep only the
    // placement from layout-only sweeps.
    const auto sweep = [&](std::unordered_map<int, int>& placement, bool reverse, bool layout_only) {
        std::atomic<bool> never_stopped{false};
        return sabre_mapping(reverse ? tables.reversed_gates : gates,
                             reverse ? tables.reverse_gate_qubits : tables.forward_gate_qubits,
                             tables.circuit_qubits, tables.spare_ids,
                             reverse ? tables.reverse_chains : tables.forward_chains, tables.single_gates,
                             graph, placement, never_stopped, method, layout_only);
    };
    // A barrier orders everything on its qubits, which a sweep (free to run a ready gate early) would
    // not keep: the gates between two barriers are routed on their own, each run starting from the
    // placement the previous one left, and every barrier lands on where its qubits are at that point.
    const auto emit_routed = [&](std::unordered_map<int, int>& placement) {
        // Without barriers the whole circuit is one run on the shared tables.
        if (std::none_of(gates.begin(), gates.end(), is_barrier)) {
            return sweep(placement, false, false);
        }
        DAGQCircuit routed;
        std::atomic<bool> never_stopped{false};
        auto run_begin = gates.begin();
        while (true) {
            const auto run_end = std::find_if(run_begin, gates.end(), is_barrier);
            if (run_begin != run_end) {
                const std::vector<QGate> run(run_begin, run_end);
                // Gate indices in a run restart at zero, so each run needs its own qubit lists and
                // chains. Circuit qubits and spare ids stay those of the whole circuit, so ids in
                // placement keep their meaning across runs.
                const RoutingTables run_tables = tables_for(*this, run, graph);
                const DAGQCircuit routed_run =
                    sabre_mapping(run, run_tables.forward_gate_qubits, tables.circuit_qubits,
                                  tables.spare_ids, run_tables.forward_chains, run_tables.single_gates, graph,
                                  placement, never_stopped, method, false);
                for (QGate& gate : routed_run.gate_list()) {
                    routed.append_node(std::move(gate));
                }
            }
            if (run_end == gates.end()) {
                return routed;
            }
            // placement now holds where the previous run left each qubit, because sabre_mapping
            // rewrites it on completion.
            routed.append_node(placed_barrier(*run_end, placement));
            run_begin = std::next(run_end);
        }
    };
    // With a start mapping there is a single pass and no trials, and the mapping ends as the final
    // placement.
    if (!mapping.empty()) {
        DAGQCircuit routed = emit_routed(mapping);
        dag = std::move(routed);
        dag.mapping = std::move(mapping);
        return;
    }

    std::vector<size_t> descending(tables.circuit_qubits.rbegin(), tables.circuit_qubits.rend());
    std::unordered_map<int, int> placements[kTrials] = {
        along_path(tables.circuit_qubits, graph.topology_path), along_path(descending, graph.topology_path)};
    std::vector<DAGQCircuit> routed(kTrials);
    std::exception_ptr failures[kTrials];
    // Each trial writes only its own placement, result and failure slot. The forward and then
    // backward layout-only sweeps refine the start placement before the emitting pass uses it.
    const auto trial = [&](size_t t) {
        try {
            sweep(placements[t], false, true);
            sweep(placements[t], true, true);
            routed[t] = emit_routed(placements[t]);
        } catch (...) {
            // An exception cannot cross a thread boundary, so it is stored here and rethrown on
            // the calling thread after the join.
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    const auto join_all = [&workers] {
        for (std::thread& worker : workers) {
            worker.join();
        }
    };
    // If starting a thread throws, the threads already started are joined before rethrowing, since
    // destroying a joinable std::thread terminates the program.
    try {
        for (size_t t = 0; t < kTrials; ++t) {
            workers.emplace_back(trial, t);
        }
    } catch (...) {
        join_all();
        throw;
    }
    join_all();
    // The lowest-numbered failing trial's exception is rethrown, and any later ones are dropped.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // Every trial emits every gate once, so the one with fewer nodes inserted fewer SWAPs.
    size_t winner = 0;
    // The strict comparison keeps the lower-numbered trial on a tie.
    for (size_t t = 1; t < kTrials; ++t) {
        if (routed[t].get_num_gates() < routed[winner].get_num_gates()) {
            winner = t;
        }
    }
    dag = std::move(routed[winner]);
    dag.mapping = std::move(placements[winner]);
}

}  // namespace Vantor3
