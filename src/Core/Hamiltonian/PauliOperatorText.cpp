/*
 * Renders a PauliOperator's terms as text, dictionaries, tuple lists and per-qubit letter maps,
 * and reads a dictionary text back. Each output walks m_terms once in its stored order and formats
 * each term through PauliTerm's own string and tuple methods. Qubit ranges run from 0 to
 * m_max_qbit_idx inclusive. from_dict_str is the reverse of data_dict_str for real coefficients
 * only: it parses by hand and builds PauliTerms from the quoted keys.
 */
#include <iomanip>
#include <new>
#include <set>
#include <sstream>

#include "Core/Hamiltonian/PauliOperator.h"

namespace Vantor3 {

using HamiltonianPauli::PauliTerm;

namespace {

// The number form of the dictionary text: fixed notation, 18 digits after the point.
std::string dict_number(double value) {
    // For example, 0.5 prints as 0.500000000000000000, and the same value always gives the same
    // text regardless of its size.
    std::ostringstream text;
    text << std::fixed << std::setprecision(18) << value;
    return text.str();
}

}  // namespace

// No stored term has a zero coefficient, so the printed forms list every term.
std::string PauliOperator::to_string_with_I(bool reversed) const {
    std::ostringstream text;
    text << "{ "
         << "qubit_total = " << m_max_qbit_idx + 1 << ", "
         << "paulis = [ ";
    for (const auto& [index, term] : m_terms) text << "'" << term.paulis_str("", true, reversed) << "', ";
    text << "], "
         << "coefs = [ ";
    for (const auto& [index, term] : m_terms) text << term.coef_str("") << ", ";
    text << "] "
         << "}";
    return text.str();
}

// Each term becomes one 'letters':coefficient entry, where the letters list only the non-identity
// qubits with their indices.
std::string PauliOperator::to_string_without_I(bool reversed) const {
    std::ostringstream text;
    text << "{ "
         << "qubit_total = " << m_max_qbit_idx + 1 << ", "
         << "pauli_with_coef_s = { ";
    for (const auto& [index, term] : m_terms) {
        text << "'" << term.paulis_str("", false, reversed) << "':" << term.coef_str("") << ", ";
    }
    text << "} }";
    return text.str();
}

std::unordered_map<std::string, std::complex<double>> PauliOperator::data_dict_complex_coeff() const {
    std::unordered_map<std::string, std::complex<double>> dict;
    // Keyed by the compact text; if two terms share a compact text, the later one in m_terms
    // overwrites the earlier one.
    for (const auto& [index, term] : m_terms) dict[term.compact_str()] = term.coef();
    return dict;
}

std::unordered_map<std::string, double> PauliOperator::data_dict_float_coeff() const {
    std::unordered_map<std::string, double> dict;
    // Only the real part of each coefficient is kept.
    for (const auto& [index, term] : m_terms) dict[term.compact_str()] = term.coef().real();
    return dict;
}

std::string PauliOperator::data_dict_str(bool complex_coef, bool double_quotes) const {
    const char quote = double_quotes ? '"' : '\'';
    std::string text;
    for (auto entry = m_terms.begin(); entry != m_terms.end(); ++entry) {
        const PauliTerm& term = entry->second;
        // A comma goes before every entry except the first, so the text has no trailing comma,
        // e.g. 'X0 Z1':1.000000000000000000,'Y2':-0.500000000000000000.
        if (entry != m_terms.begin()) text += ",";
        text += quote + term.compact_str() + quote + ":" + dict_number(term.coef().real());
        if (complex_coef) {
            // A negative imaginary part already prints its own '-', so '+' is added only for
            // values >= 0: 1+2i gives 1.000...+2.000...j.
            if (term.coef().imag() >= 0) text += "+";
            text += dict_number(term.coef().imag()) + "j";
        }
    }
    return text;
}

std::vector<PauliOperator::TermTuple> PauliOperator::data_3tuple_list_complex_coeff() const {
    std::vector<TermTuple> list;
    list.reserve(m_terms.size());
    for (const auto& [index, term] : m_terms) list.push_back(term.data_3tuple_complex_coeff());
    return list;
}

std::vector<std::tuple<std::string, std::vector<size_t>, double>>
PauliOperator::data_3tuple_list_float_coeff() const {
    std::vector<std::tuple<std::string, std::vector<size_t>, double>> list;
    list.reserve(m_terms.size());
    for (const auto& [index, term] : m_terms) list.push_back(term.data_3tuple_float_coeff());
    return list;
}

std::vector<PauliOperator::Term> PauliOperator::terms() const {
    std::vector<Term> list;
    list.reserve(m_terms.size());
    for (const auto& [index, term] : m_terms) list.push_back(term);
    return list;
}

// Walks all qubits 0..m_max_qbit_idx and collects in first those that no term acts on; second gets
// the acted-on qubits in ascending order from the set.
std::pair<std::vector<size_t>, std::vector<size_t>> PauliOperator::qubits() const {
    std::set<size_t> acted_on;
    for (const auto& [index, term] : m_terms) {
        for (const size_t q : term.qubits_XYZ()) acted_on.insert(q);
    }
    std::pair<std::vector<size_t>, std::vector<size_t>> result;
    for (size_t q = 0;; ++q) {
        if (!acted_on.contains(q)) result.first.push_back(q);
        if (q == m_max_qbit_idx) break;
    }
    result.second.assign(acted_on.begin(), acted_on.end());
    return result;
}

std::vector<std::pair<std::map<size_t, char>, std::complex<double>>> PauliOperator::vantor2_QHamiltonian()
    const {
    std::vector<std::pair<std::map<size_t, char>, std::complex<double>>> list;
    list.reserve(m_terms.size());
    for (const auto& [index, term] : m_terms) {
        std::map<size_t, char> letters;
        // Every term gets a full map from 0 to m_max_qbit_idx preset to 'I', and its own letters
        // then overwrite their qubits, so all maps share the same width.
        for (size_t q = 0;; ++q) {
            letters[q] = 'I';
            if (q == m_max_qbit_idx) break;
        }
        for (const auto& letter : term.paulis()) letters[letter.qbit()] = letter.pauli_char();
        list.emplace_back(std::move(letters), term.coef());
    }
    return list;
}

namespace {

// The same six characters as the C locale's isspace, tested without a locale lookup.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A tab does not end a number, so a value followed by a tab runs on into the next characters and
// stod sees them too.
bool ends_value(char c) { return c == '\0' || c == '\n' || c == ' ' || c == ','; }

}  // namespace

// Quoted term texts, each followed by ':' and a number, separated by a ',' right after the number. Only
// the real part of a number is read (the "+...j" of data_dict_str(true, ...) is ignored), so a text with
// complex coefficients does not read back whole. The first character or entry that does not fit (a bad
// number or term text, a blank before a ',') ends the reading with the terms read so far.
PauliOperator PauliOperator::from_dict_str(const std::string& text) {
    PauliOperator result;
    const size_t n = text.size();
    size_t pos = 0;
    // Shares pos with the loop below, so each call advances the same cursor.
    const auto skip_space = [&] {
        while (pos < n && is_space(text[pos])) ++pos;
    };
    while (true) {
        skip_space();
        if (pos == n) return result;
        const char quote = text[pos];
        if (quote != '\'' && quote != '"') return result;
        // The key ends at the next character matching the opening quote, so a key cannot contain
        // its own quote character.
        const size_t key_end = text.find(quote, pos + 1);
        if (key_end == std::string::npos) return result;
        const std::string key = text.substr(pos + 1, key_end - pos - 1);
        pos = key_end + 1;
        skip_space();
        if (pos == n || text[pos] != ':') return result;
        ++pos;
        skip_space();
        if (pos == n) return result;
        const size_t value_start = pos;
        while (pos < n && !ends_value(text[pos])) ++pos;
        const std::string value = text.substr(value_start, pos - value_start);
        try {
            // Both stod and the PauliTerm text constructor can throw on bad input; any such
            // failure ends the reading with the terms gathered so far.
            result.push_back(PauliTerm(key, std::complex<double>(std::stod(value), 0.0)));
        } catch (const std::bad_alloc&) {
            // Out-of-memory errors are rethrown rather than being taken for a bad entry.
            throw;
        } catch (const std::exception&) {
            return result;
        }
        if (pos == n) return result;
        // Steps over the character that ended the value (a comma, blank or newline) before looking
        // for the next quote.
        ++pos;
    }
}

}  // namespace Vantor3
