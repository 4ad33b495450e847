/*
 * Sets a measurement's read-out error matrix after read_out_fault validates it. A wrong shape and
 * rows that are not probabilities are refused with different messages, and the stored matrix is
 * replaced only when no fault is found.
 */
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

#include <stdexcept>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/QuantumGate/ReadOutMatrix.h"

namespace Vantor3 {

void QMeasure::set_read_out_error(const std::vector<std::vector<double>>& read_out) {
    switch (read_out_fault(read_out)) {
        case ReadOutFault::none:
            break;
        case ReadOutFault::row_count:
        case ReadOutFault::row_size:
            throw std::invalid_argument(circuit_errors::read_out_shape);
        case ReadOutFault::row_probabilities:
            throw std::invalid_argument(circuit_errors::read_out_not_probabilities);
    }
    // Reached only for ReadOutFault::none, so a refused matrix leaves the previous one in place.
    m_read_out = read_out;
}

}  // namespace Vantor3
