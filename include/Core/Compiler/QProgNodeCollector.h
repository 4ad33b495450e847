#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/Compiler/UnsupportedInputError.h"
#include "Core/QuantumCircuit/QProgNode.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/Utilities/DebugCallTree.h"

namespace VantorCompiler {

using Vantor3::QIFNode;
using Vantor3::QProgNodeVariant;
using Vantor3::QWhileNode;

// The program builder behind the IR reader: register totals, a stack of node lists (the root list, then
// one per open block) and the gate factory table that makes gates by name. Its entries refer to the
// collector, so it is neither copied nor moved.
class QProgNodeCollector {
  public:
    using GateEntry = std::function<void(const std::vector<size_t>&, const std::vector<double>&)>;

    explicit QProgNodeCollector(std::shared_ptr<Vantor3::DebugCallTree> callTree);
    QProgNodeCollector();
    QProgNodeCollector(const QProgNodeCollector&) = delete;
    QProgNodeCollector& operator=(const QProgNodeCollector&) = delete;

    // The current node list: the innermost open block's, or the root list.
    std::vector<QProgNodeVariant>& get_nodes();
    void pop_nodes();
    bool is_supported(const std::string& name) const;
    static Vantor3::GateType get_gate_type_by_name(std::string name);

    // A total larger than the reader's node bound is refused: no read could use it.
    void set_qbit_total(size_t total);
    void set_cbit_total(size_t total);
    size_t get_qubits_size() const { return m_qubit_total; }
    size_t get_cbits_size() const { return m_cbit_total; }

    // Checks the name and the qubits, then makes the gate or gate sequence through the factory table.
    void add_qgate(const std::string& name, const std::vector<size_t>& qubits,
                   const std::vector<double>& params);
    // The table entry of an accepted name, for callers that make many gates of one name; null where
    // `add_qgate` would refuse the name or find no entry. Entries stand as long as the collector.
    const GateEntry* entry_of(const std::string& name) const;
    // `add_qgate` for the name whose entry this is.
    void add_qgate(const GateEntry& entry, const std::vector<size_t>& qubits,
                   const std::vector<double>& params);
    void add_measure_literal(size_t qubit, size_t cbit);
    void add_barrier_all_qbit();
    void add_barrier_literal(const std::vector<size_t>& qubits);
    // Resets are not supported: a warning on standard error, then the same text as an
    // `UnsupportedInputError`.
    [[noreturn]] void add_reset_literal(size_t);

    void start_add_block_qprog_nodes();
    // Folds the innermost block into one circuit, controlled and then daggered as asked, and appends it
    // to the enclosing list.
    void end_add_block_qprog_nodes(const std::vector<size_t>& controls, bool dagger);
    void add_qif_literal(const QIFNode& node);
    void add_qwhile_literal(const QWhileNode& node);

    // Refuses to go on when `count` more nodes would pass the bound of one read.
    void ensure_room(size_t count) const;
    // Counts `count` more nodes against that bound, refusing as ensure_room does.
    void charge(size_t count);
    // The gates made so far in the current list, those inside its blocks, branches and loops included.
    size_t gates_in_list() const { return m_block_gates.back(); }

    // Stores every entry of the gate factory table under its name; the constructors call it, and a
    // second call stores the same entries again.
    void prepare_create_gate_fun();

  private:
    void prepare_composite_gates();
    // Appends a node that counts as `weight` nodes against the bound of one read.
    void append(QProgNodeVariant node, size_t weight = 1);
    // What folding a block costs: every gate it holds is remade once per control it gains (once when it
    // gains none), and whatever reads the program back expands nested blocks level by level.
    static size_t fold_weight(size_t gates, size_t controls);
    // Every index is checked, the largest value included, so no entry reads past its list.
    void check_qubits(const std::vector<size_t>& qubits) const;
    // Calls the table's entry for `key`, as the composite constructions do step by step.
    void call(const std::string& key, const std::vector<size_t>& qubits, const std::vector<double>& params);

    std::deque<std::vector<QProgNodeVariant>> m_blocks;
    // The gates each list of `m_blocks` holds, those inside its folded blocks included.
    std::vector<size_t> m_block_gates;
    size_t m_qubit_total = 0;
    size_t m_cbit_total = 0;
    std::shared_ptr<Vantor3::DebugCallTree> m_callTree;
    std::unordered_map<std::string, GateEntry> m_create_gate_fun;
    std::unordered_set<std::string> m_accepted_names;
    size_t m_nodes_made = 0;
};

}  // namespace VantorCompiler
