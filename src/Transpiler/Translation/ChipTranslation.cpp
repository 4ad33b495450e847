#include <algorithm>
#include <utility>

#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Equivalence/OneQubitRules.h"
#include "Transpiler/Equivalence/TwoQubitRules.h"
#include "Transpiler/Translation/ChunkTranslator.h"
#include "Transpiler/Translation/ChunkedRun.h"
#include "Transpiler/Translation/TranslationSteps.h"

namespace Vantor3 {

using translation::GateRange;

namespace {

constexpr size_t kMaxChunks = 10;

const std::vector<GateType>& native_targets() {
    static const std::vector<GateType> targets = {GateType::CZ,      GateType::U3,   GateType::Measure,
                                                  GateType::BARRIER, GateType::ECHO, GateType::IDLE};
    return targets;
}

// Native gates to pulses, in order on one thread: U3 gates through RX or X1 and RZ, the RZ pieces only
// moving the frames; CZ copied (and compensated), or in the ion style replaced by MS and RPHI pulses.
class PulseWriter {
  public:
    PulseWriter(bool ion, size_t qubit_count, const CompensationAngles& angles, bool compensate)
        : m_ion(ion), m_frames(qubit_count, 0.0), m_angles(angles), m_compensate(compensate) {}

    void write(const QGate& gate, QProg& out) {
        if (translation::ends_runs(gate.gate_type())) {
            translation::append_to_program(out, gate);
        } else if (gate.qubits_num() == 1) {
            const std::vector<QGate> pieces = m_ion ? translate_u3_to_rx_rz(gate) : translate_u3_to_x1_rz(gate);
            for (const QGate& piece : pieces) {
                const QGate pulse = decompose_to_RPhi(piece, m_frames, m_angles, m_compensate);
                if (piece.gate_type() != GateType::RZ) {
                    out << pulse;
                }
            }
        } else {
            const QGate native = decompose_to_RPhi(gate, m_frames, m_angles, m_compensate);
            if (m_ion) {
                for (const QGate& piece : translate_cz_to_ms_rphi(native)) {
                    out << piece;
                }
            } else {
                out << native;
            }
        }
    }

  private:
    bool m_ion;
    std::vector<double> m_frames;
    const CompensationAngles& m_angles;
    bool m_compensate;
};

}  // namespace

void BasicTranslationPass::merage_and_translation(std::vector<QGate>& gates, QProg& prog,
                                                  std::unordered_set<GateType>& types, size_t max_qubit,
                                                  size_t heavy_count, int level,
                                                  const std::vector<GateType>& basic_gates,
                                                  const CompensationAngles& compensation_angles,
                                                  const bool& compensate) const {
    if (basic_gates.empty() || gates.empty()) {
        return;
    }
    translation::check_qubit_bound(gates, max_qubit);
    const bool ion = std::find(basic_gates.begin(), basic_gates.end(), GateType::MS) != basic_gates.end();
    const bool merging = level != 0;
    types.insert(GateType::U3);
    const ChainTable chains = m_library->basic_search(types, native_targets());

    // Every one-qubit unitary, a daggered piece included, is re-expressed as a dagger-free U3 from its
    // matrix, in chunks as inline, so that the frames see what the gate does.
    const translation::OneQubitForms forms{
        [](const QGate& gate) { return std::vector<QGate>{matrix_to_u3(gate.qubits()[0], gate.matrix(true))}; },
        [&chains](size_t qubit, const Eigen::Matrix2cd& product) {
            return translation::translate_by_chain(matrix_to_u3(qubit, product), chains);
        }};
    const auto chunks = translation::run_list_chunks(gates.size(), heavy_count, kMaxChunks, [&](GateRange range, size_t) {
        return translation::ChunkTranslator(chains, forms, merging, max_qubit + 1).run(gates, range);
    });
    PulseWriter writer(ion, max_qubit + 1, compensation_angles, compensate && !ion);
    QProg lowered(prog);
    for (const auto& chunk : chunks) {
        for (const QGate& gate : chunk) {
            writer.write(gate, lowered);
        }
    }
    prog = std::move(lowered);
}

}  // namespace Vantor3
