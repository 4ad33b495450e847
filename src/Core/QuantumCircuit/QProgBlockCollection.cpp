#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "Core/QuantumCircuit/BlockUnitary.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
// Upward, on purpose: a collected block is the unitary of its gates, computed by the one engine for it.
#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumInformation/GateListUnitary.h"
#include "Core/Utilities/LayerSeparation.h"

namespace Vantor3 {

namespace {

constexpr const char* too_wide_for_blocks =
    "QProg::collect_nq_blocks not support circuits with more than two qubits";
constexpr const char* too_wide_for_state = "get_circuit_state not support circuits with more than two qubits";

// Far beyond any block worth simulating densely; it keeps the matrix side within range.
constexpr size_t max_block_qubits = 30;

void check_block_size(size_t qubit_count) {
    if (qubit_count > max_block_qubits) {
        throw std::runtime_error(circuit_errors::oracle_block_too_large(qubit_count));
    }
}

// Barriers and waits do nothing to the state.
bool is_collected(const QGate& gate) { return !is_wait(gate.gate_type()); }

// Gates grouped into blocks of at most `limit` qubits, and the blocks' dependencies: block A precedes
// block B when a gate of A comes right before a gate of B on some qubit.
//
// The grouping follows the gates layer by layer (as soon as possible), joining a gate to the block of
// a predecessor on its qubits, or to the block of the gate before it in its layer, while the block stays
// within the limit. A join that would make two blocks each need to come before the other is refused
// and the gate opens a block of its own, so the blocks can always be ordered.
class BlockAssignment {
  public:
    BlockAssignment(const std::vector<QGate>& gates, size_t limit)
        : m_limit(limit), m_block_of(gates.size(), -1) {
        std::vector<std::vector<size_t>> gate_qubits;
        std::unordered_map<size_t, int> last_on_qubit;
        for (size_t g = 0; g < gates.size(); ++g) {
            gate_qubits.push_back(gates[g].qubits());
            std::vector<int> predecessors;
            for (const size_t q : gate_qubits.back()) {
                const auto found = last_on_qubit.find(q);
                predecessors.push_back(found == last_on_qubit.end() ? -1 : found->second);
                last_on_qubit[q] = static_cast<int>(g);
            }
            m_predecessors.push_back(std::move(predecessors));
        }
        const auto layers = Utils::seperate_into_different_layers<size_t>(gate_qubits);
        for (size_t layer = 0; layer < layers.size(); ++layer) {
            for (size_t j = 0; j < layers[layer].size(); ++j) {
                const size_t g = layers[layer][j];
                assign(g, gate_qubits[g], layer, j == 0 ? -1 : m_block_of[layers[layer][j - 1]]);
            }
        }
    }

    size_t block_count() const { return m_blocks.size(); }
    const std::vector<size_t>& gates_of(size_t block) const { return m_blocks[block].gates; }
    const std::set<size_t>& qubits_of(size_t block) const { return m_blocks[block].qubits; }

    // Blocks in levels: a level holds the blocks whose predecessors all lie in earlier levels, in
    // ascending block number.
    std::vector<std::vector<size_t>> levels() const {
        std::vector<size_t> in_degree(m_blocks.size(), 0);
        for (const Block& block : m_blocks) {
            for (const size_t successor : block.successors) {
                ++in_degree[successor];
            }
        }
        std::vector<std::vector<size_t>> levels;
        std::vector<size_t> current;
        for (size_t b = 0; b < m_blocks.size(); ++b) {
            if (in_degree[b] == 0) {
                current.push_back(b);
            }
        }
        while (!current.empty()) {
            std::vector<size_t> next;
            for (const size_t b : current) {
                for (const size_t successor : m_blocks[b].successors) {
                    if (--in_degree[successor] == 0) {
                        next.push_back(successor);
                    }
                }
            }
            std::sort(next.begin(), next.end());
            levels.push_back(std::move(current));
            current = std::move(next);
        }
        return levels;
    }

  private:
    struct Block {
        size_t start_layer;
        std::vector<size_t> gates;
        std::set<size_t> qubits;
        std::set<size_t> successors;
    };

