/*
 * Brings a gate list into the native target set and turns native gates into RPHI pulses.
 * to_native_targets searches chains towards the target set and runs a ChunkTranslator on each
 * chunk. PulseWriter then has to be fed those gates in order, because it keeps a phase frame per
 * qubit that RZ pieces and compensated CZs move. with_ms_pulses is a separate pass over a finished
 * program that replaces each CZ.
 */
#include "Transpiler/Translation/NativeLowering.h"

#include <variant>

#include "Transpiler/Equivalence/OneQubitRules.h"
#include "Transpiler/Equivalence/TwoQubitRules.h"
#include "Transpiler/Translation/ChunkTranslator.h"
#include "Transpiler/Translation/ChunkedRun.h"
#include "Transpiler/Translation/TranslationSteps.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3::translation {

namespace {

// This limit only applies when run_list_chunks chooses to split the list.
constexpr size_t kMaxChunks = 10;

// The vector is built once on first use and then shared by every call.
const std::vector<GateType>& native_targets() {
    static const std::vector<GateType> targets = {GateType::CZ,      GateType::U3,   GateType::Measure,
                                                  GateType::BARRIER, GateType::ECHO, GateType::IDLE};
    return targets;
}

}  // namespace

std::vector<std::vector<QGate>> to_native_targets(const EquivalenceLibrary& library,
                                                  const std::vector<QGate>& gates,
                                                  const std::unordered_set<GateType>& types, size_t max_qubit,
                                                  size_t heavy_count, bool merging) {
    check_qubit_bound(gates, max_qubit);
    std::unordered_set<GateType> searched = types;
    // U3 is searched too, because merged products are made as U3 and then expanded through their
    // chain.
    searched.insert(GateType::U3);
    const ChainTable chains = library.basic_search(searched, native_targets());

    // Every one-qubit unitary, a daggered piece included, is re-expressed as a dagger-free U3 from its
    // matrix, in chunks as inline, so that the frames see what the gate does.
    const OneQubitForms forms{
        [](const QGate& gate) {
            // An unmerged one-qubit gate does not go through a chain; its matrix gives a single U3
            // directly.
            return std::vector<QGate>{matrix_to_u3(gate.qubits()[0], gate.matrix(true))};
        },
        [&chains](size_t qubit, const Eigen::Matrix2cd& product) {
            return translate_by_chain(matrix_to_u3(qubit, product), chains);
        }};
    // Each chunk gets its own translator, so no run state crosses threads or chunks.
    return run_list_chunks(gates.size(), heavy_count, kMaxChunks, [&](GateRange range, size_t) {
        return ChunkTranslator(chains, forms, merging, max_qubit + 1).run(gates, range);
    });
}

// Every frame starts at phase 0.
PulseWriter::PulseWriter(bool through_rx, bool compensate, size_t qubit_count,
                         const CompensationAngles& angles)
    : m_through_rx(through_rx), m_compensate(compensate), m_frames(qubit_count, 0.0), m_angles(angles) {}

void PulseWriter::write(const QGate& gate, QProg& out) {
    if (ends_runs(gate.gate_type())) {
        append_to_program(out, gate);
    } else if (gate.qubits_num() == 1) {
        // through_rx selects the RX decomposition of a U3; otherwise the X1 decomposition is used.
        const std::vector<QGate> pieces =
            m_through_rx ? translate_u3_to_rx_rz(gate) : translate_u3_to_x1_rz(gate);
        for (const QGate& piece : pieces) {
            // Every piece is passed to decompose_to_RPhi, including RZ, because that call is what
            // moves the frame. For an RZ it returns a placeholder that is not written out.
            const QGate pulse = decompose_to_RPhi(piece, m_frames, m_angles, m_compensate);
            if (piece.gate_type() != GateType::RZ) {
                out << pulse;
            }
        }
    } else {
        // Multi-qubit gates must be CZ at this point; decompose_to_RPhi throws for any other kind.
        out << decompose_to_RPhi(gate, m_frames, m_angles, m_compensate);
    }
}

QProg with_ms_pulses(const QProg& prog) {
    // A copy is cleared rather than a new program built, so the result keeps the program's name.
    QProg rewritten(prog);
    rewritten.clear_operations();
    for (const auto& operation : prog.operation_list()) {
        if (const auto* measure = std::get_if<QMeasure>(&operation)) {
            rewritten << *measure;
            continue;
        }
        const auto* gate = std::get_if<QGate>(&operation);
        // Any node other than a gate or a measurement stops the rewrite with an exception.
        if (gate == nullptr) {
            throw TranspilerErrors::unsupported_operation_node();
        }
        if (gate->gate_type() != GateType::CZ) {
            rewritten << *gate;
            continue;
        }
        // A CZ is replaced by the pieces from translate_cz_to_ms_rphi, in their order.
        for (const QGate& piece : translate_cz_to_ms_rphi(*gate)) {
            rewritten << piece;
        }
    }
    return rewritten;
}

}  // namespace Vantor3::translation
