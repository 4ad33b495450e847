#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantor3::HamiltonianPauli {

// The packed key of a Pauli string: two bits per qubit, 32 qubits per 64-bit word, qubit 0 in the
// lowest bits of word 0. The word vector is the identity of a Pauli string inside an operator.
class KeyType {
  public:
    static_assert(sizeof(size_t) == sizeof(std::uint64_t), "key words are stored as size_t");

    // Writes the two-bit code (0..3) of qubit q, growing the word vector as needed.
    void insert(size_t q, int code);
    // Equal word vectors, length included.
    bool is_equal_with(const KeyType& other) const;
    // One decimal code per qubit 0 .. the highest qubit ever inserted.
    std::vector<std::string> to_pauli_strs() const;

    const std::vector<size_t>& words() const { return m_words; }
    size_t word_count() const { return m_word_count; }
    size_t max_qbit_idx() const { return m_max_qbit_idx; }

  private:
    std::vector<size_t> m_words;
    size_t m_word_count = 0;
    size_t m_max_qbit_idx = 0;
};

}  // namespace Vantor3::HamiltonianPauli
