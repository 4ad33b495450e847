/*
 * Maps each measured qubit to the bit of an outcome index that holds its result, and turns a
 * term's letters into a parity mask over those bits.
 */
#include "Core/Hamiltonian/MeasuredOutcomeBits.h"

#include <stdexcept>
#include <string>

#include "Core/Hamiltonian/PauliErrors.h"

namespace Vantor3::HamiltonianPauli {

MeasuredOutcomeBits::MeasuredOutcomeBits(const std::vector<QMeasure>& measures) {
    std::map<size_t, size_t> qubit_kept_by_cbit;
    for (const QMeasure& measure : measures) {
        // A later measurement into the same classical bit overwrites the qubit recorded by an
        // earlier one.
        qubit_kept_by_cbit[measure.get_cbit().index] = measure.get_qubit();
    }
    // Classical bits ascend in the map as in the index; the first bit that keeps a qubit reads it.
    size_t index_bit = 0;
    for (auto kept = qubit_kept_by_cbit.begin(); kept != qubit_kept_by_cbit.end(); ++kept, ++index_bit) {
        // index_bit is the classical bit's rank among the bits in use, and try_emplace keeps the
        // lowest-ranked bit for a qubit read into several. Measures q0→c2, q1→c5, q0→c7 give q0
        // bit 0 and q1 bit 1, so Z0 Z1 has mask 0b11.
        m_index_bit_of_qubit.try_emplace(kept->second, index_bit);
    }
}

std::uint64_t MeasuredOutcomeBits::parity_mask(const PauliTerm& term, const char* caller) const {
    std::uint64_t mask = 0;
    for (const PauliWithQbit& letter : term.paulis()) {
        const size_t q = letter.qbit();
        const auto found = m_index_bit_of_qubit.find(q);
        if (found == m_index_bit_of_qubit.end()) {
            throw Errors::letter_not_measured(caller, term.compact_str(), letter.pauli_char(), q);
        }
        if (found->second >= 64) {
            throw Errors::measured_bit_beyond_outcome(caller, q, found->second);
        }
        // The bit position was checked to be below 64 above, so the shift is defined.
        mask |= std::uint64_t{1} << found->second;
    }
    return mask;
}

}  // namespace Vantor3::HamiltonianPauli
