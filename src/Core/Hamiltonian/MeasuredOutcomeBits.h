#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3::HamiltonianPauli {

// Where each measured qubit's outcome lands in the outcome index of QResult::get_prob_list after a run
// that ends in these measurements. The index has one bit per distinct classical bit, the lowest classical
// bit on index bit 0, and a classical bit holds the outcome of the last measurement into it, so a qubit
// whose every bit is overwritten by another qubit's measurement cannot be read.
class MeasuredOutcomeBits {
  public:
    explicit MeasuredOutcomeBits(const std::vector<QMeasure>& measures);

    // The index bits of the term's letters: the parity of an outcome index under this mask is the parity
    // of the term's measured string. A letter on a qubit that cannot be read, or read from beyond the 64
    // bits of an index, is refused with std::invalid_argument naming caller.
    std::uint64_t parity_mask(const PauliTerm& term, const char* caller) const;

  private:
    std::map<size_t, size_t> m_index_bit_of_qubit;
};

}  // namespace Vantor3::HamiltonianPauli
