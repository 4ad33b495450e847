/*
 * Cancels gates that meet across commuting stretches of a wire. commutation_cancel cuts every wire
 * from to_qubits_dag into blocks, using check_commutation to decide whether a gate of a block kind
 * may join the open block. Gates with the same name, qubits and blocks then share a key,
 * collect_cancelling picks the ones that annihilate, and all of them are removed before one
 * rebuild.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "Transpiler/Optimization/CommutationKeys.h"
#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/OptimizationPass.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

// Below this distance two products count as equal: the gates commute.
constexpr double kCommutingDistance = 1e-8;
// Below this distance a product is the identity up to a global phase.
constexpr double kIdentityDistance = 1e-12;

// The kinds that form commuting blocks on a wire; every other kind ends the block it meets.
constexpr std::array kBlockTypes = {GateType::H,  GateType::X,    GateType::Y,  GateType::Z, GateType::GATE_14,
                                    GateType::T,  GateType::S,    GateType::CNOT, GateType::CZ, GateType::P,
                                    GateType::U1, GateType::RX,   GateType::RY, GateType::RZ};
// Rotations sit in blocks but are never cancelled.
constexpr std::array kRotationTypes = {GateType::U1, GateType::RX, GateType::RY, GateType::RZ};

template <typename List, typename Value>
bool holds(const List& list, const Value& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Throws commutation_node_missing for a negative id, an id past the index or an empty slot,
// instead of dereferencing it.
QGate& node_gate(DAGQCircuit& dag, int id) {
    const auto index = static_cast<size_t>(id);
    if (id < 0 || index >= dag.node_index.size() || dag.node_index[index] == nullptr) {
        throw TranspilerErrors::commutation_node_missing(id);
    }
    return dag.node_index[index]->gate;
}

// Compares AB with BA through matrix_distance_squared, which works from |tr|, so products equal up
// to a global phase count as commuting.
bool products_agree(const Eigen::MatrixXcd& first, const Eigen::MatrixXcd& second) {
    return Utils::matrix_distance_squared(first * second, second * first).first < kCommutingDistance;
}

// A one-qubit matrix on `qubit` over the ascending pair, the lower qubit on bit 0.
Eigen::MatrixXcd on_pair(const Eigen::Matrix2cd& m, size_t qubit, const std::vector<size_t>& pair) {
    const Eigen::Matrix2cd identity = Eigen::Matrix2cd::Identity();
    // tensor_product(a, b) puts b on the low bit, so for pair {2, 5} qubit 2 gives I ⊗ m and qubit
    // 5 gives m ⊗ I.
    return qubit == std::min(pair[0], pair[1]) ? Utils::tensor_product(identity, m)
                                               : Utils::tensor_product(m, identity);
}

// Whether the gate may join the block: it must commute with every gate already there, not only with
// the last, or gates that do not commute with each other could meet.
bool commutes_with_block(const OptimizationPass& pass, DAGQCircuit& dag, const std::vector<int>& block, int id,
                         int qubit) {
    return std::all_of(block.rbegin(), block.rend(),
                       [&](int member) { return pass.check_commutation(dag, member, id, qubit); });
}

// The key's gates that cancel. Gates with the same parameters that are their own inverse cancel in
// pairs, the first kept when their number is odd; any other gate cancels only against its daggered twin.
void collect_cancelling(DAGQCircuit& dag, const std::vector<int>& ids, std::vector<size_t>& removals) {
    // Parameter lists are compared exactly, so angles that differ only by rounding land in
    // separate groups.
    std::vector<std::pair<std::vector<double>, std::vector<int>>> by_parameters;
    for (const int id : ids) {
        const std::vector<double> parameters = node_gate(dag, id).parameters();
        const auto same = std::find_if(by_parameters.begin(), by_parameters.end(),
                                       [&](const auto& group) { return group.first == parameters; });
        if (same == by_parameters.end()) {
            by_parameters.push_back({parameters, {id}});
        } else {
            same->second.push_back(id);
        }
    }
    for (const auto& [parameters, group] : by_parameters) {
        QGate plain = node_gate(dag, group.front());
        // The dagger mark is cleared so the self-inverse test sees the plain matrix; a
        // self-inverse gate equals its own dagger, so the mark does not matter in that branch.
        plain.set_dagger(false);
        const Eigen::MatrixXcd m = plain.matrix(true);
        const Eigen::MatrixXcd identity = Eigen::MatrixXcd::Identity(m.rows(), m.cols());
        // m·m is compared with the identity up to a global phase.
        if (Utils::matrix_distance_squared(m * m, identity).first < kIdentityDistance) {
            // Starting at size % 2 keeps the first gate of an odd group: three X gates give k = 1,
            // removing the second and third.
            for (size_t k = group.size() % 2; k < group.size(); ++k) {
                removals.push_back(static_cast<size_t>(group[k]));
            }
            continue;
        }
        std::vector<int> daggered;
        std::vector<int> undaggered;
        for (const int id : group) {
            (node_gate(dag, id).is_dagger() ? daggered : undaggered).push_back(id);
        }
        // The earliest of each side are paired: two plain S and one daggered S give one pair,
        // removing the daggered S and the first plain S.
        const size_t pairs = std::min(daggered.size(), undaggered.size());
        removals.insert(removals.end(), daggered.begin(), daggered.begin() + static_cast<std::ptrdiff_t>(pairs));
        removals.insert(removals.end(), undaggered.begin(), undaggered.begin() + static_cast<std::ptrdiff_t>(pairs));
    }
}

}  // namespace

// Decides by qubit counts: a first gate with no qubits, or gates on disjoint qubits, commute
// outright; otherwise the matrices are compared, lifted to a common pair where needed. The fourth
// argument is ignored.
bool OptimizationPass::check_commutation(DAGQCircuit& dag, int i, int j, int) const {
    const QGate& a = node_gate(dag, i);
    const QGate& b = node_gate(dag, j);
    const std::vector<size_t> qa = a.qubits();
    const std::vector<size_t> qb = b.qubits();
    if (qa.empty()) {
        return true;
    }
    if (std::none_of(qa.begin(), qa.end(), [&qb](size_t q) { return holds(qb, q); })) {
        return true;
    }
    // Past the disjoint check, two one-qubit gates act on the same qubit, so their 2×2 matrices
    // compare directly.
    if (qa.size() == 1 && qb.size() == 1) {
        return products_agree(a.matrix(true), b.matrix(true));
    }
    if (qa.size() == 2 && qb.size() == 2) {
        // Two-qubit gates that share a single qubit are never taken to commute.
        return holds(qb, qa[0]) && holds(qb, qa[1]) && products_agree(a.matrix(true), b.matrix(true));
    }
    // Here the one-qubit gate's qubit is one of the pair's, so on_pair lifts it to 4×4 before the
    // comparison.
    if (qa.size() == 2 && qb.size() == 1) {
        return products_agree(on_pair(b.matrix(true), qb[0], qa), a.matrix(true));
    }
    if (qa.size() == 1 && qb.size() == 2) {
        return products_agree(on_pair(a.matrix(true), qa[0], qb), b.matrix(true));
    }
    // Reached when a gate on more than two qubits shares a qubit with the other gate.
    throw TranspilerErrors::commutation_gate_too_wide();
}

bool OptimizationPass::commutation_cancel(DAGQCircuit& dag) const {
    const std::vector<std::list<int>> wires = dag.to_qubits_dag();
    std::unordered_map<std::string, int> block_index;
    // wire_blocks[q][b] lists the node ids of block b on wire q in wire order.
    std::vector<std::vector<std::vector<int>>> wire_blocks(wires.size());
    for (size_t q = 0; q < wires.size(); ++q) {
        const int qubit = static_cast<int>(q);
        std::vector<int> current;
        const auto close = [&] {
            wire_blocks[q].push_back(std::move(current));
            // A moved-from vector is valid but unspecified, so it is cleared before reuse. close()
            // also pushes an empty block, so each non-block gate advances the wire's block
            // numbering.
            current.clear();
        };
        for (const int id : wires[q]) {
            const QGate& gate = node_gate(dag, id);
            if (!holds(kBlockTypes, gate.gate_type())) {
                close();
                continue;
            }
            if (!current.empty() && !commutes_with_block(*this, dag, current, id, qubit)) {
                close();
            }
            current.push_back(id);
            // The index the open block gets when it closes, that is the count of closed blocks; a
            // two-qubit gate gets one entry per wire.
            block_index[block_index_map_key(gate.name(), id, qubit)] = static_cast<int>(wire_blocks[q].size());
        }
        if (!current.empty()) {
            close();
        }
    }

    std::unordered_map<std::string, std::vector<int>> cancellation;
    for (size_t q = 0; q < wire_blocks.size(); ++q) {
        for (size_t b = 0; b < wire_blocks[q].size(); ++b) {
            const int block = static_cast<int>(b);
            for (const int id : wire_blocks[q][b]) {
                QGate& gate = node_gate(dag, id);
                const std::vector<size_t> qubits = gate.qubits();
                std::string key;
                if (qubits.size() == 1) {
                    key = cancellation_map_key(gate, id, block, -1);
                } else if (qubits.size() == 2) {
                    // A two-qubit gate is seen on both its wires but keyed only from the wire of
                    // its first listed qubit, so it enters the map once.
                    if (qubits[0] != q) {
                        continue;
                    }
                    // Its block on the other wire completes the key, so two such gates match only
                    // when they share a block on both wires; a missing entry gives 0.
                    const auto other = block_index.find(
                        block_index_map_key(gate.name(), id, static_cast<int>(qubits[1])));
                    key = cancellation_map_key(gate, id, block, other == block_index.end() ? 0 : other->second);
                } else {
                    throw TranspilerErrors::cancellation_gate_too_wide();
                }
                if (!holds(kRotationTypes, gate.gate_type())) {
                    cancellation[key].push_back(id);
                }
            }
        }
    }

    std::vector<size_t> removals;
    for (const auto& [key, ids] : cancellation) {
        collect_cancelling(dag, ids, removals);
    }
    // Nothing cancelled: the DAG is left unbuilt and unchanged, and false reports that nothing
    // changed.
    if (removals.empty()) {
        return false;
    }
    dag.remove_vertexs_need_build(removals);
    dag.build();
    return true;
}

}  // namespace Vantor3
