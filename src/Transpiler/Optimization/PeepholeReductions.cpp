#include <cstddef>
#include <functional>
#include <set>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/OptimizationPass.h"

namespace Vantor3 {

namespace {

using DescendingIds = std::set<size_t, std::greater<>>;

const QGate& gate_of(const DAGQCircuit& dag, int id) { return dag.node_index[static_cast<size_t>(id)]->gate; }

// The runs of one gate type cut into groups of consecutive nodes whose gates `alike` pairs.
template <typename Alike>
std::vector<std::vector<int>> consecutive_groups(const DAGQCircuit& dag, GateType type, Alike alike) {
    std::vector<std::vector<int>> groups;
    for (const std::vector<int>& run : dag.collect_runs(std::set<GateType>{type})) {
        for (size_t k = 0; k < run.size(); ++k) {
            if (k == 0 || !alike(gate_of(dag, run[k - 1]), gate_of(dag, run[k]))) {
                groups.emplace_back();
            }
            groups.back().push_back(run[k]);
        }
    }
    return groups;
}

// Removed one by one, latest first, each joining its neighbours so that the edges stay consistent.
void remove_latest_first(DAGQCircuit& dag, const DescendingIds& ids) {
    for (const size_t id : ids) {
        dag.remove_vertex(id);
    }
}

// Self-inverse gates that stand directly after each other cancel in pairs; an odd group keeps its first.
template <typename Alike>
void cancel_in_pairs(DAGQCircuit& dag, GateType type, Alike alike) {
    DescendingIds marked;
    for (const std::vector<int>& group : consecutive_groups(dag, type, alike)) {
        for (size_t k = group.size() % 2; k < group.size(); ++k) {
            marked.insert(static_cast<size_t>(group[k]));
        }
    }
    remove_latest_first(dag, marked);
}

bool on_same_single_wire(const QGate& a, const QGate& b) {
    return a.control_qubits().empty() && b.control_qubits().empty() && a.target_qubits() == b.target_qubits();
}

// The angle a rotation gate turns by, its dagger mark taken into account.
double signed_angle(const QGate& gate) {
    const double angle = gate.parameters().at(0);
    return gate.is_dagger() ? -angle : angle;
}

// Consecutive rotations of one kind on one wire fold into the first, which takes the summed angle.
void fold_rotations(DAGQCircuit& dag, GateType type) {
    DescendingIds marked;
    for (const std::vector<int>& group : consecutive_groups(dag, type, on_same_single_wire)) {
        if (group.size() < 2) {
            continue;
        }
        QGate& first = dag.node_index[static_cast<size_t>(group.front())]->gate;
        double total = signed_angle(first);
        for (size_t k = 1; k < group.size(); ++k) {
            total += signed_angle(gate_of(dag, group[k]));
            marked.insert(static_cast<size_t>(group[k]));
        }
        first = QGateImplementation::getInstance().implement(type, first.target_qubits(), {}, {total});
    }
    remove_latest_first(dag, marked);
}

}  // namespace

void OptimizationPass::remove_cx(DAGQCircuit& dag) const {
    cancel_in_pairs(dag, GateType::CNOT, [](const QGate& a, const QGate& b) { return a.qubits() == b.qubits(); });
}

void OptimizationPass::remove_h(DAGQCircuit& dag) const { cancel_in_pairs(dag, GateType::H, on_same_single_wire); }

void OptimizationPass::merge_rx(DAGQCircuit& dag) const { fold_rotations(dag, GateType::RX); }

void OptimizationPass::merge_ry(DAGQCircuit& dag) const { fold_rotations(dag, GateType::RY); }

void OptimizationPass::merge_rz(DAGQCircuit& dag) const { fold_rotations(dag, GateType::RZ); }

}  // namespace Vantor3
