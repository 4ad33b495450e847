/*
 * Rebuilds a DAG from a flat gate list through append_node. The measure record is moved out before
 * clear() and back after, so it survives the reset.
 */
#include "Transpiler/Optimization/NodeRefill.h"

#include <utility>

namespace Vantor3 {

void refill_nodes(DAGQCircuit& dag, std::vector<QGate> gates) {
    std::vector<QGate> measure_record = std::move(dag.measure_record);
    dag.clear();
    dag.measure_record = std::move(measure_record);
    dag.node_index.reserve(gates.size());
    for (QGate& gate : gates) {
        dag.append_node(std::move(gate));
    }
}

}  // namespace Vantor3
