#include <cstdint>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/MPSQVM/ChainSplit.h"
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

MPSMatrix QStateMPS::gather_and_contract(const std::vector<size_t>& qubits,
                                         std::vector<size_t>& place_in_run) const {
    check_qubits(qubits);
    std::vector<size_t> sites(qubits.size());
    for (size_t j = 0; j < qubits.size(); ++j) {
        sites[j] = m_qubit_location[qubits[j]];
    }
    place_in_run.resize(qubits.size());
    sorted_positions(sites, place_in_run);
    QStateMPS working;
    working.init_state(*this);
    std::vector<size_t> sorted;
    std::vector<size_t> run;
    working.centralize_and_sort_qubits(sites, sorted, run);
    return working.contract_run(run.front(), run.back());
}

QStateMPS::Amplitudes QStateMPS::get_state_vector() const {
    check_ready();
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
    std::vector<size_t> place;
    const MPSMatrix run = gather_and_contract(qubits, place);
    const auto outcomes = static_cast<std::int64_t>(size_t{1} << qubits.size());
    const Eigen::Index block = run.size() / outcomes;
    std::vector<size_t> list_bits(qubits.size());
    for (size_t j = 0; j < qubits.size(); ++j) {
        list_bits[j] = j;
    }
    probabilities.assign(static_cast<size_t>(outcomes), 0.0);
    Kernels::parallel_for(outcomes, [&](std::int64_t e) {
        const auto entry = Eigen::Map<const Eigen::VectorXcd>(run.data() + e * block, block);
        probabilities[move_bits(static_cast<size_t>(e), place, list_bits)] = entry.squaredNorm();
    });
}

MPSMatrix QStateMPS::density_matrix(const std::vector<size_t>& qubits) const {
    std::vector<size_t> place;
    const MPSMatrix run = gather_and_contract(qubits, place);
    const size_t k = qubits.size();
    const auto outcomes = static_cast<Eigen::Index>(size_t{1} << k);
    const Eigen::Index block = run.size() / outcomes;
    // Row I holds the entry of the run whose lowest site is the most significant bit of I.
    MPSMatrix entries(outcomes, block);
    for (Eigen::Index e = 0; e < outcomes; ++e) {
        const auto row = static_cast<Eigen::Index>(mps::reverse_bits(static_cast<size_t>(e), k));
        entries.row(row) = Eigen::Map<const Eigen::Matrix<std::complex<double>, 1, Eigen::Dynamic>>(
            run.data() + e * block, block);
    }
    return entries * entries.adjoint();
}

}  // namespace Vantor3
