#pragma once

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"

// Multiplexers: a gate on one target chosen by the basis state m of k control qubits, bit j of m being
// the state of the j-th listed control. Every builder refuses more than `max_multiplexer_controls`
// controls, a repeated qubit, a target among the controls and a number of entries other than 2^k.
namespace Vantor3 {

// The tables below are indexed by int, so 2^k must stay well inside its range.
inline constexpr size_t max_multiplexer_controls = 30;

// The Gray code g_i = i ^ (i >> 1) for i < 2^k.
std::vector<int> _gray_code(int k);
// +1 or -1 by the parity of the set bits of row & g(column).
int _matrix_M_entry(int row, int column);
// The ladder angles theta = M^T alpha / 2^k whose signed sums give the rotation angles alpha.
std::vector<double> _compute_theta(std::vector<double> alpha);

// RY(angles[m]) on the target when the controls hold m, as a ladder of at most 2^k rotations and exactly
// 2^k CNOTs; rotations of magnitude at most 1e-10 are dropped. Exact, without a global phase.
QCircuit ucry_decomposition(std::vector<size_t> controls, size_t target, std::vector<double> angles);
// The same with RZ(angles[m]) = diag(e^(-i angles[m]/2), e^(i angles[m]/2)).
QCircuit ucrz_decomposition(std::vector<size_t> controls, size_t target, std::vector<double> angles);
// The same rotation as one multi-controlled RY per control state, framed by X gates; here m is read with
// the controls in ascending qubit order, the smallest qubit on the least significant bit.
QCircuit ucry_circuit(std::vector<size_t> controls, size_t target, std::vector<double> angles);

// diag(z) over the qubits (qubits[0] on bit 0 of the entry index), up to the global phase of the mean
// of the entries' phases: k levels of uniformly controlled RZ. Every entry must have modulus 1.
QCircuit diagonal_decomposition(std::vector<size_t> qubits, std::vector<std::complex<double>> diagonal);

// Splits the multiplexer of `gates` into single-qubit gates `steps` and a diagonal over
// [target, controls] (bit 0 the target): the multiplexer is diagonal . (the circuit of the steps).
void _dec_uc_sqg(const std::vector<Eigen::MatrixXcd>& gates, std::vector<Eigen::MatrixXcd>& steps,
                 Eigen::VectorXcd& diagonal);
// gates[m] on the target when the controls hold m: 2^k U4 gates between 2^k - 1 CNOTs, followed by the
// diagonal's circuit unless `up_to_diagonal`. Equal to the multiplexer up to a global phase.
QCircuit uc_decomposition(std::vector<size_t> controls, size_t target,
                          const std::vector<Eigen::MatrixXcd>& gates, bool up_to_diagonal);

}  // namespace Vantor3
