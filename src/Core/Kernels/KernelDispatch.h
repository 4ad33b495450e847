#pragma once

// The entries of the dense and fused gate kernels, in double and single precision. They trust their
// arguments (debug builds assert them): the public entries run the checks of GateArgumentChecks.h first,
// which refuse bad input with nothing changed. The matrix always comes in double precision, row-major;
// it is only read.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace Vantor3::Kernels {

enum class KernelChoice {
    automatic,     // the diagonal kernel for a diagonal matrix, else AVX2 where the processor allows it
    force_scalar,  // the portable dense kernels only, whatever the matrix and the processor
};

// Applies the 2^k x 2^k matrix (its conjugate transpose with dagger) to the k targets, on the part of
// the state where every control qubit is 1. Bit j of a matrix index is the value of the j-th smallest
// target; the order in which targets are listed plays no part. targets is left sorted ascending.
// Kernel, automatic choice: the diagonal kernel for a matrix with nothing off its diagonal (one product
// per amplitude); else AVX2 for 2 to 5 targets without controls on at least 3 qubits when the processor has
// AVX2 and FMA (the lane layout chosen from the target positions); otherwise, and always when forced,
// fixed-size portable kernels up to 5 targets and the general kernel beyond. A control that is also a target
// leaves the state unchanged.
template <class T>
void apply_dense_gate(std::span<std::complex<T>> state, std::size_t qubit_num,
                      std::vector<std::size_t>& targets, const std::vector<std::size_t>& controls,
                      std::span<const std::complex<double>> matrix, bool dagger,
                      KernelChoice choice = KernelChoice::automatic);

// Apply the transpose of a 2 x 2 matrix (first 4 entries) to qubit, so that a flattened matrix U held in
// the state becomes U M on the column bits.
template <class T>
void single_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t qubit,
                              std::span<const std::complex<double>> matrix);

// The same for a 4 x 4 matrix (first 16 entries) on two distinct qubits, q0 giving the low bit of the
// matrix index. With fewer than 2 qubits nothing changes.
template <class T>
void double_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t q0,
                              std::size_t q1, std::span<const std::complex<double>> matrix);

// As double_qubit_gate_fusion, with the lower-numbered qubit as the low bit whichever order is given.
template <class T>
void triple_qubit_gate_fusion(std::span<std::complex<T>> state, std::size_t qubit_num, std::size_t q0,
                              std::size_t q1, std::span<const std::complex<double>> matrix);

}  // namespace Vantor3::Kernels
