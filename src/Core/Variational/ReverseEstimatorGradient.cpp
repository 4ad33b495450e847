#include "Core/Variational/ReverseEstimatorGradient.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "AdjointKernels.h"
#include "OperatorInTiles.h"
#include "Core/Hamiltonian/PauliEvolve.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "DerivativeRule.h"

namespace Vantor3 {

namespace {

using adjoint_kernels::StateVector;
using adjoint_sweep::PlannedOperation;
using adjoint_sweep::Stage;
using adjoint_sweep::tile_qubits;
using adjoint_sweep::window_capacity;

size_t parametrised_gate_index(const VQCircuitTemplate& segment) {
    const std::vector<VariationalQuantumGate>& gates = segment.vqgates();
    const auto found = std::find_if(gates.begin(), gates.end(),
                                    [](const VariationalQuantumGate& g) { return g.has_mutable_param(); });
    return static_cast<size_t>(found - gates.begin());
}

// The operation that applies the gate (its inverse when `inverse`), with the overlap taken before it when
// one is given. A gate the tiles do not carry goes to the machine, which also refuses what it cannot run
// (in the forward sweep, before any overlap is taken).
void plan_gate(const QGate& gate, bool inverse, size_t qubit_count,
               std::optional<adjoint_sweep::OverlapPoint> overlap, std::vector<PlannedOperation>& out) {
    bool needs_machine = false;
    std::optional<adjoint_sweep::SweepOperation> operation =
        adjoint_sweep::tile_operation(gate, inverse, qubit_count, needs_machine);
    if (needs_machine) {
        out.emplace_back(inverse ? gate.dagger() : gate);
    } else if (operation) {
        operation->overlap = std::move(overlap);
        out.emplace_back(std::move(*operation));
    }
}

// Runs the stages on ket, or on ket and bra together; a gate for the machine goes through both machines.
void run_stages(const std::vector<Stage>& stages, CPUQVM<double>& ket_machine, CPUQVM<double>* bra_machine,
                std::vector<std::complex<double>>& overlaps) {
    StateVector& ket = ket_machine.current_state();
    StateVector* bra = bra_machine == nullptr ? nullptr : &bra_machine->current_state();
    for (const Stage& stage : stages) {
        if (const QGate* gate = std::get_if<QGate>(&stage)) {
            ket_machine.process_gate(*gate);
            if (bra_machine != nullptr) bra_machine->process_gate(*gate);
        } else {
            adjoint_kernels::run_window(std::get<adjoint_sweep::Window>(stage), ket, bra, overlaps);
        }
    }
}

size_t qubit_count(const VQCircuitTemplate& t) {
    const std::vector<size_t> qubits = t.qubits();
    return qubits.empty() ? 0 : qubits.back() + 1;
}

}  // namespace

ReverseEstimatorGradient::ReverseEstimatorGradient(std::shared_ptr<VQCircuitTemplate> circuit_template,
                                                   std::shared_ptr<Parameter> parameter)
    : circuit_template(std::move(circuit_template)), parameter(std::move(parameter)) {}

void ReverseEstimatorGradient::split() {
    segment_s.clear();
    VQCircuitTemplate pending;
    for (const VariationalQuantumGate& g : circuit_template->vqgates()) {
        pending.append(g);
        if (!g.has_mutable_param()) continue;
        // A fresh template per segment: a reset one would keep every variable seen so far, and copying
        // those sets made the cut quadratic in the number of parametrised gates.
        segment_s.push_back({first_expression(g), std::move(pending)});
        pending = VQCircuitTemplate();
    }
    // Fixed gates after the last parametrised gate belong to the last segment; without any segment
    // there is nothing to differentiate.
    if (!segment_s.empty()) segment_s.back().vqc_template.append(pending);
}

void ReverseEstimatorGradient::run_unique(const PauliOperator& op, bool with_expectation) {
    std::vector<DerivativeRule> rules;
    std::vector<size_t> rule_positions;
    rules.reserve(segment_s.size());
    for (const Unitary& segment : segment_s) {
        const size_t position = parametrised_gate_index(segment.vqc_template);
        rules.push_back(derivative_rule(segment.vqc_template.vqgates()[position]));
        rule_positions.push_back(position);
    }
    const size_t n = qubit_count(*circuit_template);

    // The gates in circuit order, each with the segment of its overlap when it is a segment's
    // parametrised gate. Without segments the template's own gates make the circuit.
    std::vector<QGate> gates;
    std::vector<std::optional<size_t>> overlap_slot;
    if (segment_s.empty()) {
        for (VariationalQuantumGate& g : circuit_template->vqgates()) {
            gates.push_back(g.to_qgate());
            overlap_slot.emplace_back();
        }
    }
    for (size_t k = 0; k < segment_s.size(); ++k) {
        std::vector<VariationalQuantumGate>& segment_gates = segment_s[k].vqc_template.vqgates();
        for (size_t i = 0; i < segment_gates.size(); ++i) {
            gates.push_back(segment_gates[i].to_qgate());
            overlap_slot.push_back(i == rule_positions[k] ? std::optional<size_t>(k) : std::nullopt);
        }
    }

    std::vector<PlannedOperation> forward;
    for (const QGate& gate : gates) plan_gate(gate, false, n, std::nullopt, forward);
    // dE/dtheta = 2 Re <lambda| dG/dtheta |phi> with lambda and G phi taken right after the gate, so the
    // backward sweep takes each overlap before undoing its gate, and stops at the first segment's: nothing
    // is read before it.
    std::vector<PlannedOperation> backward;
    for (size_t i = gates.size(); i-- > 0;) {
        std::optional<adjoint_sweep::OverlapPoint> overlap;
        if (overlap_slot[i]) {
            const DerivativeRule& rule = rules[*overlap_slot[i]];
            overlap = adjoint_sweep::OverlapPoint{rule.letter, rule.target, rule.controls, *overlap_slot[i]};
        }
        if (overlap_slot[i] == std::optional<size_t>(0)) {
            backward.emplace_back(adjoint_sweep::SweepOperation{{overlap->target}, overlap->controls, {}, overlap});
            break;
        }
        plan_gate(gates[i], true, n, overlap, backward);
    }

    // psi and lambda live in the two machines and are un-computed in place; no other copy of the state
    // is made.
    CPUQVM<double> state_machine;
    CPUQVM<double> adjoint_machine;
    state_machine.state().init_state(n, {});
    std::vector<std::complex<double>> overlaps(segment_s.size());
    run_stages(adjoint_sweep::plan_stages(forward, n, window_capacity, tile_qubits), state_machine, nullptr, overlaps);
    StateVector& psi = state_machine.current_state();
    adjoint_machine.state().set_qubits_num(n);
    StateVector& lambda = adjoint_machine.current_state();
    adjoint_kernels::operator_times_state(op, psi, lambda);
    const double expectation = with_expectation ? adjoint_kernels::real_inner_product(psi, lambda) : 0.0;
    run_stages(adjoint_sweep::plan_stages(backward, n, window_capacity, tile_qubits), state_machine, &adjoint_machine,
               overlaps);

    std::vector<double> derivatives(segment_s.size());
    for (size_t k = 0; k < segment_s.size(); ++k) derivatives[k] = 2.0 * (rules[k].coefficient * overlaps[k]).real();

    // Only a completed sweep reaches the Parameter.
    if (with_expectation) parameter->collect_expectation_val(expectation);
    for (size_t k = segment_s.size(); k-- > 0;) {
        segment_s[k].expression.calculate_expression_val();
        segment_s[k].expression.calculate_gradient_val(derivatives[k]);
    }
}

void ReverseEstimatorGradient::run_unique_V2(const PauliOperator&) {}

void ReverseEstimatorGradient::evolve_by_operator(const PauliOperator& op,
                                                  const std::vector<std::complex<double>>& state,
                                                  std::vector<std::complex<double>>& out) {
    evolve_state_by_pauli_operator(state, op, out);
}

}  // namespace Vantor3
