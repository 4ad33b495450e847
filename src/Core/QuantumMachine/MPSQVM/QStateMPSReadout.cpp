#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/MPSQVM/ChainSplit.h"
#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"

namespace Vantor3 {

namespace {

// The index whose bit `to[j]` is bit `from[j]` of index, for every j.
size_t move_bits(size_t index, const std::vector<size_t>& from, const std::vector<size_t>& to) {
    size_t moved = 0;
    for (size_t j = 0; j < from.size(); ++j) {
        moved |= ((index >> from[j]) & 1U) << to[j];
    }
    return moved;
}

// 2^32 amplitudes already take 64 GiB: a dense read-out of more entries is refused before it starts.
constexpr size_t max_dense_bits = 32;

void check_dense_size(size_t index_bits) {
    if (index_bits > max_dense_bits) {
        throw std::runtime_error(mps_errors::dense_readout_size);
    }
}

}  // namespace

MPSMatrix QStateMPS::contract_run(size_t first, size_t last) const {
    // Each step stacks the new site's value as the most significant bit of the row block index, so
    // that a row block is one entry of the run, and its bit t the value at site first + t.
    MPS_Tensor start = m_gammas[first];
    start.handle_gamma_by_lambda(left_bond(first), false, true);
    MPSMatrix run(2 * start.matrices[0].rows(), start.matrices[0].cols());
    run << start.matrices[0], start.matrices[1];
    for (size_t site = first + 1; site <= last; ++site) {
        const MPSMatrix scaled = mps::times_diagonal(run, m_lambdas[site - 1]);
        const auto& entries = m_gammas[site].matrices;
        MPSMatrix next(2 * scaled.rows(), entries[0].cols());
        next.topRows(scaled.rows()).noalias() = scaled * entries[0];
        next.bottomRows(scaled.rows()).noalias() = scaled * entries[1];
        run = std::move(next);
    }
    return mps::times_diagonal(run, right_bond(last));
}

MPSMatrix QStateMPS::outcome_rows(const std::vector<size_t>& qubits) const {
    check_qubits(qubits);
    check_dense_size(qubits.size());
    std::vector<size_t> sites(qubits.size());
    for (size_t j = 0; j < qubits.size(); ++j) {
        sites[j] = m_qubit_location[qubits[j]];
    }
    std::vector<size_t> place_in_run(qubits.size());
    sorted_positions(sites, place_in_run);
    std::vector<size_t> list_bits(qubits.size());
    for (size_t j = 0; j < qubits.size(); ++j) {
        list_bits[j] = j;
    }
    QStateMPS working;
    working.init_state(*this);
    std::vector<size_t> sorted;
    std::vector<size_t> run_sites;
    working.centralize_and_sort_qubits(sites, sorted, run_sites);
    const MPSMatrix run = working.contract_run(run_sites.front(), run_sites.back());
    const auto outcomes = static_cast<Eigen::Index>(size_t{1} << qubits.size());
    const Eigen::Index block = run.size() / outcomes;
    MPSMatrix rows(outcomes, block);
    for (Eigen::Index e = 0; e < outcomes; ++e) {
        const auto row =
            static_cast<Eigen::Index>(move_bits(static_cast<size_t>(e), place_in_run, list_bits));
        rows.row(row) = Eigen::Map<const Eigen::Matrix<std::complex<double>, 1, Eigen::Dynamic>>(
            run.data() + e * block, block);
    }
    return rows;
}

QStateMPS::Amplitudes QStateMPS::get_state_vector() const {
    check_ready();
    check_dense_size(m_qubits_num);
    const MPSMatrix run = contract_run(0, m_qubits_num - 1);
    Amplitudes amplitudes(run.data(), run.data() + run.size());
    bool natural = true;
    for (size_t s = 0; s < m_qubits_num; ++s) {
        natural = natural && m_qubit_ordering[s] == s;
    }
    if (natural) {
        return amplitudes;
    }
    // Bit s of a run index is the qubit at site s; the result has bit q for qubit q.
    Amplitudes ordered(amplitudes.size());
    std::vector<size_t> sites(m_qubits_num);
    for (size_t s = 0; s < m_qubits_num; ++s) {
        sites[s] = s;
    }
    Kernels::parallel_for(static_cast<std::int64_t>(amplitudes.size()), [&](std::int64_t e) {
        ordered[move_bits(static_cast<size_t>(e), sites, m_qubit_ordering)] =
            amplitudes[static_cast<size_t>(e)];
    });
    return ordered;
}

void QStateMPS::pmeasure(const std::vector<size_t>& qubits, std::vector<double>& probabilities) const {
    const MPSMatrix rows = outcome_rows(qubits);
    probabilities.assign(static_cast<size_t>(rows.rows()), 0.0);
    Kernels::parallel_for(rows.rows(), [&](std::int64_t i) {
        probabilities[static_cast<size_t>(i)] = rows.row(static_cast<Eigen::Index>(i)).squaredNorm();
    });
}

MPSMatrix QStateMPS::density_matrix(const std::vector<size_t>& qubits) const {
    check_qubits(qubits);
    check_dense_size(2 * qubits.size());
    // Listed from the highest site down, the lowest site lands on the most significant bit.
    std::vector<size_t> by_site = qubits;
    std::sort(by_site.begin(), by_site.end(),
              [this](size_t a, size_t b) { return m_qubit_location[a] > m_qubit_location[b]; });
    const MPSMatrix rows = outcome_rows(by_site);
    return rows * rows.adjoint();
}

}  // namespace Vantor3