    void assign(size_t g, const std::vector<size_t>& qubits, size_t layer, int previous_in_layer) {
        std::vector<int> blocks_before;
        for (const int predecessor : m_predecessors[g]) {
            blocks_before.push_back(predecessor < 0 ? -1 : m_block_of[static_cast<size_t>(predecessor)]);
        }
        const auto same_layer = [&](size_t threshold) {
            if (previous_in_layer >= 0) {
                const auto b = static_cast<size_t>(previous_in_layer);
                const Block& block = m_blocks[b];
                const bool disjoint = std::none_of(qubits.begin(), qubits.end(),
                                                   [&](size_t q) { return block.qubits.contains(q); });
                if (block.start_layer >= threshold && disjoint &&
                    block.qubits.size() + qubits.size() <= m_limit && !closes_cycle(b, blocks_before)) {
                    join(g, b, qubits, blocks_before);
                    return;
                }
            }
            open(g, qubits, layer, blocks_before);
        };

        const auto known =
            std::count_if(blocks_before.begin(), blocks_before.end(), [](int b) { return b >= 0; });
        if (known == 0) {
            same_layer(0);
            return;
        }
        if (known == 1) {
            const auto b = static_cast<size_t>(*std::max_element(blocks_before.begin(), blocks_before.end()));
            const auto added = std::count_if(qubits.begin(), qubits.end(),
                                             [&](size_t q) { return !m_blocks[b].qubits.contains(q); });
            if (m_blocks[b].qubits.size() + static_cast<size_t>(added) <= m_limit) {
                join(g, b, qubits, blocks_before);
            } else {
                same_layer(0);
            }
            return;
        }
        const auto first = static_cast<size_t>(blocks_before[0]);
        const auto second = static_cast<size_t>(blocks_before[1]);
        if (first == second) {
            join(g, first, qubits, blocks_before);
            return;
        }
        const size_t threshold = std::max(m_blocks[first].gates.front(), m_blocks[second].gates.front());
        if (m_blocks[first].start_layer != m_blocks[second].start_layer) {
            const size_t later = m_blocks[first].start_layer > m_blocks[second].start_layer ? first : second;
            const Block& block = m_blocks[later];
            const bool holds_both =
                std::all_of(qubits.begin(), qubits.end(), [&](size_t q) { return block.qubits.contains(q); });
            if (block.qubits.size() < m_limit && !holds_both && !closes_cycle(later, blocks_before)) {
                join(g, later, qubits, blocks_before);
                return;
            }
        }
        same_layer(threshold);
    }

    // Whether joining block b would need b both before and after one of the blocks before the gate.
    bool closes_cycle(size_t b, const std::vector<int>& blocks_before) const {
        std::vector<size_t> targets;
        for (const int before : blocks_before) {
            if (before >= 0 && static_cast<size_t>(before) != b) {
                targets.push_back(static_cast<size_t>(before));
            }
        }
        if (targets.empty()) {
            return false;
        }
        std::vector<bool> seen(m_blocks.size(), false);
        std::vector<size_t> pending = {b};
        seen[b] = true;
        while (!pending.empty()) {
            const size_t current = pending.back();
            pending.pop_back();
            for (const size_t successor : m_blocks[current].successors) {
                if (std::find(targets.begin(), targets.end(), successor) != targets.end()) {
                    return true;
                }
                if (!seen[successor]) {
                    seen[successor] = true;
                    pending.push_back(successor);
                }
            }
        }
        return false;
    }

    void join(size_t g, size_t b, const std::vector<size_t>& qubits, const std::vector<int>& blocks_before) {
        m_block_of[g] = static_cast<int>(b);
        m_blocks[b].gates.push_back(g);
        m_blocks[b].qubits.insert(qubits.begin(), qubits.end());
        for (const int before : blocks_before) {
            if (before >= 0 && static_cast<size_t>(before) != b) {
                m_blocks[static_cast<size_t>(before)].successors.insert(b);
            }
        }
    }

    void open(size_t g, const std::vector<size_t>& qubits, size_t layer,
              const std::vector<int>& blocks_before) {
        m_blocks.push_back(Block{layer, {}, {}, {}});
        join(g, m_blocks.size() - 1, qubits, blocks_before);
    }

