#include "Core/Hamiltonian/MeasuredOutcomeBits.h"

#include <stdexcept>
#include <string>

namespace Vantor3::HamiltonianPauli {

MeasuredOutcomeBits::MeasuredOutcomeBits(const std::vector<QMeasure>& measures) {
    std::map<size_t, size_t> qubit_kept_by_cbit;
    for (const QMeasure& measure : measures) {
        qubit_kept_by_cbit[measure.get_cbit().index] = measure.get_qubit();
    }
    // Classical bits ascend in the map as in the index; the first bit that keeps a qubit reads it.
    size_t index_bit = 0;
    for (auto kept = qubit_kept_by_cbit.begin(); kept != qubit_kept_by_cbit.end(); ++kept, ++index_bit) {
        m_index_bit_of_qubit.try_emplace(kept->second, index_bit);
    }
}

std::uint64_t MeasuredOutcomeBits::parity_mask(const PauliTerm& term, const char* caller) const {
    std::uint64_t mask = 0;
    for (const PauliWithQbit& letter : term.paulis()) {
        const size_t q = letter.qbit();
        const auto found = m_index_bit_of_qubit.find(q);
        if (found == m_index_bit_of_qubit.end()) {
            throw std::invalid_argument(std::string(caller) + ": the term '" + term.compact_str() + "' has " +
                                        letter.pauli_char() + " on qubit " + std::to_string(q) +
                                        ", but no classical bit keeps a measurement of that qubit");
        }
        if (found->second >= 64) {
            throw std::invalid_argument(std::string(caller) + ": qubit " + std::to_string(q) +
                                        " is kept by classical bit number " + std::to_string(found->second) +
                                        " in use, beyond the 64 bits of an outcome index");
        }
        mask |= std::uint64_t{1} << found->second;
    }
    return mask;
}

}  // namespace Vantor3::HamiltonianPauli
