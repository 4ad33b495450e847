#include "Core/QuantumCircuit/QuantumGate/ReadOutMatrix.h"

#include <cmath>

namespace Vantor3 {

ReadOutFault read_out_fault(const std::vector<std::vector<double>>& matrix) {
    if (matrix.size() != 2) {
        return ReadOutFault::row_count;
    }
    for (const auto& row : matrix) {
        if (row.size() != 2) {
            return ReadOutFault::row_size;
        }
        // Written so that NaN fails every comparison and is refused with the rest.
        const bool weights = row[0] >= 0.0 && row[1] >= 0.0 && std::abs(row[0] + row[1] - 1.0) < 1e-6;
        if (!weights) {
            return ReadOutFault::row_probabilities;
        }
    }
    return ReadOutFault::none;
}

}  // namespace Vantor3
