/*
 * Keeps an n-qubit state as a chain of site tensors in m_gammas joined by n - 1 bond vectors in
 * m_lambdas. m_qubit_ordering names the qubit at each site and m_qubit_location the site of each
 * qubit, and every method here that changes them keeps them inverse. The chain is built either
 * from held amplitudes, split into sites, or as the all-zero product state. Every qubit move
 * reduces to swap_neighbours, which contracts two adjacent sites with their bonds, swaps their
 * physical values and splits them again. The placement methods run their swaps inside
 * restoring_sites_on_failure, so an exception leaves the touched sites and both maps as they were.
 */
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Core/QuantumMachine/MPSQVM/ChainSplit.h"
#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

// This is a function-local static, so the references that left_bond and right_bond return stay
// valid.
const MPSLambda& missing_bond() {
    static const MPSLambda one = MPSLambda::Ones(1);
    return one;
}

std::vector<size_t> identity_permutation(size_t n) {
    std::vector<size_t> permutation(n);
    for (size_t i = 0; i < n; ++i) {
        permutation[i] = i;
    }
    return permutation;
}

bool is_ascending_run(const std::vector<size_t>& sites) {
    for (size_t t = 1; t < sites.size(); ++t) {
        if (sites[t] != sites[t - 1] + 1) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Checks ----

void QStateMPS::check_ready() const {
    // Passes only after a chain has been built for the current qubit count; storing amplitudes
    // alone does not build one.
    if (m_qubits_num == 0 || m_gammas.size() != m_qubits_num || m_lambdas.size() + 1 != m_qubits_num ||
        m_qubit_location.size() != m_qubits_num) {
        throw std::runtime_error(mps_errors::not_ready);
    }
}

void QStateMPS::check_site(size_t site) const {
    if (site >= m_qubits_num) {
        throw std::runtime_error(mps_errors::site_out_of_range);
    }
}

void QStateMPS::check_qubits(const std::vector<size_t>& qubits) const {
    check_ready();
    if (qubits.empty()) {
        throw std::runtime_error(mps_errors::empty_qubits);
    }
    // Range is tested before repeats, so an out-of-range index is reported even if it also
    // repeats.
    std::vector<bool> seen(m_qubits_num, false);
    for (size_t q : qubits) {
        if (q >= m_qubits_num) {
            throw std::runtime_error(mps_errors::qubit_out_of_range);
        }
        if (seen[q]) {
            throw std::runtime_error(mps_errors::repeated_qubit);
        }
        seen[q] = true;
    }
}

// Chain ends have no bond, so they get the shared [1.0], which handle_gamma_by_lambda skips.
const MPSLambda& QStateMPS::left_bond(size_t site) const {
    return site == 0 ? missing_bond() : m_lambdas[site - 1];
}

const MPSLambda& QStateMPS::right_bond(size_t site) const {
    return site + 1 == m_qubits_num ? missing_bond() : m_lambdas[site];
}

// ---- Initialisation ----

void QStateMPS::init_state(size_t n, const Amplitudes& amplitudes) {
    if (amplitudes.empty()) {
        // An empty list drops any held amplitudes, so the next init_state() builds the all-zero
        // product state.
        m_held_state.clear();
        return;
    }
    double norm = 0.0;
    for (const auto& a : amplitudes) {
        norm += a.real() * a.real() + a.imag() * a.imag();
    }
    // A NaN fails the comparison, so the norm test alone would let it through.
    const bool counted = n < 64 && amplitudes.size() == (size_t{1} << n);
    if (!counted || !std::isfinite(norm) || std::fabs(norm - 1.0) > 1e-6) {
        VANTOR3_THROW(mps_errors::state);
    }
    // This only stores the amplitudes. The chain is built by init_state(), which requires this n
    // to equal the qubit count set by then.
    m_held_state = amplitudes;
    m_holding_init_state = true;
}

void QStateMPS::init_state() {
    if (m_qubits_num == 0 || (!m_held_state.empty() &&
                              (m_qubits_num >= 64 || m_held_state.size() != (size_t{1} << m_qubits_num)))) {
        VANTOR3_THROW(mps_errors::state);
    }
    init_state(0, 1, m_qubits_num);
}

void QStateMPS::init_state(size_t, size_t, size_t n) {
    if (!m_held_state.empty()) {
        MPSMatrix row(1, static_cast<Eigen::Index>(m_held_state.size()));
        for (size_t i = 0; i < m_held_state.size(); ++i) {
            row(0, static_cast<Eigen::Index>(i)) = m_held_state[i];
        }
        init_matrix_state(n, row);
        // The split puts the most significant bit of the amplitude index, qubit n - 1, at site 0.
        std::reverse(m_qubit_ordering.begin(), m_qubit_ordering.end());
        std::reverse(m_qubit_location.begin(), m_qubit_location.end());
        return;
    }
    m_qubits_num = n;
    // Each site has amplitude 1 for value 0 and 0 for value 1, with bond dimension one, so every
    // qubit is 0.
    m_gammas.assign(n, MPS_Tensor(MPSMatrix::Ones(1, 1), MPSMatrix::Zero(1, 1)));
    m_lambdas.assign(n == 0 ? 0 : n - 1, MPSLambda::Ones(1));
    m_qubit_ordering = identity_permutation(n);
    m_qubit_location = identity_permutation(n);
}

void QStateMPS::init_state(const QStateMPS& other) {
    if (&other == this) {
        return;
    }
    // Copies only the chain and both maps; the held amplitudes stay this object's own.
    m_qubits_num = other.m_qubits_num;
    m_gammas = other.m_gammas;
    m_lambdas = other.m_lambdas;
    m_qubit_ordering = other.m_qubit_ordering;
    m_qubit_location = other.m_qubit_location;
}

void QStateMPS::init_matrix_state(size_t n, const MPSMatrix& matrix) {
    mps::Chain chain = mps::split_into_sites(n, matrix);
    m_gammas = std::move(chain.gammas);
    m_lambdas = std::move(chain.lambdas);
    m_qubits_num = n;
    // Both maps start as the identity; init_state(size_t, size_t, size_t) reverses them after this
    // call.
    m_qubit_ordering = identity_permutation(n);
    m_qubit_location = identity_permutation(n);
}

MPSMatrix QStateMPS::mul_v_by_s(const MPSMatrix& v, const MPSLambda& s) const {
    return mps::times_diagonal(v, s);
}

// ---- Placement ----

void QStateMPS::restoring_sites_on_failure(size_t first, size_t last, const std::function<void()>& body) {
    // Saves sites first..last, the last - first bonds between them and both maps; on any exception
    // it puts them back and rethrows. It needs first <= last < qubit count, and body may change
    // only sites in that range.
    const auto site_begin = m_gammas.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<MPS_Tensor> sites(site_begin,
                                        site_begin + static_cast<std::ptrdiff_t>(last - first + 1));
    const auto bond_begin = m_lambdas.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<MPSLambda> bonds(bond_begin, bond_begin + static_cast<std::ptrdiff_t>(last - first));
    const std::vector<size_t> ordering = m_qubit_ordering;
    const std::vector<size_t> location = m_qubit_location;
    try {
        body();
    } catch (...) {
        std::copy(sites.begin(), sites.end(), m_gammas.begin() + static_cast<std::ptrdiff_t>(first));
        std::copy(bonds.begin(), bonds.end(), m_lambdas.begin() + static_cast<std::ptrdiff_t>(first));
        m_qubit_ordering = ordering;
        m_qubit_location = location;
        throw;
    }
}

void QStateMPS::split_pair(size_t left, const std::function<void(MPS_Tensor&)>& change) {
    const size_t right = left + 1;
    const MPSLambda& outer_left = left_bond(left);
    const MPSLambda& outer_right = right_bond(right);
    MPS_Tensor a = m_gammas[left];
    MPS_Tensor b = m_gammas[right];
    // The outer bonds are folded in so the SVD sees the full weights of the pair, then divided out
    // again so stored sites keep no outer bond; this needs every outer bond value to be nonzero.
    a.handle_gamma_by_lambda(outer_left, false, true);
    b.handle_gamma_by_lambda(outer_right, true, true);
    MPS_Tensor theta = MPS_Tensor::contract(a, m_lambdas[left], b);
    change(theta);
    MPSLambda bond;
    // The new middle bond comes from the SVD and may have a different length than before.
    MPS_Tensor::decompose(theta, a, bond, b);
    a.handle_gamma_by_lambda(outer_left, false, false);
    b.handle_gamma_by_lambda(outer_right, true, false);
    m_gammas[left] = std::move(a);
    m_gammas[right] = std::move(b);
    m_lambdas[left] = std::move(bond);
}

void QStateMPS::swap_neighbours(size_t l) {
    // Exchanging entries 1 and 2 of theta, at index 2a + b, moves each value to the other site.
    split_pair(l, [](MPS_Tensor& theta) { theta.matrices[1].swap(theta.matrices[2]); });
    std::swap(m_qubit_ordering[l], m_qubit_ordering[l + 1]);
    m_qubit_location[m_qubit_ordering[l]] = l;
    m_qubit_location[m_qubit_ordering[l + 1]] = l + 1;
}

MPS_Tensor QStateMPS::convert_qstate_to_mps_form(size_t first, size_t last) const {
    check_ready();
    check_site(last);
    if (first > last) {
        throw std::runtime_error(mps_errors::site_out_of_range);
    }
    const MPSMatrix run = contract_run(first, last);
    const size_t width = last - first + 1;
    const Eigen::Index block_rows = m_gammas[first].matrices[0].rows();
    MPS_Tensor tensor;
    // Each block of block_rows rows is one combination of the width site values. Block e goes to
    // entry reverse_bits(e, width); e.g. width 2 puts block 1 (01) at entry 2 (10).
    tensor.matrices.resize(size_t{1} << width);
    for (size_t e = 0; e < tensor.matrices.size(); ++e) {
        tensor.matrices[mps::reverse_bits(e, width)] =
            run.middleRows(static_cast<Eigen::Index>(e) * block_rows, block_rows);
    }
    return tensor;
}

void QStateMPS::swap_qubits_location(size_t i, size_t j) {
    check_ready();
    check_site(i);
    check_site(j);
    if (i == j) {
        throw std::runtime_error(mps_errors::same_sites);
    }
    const size_t lo = std::min(i, j);
    const size_t hi = std::max(i, j);
    // Moves site lo up to hi, then brings the one that came from hi back down to lo. For example,
    // lo = 1 and hi = 3 take a b c d through a c d b to a d c b, so b and d trade places and c
    // stays.
    restoring_sites_on_failure(lo, hi, [&] {
        for (size_t s = lo; s < hi; ++s) {
            swap_neighbours(s);
        }
        for (size_t s = hi - 1; s > lo; --s) {
            swap_neighbours(s - 1);
        }
    });
}

// Takes sites, not qubits: the tensor at from moves to to, and those between shift one step toward
// from; e.g. from 3 to 1 turns a b c d into a d b c.
void QStateMPS::change_qubits_location(size_t from, size_t to) {
    check_ready();
    check_site(from);
    check_site(to);
    if (from == to) {
        return;
    }
    restoring_sites_on_failure(std::min(from, to), std::max(from, to), [&] {
        if (from < to) {
            for (size_t s = from; s < to; ++s) {
                swap_neighbours(s);
            }
        } else {
            for (size_t s = from; s > to; --s) {
                swap_neighbours(s - 1);
            }
        }
    });
}

void QStateMPS::centralize_and_sort_qubits(const std::vector<size_t>& sites, std::vector<size_t>& sorted,
                                           std::vector<size_t>& targets) {
    // The entries are checked as qubit indices but moved as sites.
    check_qubits(sites);
    std::vector<size_t> order = sites;
    std::sort(order.begin(), order.end());
    const size_t k = order.size();
    const size_t middle = (k - 1) / 2;
    std::vector<size_t> run(k);
    for (size_t t = 0; t < k; ++t) {
        run[t] = order[middle] - middle + t;
    }
    // Entries above the median go first in ascending order, then those below in descending order,
    // so no move shifts an entry already placed. For example, {0, 4, 7} gives run {3, 4, 5}: 4
    // stays, 7 moves to 5, and 0 moves to 3.
    restoring_sites_on_failure(order.front(), order.back(), [&] {
        for (size_t t = middle; t < k; ++t) {
            change_qubits_location(order[t], run[t]);
        }
        for (size_t t = middle; t > 0; --t) {
            change_qubits_location(order[t - 1], run[t - 1]);
        }
    });
    sorted = std::move(order);
    targets = std::move(run);
}

void QStateMPS::move_qubits_to_right_end(const std::vector<size_t>& sites, std::vector<size_t>& targets,
                                         std::vector<size_t>& scratch) {
    check_qubits(sites);
    // scratch tracks which original site's tensor sits at each position while tensors move.
    if (scratch != identity_permutation(m_qubits_num)) {
        throw std::invalid_argument(mps_errors::scratch_order);
    }
    const size_t k = sites.size();
    const size_t top = *std::max_element(sites.begin(), sites.end());
    const size_t bottom = *std::min_element(sites.begin(), sites.end());
    restoring_sites_on_failure(bottom, top, [&] {
        size_t placed = 0;
        // Listed sites go from last to first, each bubbled up to top - placed, so the last listed
        // ends at top and the first at top - k + 1. For example, with sites {2, 0}, 0 rises to 2
        // and pushes 2 to 1, and 2 then needs no swap.
        for (size_t t = k; t-- > 0;) {
            size_t j =
                static_cast<size_t>(std::find(scratch.begin(), scratch.end(), sites[t]) - scratch.begin());
            while (j < top - placed) {
                swap_neighbours(j);
                std::swap(scratch[j], scratch[j + 1]);
                ++j;
            }
            ++placed;
        }
    });
    targets.resize(k);
    for (size_t t = 0; t < k; ++t) {
        // targets are the k consecutive sites ending at top, in listed order.
        targets[t] = top - k + 1 + t;
    }
}

void QStateMPS::move_all_qubits_to_sorted_ordering() {
    check_ready();
    // m_qubit_location is a permutation, so an ascending run means it is already the identity.
    if (is_ascending_run(m_qubit_location)) {
        return;
    }
    restoring_sites_on_failure(0, m_qubits_num - 1, [&] {
        for (size_t s = 0; s + 1 < m_qubits_num; ++s) {
            // Qubits below s are already placed, so qubit s sits at s or above and bubbles down to
            // s.
            for (size_t j = m_qubit_location[s]; j > s; --j) {
                swap_neighbours(j - 1);
            }
        }
    });
}

}  // namespace Vantor3
