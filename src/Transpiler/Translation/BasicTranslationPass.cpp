/*
 * Rewrites a DAG's gates into a requested basis through rule chains that the equivalence library
 * finds, either back into the DAG or appended to a program. translate_dag_gates works on a copy of
 * the gate list: it normalises controlled gates with handle_control, collects the resulting kinds,
 * and searches one chain table for all of them. It then translates the list on the calling thread
 * or in chunks on threads. Either way it returns one vector per chunk, in input order. The DAG
 * form rebuilds the DAG from those vectors; the program form translates only multi-qubit gates
 * that are not measurements.
 */
#include "Transpiler/BasicTranslationPass.h"

#include <utility>

#include "Transpiler/Translation/ChunkedRun.h"
#include "Transpiler/Translation/TranslationSteps.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

using translation::GateRange;

namespace {

// Gate lists up to this length are translated on the calling thread.
constexpr size_t kInlineGateLimit = 2000;
// Lists longer than kInlineGateLimit are cut into this many chunks of ceil(n / 10) gates. For
// example, 2001 gates give nine chunks of 201 and a last chunk of 192.
constexpr size_t kMaxChunks = 10;

// The translation of every gate of the DAG into the basis extended by measurements and barriers, in
// order; `keep` leaves a gate as it is. Controlled gates are rewritten on copies: the DAG is only read.
template <typename Keep>
std::vector<std::vector<QGate>> translate_dag_gates(const BasicTranslationPass& pass, const EquivalenceLibrary& library,
                                                    const DAGQCircuit& dag, std::vector<GateType>& basis, Keep keep) {
    // `basis` is a reference, so these two targets are pushed into the caller's vector and stay
    // there after return.
    basis.push_back(GateType::Measure);
    basis.push_back(GateType::BARRIER);
    std::vector<QGate> gates = dag.gate_list();
    std::unordered_set<GateType> types;
    // The kinds are collected after handle_control, so a controlled X is searched as CNOT and not
    // as X.
    for (QGate& gate : gates) {
        pass.handle_control(gate);
        types.insert(gate.gate_type());
    }
    // One table serves every chunk; the tasks capture it by reference and only read it.
    const ChainTable chains = library.basic_search(types, basis);
    auto translate_range = [&gates, &chains, &keep](GateRange range, size_t) {
        std::vector<QGate> out;
        // Twice the range length is only a reservation; a longer translation just reallocates.
        out.reserve(2 * (range.second - range.first));
        for (size_t k = range.first; k < range.second; ++k) {
            if (keep(gates[k])) {
                out.push_back(gates[k]);
            } else {
                for (QGate& piece : translation::translate_by_chain(gates[k], chains)) {
                    out.push_back(std::move(piece));
                }
            }
        }
        return out;
    };
    // A short list still comes back as one chunk at index 0, so both callers consume the same
    // shape.
    if (gates.size() <= kInlineGateLimit) {
        std::vector<std::vector<QGate>> single;
        single.push_back(translate_range({0, gates.size()}, 0));
        return single;
    }
    // run_chunks waits for every thread and rethrows the first failing chunk's exception.
    return translation::run_chunks(translation::chunk_plan(gates.size(), kMaxChunks), translate_range);
}

}  // namespace

BasicTranslationPass::BasicTranslationPass(const std::string& name, int number)
    : TranspilationPass(name, number), m_library(EquivalenceLibrary::get_std_library()) {}

// With an empty basis the DAG is left exactly as it was.
void BasicTranslationPass::operate(DAGQCircuit& dag, const TranspilationParameter& param) const {
    std::vector<GateType> basis = param.basic_gates;
    if (basis.empty()) {
        return;
    }
    // The count is read before clear(), because it sizes the rebuilt node index.
    const size_t input_count = dag.get_num_gates();
    std::vector<std::vector<QGate>> chunks =
        translate_dag_gates(*this, *m_library, dag, basis, [](const QGate&) { return false; });

    // The measure record is moved out across clear() and put back, so the rebuilt DAG keeps it.
    std::vector<QGate> measure_record = std::move(dag.measure_record);
    dag.clear();
    dag.measure_record = std::move(measure_record);
    dag.node_index.reserve(2 * input_count);
    for (std::vector<QGate>& chunk : chunks) {
        for (QGate& gate : chunk) {
            dag.append_node(std::move(gate));
        }
        // Each chunk's storage is released once its gates are in the DAG, so the old and new gate
        // copies never both stay whole.
        chunk = {};
    }
}

// The circuit form is refused unconditionally.
DAGQCircuit BasicTranslationPass::operate(const QCircuit&, const TranspilationParameter&) const {
    throw TranspilerErrors::translation_on_circuit_deprecated();
}

// Unlike the DAG form, `basis` here is the caller's own vector and gains Measure and BARRIER.
void BasicTranslationPass::operate(DAGQCircuit& dag, QProg& prog, std::vector<GateType>& basis) const {
    if (basis.empty()) {
        return;
    }
    translation::append_to_program(
        prog, translate_dag_gates(*this, *m_library, dag, basis, [](const QGate& gate) {
            // Measurements and one-qubit gates are copied as they are; only multi-qubit gates go
            // through chains.
            return gate.gate_type() == GateType::Measure || gate.qubits_num() == 1;
        }));
}

}  // namespace Vantor3
