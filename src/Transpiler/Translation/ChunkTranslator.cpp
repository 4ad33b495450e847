/*
 * Translates one contiguous range of a gate list. Gates that end runs are copied, one-qubit gates
 * go to a form from OneQubitForms, and other gates are expanded through their chain. When merging
 * is on, consecutive one-qubit matrices on a qubit are accumulated in OneQubitRuns, and a qubit's
 * run is flushed just before any gate that touches that qubit. Because a fresh translator serves
 * each chunk, runs never span chunk boundaries.
 */
#include "Transpiler/Translation/ChunkTranslator.h"

#include <utility>

namespace Vantor3::translation {

ChunkTranslator::ChunkTranslator(const ChainTable& chains, const OneQubitForms& forms, bool merging,
                                 size_t qubit_count)
    : m_chains(chains), m_forms(forms), m_merging(merging), m_runs(merging ? qubit_count : 0) {}

std::vector<QGate> ChunkTranslator::run(const std::vector<QGate>& gates, GateRange range) {
    m_out.reserve(2 * (range.second - range.first));
    for (size_t k = range.first; k < range.second; ++k) {
        take(gates[k]);
    }
    // Runs still open at the end of the range are emitted here, so a one-qubit run split by a
    // chunk boundary becomes two products.
    if (m_merging) {
        for (const size_t qubit : m_runs.pending_qubits()) {
            flush(qubit, false);
        }
    }
    // m_out is moved out, so each translator yields its output once.
    return std::move(m_out);
}

void ChunkTranslator::take(const QGate& gate) {
    if (ends_runs(gate.gate_type())) {
        // A product that is the identity carries on across a barrier, measurement or wait.
        if (m_merging) {
            for (const size_t qubit : gate.target_qubits()) {
                flush(qubit, true);
            }
        }
        m_out.push_back(gate);
        return;
    }
    if (gate.qubits_num() == 1) {
        one_qubit(gate);
        return;
    }
    for (QGate& piece : translate_by_chain(gate, m_chains)) {
        // A chain piece that joins a run is treated like an input one-qubit gate; with merging it
        // folds into the pending product.
        if (joins_run(piece)) {
            one_qubit(piece);
            continue;
        }
        if (m_merging) {
            // Open runs on the piece's qubits are emitted first, so each qubit's gates stay in
            // their original order.
            for (const size_t qubit : piece.qubits()) {
                flush(qubit, false);
            }
        }
        m_out.push_back(std::move(piece));
    }
}

void ChunkTranslator::one_qubit(const QGate& gate) {
    if (m_merging) {
        // The gate's matrix is folded into its qubit's pending product; nothing is emitted until
        // that run is flushed.
        m_runs.absorb(gate.qubits()[0], gate.matrix(true));
    } else {
        emit(m_forms.single(gate));
    }
}

void ChunkTranslator::flush(size_t qubit, bool keep_identity) {
    // Nothing is emitted when take yields no product for the qubit.
    if (const auto product = m_runs.take(qubit, keep_identity)) {
        emit(m_forms.product(qubit, *product));
    }
}

void ChunkTranslator::emit(std::vector<QGate> gates) {
    for (QGate& gate : gates) {
        m_out.push_back(std::move(gate));
    }
}

}  // namespace Vantor3::translation
