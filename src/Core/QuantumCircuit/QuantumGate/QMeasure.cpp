#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"

namespace Vantor3 {

void QMeasure::set_read_out_error(const std::vector<std::vector<double>>& read_out) {
    if (read_out.size() != 2 || read_out[0].size() != 2 || read_out[1].size() != 2) {
        throw std::invalid_argument(circuit_errors::read_out_shape);
    }
    m_read_out = read_out;
}

}  // namespace Vantor3
