/*
 * Computes expectation values on the chain. expectation_value_pauli maps one qubit to its site and
 * measures Z there through expectation_value_pauli_internal. That method contracts a transfer
 * matrix site by site across first..last, with ket and bra sharing the absorbed end lambdas. The
 * dense-matrix path builds a 2^k-square operator and dispatches by qubit count to one- or
 * two-qubit routines. Both routines return the squared norm of the operator applied to the qubits'
 * outcome rows.
 */
#include <cmath>
#include <stdexcept>

#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

std::complex<double> QStateMPS::expectation_value_pauli(const std::vector<size_t>& qubits) const {
    if (qubits.size() != 1) {
        throw std::runtime_error(mps_errors::pauli_qubits);
    }
    check_qubits(qubits);
    const size_t site = m_qubit_location[qubits[0]];
    // A single site with Z, no fillers: first and last are both that site.
    return expectation_value_pauli_internal({site}, {GateType::Z}, site, site, 0);
}

std::complex<double> QStateMPS::expectation_value_pauli_internal(const std::vector<size_t>& sites,
                                                                 const std::vector<GateType>& paulis,
                                                                 size_t first, size_t last,
                                                                 size_t fillers) const {
    check_ready();
    check_site(last);
    // The listed sites must cover first..last with one entry per site. Paulis plus fillers must
    // equal that count; for example, first 2 and last 4 need three sites.
    if (first > last || sites.size() != last - first + 1 || paulis.size() + fillers != sites.size()) {
        throw std::invalid_argument(mps_errors::sites_cover);
    }
    std::vector<GateType> at_site(sites.size(), GateType::GATE_NOP);
    for (size_t j = 0; j < sites.size(); ++j) {
        // A slot that no longer holds GATE_NOP was already filled, so a repeated site is rejected
        // here.
        if (sites[j] < first || sites[j] > last || at_site[sites[j] - first] != GateType::GATE_NOP) {
            throw std::invalid_argument(mps_errors::sites_cover);
        }
        at_site[sites[j] - first] = j < paulis.size() ? paulis[paulis.size() - 1 - j] : GateType::I;
    }
    // The chain outside first..last enters through the two end bonds alone: exact in canonical form.
    MPSMatrix transfer;
    for (size_t site = first; site <= last; ++site) {
        MPS_Tensor ket = m_gammas[site];
        if (site > 0) {
            // The left bond's lambda goes into every site but the chain's first. The right lambda
            // goes only into the range's last site, and only when a bond follows it.
            ket.handle_gamma_by_lambda(m_lambdas[site - 1], false, true);
        }
        if (site == last && site + 1 < m_qubits_num) {
            ket.handle_gamma_by_lambda(m_lambdas[site], true, true);
        }
        MPS_Tensor bra;
        // The bra is copied before the Pauli is applied, so only the ket carries the operator.
        for (const MPSMatrix& entry : ket.matrices) {
            bra.matrices.emplace_back(entry.adjoint());
        }
        ket.apply_pauli(at_site[site - first]);
        if (site > first) {
            for (MPSMatrix& entry : ket.matrices) {
                // The transfer matrix accumulated so far is folded into the ket before the next
                // contraction.
                entry = transfer * entry;
            }
        }
        MPS_Tensor::contract_2_dimensions(bra, ket, transfer);
    }
    return transfer.trace();
}

double QStateMPS::get_expectation_value(const std::vector<size_t>& qubits, const FlatMatrix& matrix) const {
    // The side is the integer square root of the entry count. For example, 16 entries give 4, and
    // with 17 entries the 17th is ignored.
    const auto side = static_cast<size_t>(std::sqrt(static_cast<double>(matrix.size())));
    MPSMatrix op(static_cast<Eigen::Index>(side), static_cast<Eigen::Index>(side));
    for (size_t row = 0; row < side; ++row) {
        for (size_t column = 0; column < side; ++column) {
            op(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column)) =
                matrix[row * side + column];
        }
    }
    return get_expectation_value(qubits, op);
}

double QStateMPS::get_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const {
    if (qubits.size() == 1) {
        return single_expectation_value(qubits, matrix);
    }
    if (qubits.size() == 2) {
        return double_expectation_value(qubits, matrix);
    }
    // Zero qubits, or more than two, end here with an error.
    VANTOR3_THROW(mps_errors::expectation_qubits);
}

double QStateMPS::single_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const {
    if (qubits.size() != 1) {
        VANTOR3_THROW(mps_errors::expectation_qubits);
    }
    return weight_after(qubits, matrix);
}

double QStateMPS::double_expectation_value(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const {
    if (qubits.size() != 2) {
        VANTOR3_THROW(mps_errors::expectation_qubits);
    }
    if (qubits[0] == qubits[1]) {
        // Naming the same qubit twice is rejected before any contraction.
        throw_reported(__FILE__, __LINE__, "insert", mps_errors::insert);
    }
    return weight_after(qubits, matrix);
}

// ||A psi||^2 from the qubits' run alone.
double QStateMPS::weight_after(const std::vector<size_t>& qubits, const MPSMatrix& matrix) const {
    // The operator must be 2^k square: two qubits need 4 x 4.
    const auto side = static_cast<Eigen::Index>(size_t{1} << qubits.size());
    if (matrix.rows() != side || matrix.cols() != side) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    return (matrix * outcome_rows(qubits)).squaredNorm();
}

}  // namespace Vantor3
