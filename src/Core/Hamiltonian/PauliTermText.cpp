#include <sstream>

#include "Core/Hamiltonian/PauliTerm.h"

namespace Vantor3::HamiltonianPauli {

std::string PauliTerm::coef_str(const std::string& prefix) const {
    std::ostringstream text;
    // With default stream formatting, 1-2i gives "1 -2j" and 0.5+0i gives "0.5 + 0j".
    text << prefix << m_coef.real();
    if (m_coef.imag() >= 0) text << " +";
    text << " " << m_coef.imag() << "j";
    return text.str();
}

// For X0 Z2 with max 2: with_I gives "XIZ", or "ZIX" when reversed; without with_I it gives "X0 Z2
// ", with a trailing blank and the identity qubits omitted.
std::string PauliTerm::paulis_str(const std::string& prefix, bool with_I, bool reversed) const {
    std::ostringstream text;
    text << prefix;
    const auto write_qubit = [&](size_t q) {
        const auto letter = m_paulis.find(q);
        if (letter == m_paulis.end()) {
            if (with_I) text << "I";
        } else if (with_I) {
            text << letter->second.to_string();
        } else {
            text << letter->second.to_string() << q << " ";
        }
    };
    if (reversed) {
        // The post-decrement test runs q from m_max_qbit_idx down to 0 inclusive without going
        // below zero.
        for (size_t q = m_max_qbit_idx + 1; q-- > 0;) write_qubit(q);
    } else {
        for (size_t q = 0;; ++q) {
            write_qubit(q);
            if (q == m_max_qbit_idx) break;
        }
    }
    return text.str();
}

std::string PauliTerm::to_string_with_I(bool reversed) const {
    return coef_str("coef = ") + ", " + "order = " + (reversed ? "AB_is_A1_B0" : "AB_is_A0_B1") + ", " +
           paulis_str(" paulis = ", true, reversed) + "\n";
}

std::string PauliTerm::to_string_without_I(bool reversed) const {
    return coef_str("coef = ") + ", " + paulis_str(" paulis = ", false, reversed) + "\n";
}

// Like the with_I-free paulis_str but with no trailing blank, e.g. "X0 Z2".
std::string PauliTerm::compact_str() const {
    std::ostringstream text;
    bool first = true;
    for (const auto& [qubit, letter] : m_paulis) {
        if (!first) text << " ";
        text << letter.to_string() << qubit;
        first = false;
    }
    return text.str();
}

std::pair<std::string, std::complex<double>> PauliTerm::data_2tuple_complex_coeff() const {
    return {compact_str(), m_coef};
}

std::pair<std::string, double> PauliTerm::data_2tuple_float_coeff() const {
    return {compact_str(), m_coef.real()};
}

std::tuple<std::string, std::vector<size_t>, std::complex<double>> PauliTerm::data_3tuple_complex_coeff()
    const {
    std::string letters;
    // The letters are concatenated in ascending qubit order, matching qubits_XYZ: X0 Z2 gives
    // ("XZ", {0, 2}, coef).
    for (const auto& entry : m_paulis) letters += entry.second.to_string();
    return {letters, qubits_XYZ(), m_coef};
}

std::tuple<std::string, std::vector<size_t>, double> PauliTerm::data_3tuple_float_coeff() const {
    auto [letters, qubits, coef] = data_3tuple_complex_coeff();
    return {std::move(letters), std::move(qubits), coef.real()};
}

}  // namespace Vantor3::HamiltonianPauli
