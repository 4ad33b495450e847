#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

// Reductions over pairs of state vectors for the adjoint gradient engine, alone or fused with a rotation of
// both. They trust their inputs: both vectors have the same power-of-two length and every qubit lies
// inside it.
namespace Vantor3::adjoint_kernels {

using StateVector = std::vector<std::complex<double>>;

// Threads of the engine's own loops: half the OpenMP threads (at least one) above 512 amplitudes.
int engine_thread_count(size_t amplitudes);

// Sum over i of Re(conj(bra_i) * ket_i).
double real_inner_product(const StateVector& bra, const StateVector& ket);

// <bra| (product over the controls of |1><1|) (x) letter(target) |ket> for the letter X, Y or Z. Only the
// amplitudes where every control is 1 are visited.
std::complex<double> controlled_pauli_inner_product(const StateVector& bra, const StateVector& ket,
                                                    GateType letter, size_t target,
                                                    const std::vector<size_t>& controls);

// The same product, then, in the same pass, the rotation exp(-i angle letter / 2) on target, restricted to
// the amplitudes where every control is 1, applied to both vectors.
std::complex<double> controlled_pauli_inner_product_then_rotate(StateVector& bra, StateVector& ket,
                                                                GateType letter, size_t target,
                                                                const std::vector<size_t>& controls,
                                                                double angle);

}  // namespace Vantor3::adjoint_kernels
