#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/EquivalenceLibrary.h"
#include "Transpiler/Translation/RPhiLowering.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilationPass.h"

namespace Vantor3 {

// Rewrites gates into a basis gate set by the rule chains that the standard equivalence library plans
// once per present gate type. Long gate lists are cut into contiguous chunks translated on their own
// threads and joined in chunk order, so the output order is the input order whatever the split.
class BasicTranslationPass : public TranspilationPass {
  public:
    BasicTranslationPass(const std::string& name, int number);

    // Rewrites a gate with one control into its two-qubit kind: X, Z, P and U4 become CNOT, CZ, CP and
    // CU on [control, target]; the other one-qubit kinds take their controlled code (CY ... CU3) and
    // keep their control list. A gate without controls is left alone; one on more than two qubits in
    // all is refused.
    void handle_control(QGate& gate) const;

    // Translates every gate of the DAG into the parameter's basis (measurements and barriers always
    // allowed) and refills the DAG with the result, without edges. An empty basis leaves it untouched.
    // Nothing is changed when the translation fails.
    void operate(DAGQCircuit& dag, const TranspilationParameter& param) const override;
    // Refused: the DAG form replaces it.
    DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const override;
    // Appends the translation of the DAG's gates to the program, leaving one-qubit gates as they are;
    // the DAG is only read. Measure and BARRIER are appended to the caller's basis.
    void operate(DAGQCircuit& dag, QProg& prog, std::vector<GateType>& basis) const;

    // Translates a gate list (already passed through `handle_control`) into the basis and appends the
    // result to the program. A nonzero level merges runs of one-qubit gates into single U4 gates, and
    // adds U4 to `types`, the set of gate types present. `max_qubit` bounds the qubits of the list;
    // `heavy_count` counts the gates with a code above CZ and, with the list's length, decides whether
    // the list is cut into parallel chunks. An empty basis copies the gates, controlled codes written
    // back as their base kinds. On failure the program is left as it was.
    void merage_and_translation(std::vector<QGate>& gates, QProg& prog, std::unordered_set<GateType>& types,
                                size_t max_qubit, size_t heavy_count, const int& level,
                                const std::vector<GateType>& basic_gates) const;

    // The same list lowered to a chip's native operations: RPHI pulses about per-qubit frame phases,
    // CZ (or, when the basis holds MS, MS with RPHI pulses), BARRIER, ECHO, IDLE and measurements. Z
    // rotations only move the frames; with `compensate` (and no MS), every CZ also moves the frames of
    // its qubits by the pair's compensation angles. The final frames are not emitted. With MS, the
    // operations the program held before are rewritten as well; the program keeps its name either way.
    // An empty basis or gate list changes nothing; on failure the program is left as it was.
    void merage_and_translation(std::vector<QGate>& gates, QProg& prog, std::unordered_set<GateType>& types,
                                size_t max_qubit, size_t heavy_count, int level,
                                const std::vector<GateType>& basic_gates,
                                const CompensationAngles& compensation_angles, const bool& compensate) const;

    // The same list all the way to a chip's instruction stream, for a chip named by `chip_type`:
    // "superconducting" lowers one-qubit gates through X1, any other name through RX; "ion" never
    // compensates and writes every CZ as MS and RPHI pulses; other chips compensate CZ when asked and
    // lay the stream out by `two_qubit_groups` when there are any. `translated_prog` receives the list
    // in U3, CZ, measurements, barriers and waits, `native_prog` its pulses (CZ kept), and
    // `written_prog`, when given, the program whose stream is returned. The stream's durations and
    // qubit offset are the trailing arguments. An empty basis or gate list gives "" and changes
    // nothing; on failure nothing is changed either.
    std::string merage_and_translation_to_json(
        std::vector<QGate>& gates, QProg& translated_prog, QProg& native_prog,
        std::unordered_set<GateType>& types, size_t max_qubit, size_t heavy_count, int level,
        const std::vector<GateType>& basic_gates, const CompensationAngles& compensation_angles,
        const bool& compensate, int single_gate_duration, int double_gate_duration, int echo_duration,
        int qubit_offset, const std::map<std::pair<size_t, size_t>, int>& two_qubit_groups,
        const std::string& chip_type, QProg* written_prog) const;

    // Merges every run of one-qubit gates of a flat program into one U4 gate translated into the basis,
    // in place: the program keeps its name and `total_duration`, while its registers are rebuilt from the
    // new operations. Circuits and plain sub-programs are read flattened; Kraus operations, branches and
    // loops are refused before anything changes.
    void optimization_q1_gate(QProg& prog, const std::vector<GateType>& basis) const;

  private:
    const EquivalenceLibrary* m_library;
};

}  // namespace Vantor3
