/*
 * A PauliTerm is a coefficient times a product of single-qubit Pauli letters. m_paulis maps each
 * qubit to its non-identity letter, m_key records a letter per qubit (identity included), and
 * m_max_qbit_idx is the highest qubit the term spans. Every constructor, parse, product and tensor
 * goes through push_back(qubit, letter, factor). That method multiplies a new letter into whatever
 * is already on that qubit and keeps the map, key and width in step. Tensor products shift the
 * other term's qubits past this term's width.
 */
#include "Core/Hamiltonian/PauliTerm.h"

#include <cmath>
#include <limits>

#include "Core/Hamiltonian/PauliErrors.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3::HamiltonianPauli {

namespace {

// Any character other than I, X or Y maps to Z, so callers check is_letter_char first.
BasePauli letter_from_char(char c) {
    switch (c) {
        case 'I':
            return BasePauli(BasePauli::I);
        case 'X':
            return BasePauli(BasePauli::X);
        case 'Y':
            return BasePauli(BasePauli::Y);
        default:
            return BasePauli(BasePauli::Z);
    }
}

bool is_letter_char(char c) { return c == 'I' || c == 'X' || c == 'Y' || c == 'Z'; }

}  // namespace

// Every term's key starts with word 0, so that an identity term has the key of one zero word.
PauliTerm::PauliTerm() { m_key.insert(0, BasePauli::I); }

PauliTerm::PauliTerm(std::complex<double> coef) : PauliTerm() { m_coef = coef; }

PauliTerm::PauliTerm(const std::string& text, std::complex<double> coef) : PauliTerm(coef) { parse(text); }

// Accepts exactly one of I, X, Y or Z and places it on qubit 0; "I" leaves m_paulis empty.
PauliTerm::PauliTerm(const std::string& letter) {
    if (letter.size() != 1) throw Errors::single_letter_length();
    if (!is_letter_char(letter[0])) throw Errors::single_letter_char(letter[0]);
    push_back(letter[0], 0);
}

PauliTerm::PauliTerm(BasePauli::Type type, size_t qubit, std::complex<double> coef) : PauliTerm(coef) {
    push_back(qubit, BasePauli(type), 1.0);
}

// Tokens are a letter followed by decimal digits up to the next blank, e.g. "X0 Y12"; a letter
// with no digits, as in "X", means qubit 0.
void PauliTerm::parse(const std::string& text) {
    constexpr size_t max_index = std::numeric_limits<size_t>::max();
    size_t pos = 0;
    const size_t n = text.size();
    while (true) {
        while (pos < n && text[pos] == ' ') ++pos;
        if (pos == n) return;
        const char letter = text[pos++];
        const size_t digits_start = pos;
        size_t qubit = 0;
        for (; pos < n && text[pos] != ' '; ++pos) {
            const char c = text[pos];
            if (c < '0' || c > '9') throw Errors::missing_qubit_index();
            const size_t digit = static_cast<size_t>(c - '0');
            // qubit * 10 + digit stays within size_t exactly when qubit <= (max - digit) / 10; on
            // overflow the whole digit run is reported.
            if (qubit > (max_index - digit) / 10) {
                size_t end = pos;
                while (end < n && text[end] >= '0' && text[end] <= '9') ++end;
                throw Errors::qubit_index_too_large(text.substr(digits_start, end - digits_start));
            }
            qubit = qubit * 10 + digit;
        }
        push_back(qubit, BasePauli(std::string(1, letter)), 1.0);
    }
}

void PauliTerm::push_back(size_t qubit, const BasePauli& letter, std::complex<double> factor) {
    if (qubit > Errors::max_qubit_index) throw Errors::qubit_index_beyond_limit(qubit);
    // Works on a copy of m_coef, so m_coef is assigned only at the end, after the map and key have
    // been updated.
    std::complex<double> coef = m_coef;
    const auto existing = m_paulis.find(qubit);
    const BasePauli product = existing == m_paulis.end() ? letter : existing->second.multiply(letter, coef);
    // The key records the product even when it is I, so a cancelled letter also clears its key
    // entry.
    m_key.insert(qubit, product.type());
    // Identity products are removed, so m_paulis only ever holds X, Y or Z letters.
    if (product.is_I()) {
        if (existing != m_paulis.end()) m_paulis.erase(existing);
    } else if (existing != m_paulis.end()) {
        existing->second = product;
    } else {
        try {
            m_paulis.emplace(qubit, product);
        } catch (...) {
            // Restores the key entry for this new qubit to I, so the key again matches the
            // unchanged map when emplace fails.
            m_key.insert(qubit, BasePauli::I);
            throw;
        }
    }
    m_coef = coef * factor;
    m_max_qbit_idx = std::max(m_max_qbit_idx, qubit);
}

