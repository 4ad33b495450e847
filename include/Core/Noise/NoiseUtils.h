#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

// Flat square complex matrix of d * d entries; Kraus matrices are column-major.
using KarusMatrix = std::vector<std::complex<double>>;
using KarusMatrices = std::vector<KarusMatrix>;
// Pauli string (one letter of X, Y, Z, I per qubit) -> relative weight of drawing it.
using PauliWeights = std::unordered_map<std::string, double>;

namespace NoiseUtils {

// The tolerance of every comparison below: single-precision machine epsilon, 2^-23.
inline constexpr double kKarusEpsilon = 1.1920928955078125e-7;

void assert_probs_equal_to_one(const std::vector<double>& probs);
bool matrix_equal(const KarusMatrix& a, const KarusMatrix& b);
// Drops zero matrices and merges matrices equal up to a positive factor; the channel is unchanged.
void optimize_karus_matrices(KarusMatrices& matrices);
// Every concatenation ka + kb weighted wa * wb; the letters of a come first.
PauliWeights tensor_map(const PauliWeights& a, const PauliWeights& b);
// Whether every entry of every matrix is a finite number.
bool all_entries_finite(const KarusMatrices& matrices);
// Whether every matrix is zero within the tolerance, so that optimize_karus_matrices would drop them all.
bool all_matrices_zero(const KarusMatrices& matrices);
// 2 for matrices of 16 entries, 1 for any other common size.
size_t get_karus_error_qubit_num(const KarusMatrices& matrices);
std::vector<double> get_tensor_probs(const std::vector<double>& a, const std::vector<double>& b);
// out[i*d + j] = sum_k a[i*d + k] * b[k*d + j]: on column-major Kraus matrices this is the operator B * A,
// that is a applied first. Not found by argument lookup: call it qualified or with a using-declaration.
KarusMatrix operator*(const KarusMatrix& a, const KarusMatrix& b);
bool is_rotation_gate(GateType type);
// The Kronecker product A (x) B; the same formula holds in either flat layout.
KarusMatrix tensor(const KarusMatrix& a, const KarusMatrix& b);
// The channel x followed by the channel y, simplified.
KarusMatrices get_compose_karus_matrices(const KarusMatrices& x, const KarusMatrices& y);
// Every x_i (x) y_j, i outer; one-qubit matrices only.
KarusMatrices get_tensor_matrices(const KarusMatrices& x, const KarusMatrices& y);
// Distinct values in ascending order.
void unique_vector(std::vector<size_t>& v);

}  // namespace NoiseUtils
}  // namespace Vantor3
