/*
 * Packs a two-bit code per qubit into a vector of size_t words, 32 qubits to a word, growing the
 * vector on demand and tracking the highest qubit inserted. Equality compares the words alone, and
 * to_pauli_strs reads the codes back as decimal digit strings for qubits 0 up to that highest one.
 */
#include "Core/Hamiltonian/KeyType.h"

#include <algorithm>

namespace Vantor3::HamiltonianPauli {

void KeyType::insert(size_t q, int code) {
    const size_t w = q >> 5;
    // Qubit 33 lands in word 1 with shift 2, so its code takes bits 2 and 3 of that word.
    const size_t shift = 2 * (q & 31);
    const size_t bits = static_cast<size_t>(code) << shift;
    if (w < m_word_count) {
        // Clearing the two old bits first makes a repeated insert on a qubit replace its code
        // instead of ORing into it.
        m_words[w] = (m_words[w] & ~(size_t{3} << shift)) | bits;
    } else {
        m_words.resize(w + 1, 0);
        m_word_count = w + 1;
        m_words[w] |= bits;
    }
    m_max_qbit_idx = std::max(m_max_qbit_idx, q);
}

bool KeyType::is_equal_with(const KeyType& other) const { return m_words == other.m_words; }

std::vector<std::string> KeyType::to_pauli_strs() const {
    std::vector<std::string> codes;
    for (size_t w = 0; w < m_word_count; ++w) {
        const size_t word = m_words.at(w);
        for (size_t slot = 0; slot < 32; ++slot) {
            // Stopping at m_max_qbit_idx + 1 codes keeps the unused high slots of the last word
            // out of the result.
            if (codes.size() == m_max_qbit_idx + 1) return codes;
            codes.push_back(std::to_string((word >> (2 * slot)) & 3));
        }
    }
    return codes;
}

}  // namespace Vantor3::HamiltonianPauli
