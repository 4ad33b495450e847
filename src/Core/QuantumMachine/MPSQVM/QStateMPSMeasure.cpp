/*
 * Measures qubits in the computational basis. measure_with_draw puts the qubits in sorted order
 * and takes p0 from the Z expectation value. It chooses the outcome against a uniform draw,
 * projects and rescales that qubit's gamma, then rebuilds the canonical form; a failure restores
 * the whole chain. Repeated measurements collapse the state one qubit after another.
 * Non-collapsing sampling draws all numbers first, then measures a fresh copy of the state per
 * shot in parallel blocks, rethrowing the first exception caught.
 */
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>

#include "Core/Kernels/WorkDivision.h"
#include "Core/QuantumMachine/MPSQVM/QStateMPS.h"
#include "Core/QuantumMachine/RandomGenerator.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

bool QStateMPS::apply_measure(size_t qubit) {
    check_qubits({qubit});
    return measure_with_draw(qubit, random_generator19937(0.0, 1.0));
}

bool QStateMPS::measure_one_collapsing(size_t qubit) { return apply_measure(qubit); }

bool QStateMPS::qubit_measure(size_t qubit) { return apply_measure(qubit); }

bool QStateMPS::measure_with_draw(size_t qubit, double draw) {
    bool outcome = false;
    restoring_sites_on_failure(0, m_qubits_num - 1, [&] {
        // m_gammas[qubit] below is indexed by qubit number, which relies on this sorted ordering.
        move_all_qubits_to_sorted_ordering();
        // For example, a Z expectation value of 0.2 gives p0 = 0.6.
        const double p0 = (expectation_value_pauli({qubit}).real() + 1.0) * 0.5;
        // p0 is used as computed: a little above 1 it always gives 0, a little below 0 always 1, and the
        // chosen outcome's weight stays positive either way.
        outcome = !(p0 > draw);
        MPSMatrix projector = MPSMatrix::Zero(2, 2);
        // The kept component is scaled by 1 / sqrt of its probability so the state stays
        // normalised. For example, p0 = 0.6 with outcome 0 gives 1 / sqrt(0.6).
        projector(outcome ? 1 : 0, outcome ? 1 : 0) = 1.0 / std::sqrt(outcome ? 1.0 - p0 : p0);
        m_gammas[qubit].apply_matrix(projector);
        restore_canonical_form(qubit, qubit);
    });
    return outcome;
}

std::vector<size_t> QStateMPS::apply_measure(std::vector<size_t> qubits) {
    std::vector<size_t> outcomes(qubits.size(), 0);
    if (qubits.empty()) {
        return outcomes;
    }
    // A qubit may be listed twice: it then reads its collapsed value again.
    for (size_t q : qubits) {
        check_qubits({q});
    }
    // Guards the whole batch: a failure midway restores the state from before the first
    // measurement.
    restoring_sites_on_failure(0, m_qubits_num - 1, [&] {
        for (size_t i = 0; i < qubits.size(); ++i) {
            outcomes[i] = measure_with_draw(qubits[i], random_generator19937(0.0, 1.0)) ? 1 : 0;
        }
    });
    return outcomes;
}

std::vector<std::vector<size_t>> QStateMPS::measure_all_noncollapsing(std::vector<size_t> qubits, int shots) {
    const size_t shot_count = checked_count("QStateMPS::measure_all_noncollapsing", "shots", shots);
    for (size_t q : qubits) {
        check_qubits({q});
    }
    check_ready();
    std::vector<std::vector<size_t>> samples(shot_count, std::vector<size_t>(qubits.size(), 0));
    // Zero shots or no qubits return zero-filled rows, but only after every check has run.
    if (shot_count == 0 || qubits.empty()) {
        return samples;
    }
    // Sorting this state once means every working copy starts already sorted.
    move_all_qubits_to_sorted_ordering();
    // All numbers are drawn serially beforehand, so the draws do not depend on the thread count.
    // Shot s, qubit j uses entry s * count + j.
    std::vector<double> draws(samples.size() * qubits.size());
    for (double& draw : draws) {
        draw = random_generator19937(0.0, 1.0);
    }
    std::exception_ptr failure;
    std::mutex failure_lock;
    // Every shot copies and re-splits the chain: a shot weighs about as much as one item per site.
    const auto items = static_cast<std::int64_t>(samples.size());
    const int threads = Kernels::work_thread_count(items * static_cast<std::int64_t>(m_qubits_num));
    Kernels::run_blocks(items, threads, [&](int, std::int64_t begin, std::int64_t end) {
        try {
            // One working state per block is reused, and init_state reloads it from this state for
            // every shot.
            QStateMPS working;
            for (auto shot = static_cast<size_t>(begin); shot < static_cast<size_t>(end); ++shot) {
                working.init_state(*this);
                for (size_t j = 0; j < qubits.size(); ++j) {
                    samples[shot][j] =
                        working.measure_with_draw(qubits[j], draws[shot * qubits.size() + j]) ? 1 : 0;
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            // Only the first exception is kept; later ones are dropped.
            if (!failure) {
                failure = std::current_exception();
            }
        }
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return samples;
}

}  // namespace Vantor3
