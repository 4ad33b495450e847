/*
 * Computes amplitudes of the chain state for chosen basis states. amplitude_of multiplies one
 * Gamma matrix per site, picked by that site's bit, and weights its columns by the lambda of the
 * bond to the next site. The bit-string entry points check every length before reading any
 * amplitude. The decimal entry points turn each index into a bit string of the qubit count's width
 * and then take the binary path.
 */
#include <stdexcept>

#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Core/Utilities/BitString.h"

namespace Vantor3 {

std::complex<double> QStateMPS::amplitude_of(const std::string& bits) const {
    // A running row Gamma_0[b_0] diag(lambda_0) Gamma_1[b_1] ..., b_s the bit of the qubit at site s.
    MPSMatrix row = MPSMatrix::Ones(1, 1);
    for (size_t site = 0; site < m_qubits_num; ++site) {
        // The last character of the string is qubit 0: the qubit stored at a site is read at
        // position n-1-q. For example, with 3 qubits and qubit 0 at site 0, site 0 reads bits[2].
        const char c = bits[m_qubits_num - 1 - m_qubit_ordering[site]];
        if (c != '0' && c != '1') {
            throw std::runtime_error(mps_errors::bit_string_character);
        }
        row = row * m_gammas[site].matrices[c == '1' ? 1 : 0];
        // The last site has no bond on its right, so no lambda follows its Gamma.
        if (site + 1 < m_qubits_num) {
            for (Eigen::Index column = 0; column < row.cols(); ++column) {
                row(0, column) *= m_lambdas[site][column];
            }
        }
    }
    return row(0, 0);
}

std::complex<double> QStateMPS::pmeasure_bin_index(std::string bits) const {
    // A single index is passed on as a list of one, and the one result is taken back out.
    return pmeasure_bin_subset({std::move(bits)}).front();
}

std::vector<std::complex<double>> QStateMPS::pmeasure_bin_subset(const std::vector<std::string>& list) const {
    check_ready();
    for (const std::string& bits : list) {
        // Every length is checked before the loop below, so one bad entry throws before any
        // amplitude is computed.
        if (bits.size() != m_qubits_num) {
            throw std::runtime_error(mps_errors::bit_string_size);
        }
    }
    std::vector<std::complex<double>> amplitudes;
    amplitudes.reserve(list.size());
    for (const std::string& bits : list) {
        amplitudes.push_back(amplitude_of(bits));
    }
    return amplitudes;
}

std::complex<double> QStateMPS::pmeasure_dec_index(std::string index) const {
    return pmeasure_dec_subset({std::move(index)}).front();
}

std::vector<std::complex<double>> QStateMPS::pmeasure_dec_subset(const std::vector<std::string>& list) const {
    check_ready();
    std::vector<std::string> bit_strings;
    bit_strings.reserve(list.size());
    for (const std::string& index : list) {
        bit_strings.push_back(
            convert_integer_to_binary(parse_unsigned128(index), static_cast<int>(m_qubits_num)));
    }
    return pmeasure_bin_subset(bit_strings);
}

}  // namespace Vantor3
