#include <optional>

#include "Core/Hamiltonian/Expval.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/Utilities/CountCheck.h"
#include "Core/Variational/VQCircuitResult.h"
#include "ForwardSweep.h"

namespace Vantor3 {

namespace {

// Without noise on the CPU machine the value is exact, and the windowed sweep computes it in a few passes
// over the state where the machine makes one per gate; whatever the sweep does not carry, or a term that
// reaches past the circuit's qubits, goes through the service, which owns those cases and their errors.
std::optional<double> swept_expval(const QCircuit& circuit, const PauliOperator& op, const NoiseModel& model,
                                   size_t used_threads, const std::string& backend) {
    if (model.is_enabled() || backend != "CPU") return std::nullopt;
    const std::optional<std::vector<std::complex<double>>> state = adjoint_sweep::swept_state(circuit);
    if (!state) return std::nullopt;
    return adjoint_sweep::swept_expectation(*state, op, used_threads);
}

double expval_of(const QCircuit& circuit, const Hamiltonian& h, size_t shots, const NoiseModel& model,
                 size_t used_threads, const std::string& backend) {
    if (const std::optional<double> value = swept_expval(circuit, h.paulis(), model, used_threads, backend)) {
        return *value;
    }
    return expval_hamiltonian<double>(QProg(circuit), h, shots, model, used_threads, backend);
}

double expval_of(const QCircuit& circuit, const PauliOperator& op, size_t shots, const NoiseModel& model,
                 size_t used_threads, const std::string& backend) {
    if (const std::optional<double> value = swept_expval(circuit, op, model, used_threads, backend)) {
        return *value;
    }
    return expval_pauli_operator<double>(QProg(circuit), op, shots, model, used_threads, backend);
}

}  // namespace

template <typename Observable>
std::vector<double> VQCircuitResultOld::expval_all(const Observable& observable, size_t shots,
                                                   const NoiseModel& model, size_t used_threads,
                                                   const std::string& backend) {
    // Computed apart and stored at the end, so that a failure keeps the values of
    // the last evaluation.
    std::vector<double> values(circuit_s.size(), 0.0);
    for (size_t i = 0; i < circuit_s.size(); ++i) {
        values[i] = expval_of(circuit_s[i], observable, shots, model, used_threads, backend);
    }
    expectation_s = values;
    return values;
}

std::vector<double> VQCircuitResultOld::expval_hamiltonian(const Hamiltonian& h, size_t shots,
                                                           NoiseModel model, size_t used_threads,
                                                           std::string backend) {
    checked_count("VQCircuitResultOld::expval_hamiltonian", "shots", shots);
    return expval_all(h, shots, model, used_threads, backend);
}

std::vector<double> VQCircuitResultOld::expval_pauli_operator(const PauliOperator& op, size_t shots,
                                                              NoiseModel model, size_t used_threads,
                                                              std::string backend) {
    checked_count("VQCircuitResultOld::expval_pauli_operator", "shots", shots);
    return expval_all(op, shots, model, used_threads, backend);
}

double VQCircuitResultOld::expval_hamiltonian(const Hamiltonian& h, const std::vector<size_t>& idxs,
                                              size_t shots, NoiseModel model, size_t used_threads,
                                              std::string backend) {
    checked_count("VQCircuitResultOld::expval_hamiltonian", "shots", shots);
    return expval_of(at(idxs), h, shots, model, used_threads, backend);
}

double VQCircuitResultOld::expval_pauli_operator(const PauliOperator& op, const std::vector<size_t>& idxs,
                                                 size_t shots, NoiseModel model, size_t used_threads,
                                                 std::string backend) {
    checked_count("VQCircuitResultOld::expval_pauli_operator", "shots", shots);
    return expval_of(at(idxs), op, shots, model, used_threads, backend);
}

}  // namespace Vantor3
