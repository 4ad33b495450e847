#include "Core/Variational/VQCircuitResult.h"

#include <utility>

#include "Core/Variational/IndexOutOfBoundsException.h"

namespace Vantor3 {

void VQCircuitResultOld::set_data(std::vector<QCircuit>&& circuits, const std::vector<size_t>& dims) {
    circuit_s = std::move(circuits);
    set_dim_info(dims);
}

size_t VQCircuitResultOld::flat_index(const std::vector<size_t>& idxs) const {
    const std::vector<size_t>& strides = batch_shape.stride_s();
    const size_t total = batch_shape.total();
    size_t flat = 0;
    for (size_t i = 0; i < idxs.size(); ++i) {
        const size_t stride = strides.at(i);
        // flat + idxs[i] * stride > total, compared by division so that huge indices cannot wrap around.
        if (stride != 0 && idxs[i] > (total - flat) / stride) throw IndexOutOfBoundsException();
        flat += idxs[i] * stride;
    }
    return flat;
}

QCircuit& VQCircuitResultOld::at(const std::vector<size_t>& idxs) { return circuit_s.at(flat_index(idxs)); }

double VQCircuitResultOld::expval_at(const std::vector<size_t>& idxs) const {
    return expectation_s.at(flat_index(idxs));
}

}  // namespace Vantor3
