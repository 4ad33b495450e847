#include "Core/Hamiltonian/Expval.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/Variational/VQCircuitResult.h"

namespace Vantor3 {

namespace {

double expval_of(const QCircuit& circuit, const Hamiltonian& h, size_t shots, const NoiseModel& model,
                 size_t used_threads, const std::string& backend) {
    return expval_hamiltonian<double>(QProg(circuit), h, shots, model, used_threads, backend);
}

double expval_of(const QCircuit& circuit, const PauliOperator& op, size_t shots, const NoiseModel& model,
                 size_t used_threads, const std::string& backend) {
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
    return expval_all(h, shots, model, used_threads, backend);
}

std::vector<double> VQCircuitResultOld::expval_pauli_operator(const PauliOperator& op, size_t shots,
                                                              NoiseModel model, size_t used_threads,
                                                              std::string backend) {
    return expval_all(op, shots, model, used_threads, backend);
}

double VQCircuitResultOld::expval_hamiltonian(const Hamiltonian& h, const std::vector<size_t>& idxs,
                                              size_t shots, NoiseModel model, size_t used_threads,
                                              std::string backend) {
    return expval_of(at(idxs), h, shots, model, used_threads, backend);
}

double VQCircuitResultOld::expval_pauli_operator(const PauliOperator& op, const std::vector<size_t>& idxs,
                                                 size_t shots, NoiseModel model, size_t used_threads,
                                                 std::string backend) {
    return expval_of(at(idxs), op, shots, model, used_threads, backend);
}

}  // namespace Vantor3
