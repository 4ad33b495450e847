#include "Core/Variational/VQCircuitResult.h"

#include <utility>

namespace Vantor3 {

void VQCircuitResultOld::set_data(std::vector<QCircuit>&& circuits, const std::vector<size_t>& dims) {
    circuit_s = std::move(circuits);
    set_dim_info(dims);
}

size_t VQCircuitResultOld::flat_index(const std::vector<size_t>& idxs) const {
    // One past the end is let through so that the container's own check reports it.
    return batch_shape.fold_index(idxs, batch_shape.total());
}

QCircuit& VQCircuitResultOld::at(const std::vector<size_t>& idxs) { return circuit_s.at(flat_index(idxs)); }

double VQCircuitResultOld::expval_at(const std::vector<size_t>& idxs) const {
    return expectation_s.at(flat_index(idxs));
}

}  // namespace Vantor3
