#pragma once

// One chunk of a gate list brought into a basis: every gate through its rule chain and, with merging,
// every run of one-qubit gates as one product, emitted right before the first gate that ends the run.
// The plain translation and the chip lowering differ only in how they write one-qubit gates.

#include <cstddef>
#include <functional>
#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/EquivalenceLibrary.h"
#include "Transpiler/Translation/ChunkedRun.h"
#include "Transpiler/Translation/TranslationSteps.h"

namespace Vantor3::translation {

struct OneQubitForms {
    // A one-qubit gate that is not merged, from the list or from a chain.
    std::function<std::vector<QGate>(const QGate&)> single;
    // The product of a merged run on a qubit.
    std::function<std::vector<QGate>(size_t, const Eigen::Matrix2cd&)> product;
};

class ChunkTranslator {
  public:
    ChunkTranslator(const ChainTable& chains, const OneQubitForms& forms, bool merging, size_t qubit_count);

    std::vector<QGate> run(const std::vector<QGate>& gates, GateRange range);

  private:
    void take(const QGate& gate);
    void one_qubit(const QGate& gate);
    void flush(size_t qubit, bool keep_identity);
    void emit(std::vector<QGate> gates);

    const ChainTable& m_chains;
    const OneQubitForms& m_forms;
    bool m_merging;
    OneQubitRuns m_runs;
    std::vector<QGate> m_out;
};

}  // namespace Vantor3::translation
