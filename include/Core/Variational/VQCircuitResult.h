#pragma once

#include <complex>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/Variational/NdArrayBase.h"

namespace Vantor3 {

namespace VQCircuitResult {

// The gradients of one run: entry k is dE/d(element at flat position k) of the circuit's Parameter,
// whose shape the record carries.
struct ResGradients {
    std::vector<double> gradients;
    NdArrayBase<double> shape;
};

// The same record with the run's expectation value.
struct ResGradientsAndExpectation {
    std::vector<double> gradients;
    NdArrayBase<double> shape;
    double expectation = 0.0;
};

// One record per parameter group of a batched run, in group order.
template <typename T>
struct ResN {
    std::vector<T> data;
};

}  // namespace VQCircuitResult

// The circuits generated for a batch of parameter sets, flat in row-major order of the batch index,
// with the expectation values of the last evaluation over all of them.
class VQCircuitResultOld {
  public:
    void set_data(std::vector<QCircuit>&& circuits, const std::vector<size_t>& dims);
    // An empty list leaves the shape as it is.
    void set_dim_info(const std::vector<size_t>& dims) { batch_shape.set_dim_size_s(dims); }

    std::vector<QCircuit>& circuits() { return circuit_s; }
    const std::vector<size_t>& dims() const { return batch_shape.dim_size_s(); }
    // Only the running flat index is bounded by the total, not each index by its own extent.
    QCircuit& at(const std::vector<size_t>& idxs);
    // The value stored for that circuit by the last evaluation over all circuits.
    double expval_at(const std::vector<size_t>& idxs) const;

    // The expectation value of every circuit, stored and returned. A failed evaluation keeps the values of
    // the one before. In every form a shot count above PTRDIFF_MAX (a negative number wrapped to a size_t)
    // is refused with std::invalid_argument, with or without noise.
    std::vector<double> expval_hamiltonian(const Hamiltonian& h, size_t shots, NoiseModel model,
                                           size_t used_threads, std::string backend);
    std::vector<double> expval_pauli_operator(const PauliOperator& op, size_t shots, NoiseModel model,
                                              size_t used_threads, std::string backend);
    // The expectation value of the circuit at a batch index; nothing is stored.
    double expval_hamiltonian(const Hamiltonian& h, const std::vector<size_t>& idxs, size_t shots,
                              NoiseModel model, size_t used_threads, std::string backend);
    double expval_pauli_operator(const PauliOperator& op, const std::vector<size_t>& idxs, size_t shots,
                                 NoiseModel model, size_t used_threads, std::string backend);

  private:
    size_t flat_index(const std::vector<size_t>& idxs) const;
    template <typename Observable>
    std::vector<double> expval_all(const Observable& observable, size_t shots, const NoiseModel& model,
                                   size_t used_threads, const std::string& backend);

    std::vector<QCircuit> circuit_s;
    std::vector<double> expectation_s;
    NdArrayBase<double> batch_shape;
};

// A table of complex gradients with a printing helper.
class EstimatorGradientResult {
  public:
    std::vector<std::vector<std::complex<double>>> m_gradients;

    std::vector<std::vector<double>> real_gradients() const;
    std::vector<std::vector<double>> imag_gradients() const;
    // Writes the table to standard output: real parts for "REAL", imaginary parts for "IMAG", whole
    // numbers otherwise.
    std::ostream& show_data(const std::string& mode) const;
};

}  // namespace Vantor3
