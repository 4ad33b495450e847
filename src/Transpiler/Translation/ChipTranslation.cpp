/*
 * Lowers a gate list to chip pulses in two stages: to_native_targets brings it into U3, CZ and the
 * pass-through kinds, possibly chunked on threads, and then one PulseWriter walks those chunks in
 * order on the calling thread. The ordered walk is needed because the writer's per-qubit frames
 * carry over from gate to gate. A basis that contains MS marks an ion chip; such a chip has its
 * CZs rewritten into MS pulses at the end and gets no frame compensation.
 */
#include <algorithm>
#include <utility>

#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Translation/NativeLowering.h"

namespace Vantor3 {

void BasicTranslationPass::merage_and_translation(std::vector<QGate>& gates, QProg& prog,
                                                  std::unordered_set<GateType>& types, size_t max_qubit,
                                                  size_t heavy_count, int level,
                                                  const std::vector<GateType>& basic_gates,
                                                  const CompensationAngles& compensation_angles,
                                                  const bool& compensate) const {
    if (basic_gates.empty() || gates.empty()) {
        return;
    }
    const bool ion = std::find(basic_gates.begin(), basic_gates.end(), GateType::MS) != basic_gates.end();
    const auto chunks =
        translation::to_native_targets(*m_library, gates, types, max_qubit, heavy_count, level != 0);
    // The frame vector starts with max_qubit + 1 entries; the writer grows it further if a higher
    // qubit turns up.
    translation::PulseWriter writer(ion, compensate && !ion, max_qubit + 1, compensation_angles);
    // The pulses are appended to a copy of `prog`, so its existing operations come first and
    // `prog` is only replaced once lowering has succeeded.
    QProg lowered(prog);
    for (const auto& chunk : chunks) {
        for (const QGate& gate : chunk) {
            writer.write(gate, lowered);
        }
    }
    prog = ion ? translation::with_ms_pulses(lowered) : std::move(lowered);
    // U3 is reported back in `types`, because every one-qubit gate now passes through U3.
    types.insert(GateType::U3);
}

}  // namespace Vantor3
