#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"

namespace Vantor3 {

// CCD reduces the isometry column by column with uniformly controlled and multi-controlled one-qubit
// gates; KNILL completes it to a unitary for the quantum Shannon decomposition.
enum class IsoScheme : int {
    CCD = 0,
    KNILL = 1,
};

// A circuit on m qubits that takes the basis state j (j < 2^n) to column j of a 2^m x 2^n isometry, up
// to one global phase; bit k of a row index belongs to qubits[k]. Refuses shapes that are not powers of
// two, more columns than rows, more than `max_qubits` qubits, a qubit list of another length or with a
// repeated qubit, and columns that are not orthonormal within Oracle's unitarity tolerance. KNILL
// completes a matrix within that tolerance and synthesises the nearest unitary to the completion.
class IsometryDecomposition {
  public:
    static constexpr size_t max_qubits = 30;

    QCircuit decompose(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                       IsoScheme scheme) const;

    QCircuit _knill(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits, unsigned long rows,
                    unsigned long columns) const;
    // The isometry followed by an orthonormal basis of the complement of its columns.
    Eigen::MatrixXcd _extend_to_unitary(const Eigen::MatrixXcd& iso, unsigned long rows,
                                        unsigned long columns) const;

    // The column-by-column scheme for a 2^m x 2^n isometry on m qubits, bit k of a row index belonging to
    // qubits[k]. Refuses a shape or a list that does not match m and n.
    QCircuit _ccd(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits, unsigned long m,
                  unsigned long n) const;
    // Reduces column k of v to a basis vector; `reversed` lists the qubits from m-1 down to 0.
    QCircuit _decompose_column(const std::vector<size_t>& reversed, unsigned long m, unsigned long k,
                               Eigen::MatrixXcd& v) const;
    std::vector<Eigen::MatrixXcd> _uc_unitaries(const Eigen::MatrixXcd& v, unsigned long m, unsigned long k,
                                                unsigned long s) const;
    Eigen::MatrixXcd _mc_unitary(const Eigen::MatrixXcd& v, unsigned long k, unsigned long s) const;
    // g on list[t] where every listed position whose character in `bits` is '1' holds a 1, up to a
    // diagonal on those qubits.
    QCircuit _mc_gate(const Eigen::MatrixXcd& g, const std::vector<size_t>& list,
                      const std::vector<size_t>& positions, const unsigned long& t,
                      const std::string& bits) const;
    // The 2x2 unitary that takes the column c to |c| times the basis vector e_b (the identity for |c| <
    // 1e-6).
    Eigen::MatrixXcd _unitary(const Eigen::MatrixXcd& c, int b) const;
    // v := U v, U the circuit's unitary over the qubits of `list` (which holds 0 .. m-1), qubit b on bit b.
    void _update_isometry(const QCircuit& circuit, const std::vector<size_t>& list,
                          Eigen::MatrixXcd& v) const;
};

QCircuit isometry_decomposition(const Eigen::MatrixXcd& iso, const std::vector<size_t>& qubits,
                                IsoScheme scheme);

}  // namespace Vantor3
