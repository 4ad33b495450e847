/*
 * Keeps a sum of Pauli terms. m_terms holds each term under an index, m_key_tree maps a term's key
 * to that index, m_free_indices holds indices freed by cancelled terms, and m_index_counter is the
 * largest fresh index handed out. push_back is the one way terms enter: it merges a term into the
 * stored one with the same key, drops exact zeros, and keeps every term's max qubit index equal to
 * the operator's. Constructors, sums and products go through push_back, while scaling goes through
 * update_by_multiply, which removes terms that become zero.
 */
#include "Core/Hamiltonian/PauliOperator.h"

#include <algorithm>

#include "Core/Hamiltonian/PauliErrors.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

using HamiltonianPauli::PauliTerm;

namespace {

// Exact test: -0.0 counts as zero, while a tiny nonzero value keeps its term.
bool is_exact_zero(const std::complex<double>& c) { return c.real() == 0.0 && c.imag() == 0.0; }

}  // namespace

PauliOperator::PauliOperator(const std::string& letter) { push_back(PauliTerm(letter)); }

PauliOperator::PauliOperator(const std::unordered_map<std::string, std::complex<double>>& terms) {
    for (const auto& [text, coef] : terms) push_back(PauliTerm(text, coef));
}

PauliOperator::PauliOperator(const std::vector<std::string>& texts,
                             const std::vector<std::complex<double>>& coefs) {
    // A text past the end of coefs gets coefficient 0, which push_back drops, so it adds no term.
    for (size_t i = 0; i < texts.size(); ++i)
        push_back(PauliTerm(texts[i], i < coefs.size() ? coefs[i] : 0.0));
}

PauliOperator::PauliOperator(const std::vector<std::string>& strings,
                             const std::vector<std::complex<double>>& coefs, bool reverse) {
    // Items beyond the shorter of the two vectors are ignored.
    const size_t count = std::min(strings.size(), coefs.size());
    for (size_t i = 0; i < count; ++i) {
        std::string letters = strings[i];
        // Reversed, "ZX" becomes "XZ", so X goes on qubit 0 and Z on qubit 1.
        if (reverse) std::reverse(letters.begin(), letters.end());
        PauliTerm term(coefs[i]);
        for (size_t j = 0; j < letters.size(); ++j) term.push_back(letters[j], j);
        push_back(term);
    }
}

PauliOperator::PauliOperator(const std::vector<TermTuple>& terms) {
    for (const auto& [letters, qubits, coef] : terms) {
        PauliTerm term(coef);
        // at throws std::out_of_range when a tuple lists fewer qubits than letters.
        for (size_t j = 0; j < letters.size(); ++j) term.push_back(letters[j], qubits.at(j));
        push_back(term);
    }
}

PauliOperator::PauliOperator(const Term& term) { push_back(term); }

void PauliOperator::push_back(const Term& term) {
    if (is_exact_zero(term.coef())) return;

    // A true result means the key was already present and get_result yields its index. Otherwise
    // the key is now entered with no data yet.
    if (m_key_tree.find_or_insert_hash_key_without_val(term.key())) {
        const auto stored = m_terms.find(m_key_tree.get_result());
        const std::complex<double> sum = stored->second.coef() + term.coef();
        // For example, a stored 0.5 plus an incoming -0.5 removes the term, and its index goes to
        // the free list for reuse.
        if (is_exact_zero(sum)) {
            m_free_indices.push_back(stored->first);
            m_key_tree.delete_hash_key_without_free_node(term.key());
            m_terms.erase(stored);
        } else {
            stored->second.m_coef = sum;
        }
        return;
    }

    // The key is entered with a pending slot; until the term is stored, a failure must take it out again.
    try {
        // The stored copy takes the larger of its own and the operator's max qubit index, so it
        // matches the terms already there.
        Term copy = term;
        copy.m_max_qbit_idx = std::max(copy.m_max_qbit_idx, m_max_qbit_idx);
        const bool reuse_index = !m_free_indices.empty();
        // A freed index is taken from the back of the list, otherwise counter + 1. The counter
        // moves only after emplace succeeds, so a throw leaves it unchanged.
        const size_t index = reuse_index ? m_free_indices.back() : m_index_counter + 1;
        m_terms.emplace(index, std::move(copy));
        if (reuse_index) {
            m_free_indices.pop_back();
        } else {
            m_index_counter = index;
        }
        m_key_tree.set_data(index);
    } catch (...) {
        m_key_tree.delete_hash_key_without_free_node(term.key());
        throw;
    }
    // Raising the operator's index after insertion spreads the new width to every stored term.
    if (term.get_max_qbit_idx() > m_max_qbit_idx) set_max_qbit_idx(term.get_max_qbit_idx());
}

void PauliOperator::set_max_qbit_idx(size_t n) {
    // Check every term before changing any, so that a refused value leaves the operator as it was.
    for (auto& entry : m_terms) {
        if (entry.second.get_max_qbit_idx() > n) entry.second.set_max_qbit_idx(n);
    }
    m_max_qbit_idx = n;
    // Writing n directly into every term also raises terms whose index was below n.
    for (auto& entry : m_terms) entry.second.m_max_qbit_idx = n;
}

bool PauliOperator::is_equal_with(const PauliOperator& other) const {
    // With equal sizes and unique keys, finding each of other's keys here means both hold the same
    // key set; the terms then compare their coefficients.
    if (m_max_qbit_idx != other.m_max_qbit_idx || m_terms.size() != other.m_terms.size()) return false;
    for (const auto& entry : other.m_terms) {
        const std::optional<size_t> index = m_key_tree.lookup(entry.second.key());
        if (!index || !m_terms.at(*index).is_equal_with(entry.second)) return false;
    }
    return true;
}

