/*
 * Applies gate matrices to the chain. Entry points build dense matrices from row-major flat lists,
 * conjugate-transposed on request, and list qubits so the matrix's bits follow them: controls
 * first, then targets. Controlled gates become an identity with the target block in the all-ones
 * corner. apply_ordered dispatches by qubit count to the one-, two- or multi-qubit routine.
 * Unitary matrices keep the canonical form and only guard the sites they touch. Other matrices
 * guard the whole chain and re-split around the changed sites afterwards.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/QuantumMachine/MPSQVM/ChainSplit.h"
#include "Core/QuantumMachine/MPSQVM/MPSErrors.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"

namespace Vantor3 {

namespace {

// The d x d matrix of the first d * d entries, d the integer part of the square root of the entry count,
// which must be the side the qubits need.
MPSMatrix square_matrix(const QStateMPS::FlatMatrix& flat, size_t side, bool dagger) {
    // For example, 16 entries give d = 4, while 17 entries also give 4 and the 17th is ignored.
    const auto d = static_cast<size_t>(std::sqrt(static_cast<double>(flat.size())));
    if (d != side) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    MPSMatrix matrix(static_cast<Eigen::Index>(d), static_cast<Eigen::Index>(d));
    for (size_t row = 0; row < d; ++row) {
        for (size_t column = 0; column < d; ++column) {
            matrix(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column)) =
                flat[row * d + column];
        }
    }
    if (dagger) {
        // The conjugate transpose is taken after filling, so the flat list is always read as the
        // undaggered gate.
        matrix.adjointInPlace();
    }
    return matrix;
}

// A dense matrix over more qubits than this (a gate with all its controls) would not fit in memory for
// long: 2^12 x 2^12 complex entries are 256 MiB.
constexpr size_t max_dense_qubits = 12;

size_t side_of(size_t qubit_count) {
    // Applied to the full qubit list, controls included, so 12 is the limit for targets plus
    // controls.
    if (qubit_count > max_dense_qubits) {
        throw std::runtime_error(mps_errors::too_many_qubits);
    }
    return size_t{1} << qubit_count;
}

// The named two-qubit kernels read their first target as the high bit of the matrix index (the control
// of CNOT, CU and CP; symmetric for the rest); the dense kernel reads it as the low bit.
bool first_target_is_high_bit(GateType type) {
    const GateKernel kernel = gate_traits(type).kernel;
    // Dense-matrix kernels and kernels on other qubit counts return false.
    return kernel != GateKernel::matrix && kernel_qubits(kernel) == 2;
}

// The identity over `controls` more qubits, the target matrix in the block where every control is 1:
// the controls are the most significant bits of the index.
MPSMatrix controlled(const MPSMatrix& target, size_t controls) {
    // For example, a 2x2 target with 2 controls gives 8x8, with the target in rows and columns 6
    // and 7.
    const Eigen::Index side = target.rows() << controls;
    MPSMatrix expanded = MPSMatrix::Identity(side, side);
    expanded.bottomRightCorner(target.rows(), target.cols()) = target;
    return expanded;
}

// The same operator with its qubits listed in `order` (positions into the old list) instead.
MPSMatrix reorder_qubits(const MPSMatrix& matrix, const std::vector<size_t>& order) {
    const size_t k = order.size();
    const Eigen::Index side = matrix.rows();
    std::vector<Eigen::Index> old_index(static_cast<size_t>(side), 0);
    for (Eigen::Index i = 0; i < side; ++i) {
        for (size_t p = 0; p < k; ++p) {
            // Bit p of the new index (p = 0 most significant) becomes bit order[p] of the old
            // index. For k = 2 and order {1, 0}, new index 1 maps to old index 2.
            const auto bit = (static_cast<size_t>(i) >> (k - 1 - p)) & 1U;
            old_index[static_cast<size_t>(i)] |= static_cast<Eigen::Index>(bit << (k - 1 - order[p]));
        }
    }
    MPSMatrix reordered(side, side);
    for (Eigen::Index row = 0; row < side; ++row) {
        for (Eigen::Index column = 0; column < side; ++column) {
            reordered(row, column) =
                matrix(old_index[static_cast<size_t>(row)], old_index[static_cast<size_t>(column)]);
        }
    }
    return reordered;
}

// Unitary to rounding: the chain keeps its canonical form under it without re-splitting.
bool is_unitary(const MPSMatrix& matrix) {
    constexpr double tolerance = 1e-10;
    return ((matrix.adjoint() * matrix - MPSMatrix::Identity(matrix.rows(), matrix.cols()))
                .cwiseAbs()
                .maxCoeff() <= tolerance);
}

std::vector<size_t> descending(std::vector<size_t> qubits) {
    // Targets are taken from the highest qubit number down, so the highest qubit is the matrix's
    // most significant bit.
    std::sort(qubits.begin(), qubits.end(), std::greater<>());
    return qubits;
}

}  // namespace

// ---- Entry points ----

void QStateMPS::apply_single_gate(size_t q, const FlatMatrix& matrix, bool dagger, GateType) {
    // The gate type is not used for one-qubit gates.
    execute_one_qubit_gate(q, square_matrix(matrix, 2, dagger));
}

void QStateMPS::apply_double_gate(size_t q0, size_t q1, const FlatMatrix& matrix, bool dagger,
                                  GateType type) {
    const MPSMatrix gate = square_matrix(matrix, 4, dagger);
    if (first_target_is_high_bit(type)) {
        execute_two_qubit_gate(q0, q1, gate);
    } else {
        // For the dense kernel, q1 is passed as the high-bit qubit.
        execute_two_qubit_gate(q1, q0, gate);
    }
}

void QStateMPS::apply_single_gate_with_control(size_t q, std::vector<size_t>& controls,
                                               const FlatMatrix& matrix, bool dagger, GateType) {
    std::vector<size_t> qubits = controls;
    qubits.push_back(q);
    apply_controlled(qubits, square_matrix(matrix, 2, dagger));
    // The caller's control list is extended with the target, and only after the gate succeeded.
    controls.push_back(q);
}

void QStateMPS::apply_double_gate_with_control(size_t q0, size_t q1, std::vector<size_t>& controls,
                                               const FlatMatrix& matrix, bool dagger, GateType type) {
    std::vector<size_t> qubits = controls;
    if (first_target_is_high_bit(type)) {
        // Controls come first, so they are the most significant bits that controlled() fills with
        // the identity.
        qubits.insert(qubits.end(), {q0, q1});
    } else {
        qubits.insert(qubits.end(), {q1, q0});
    }
    apply_controlled(qubits, square_matrix(matrix, 4, dagger));
    controls.insert(controls.end(), {q0, q1});
}

void QStateMPS::apply_gate(const std::vector<size_t>& qubits, const FlatMatrix& matrix, bool dagger) {
    check_qubits(qubits);
    // The qubits are checked before side_of, which refuses more than 12.
    apply_ordered(descending(qubits), square_matrix(matrix, side_of(qubits.size()), dagger));
}

void QStateMPS::apply_control_gate(const std::vector<size_t>& qubits, const std::vector<size_t>& controls,
                                   const FlatMatrix& matrix, bool dagger) {
    check_qubits(qubits);
    std::vector<size_t> all = controls;
    const std::vector<size_t> targets = descending(qubits);
    all.insert(all.end(), targets.begin(), targets.end());
    apply_controlled(all, square_matrix(matrix, side_of(qubits.size()), dagger));
}

void QStateMPS::apply_controlled(const std::vector<size_t>& qubits, const MPSMatrix& target) {
    check_qubits(qubits);
    // Called only for its check, so an oversized control list is refused before the expansion is
    // built.
    side_of(qubits.size());
    // The number of targets is log2 of the target's rows: 4 rows give 2 targets, and the rest of
    // the list are controls.
    const auto targets = static_cast<size_t>(std::countr_zero(static_cast<size_t>(target.rows())));
    apply_ordered(qubits, controlled(target, qubits.size() - targets));
}

void QStateMPS::apply_ordered(const std::vector<size_t>& qubits, const MPSMatrix& matrix) {
    check_qubits(qubits);
    // The matrix must be 2^count rows, matching the qubit list.
    if (static_cast<size_t>(matrix.rows()) != side_of(qubits.size())) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    if (qubits.size() == 1) {
        execute_one_qubit_gate(qubits[0], matrix);
    } else if (qubits.size() == 2) {
        execute_two_qubit_gate(qubits[0], qubits[1], matrix);
    } else {
        // Listed in the order they stand on the chain, the qubits are gathered without passing each other.
        std::vector<size_t> order(qubits.size());
        for (size_t p = 0; p < order.size(); ++p) {
            order[p] = p;
        }
        // order[p] is the list position of the p-th qubit by site, and stable_sort keeps list
        // order on ties. For example, qubits {5, 2, 7} at sites {4, 0, 1} give order {1, 2, 0} and
        // by_site {2, 7, 5}.
        std::stable_sort(order.begin(), order.end(), [this, &qubits](size_t a, size_t b) {
            return m_qubit_location[qubits[a]] < m_qubit_location[qubits[b]];
        });
        std::vector<size_t> by_site(qubits.size());
        for (size_t p = 0; p < order.size(); ++p) {
            by_site[p] = qubits[order[p]];
        }
        execute_multi_qubit_gate(by_site, reorder_qubits(matrix, order));
    }
}

// ---- Routines ----

void QStateMPS::execute_one_qubit_gate(size_t q, const MPSMatrix& matrix) {
    check_qubits({q});
    if (matrix.rows() != 2 || matrix.cols() != 2) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    const size_t site = m_qubit_location[q];
    // A unitary leaves the canonical form intact, so it goes straight into the gamma. Otherwise
    // the whole chain is guarded while the form is rebuilt.
    if (is_unitary(matrix)) {
        m_gammas[site].apply_matrix(matrix);
        return;
    }
    restoring_sites_on_failure(0, m_qubits_num - 1, [&] {
        m_gammas[site].apply_matrix(matrix);
        restore_canonical_form(site, site);
    });
}

void QStateMPS::restore_canonical_form(size_t first, size_t last) {
    // split_pair gets a no-op, so each pair is only re-split, not changed.
    const auto resplit = [](MPS_Tensor&) {};
    // Sweeps right from last, then left from first. Each sweep stops at the chain's end or at a
    // bond of dimension 1.
    for (size_t site = last; site + 1 < m_qubits_num && m_lambdas[site].size() > 1; ++site) {
        split_pair(site, resplit);
    }
    for (size_t site = first; site > 0 && m_lambdas[site - 1].size() > 1; --site) {
        split_pair(site - 1, resplit);
    }
}

void QStateMPS::execute_two_qubit_gate(size_t q0, size_t q1, const MPSMatrix& matrix) {
    check_qubits({q0, q1});
    if (matrix.rows() != 4 || matrix.cols() != 4) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    // The gate reads q0 as its high bit whichever side of q1 it stands on.
    const auto apply_beside = [this, q0, q1, &matrix] {
        const size_t s0 = m_qubit_location[q0];
        const size_t s1 = m_qubit_location[q1];
        // When q1 stands left of q0, the pair is split at q1's site and the matrix is applied with
        // its qubits swapped.
        const bool swapped = s1 < s0;
        split_pair(swapped ? s1 : s0,
                   [&matrix, swapped](MPS_Tensor& theta) { theta.apply_matrix(matrix, swapped); });
    };
    const size_t s0 = m_qubit_location[q0];
    const size_t s1 = m_qubit_location[q1];
    const bool neighbours = s1 + 1 == s0 || s0 + 1 == s1;
    const bool unitary = is_unitary(matrix);
    if (neighbours && unitary) {
        apply_beside();
        return;
    }
    // q1 comes next to q0, which stays, and is left there.
    restoring_sites_on_failure(
        unitary ? std::min(s0, s1) : 0, unitary ? std::max(s0, s1) : m_qubits_num - 1, [&] {
            if (!neighbours) {
                // q1 moves to the site next to q0 on the side it came from.
                change_qubits_location(s1, s1 > s0 ? s0 + 1 : s0 - 1);
            }
            apply_beside();
            if (!unitary) {
                // Locations are read again because the move changed them.
                const size_t left = std::min(m_qubit_location[q0], m_qubit_location[q1]);
                restore_canonical_form(left, left + 1);
            }
        });
}

void QStateMPS::execute_multi_qubit_gate(const std::vector<size_t>& qubits, const MPSMatrix& matrix) {
    check_qubits(qubits);
    const size_t k = qubits.size();
    if (static_cast<size_t>(matrix.rows()) != side_of(k) || matrix.cols() != matrix.rows()) {
        throw std::runtime_error(mps_errors::matrix_size);
    }
    if (k == 1) {
        execute_one_qubit_gate(qubits[0], matrix);
        return;
    }
    std::vector<size_t> sites(k);
    for (size_t t = 0; t < k; ++t) {
        sites[t] = m_qubit_location[qubits[t]];
    }
    const size_t bottom = *std::min_element(sites.begin(), sites.end());
    const size_t top = *std::max_element(sites.begin(), sites.end());
    const bool unitary = is_unitary(matrix);
    restoring_sites_on_failure(unitary ? bottom : 0, unitary ? top : m_qubits_num - 1, [&] {
        // The move is skipped when the sites are already sorted, contiguous and end at top. For
        // example, sites {3, 4, 5} with k = 3.
        if (sites.back() != top || top - sites.front() + 1 != k ||
            !std::is_sorted(sites.begin(), sites.end())) {
            std::vector<size_t> run(k);
            // scratch starts as the identity map of sites.
            std::vector<size_t> scratch(m_qubits_num);
            for (size_t s = 0; s < m_qubits_num; ++s) {
                scratch[s] = s;
            }
            move_qubits_to_right_end(sites, run, scratch);
        }
        // The run is taken as the k sites ending at top.
        apply_on_run(top + 1 - k, matrix);
        if (!unitary) {
            restore_canonical_form(top + 1 - k, top);
        }
    });
}

void QStateMPS::apply_on_run(size_t first, const MPSMatrix& matrix) {
    // k is log2 of the matrix side: 8 rows give 3 sites.
    const size_t k = static_cast<size_t>(std::countr_zero(static_cast<size_t>(matrix.rows())));
    const size_t last = first + k - 1;
    const MPSMatrix run = contract_run(first, last);
    const Eigen::Index left_size = m_gammas[first].matrices[0].rows();
    const Eigen::Index right_size = run.cols();
    const Eigen::Index block = left_size * right_size;
    // One row per run value, the first site on the most significant bit, as the matrix reads them.
    MPSMatrix values(matrix.rows(), block);
    for (Eigen::Index e = 0; e < matrix.rows(); ++e) {
        // contract_run puts site first + t on bit t, but the matrix reads the first site as its
        // most significant bit. For example, with k = 3, run entry 1 (only the first site set)
        // becomes row 4.
        const auto row = static_cast<Eigen::Index>(mps::reverse_bits(static_cast<size_t>(e), k));
        values.row(row) = Eigen::Map<const Eigen::Matrix<std::complex<double>, 1, Eigen::Dynamic>>(
            run.data() + e * block, block);
    }
    const MPSMatrix applied = matrix * values;
    // Each outcome row g is reshaped to left_size x right_size and placed as column block g.
    MPSMatrix joined(left_size, matrix.rows() * right_size);
    for (Eigen::Index g = 0; g < matrix.rows(); ++g) {
        joined.middleCols(g * right_size, right_size) =
            Eigen::Map<const MPSMatrix>(applied.row(g).data(), left_size, right_size);
    }
    // contract_run folded the outer bonds' lambdas in. The end gammas of the new chain are treated
    // with those same lambdas, with the last flag false, before storing.
    mps::Chain chain = mps::split_into_sites(k, joined);
    if (first > 0) {
        chain.gammas.front().handle_gamma_by_lambda(m_lambdas[first - 1], false, false);
    }
    if (last + 1 < m_qubits_num) {
        chain.gammas.back().handle_gamma_by_lambda(m_lambdas[last], true, false);
    }
    // The new gammas and lambdas overwrite the chain from position first.
    std::move(chain.gammas.begin(), chain.gammas.end(),
              m_gammas.begin() + static_cast<std::ptrdiff_t>(first));
    std::move(chain.lambdas.begin(), chain.lambdas.end(),
              m_lambdas.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace Vantor3
