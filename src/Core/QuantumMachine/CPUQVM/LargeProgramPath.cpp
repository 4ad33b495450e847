#include "Core/QuantumMachine/CPUQVM/LargeProgramPath.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/Overloaded.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Transpiler/Transpiler.h"

namespace Vantor3::LargeProgramPath {

namespace {

// Smaller programs would gain too little from blocks to pay for building them.
constexpr size_t run_min_qubits = 11;
constexpr size_t evolve_min_qubits = 18;
constexpr size_t evolve_min_gates = 1001;
constexpr size_t run_max_gate_qubits = 5;
constexpr int transpile_level = 2;

// Whether the transpiler and the blocks reproduce the gate exactly: a unitary kind whose matrix(true)
// is its whole action, which unrolling turns into gates of one or two qubits, or a barrier or wait,
// which blocks leave out just as the walk skips them. The projectors P0, P1, P00 and P11 are not
// unitary.
bool carried_by_blocks(const QGate& gate) {
    const GateRole role = gate_traits(gate.gate_type()).role;
    const bool kept = role == GateRole::wait || role == GateRole::unitary || role == GateRole::oracle;
    return kept && gate.qubits_num() <= run_max_gate_qubits;
}

QProg transpiled(const QProg& prog) {
    Transpiler transpiler;
    return transpiler.transpile(prog, std::vector<std::vector<int>>{}, std::unordered_map<int, int>{},
                                transpile_level, std::vector<std::string>{});
}

}  // namespace

bool suits_run(const QProg& prog, size_t qubit_count, bool noisy) {
    if (noisy || qubit_count < run_min_qubits || prog.prog_type() != QProgType::QPROG ||
        prog.control_flow()) {
        return false;
    }
    // Blocks put every measurement after every gate: that keeps the state only when no gate acts on a
    // qubit once it has been measured.
    std::set<size_t> measured;
    const auto gate_fits = [&measured](const QGate& gate) {
        const std::vector<size_t> qubits = gate.qubits();
        return carried_by_blocks(gate) &&
               std::none_of(qubits.begin(), qubits.end(),
                            [&measured](size_t q) { return measured.contains(q); });
    };
    // Circuits and plain sub-programs come expanded; what else remains is a branch, a loop or a Kraus
    // operation.
    for (const QProgOperation& operation : prog.operations()) {
        const bool fits = std::visit(Overloaded{[&gate_fits](const QGate& gate) { return gate_fits(gate); },
                                                [&measured](const QMeasure& measure) {
                                                    measured.insert(measure.get_qubit());
                                                    return true;
                                                },
                                                [](const auto&) { return false; }},
                                     operation);
        if (!fits) {
            return false;
        }
    }
    return true;
}

bool suits_evolve(const QCircuit& circuit) {
    if (circuit.qubits().size() < evolve_min_qubits) {
        return false;
    }
    const std::vector<QGate> gates = circuit.gate_operations(false);
    return gates.size() >= evolve_min_gates && std::all_of(gates.begin(), gates.end(), carried_by_blocks);
}

QProg as_blocks(const QProg& prog) {
    // The transpiler flattens nested programs, so that their measurements come along too.
    return transpiled(prog).collect_nq_blocks(block_qubits);
}

QCircuit as_blocks(const QCircuit& circuit) {
    return transpiled(QProg(circuit)).collect_nq_blocks(block_qubits).to_circuit();
}

}  // namespace Vantor3::LargeProgramPath
