/*
 * Merges each run of one-qubit gates in a flat program into one U4 product, which is then
 * translated into the basis through its chain. Gates are fed in program order: a one-qubit gate
 * that joins a run only updates the pending matrix. Any other gate or measurement first emits the
 * pending products on the qubits it touches. Runs that are still open are emitted by finish(), so
 * the program is rebuilt with each qubit's operations in their original relative order.
 */
#include <algorithm>
#include <utility>
#include <variant>

#include "Transpiler/BasicTranslationPass.h"
#include "Transpiler/Optimization/MatrixFunctions.h"
#include "Transpiler/Translation/TranslationSteps.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

using translation::OneQubitRuns;

namespace {

// Refills `out`, an emptied copy of the program, so the rewritten program keeps its name.
class RunMerger {
  public:
    // `out` is expected to be an emptied copy of the program, and m_runs needs a slot for every
    // qubit used.
    RunMerger(const ChainTable& chains, size_t qubit_count, QProg out)
        : m_chains(chains), m_runs(qubit_count), m_out(std::move(out)) {}

    void take(const QGate& gate) {
        if (translation::joins_run(gate)) {
            m_runs.absorb(gate.qubits()[0], gate.matrix(true));
            return;
        }
        // Open runs on every qubit of the gate are emitted before the gate itself; runs on other
        // qubits stay open across it.
        close_runs(gate.qubits());
        m_out << gate;
    }

    void take(const QMeasure& measure) {
        // A measurement closes runs on its qubits, just as a multi-qubit gate does.
        close_runs(measure.qubits());
        m_out << measure;
    }

    QProg finish() {
        // Products still pending at the end are emitted in the order pending_qubits gives.
        close_runs(m_runs.pending_qubits());
        return std::move(m_out);
    }

  private:
    void close_runs(const std::vector<size_t>& qubits) {
        for (const size_t qubit : qubits) {
            // No gates are emitted when take yields no product.
            if (const auto product = m_runs.take(qubit, false)) {
                // Each product becomes a U4 and is expanded through the chains searched from U4.
                for (const QGate& gate : translation::translate_by_chain(matrix_to_u4(qubit, *product), m_chains)) {
                    m_out << gate;
                }
            }
        }
    }

    const ChainTable& m_chains;
    OneQubitRuns m_runs;
    QProg m_out;
};

}  // namespace

void BasicTranslationPass::optimization_q1_gate(QProg& prog, const std::vector<GateType>& basis) const {
    const std::vector<QProgOperation> operations = prog.flatten_operations();
    // Only a program of bare gates and measurements is accepted; any nested node throws before
    // anything is changed.
    const bool flat = std::all_of(operations.begin(), operations.end(), [](const QProgOperation& operation) {
        return std::holds_alternative<QGate>(operation) || std::holds_alternative<QMeasure>(operation);
    });
    if (!flat) {
        throw TranspilerErrors::unsupported_operation_node();
    }
    // The only source kind searched is U4, since merged products are the only gates translated
    // here.
    const ChainTable chains = m_library->basic_search({GateType::U4}, basis);
    const std::vector<size_t> used = prog.qubits();
    // A program with no qubits is returned unchanged; this check also keeps max_element off an
    // empty range.
    if (used.empty()) {
        return;
    }
    QProg emptied(prog);
    emptied.clear_operations();
    // Run slots go up to the highest qubit used; for example, qubits {0, 3} give four slots.
    RunMerger merger(chains, *std::max_element(used.begin(), used.end()) + 1, std::move(emptied));
    for (const QProgOperation& operation : operations) {
        if (const auto* gate = std::get_if<QGate>(&operation)) {
            merger.take(*gate);
        } else {
            // After the flatness check, any operation that is not a gate holds a QMeasure.
            merger.take(std::get<QMeasure>(operation));
        }
    }
    // The program is replaced only after every operation has been taken.
    prog = merger.finish();
}

}  // namespace Vantor3
