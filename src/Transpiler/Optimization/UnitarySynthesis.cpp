/*
 * Resynthesises two-qubit blocks and expands oracles. unitary_synthesis runs task on every block
 * from collect_2q_blocks, serially or on four workers. It then anchors each changed block's result
 * after one of its nodes, removes the block's nodes and rebuilds the DAG. decompose_oracle
 * replaces each ORACLE gate by its two-qubit basis decomposition and refills the DAG.
 */
#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Transpiler/Decomposition/TwoQubitBasisDecomposer.h"
#include "Transpiler/Optimization/BlockResynthesis.h"
#include "Transpiler/Optimization/FourWorkerSplit.h"
#include "Transpiler/Optimization/NodeRefill.h"
#include "Transpiler/OptimizationPass.h"

namespace Vantor3 {

namespace {

// From this many blocks on, the blocks are resynthesised by four workers.
constexpr size_t kParallelBlocks = 1000;

// The node after which a block's replacement stands: its last two-qubit gate, or its first node.
size_t replacement_key(const DAGQCircuit& dag, const Block2q& block) {
    // Scans from the back, so the last two-qubit node is found first.
    for (auto id = block.node_ids.rbegin(); id != block.node_ids.rend(); ++id) {
        if (dag.node_index[*id]->gate.qubits_num() == 2) {
            return *id;
        }
    }
    return block.node_ids.front();
}

}  // namespace

bool OptimizationPass::unitary_synthesis(DAGQCircuit& dag) const {
    const std::vector<Block2q> blocks = dag.collect_2q_blocks();
    const size_t count = blocks.size();
    std::vector<QCircuit> results(count);
    // One char per block rather than vector<bool>, so workers writing different blocks touch
    // different memory locations.
    std::vector<char> changed(count, 0);
    const auto resynthesise = [&](size_t i) { task(dag, blocks[i], static_cast<int>(i), results, changed); };
    // Below 1000 blocks, the blocks run on the calling thread in block order.
    if (count < kParallelBlocks) {
        for (size_t i = 0; i < count; ++i) {
            resynthesise(i);
        }
    } else {
        for_each_index_on_four_workers(count, resynthesise);
    }

    std::map<size_t, std::vector<QGate>> replacements;
    std::vector<size_t> removals;
    for (size_t i = 0; i < count; ++i) {
        if (changed[i] == 0) {
            continue;
        }
        // The map keeps anchors in node order, and blocks sharing an anchor append their gates in
        // block order.
        std::vector<QGate>& replacement = replacements[replacement_key(dag, blocks[i])];
        for (QGate& gate : results[i].gate_operations(false)) {
            replacement.push_back(std::move(gate));
        }
        removals.insert(removals.end(), blocks[i].node_ids.begin(), blocks[i].node_ids.end());
    }
    if (removals.empty()) {
        return false;
    }
    // Inserted before the removal, because the anchors are nodes of the blocks about to be
    // removed.
    dag.batch_insert(replacements);
    dag.remove_vertexs_need_build(removals);
    dag.build();
    dag.reallocate_index();
    return true;
}

void OptimizationPass::decompose_oracle(DAGQCircuit& dag) const {
    const std::vector<QGate> gates = dag.gate_list();
    if (gates.empty()) {
        return;
    }
    const TwoQubitBasisDecomposer& decomposer = TwoQubitBasisDecomposer::getInstance();
    std::vector<QGate> decomposed;
    decomposed.reserve(gates.size());
    for (const QGate& gate : gates) {
        if (gate.gate_type() != GateType::ORACLE) {
            decomposed.push_back(gate);
            continue;
        }
        // The full matrix over the ascending qubits carries the oracle's dagger mark and controls too.
        std::vector<size_t> qubits = gate.qubits();
        std::sort(qubits.begin(), qubits.end());
        for (QGate& piece : decomposer.decompose(gate.matrix(true), qubits).gate_operations(false)) {
            decomposed.push_back(std::move(piece));
        }
    }
    // The list is built aside first, so a failing decomposition leaves the DAG as it was.
    refill_nodes(dag, std::move(decomposed));
}

}  // namespace Vantor3
