#include <utility>

#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Translation/NativeLowering.h"
#include "Transpiler/Translation/TranslationSteps.h"
#include "Transpiler/TranspilationParameter.h"

namespace Vantor3 {

std::string BasicTranslationPass::merage_and_translation_to_json(
    std::vector<QGate>& gates, QProg& translated_prog, QProg& native_prog,
    std::unordered_set<GateType>& types, size_t max_qubit, size_t heavy_count, int level,
    const std::vector<GateType>& basic_gates, const CompensationAngles& compensation_angles,
    const bool& compensate, int single_gate_duration, int double_gate_duration, int echo_duration,
    int qubit_offset, const std::map<std::pair<size_t, size_t>, int>& two_qubit_groups,
    const std::string& chip_type, QProg* written_prog) const {
    if (basic_gates.empty() || gates.empty()) {
        return {};
    }
    const bool ion = chip_type == "ion";
    const bool through_x1 = chip_type == "superconducting";
    const auto chunks =
        translation::to_native_targets(*m_library, gates, types, max_qubit, heavy_count, level != 0);

    // Both programs are built aside and replace the caller's only once the stream is written.
    QProg translated(translated_prog);
    QProg native(native_prog);
    translation::PulseWriter writer(!through_x1, compensate && !ion, max_qubit + 1, compensation_angles);
    for (const auto& chunk : chunks) {
        for (const QGate& gate : chunk) {
            translation::append_to_program(translated, gate);
            writer.write(gate, native);
        }
    }

    ChipBackend backend;
    backend.compensation_angles = compensation_angles;
    backend.pair_groups = two_qubit_groups;
    backend.single_gate_duration = single_gate_duration;
    backend.double_gate_duration = double_gate_duration;
    backend.echo_duration = echo_duration;
    // The chip's compensation has already moved the frames; the writer must not add it again.
    constexpr bool writer_compensates = false;
    QProg written = ion ? translation::with_ms_pulses(native) : QProg();
    QProg& streamed = ion ? written : native;
    const std::string text =
        streamed.to_instruction(backend, qubit_offset, !ion && !two_qubit_groups.empty(), writer_compensates);

    types.insert(GateType::U3);
    translated_prog = std::move(translated);
    // The copy into `written_prog` comes last, so that it holds the written program even when it
    // names one of the other two.
    if (ion) {
        native_prog = std::move(native);
        if (written_prog != nullptr) {
            *written_prog = std::move(written);
        }
    } else {
        if (written_prog != nullptr) {
            *written_prog = native;
        }
        native_prog = std::move(native);
    }
    return text;
}

}  // namespace Vantor3