    size_t m_limit;
    // Per gate and per entry of its qubits(): the gate before it on that qubit, or -1.
    std::vector<std::vector<int>> m_predecessors;
    std::vector<int> m_block_of;
    std::vector<Block> m_blocks;
};

// The gates' matrices laid out on a block state in which qubit q is bit position_of(q).
std::vector<QuantumInformation::LocalGate> block_gates(const std::vector<QGate>& gates,
                                                       const std::function<size_t(size_t)>& position_of) {
    std::vector<QuantumInformation::LocalGate> local;
    for (const QGate& gate : gates) {
        if (gate.qubits_num() != 1 && gate.qubits_num() != 2) {
            throw std::runtime_error(too_wide_for_state);
        }
        local.push_back(QuantumInformation::make_local_gate(gate, position_of));
    }
    return local;
}

}  // namespace

QProg QProg::collect_nq_blocks(int n) const {
    if (n < 2) {
        throw std::runtime_error(circuit_errors::block_size_too_small(n));
    }
    std::vector<QGate> gates = gate_operations(false);
    std::erase_if(gates, [](const QGate& gate) { return !is_collected(gate); });
    for (const QGate& gate : gates) {
        if (gate.qubits_num() != 1 && gate.qubits_num() != 2) {
            throw std::runtime_error(too_wide_for_blocks);
        }
    }

    const BlockAssignment blocks(gates, static_cast<size_t>(n));
    std::vector<size_t> order;
    for (const auto& level : blocks.levels()) {
        order.insert(order.end(), level.begin(), level.end());
    }
    for (const size_t b : order) {
        check_block_size(blocks.qubits_of(b).size());
    }
    // One team shares out the blocks, each computed by one thread: a block's matrix is far too little
    // work to split, and a team per block would cost more than the matrix, all the more on busy cores.
    // An exception must not leave the parallel region: each block keeps its own, and the first block's
    // in program order is thrown.
    const auto block_count = static_cast<std::ptrdiff_t>(order.size());
    std::vector<std::vector<size_t>> block_qubits(order.size());
    std::vector<Eigen::MatrixXcd> unitaries(order.size());
    std::vector<std::exception_ptr> failures(order.size());
#pragma omp parallel for schedule(dynamic)
    for (std::ptrdiff_t i = 0; i < block_count; ++i) {
        const auto slot = static_cast<size_t>(i);
        try {
            const size_t b = order[slot];
            std::vector<QGate> block_gates;
            for (const size_t g : blocks.gates_of(b)) {
                block_gates.push_back(gates[g]);
            }
            block_qubits[slot].assign(blocks.qubits_of(b).begin(), blocks.qubits_of(b).end());
            unitaries[slot] = QuantumInformation::gate_list_unitary(block_gates, block_qubits[slot]);
        } catch (...) {
            failures[slot] = std::current_exception();
        }
    }
    QProg collected;
    for (size_t i = 0; i < order.size(); ++i) {
        if (failures[i]) {
            std::rethrow_exception(failures[i]);
        }
        collected << BlockUnitary::gate_from_unitary(block_qubits[i], unitaries[i]);
    }
    for (const auto& measure : get_measure_nodes()) {
        collected << std::get<QMeasure>(measure);
    }
    return collected;
}

QGate QProg::generate_operation_oracle(std::vector<QGate>& gates, std::vector<size_t>& qubits) {
    if (qubits.empty()) {
        throw std::runtime_error(circuit_errors::oracle_without_qubits);
    }
    std::sort(qubits.begin(), qubits.end());
    const auto position_of = [&](size_t qubit) { return QuantumInformation::position_in(qubits, qubit); };
    const std::vector<QuantumInformation::LocalGate> local = block_gates(gates, position_of);

    check_block_size(qubits.size());
    const Eigen::MatrixXcd unitary = QuantumInformation::local_gates_unitary(local, qubits.size());
    return BlockUnitary::gate_from_unitary(qubits, unitary);
}

void QProg::get_circuit_state(std::vector<std::complex<double>>& state, const std::vector<QGate>& gates,
                              const std::vector<size_t>& qubits, std::unordered_map<int, int>& index) {
    if (static_cast<double>(state.size()) != std::pow(2.0, static_cast<double>(qubits.size()))) {
        throw std::runtime_error(circuit_errors::circuit_state_size);
    }
    const auto position_of = [&](size_t qubit) {
        const auto found = index.find(static_cast<int>(qubit));
        if (found == index.end() || found->second < 0) {
            throw std::runtime_error(circuit_errors::circuit_state_qubit(qubit));
        }
        return static_cast<size_t>(found->second);
    };
    for (const auto& gate : block_gates(gates, position_of)) {
        QuantumInformation::apply_local_gate(state, qubits.size(), gate);
    }
}

}  // namespace Vantor3
