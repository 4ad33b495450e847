#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace Vantor3 {

// A Kraus channel as one operation of a program: the qubits it acts on and its Kraus matrices.
// Each matrix is flat and column-major (entry (r, c) at index c * d + r): 4 entries on one qubit,
// 16 on two. The executor picks one matrix per application, weighted by ||K psi||^2.
// This header needs the standard library only, because programs hold Karus by value.
class Karus {
  public:
    Karus(const std::vector<size_t>& qubits,
          const std::vector<std::vector<std::complex<double>>>& karus_matrices)
        : m_qubits(qubits), m_karus_matrices(karus_matrices) {}

    std::vector<size_t> qubits() const { return m_qubits; }
    const std::vector<std::vector<std::complex<double>>>& karus_matrices() const { return m_karus_matrices; }

  private:
    std::vector<size_t> m_qubits;
    std::vector<std::vector<std::complex<double>>> m_karus_matrices;
};

}  // namespace Vantor3