PauliOperator& PauliOperator::update_by_add(const Term& term) {
    push_back(term);
    return *this;
}

PauliOperator& PauliOperator::update_by_sub(const Term& term) {
    // Subtraction is addition of the term times -1, so it merges and cancels the same way.
    push_back(term * std::complex<double>(-1.0, 0.0));
    return *this;
}

PauliOperator PauliOperator::operator+(const Term& term) const {
    PauliOperator result = *this;
    return result.update_by_add(term);
}

PauliOperator PauliOperator::operator-(const Term& term) const {
    PauliOperator result = *this;
    return result.update_by_sub(term);
}

PauliOperator& PauliOperator::update_by_add(const PauliOperator& other) {
    // Adding the operator to itself goes through a copy, because push_back would change m_terms
    // while the loop walks it. x += x doubles every coefficient.
    if (&other == this) {
        const PauliOperator copy = other;
        return update_by_add(copy);
    }
    for (const auto& entry : other.m_terms) push_back(entry.second);
    return *this;
}

PauliOperator& PauliOperator::update_by_sub(const PauliOperator& other) {
    return update_by_add(other * std::complex<double>(-1.0, 0.0));
}

PauliOperator& PauliOperator::operator+=(const PauliOperator& other) { return update_by_add(other); }

PauliOperator& PauliOperator::operator-=(const PauliOperator& other) { return update_by_sub(other); }

PauliOperator PauliOperator::operator+(const PauliOperator& other) const {
    PauliOperator result = *this;
    return result.update_by_add(other);
}

PauliOperator PauliOperator::operator-(const PauliOperator& other) const {
    PauliOperator result = *this;
    return result.update_by_sub(other);
}

PauliOperator PauliOperator::operator*(const PauliOperator& other) const {
    PauliOperator result;
    for (const auto& left : m_terms) {
        // Each pair of terms is combined, and equal keys from different pairs merge through
        // push_back.
        for (const auto& right : other.m_terms) result.push_back(left.second * right.second);
    }
    return result;
}

PauliOperator& PauliOperator::operator*=(const PauliOperator& other) { return *this = *this * other; }

PauliOperator PauliOperator::operator^(const PauliOperator& other) const {
    PauliOperator result;
    for (const auto& left : m_terms) {
        for (const auto& right : other.m_terms) result.push_back(left.second ^ right.second);
    }
    return result;
}

PauliOperator& PauliOperator::operator^=(const PauliOperator& other) { return *this = *this ^ other; }

PauliOperator PauliOperator::operator^(size_t n) const {
    checked_count("PauliOperator::operator^", "n", n);
    PauliOperator result = *this;
    // n = 1 returns a copy, and n = 3 applies two products: (this ^ this) ^ this.
    for (size_t i = 1; i < n; ++i) result = result ^ *this;
    return result;
}

PauliOperator& PauliOperator::operator^=(size_t n) {
    checked_count("PauliOperator::operator^=", "n", n);
    return *this = *this ^ n;
}

PauliOperator& PauliOperator::update_by_multiply(const std::complex<double>& c) {
    // The terms are scaled first and then swept for exact zeros, for example all of them when c is
    // 0. Each removed term's key is deleted and its index freed.
    for (auto& entry : m_terms) entry.second.update_by_multiply(c);
    for (auto entry = m_terms.begin(); entry != m_terms.end();) {
        if (is_exact_zero(entry->second.coef())) {
            m_key_tree.delete_hash_key_without_free_node(entry->second.key());
            m_free_indices.push_back(entry->first);
            entry = m_terms.erase(entry);
        } else {
            ++entry;
        }
    }
    return *this;
}

PauliOperator& PauliOperator::operator*=(const std::complex<double>& c) { return update_by_multiply(c); }

PauliOperator PauliOperator::operator*(const std::complex<double>& c) const {
    PauliOperator result = *this;
    return result.update_by_multiply(c);
}

PauliOperator operator*(const std::complex<double>& c, const PauliOperator& op) { return op * c; }

PauliOperator PauliOperator::operator-() const { return *this * std::complex<double>(-1.0, 0.0); }

PauliOperator& PauliOperator::update_by_divide(const std::complex<double>& c) {
    // Only an exact zero is refused, and the division is a multiply by 1/c, which may round
    // differently from dividing each coefficient.
    if (is_exact_zero(c)) throw HamiltonianPauli::Errors::divide_by_zero();
    return update_by_multiply(std::complex<double>(1.0, 0.0) / c);
}

PauliOperator PauliOperator::operator/(const std::complex<double>& c) const {
    PauliOperator result = *this;
    return result.update_by_divide(c);
}

PauliOperator& PauliOperator::operator+=(const std::complex<double>& c) {
    // The scalar enters as c times the identity term, merging with any identity term already
    // stored.
    return update_by_add(PauliOperator("I") * c);
}

PauliOperator PauliOperator::operator+(const std::complex<double>& c) const {
    PauliOperator result = *this;
    return result += c;
}

PauliOperator& PauliOperator::operator-=(const std::complex<double>& c) {
    // 0.0 - c gives +0.0 for a zero part, where -c would give -0.0.
    return *this += std::complex<double>(0.0 - c.real(), 0.0 - c.imag());
}

PauliOperator PauliOperator::operator-(const std::complex<double>& c) const {
    PauliOperator result = *this;
    return result -= c;
}

}  // namespace Vantor3
