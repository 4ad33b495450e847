#include <utility>

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/Translation/ChunkTranslator.h"
#include "Transpiler/Translation/ChunkedRun.h"
#include "Transpiler/Translation/TranslationSteps.h"

namespace Vantor3 {

using translation::GateRange;

namespace {

constexpr size_t kMaxChunks = 20;

// The gate list unchanged, measurements as measurements and the controlled codes as their base kinds
// with their controls, so that every written gate has a name and a matrix.
void copy_untranslated(const std::vector<QGate>& gates, QProg& prog) {
    QProg copied(prog);
    for (const QGate& gate : gates) {
        const GateType base = gate_traits(gate.gate_type()).controlled_from;
        if (base != GateType::GATE_NOP) {
            QGate restored(gate);
            restored.set_gate_type(base);
            copied << restored;
        } else {
            translation::append_to_program(copied, gate);
        }
    }
    prog = std::move(copied);
}

}  // namespace

void BasicTranslationPass::merage_and_translation(std::vector<QGate>& gates, QProg& prog,
                                                  std::unordered_set<GateType>& types, size_t max_qubit,
                                                  size_t heavy_count, const int& level,
                                                  const std::vector<GateType>& basic_gates) const {
    const bool merging = level != 0;
    if (basic_gates.empty()) {
        copy_untranslated(gates, prog);
        return;
    }
    translation::check_qubit_bound(gates, max_qubit);
    std::vector<GateType> basis = basic_gates;
    basis.insert(basis.end(), {GateType::Measure, GateType::BARRIER, GateType::ECHO, GateType::IDLE});
    if (merging) {
        types.insert(GateType::U4);
    }
    const ChainTable chains = m_library->basic_search(types, basis);

    // Unmerged one-qubit gates go through their own chains; a merged run becomes one U4 through its chain.
    const translation::OneQubitForms forms{
        [&chains](const QGate& gate) { return translation::translate_by_chain(gate, chains); },
        [&chains](size_t qubit, const Eigen::Matrix2cd& product) {
            return translation::translate_by_chain(matrix_to_u4(qubit, product), chains);
        }};
    const auto chunks = translation::run_list_chunks(gates.size(), heavy_count, kMaxChunks, [&](GateRange range, size_t) {
        return translation::ChunkTranslator(chains, forms, merging, max_qubit + 1).run(gates, range);
    });
    translation::append_to_program(prog, chunks);
}

}  // namespace Vantor3
