/*
 * Computes the expectation value of a Pauli operator, or of a Hamiltonian's operator, for the
 * state a program prepares. Without noise, the program's circuit runs once and each term is
 * evaluated exactly on the final state vector. With noise, each non-identity term is rotated into
 * its eigenbasis, measured and sampled for the requested shots. The sampled outcome probabilities
 * are then averaged with ±1 parity signs and weighted by the term's real coefficient. A GPU
 * machine is tried on request, and the CPU machine runs whenever the GPU attempt throws or the
 * backend name is not recognised.
 */
#include "Core/Hamiltonian/Expval.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "Core/Hamiltonian/MeasuredOutcomeBits.h"
#include "Core/Hamiltonian/NoisyShotBatches.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/GPUQVM.h"
#include "Core/Hamiltonian/PauliErrors.h"
#include "Core/Utilities/CountCheck.h"

namespace Vantor3 {

namespace {

// Passed to error checks so that refusals name this service.
constexpr const char* service_name = "expval_pauli_operator";

// Each term's contribution, already scaled by the term's real coefficient inside `expval_pauli`,
// is summed with a unit starting phase.
double exact_expectation(const std::vector<std::complex<double>>& state, const PauliOperator& op,
                         size_t threads) {
    double sum = 0.0;
    for (const auto& [index, term] : op.indexed_terms()) {
        sum += expval_pauli(state, term, threads, std::complex<double>(1.0, 0.0));
    }
    return sum;
}

// The program's own measurements, or, when it has none, one per used qubit q into classical bit q.
std::vector<QMeasure> measurements_of(const QProg& program) {
    std::vector<QMeasure> measures;
    for (const QProgOperation& node : program.get_measure_nodes()) {
        measures.push_back(std::get<QMeasure>(node));
    }
    if (measures.empty()) {
        std::cerr << "Warning: There is no measure nodes for excuting expectation with noise model. Here, "
                     "append all measure operations for all qubits\n";
        // For example, used qubits 0 and 3 give measurements into classical bits 0 and 3.
        for (size_t q : program.qubits()) {
            measures.emplace_back(Qubit(q), CBit(q));
        }
    }
    return measures;
}

// The program's gates turned into the term's eigenbasis (H for X, RX(pi/2) for Y), then measured.
QProg measured_in_term_basis(const QCircuit& gates, const HamiltonianPauli::PauliTerm& term,
                             const std::vector<QMeasure>& measures) {
    QProg prog;
    prog << gates;
    for (const HamiltonianPauli::PauliWithQbit& letter : term.paulis()) {
        if (letter.is_X()) {
            prog << H(letter.qbit());
        } else if (letter.is_Y()) {
            prog << RX(letter.qbit(), std::numbers::pi / 2);
        }
    }
    // The measurements come after the rotations, so they read the rotated basis.
    for (const QMeasure& measure : measures) {
        prog << measure;
    }
    return prog;
}

// Each outcome index counts +1 when its bits inside the mask have even parity, and -1 when odd.
// For example, with mask 0b101, outcome 0b001 subtracts its probability and outcome 0b101 adds it.
double parity_average(const std::vector<double>& probs, std::uint64_t parity_mask) {
    double sum = 0.0;
    for (size_t i = 0; i < probs.size(); ++i) {
        sum += std::popcount(i & parity_mask) % 2 == 0 ? probs[i] : -probs[i];
    }
    return sum;
}

// The outcome probabilities of `shots` noisy runs of one term's program. The CPU machine spreads the
// trajectories over the caller's threads; any other machine runs them itself.
std::vector<double> term_probabilities(CPUQVM<double>&, const QProg& term_program, size_t shots,
                                       const NoiseModel& model, size_t used_threads) {
    // As a non-template overload, this is chosen over the template for `CPUQVM<double>`; the
    // machine argument itself is not used.
    return HamiltonianPauli::noisy_outcome_probabilities(term_program, shots, model, used_threads);
}

template <typename Machine>
std::vector<double> term_probabilities(Machine& machine, const QProg& term_program, size_t shots,
                                       const NoiseModel& model, size_t) {
    // The thread count is ignored on this path; the machine runs all shots with the model itself.
    machine.run(term_program, shots, model);
    return machine.result().get_prob_list({});
}

// Each term with letters is estimated from `shots` noisy runs; every term is checked against the
// measurements before the first run, so a refused operator costs no simulation.
template <typename Machine>
double sampled_expectation(Machine& machine, const QProg& program, const PauliOperator& op, size_t shots,
                           const NoiseModel& model, size_t used_threads) {
    // Built once and shared by every term's program.
    const std::vector<QMeasure> measures = measurements_of(program);
    const HamiltonianPauli::MeasuredOutcomeBits outcome_bits(measures);
    // Only a term without letters has an empty mask.
    std::vector<std::uint64_t> parity_masks;
    for (const auto& [index, term] : op.indexed_terms()) {
        parity_masks.push_back(outcome_bits.parity_mask(term, service_name));
    }
    const bool needs_runs =
        std::any_of(parity_masks.begin(), parity_masks.end(), [](std::uint64_t mask) { return mask != 0; });
    // Zero shots are accepted when every term is an identity term, because then no run is needed.
    if (needs_runs && shots == 0) {
        throw HamiltonianPauli::Errors::noisy_estimate_without_shots(service_name);
    }

    // Converted once; each term's program is built from the same gates.
    const QCircuit gates = program.to_circuit();
    double sum = 0.0;
    // Advances in step with the second pass over `indexed_terms`, so both passes must yield the
    // terms in the same order.
    auto mask = parity_masks.begin();
    for (const auto& [index, term] : op.indexed_terms()) {
        // Only the real part of each coefficient enters the sum.
        const double weight = term.coef().real();
        // An identity term's average is exactly 1, so its weight is added without a run.
        if (*mask == 0) {
            sum += weight;
        } else {
            const QProg term_program = measured_in_term_basis(gates, term, measures);
            sum += parity_average(term_probabilities(machine, term_program, shots, model, used_threads), *mask) *
                   weight;
        }
        ++mask;
    }
    return sum;
}

}  // namespace

template <typename Machine>
double expval_pauli_operator_core(const QProg& prog, const PauliOperator& op, size_t shots, NoiseModel model,
                                  size_t used_threads) {
    checked_count("expval_pauli_operator_core", "shots", shots);
    // A copy keeps the caller's program, caches included, untouched by the queries below.
    const QProg program(prog);
    Machine machine;
    // The noise path uses shots. The exact path below ignores them and runs the circuit once
    // without noise.
    if (model.is_enabled()) {
        return sampled_expectation(machine, program, op, shots, model, used_threads);
    }
    machine.run(QProg(program.to_circuit()), 1, NoiseModel());
    // A reference into the local machine's result, used only before the machine is destroyed.
    const std::vector<std::complex<double>>& state = machine.result().final_state;
    return exact_expectation(state, op, used_threads);
}

template <typename T>
double expval_pauli_operator(const QProg& prog, const PauliOperator& op, size_t shots, NoiseModel model,
                             size_t used_threads, std::string backend) {
    // Refused here, so that a GPU machine's refusal is not mistaken for a missing GPU.
    checked_count("expval_pauli_operator", "shots", shots);
    // Any `std::exception` from the GPU attempt is logged, and the same request is then run on the
    // CPU. The model is passed to the GPU attempt by copy, so it is still intact when it is moved
    // into the CPU call.
    if (backend == "GPU") {
        try {
            return expval_pauli_operator_core<GPUQVM>(prog, op, shots, model, used_threads);
        } catch (const std::exception&) {
            std::cerr << "GPU not supported by software package or machine; falling back to CPU."
                      << std::endl;
        }
    } else if (backend != "CPU") {
        std::cerr << "The backend is invalid. It should be 'CPU' or 'GPU',falling back to CPU." << std::endl;
    }
    return expval_pauli_operator_core<CPUQVM<T>>(prog, op, shots, std::move(model), used_threads);
}

template <typename T>
double expval_hamiltonian(const QProg& prog, const Hamiltonian& hamiltonian, size_t shots, NoiseModel model,
                          size_t used_threads, std::string backend) {
    // Shots are checked here and again by `expval_pauli_operator`, which receives the
    // Hamiltonian's Pauli operator.
    checked_count("expval_hamiltonian", "shots", shots);
    return expval_pauli_operator<T>(prog, hamiltonian.paulis(), shots, std::move(model), used_threads,
                                    std::move(backend));
}

// Only these instantiations are emitted, so other files can use just the CPU machine with double
// and the GPU machine.
template double expval_pauli_operator_core<CPUQVM<double>>(const QProg&, const PauliOperator&, size_t,
                                                           NoiseModel, size_t);
template double expval_pauli_operator_core<GPUQVM>(const QProg&, const PauliOperator&, size_t, NoiseModel,
                                                   size_t);
template double expval_pauli_operator<double>(const QProg&, const PauliOperator&, size_t, NoiseModel, size_t,
                                              std::string);
template double expval_hamiltonian<double>(const QProg&, const Hamiltonian&, size_t, NoiseModel, size_t,
                                           std::string);

}  // namespace Vantor3
