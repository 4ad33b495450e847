/*
 * Builds the string keys that commutation_cancel uses to find a gate's block on a wire and to
 * group gates that may cancel.
 */
#include "Transpiler/Optimization/CommutationKeys.h"

#include <fmt/format.h>

#include <cstddef>

namespace Vantor3 {

std::string block_index_map_key(std::string name, int node_id, int qubit) {
    return fmt::format("{}{}qubit_wire{}", name, node_id, qubit);
}

// The node id is ignored, so nodes alike in name, qubit order and blocks share one key, ending for
// example in q0q1,2,1.
std::string cancellation_map_key(QGate& gate, int, int block, int other_block) {
    std::string key = gate.name();
    for (const size_t qubit : gate.qubits()) {
        fmt::format_to(std::back_inserter(key), "q{}", qubit);
    }
    fmt::format_to(std::back_inserter(key), ",{},{}", block, other_block);
    return key;
}

}  // namespace Vantor3