void PauliTerm::push_back(char letter, size_t qubit) {
    // Blanks and commas are skipped silently, so separator characters can be fed in along with the
    // letters.
    if (letter == ' ' || letter == ',') return;
    if (!is_letter_char(letter)) throw Errors::bad_push_back_char(letter);
    push_back(qubit, letter_from_char(letter), 1.0);
}

void PauliTerm::set_max_qbit_idx(size_t n) {
    // The width may only grow, because letters may already sit on any qubit up to the current
    // maximum.
    if (n < m_max_qbit_idx) throw Errors::max_qbit_idx_decreased();
    m_max_qbit_idx = n;
}

PauliTerm& PauliTerm::update_by_multiply(const std::complex<double>& c) {
    m_coef = m_coef * c;
    return *this;
}

PauliTerm& PauliTerm::update_by_multiply(const PauliTerm& other) {
    // other may be this term: take its letters before pushing any of them.
    const std::map<size_t, BasePauli> letters = other.m_paulis;
    m_coef = m_coef * other.m_coef;
    // Pushing each letter multiplies it into this term's letter on the same qubit, so the phase of
    // each product is folded into the coefficient.
    for (const auto& [qubit, letter] : letters) push_back(qubit, letter, 1.0);
    return *this;
}

PauliTerm PauliTerm::operator*(std::complex<double> c) const {
    PauliTerm result = *this;
    return result.update_by_multiply(c);
}

PauliTerm PauliTerm::operator*(const PauliTerm& other) const {
    PauliTerm result = *this;
    return result.update_by_multiply(other);
}

PauliTerm& PauliTerm::update_by_tensor(const PauliTerm& other) {
    // other may be this term: take its letters and extent before pushing any of them.
    const std::map<size_t, BasePauli> letters = other.m_paulis;
    const size_t other_max = other.m_max_qbit_idx;
    m_coef = m_coef * other.m_coef;
    const size_t shift = m_max_qbit_idx + 1;
    for (size_t i = 0;; ++i) {
        const auto letter = letters.find(i);
        // Identity is pushed for the other term's empty qubits, so the result spans both widths in
        // full.
        push_back(shift + i, letter == letters.end() ? BasePauli() : letter->second, 1.0);
        if (i == other_max) break;
    }
    return *this;
}

PauliTerm& PauliTerm::update_by_tensor(size_t n) {
    checked_count("PauliTerm::update_by_tensor", "n", n);
    // Each pass tensors the term with its current self, doubling the width: X0 with n = 2 becomes
    // X0 X1 and then X0 X1 X2 X3, four copies rather than three.
    for (size_t repetition = 0; repetition < n; ++repetition) update_by_tensor(*this);
    return *this;
}

PauliTerm PauliTerm::operator^(const PauliTerm& other) const {
    PauliTerm result = *this;
    return result.update_by_tensor(other);
}

PauliTerm PauliTerm::operator^(size_t n) const {
    checked_count("PauliTerm::operator^", "n", n);
    PauliTerm result = *this;
    return result.update_by_tensor(n);
}

bool PauliTerm::is_equal_with(const PauliTerm& other) const {
    // Coefficients match when both the real and imaginary parts differ by less than 1e-4; the
    // letters must match exactly through the key.
    constexpr double tolerance = 1e-4;
    return std::abs(m_coef.real() - other.m_coef.real()) < tolerance &&
           std::abs(m_coef.imag() - other.m_coef.imag()) < tolerance && m_key.is_equal_with(other.m_key);
}

std::vector<PauliWithQbit> PauliTerm::paulis() const {
    std::vector<PauliWithQbit> letters;
    letters.reserve(m_paulis.size());
    for (const auto& [qubit, letter] : m_paulis) letters.emplace_back(letter, qubit);
    return letters;
}

std::vector<size_t> PauliTerm::qubits_XYZ() const {
    std::vector<size_t> qubits;
    qubits.reserve(m_paulis.size());
    for (const auto& entry : m_paulis) qubits.push_back(entry.first);
    return qubits;
}

std::vector<size_t> PauliTerm::qubits_I() const {
    std::vector<size_t> qubits;
    // Lists every qubit 0..m_max_qbit_idx that carries no letter; the break after the check makes
    // the range inclusive.
    for (size_t q = 0;; ++q) {
        if (!m_paulis.contains(q)) qubits.push_back(q);
        if (q == m_max_qbit_idx) break;
    }
    return qubits;
}

std::pair<std::vector<size_t>, std::vector<size_t>> PauliTerm::qubits() const {
    return {qubits_I(), qubits_XYZ()};
}

}  // namespace Vantor3::HamiltonianPauli
