/*
 * Prepares a circuit's state through the windowed sweep and takes a Pauli operator's expectation
 * on a state. swept_state turns each plain gate into a tile operation, plans the operations into
 * windows and runs each window forward on a state sized by the highest qubit reached. Any case the
 * tiles cannot carry gives nothing, so the caller can run the circuit another way.
 */
#include "ForwardSweep.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <variant>

#include <omp.h>

#include "AdjointKernels.h"
#include "Core/Kernels/TeamSizeScope.h"
#include "Core/Utilities/Interruption.h"
#include "OperatorInTiles.h"
#include "SweepPlan.h"

namespace Vantor3::adjoint_sweep {

namespace {

// The machine runs the circuit's gates alone, on as many qubits as they reach: a register the circuit
// declares beyond them does not widen the state.
size_t reached_qubits(const std::vector<const QGate*>& gates) {
    // Qubit q needs q + 1 qubits, so a gate on qubits 0 and 4 gives 5; gates on no qubits at all
    // give 0, which swept_state refuses.
    size_t count = 0;
    for (const QGate* gate : gates) {
        for (const std::vector<size_t>& qubits : {gate->target_qubits(), gate->control_qubits()}) {
            for (size_t q : qubits) count = std::max(count, q + 1);
        }
    }
    return count;
}

}  // namespace

std::optional<std::vector<std::complex<double>>> swept_state(const QCircuit& circuit) {
    if (circuit.operations().empty() || !circuit.dagger_marks().empty() || !circuit.control_marks().empty()) {
        return std::nullopt;
    }
    std::vector<const QGate*> gates;
    gates.reserve(circuit.operations().size());
    for (const QCircuitOperation& element : circuit.operations()) {
        const QGate* gate = std::get_if<QGate>(&element);
        if (gate == nullptr) return std::nullopt;
        gates.push_back(gate);
    }
    const size_t n = reached_qubits(gates);
    if (n == 0) return std::nullopt;
    std::vector<PlannedOperation> operations;
    operations.reserve(gates.size());
    for (const QGate* gate : gates) {
        bool needs_machine = false;
        // A gate that yields no operation and does not need the machine is left out of the plan
        // rather than refusing the circuit.
        std::optional<SweepOperation> operation = tile_operation(*gate, false, n, needs_machine);
        if (needs_machine) return std::nullopt;
        if (operation) operations.emplace_back(std::move(*operation));
    }
    // Starts from |0...0> on 2^n amplitudes: for example, n = 3 gives 8 amplitudes with amplitude
    // 0 set to 1.
    std::vector<std::complex<double>> state(size_t{1} << n);
    state[0] = 1.0;
    std::vector<std::complex<double>> no_overlaps;
    for (const Stage& stage : plan_stages(operations, n, window_capacity, tile_qubits)) {
        interruption_point();
        // Every stage is read as a Window; the null bra makes this a forward pass, so no_overlaps
        // is only a placeholder argument.
        adjoint_kernels::run_window(std::get<Window>(stage), state, nullptr, no_overlaps);
    }
    return state;
}

std::optional<double> swept_expectation(const std::vector<std::complex<double>>& psi, const PauliOperator& op,
                                        size_t threads) {
    // psi's length is a power of two, so its trailing zeros count its qubits: 8 amplitudes give 3,
    // and a letter on qubit 3 or higher refuses the operator.
    const size_t qubits = static_cast<size_t>(std::countr_zero(psi.size()));
    for (const auto& entry : op.indexed_terms()) {
        for (const HamiltonianPauli::PauliWithQbit& letter : entry.second.paulis()) {
            if (letter.qbit() >= qubits) return std::nullopt;
        }
    }
    const auto team = static_cast<size_t>(std::max(1, omp_get_max_threads()));
    // threads is clamped between 1 and the team: 0 gives 1, and 16 on a team of 8 gives 8; the
    // scope holds that size for the call.
    const Kernels::TeamSizeScope requested(static_cast<int>(std::clamp<size_t>(threads, 1, team)));
    return adjoint_kernels::hermitian_expectation(op, psi);
}

}  // namespace Vantor3::adjoint_sweep
