#pragma once

// Kernels that apply or measure one Pauli string, given as masks, on a raw amplitude array. They trust
// their inputs: size is 0 or a power of two and the masks lie below it. team is the number of OpenMP
// threads; 1 runs on the calling thread.

#include <complex>
#include <cstddef>

#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Kernels/KernelDispatch.h"

namespace Vantor3::HamiltonianPauli {

// out[j] += coef * (phase . sigma(j) . state[j XOR flip]), where phase already holds the Y factor
// (-i)^y_count. Each entry of out receives exactly one addition, whatever team is; the AVX2 walk, which the
// automatic choice takes where the processor allows it, gives the same bits as the portable one.
void add_pauli_term(const std::complex<double>* state, std::complex<double>* out, size_t size,
                    const PauliMasks& masks, std::complex<double> coef, std::complex<double> phase, int team,
                    Kernels::KernelChoice choice = Kernels::KernelChoice::automatic);

// out[j] += (scale * coef) * state[j]: the term without letters.
void add_identity_term(const std::complex<double>* state, std::complex<double>* out, size_t size,
                       std::complex<double> coef, std::complex<double> scale, int team);

// Sum over j of sigma(j) * Re(conj(state[j]) * phase * state[j XOR flip]), in chunks set by the size alone
// so that the bits do not depend on team. The AVX2 walk sums each chunk in another order than the portable
// one: the two agree to about 1e-16 of the sum of the terms' magnitudes, not to the bit.
double pauli_term_expectation(const std::complex<double>* state, size_t size, const PauliMasks& masks,
                              std::complex<double> phase, int team,
                              Kernels::KernelChoice choice = Kernels::KernelChoice::automatic);

// One letter on qubit q, in place, on a team only above the gate passes' amplitude limit.
void apply_x_in_place(std::complex<double>* state, size_t size, size_t q);
void apply_y_in_place(std::complex<double>* state, size_t size, size_t q);
void apply_z_in_place(std::complex<double>* state, size_t size, size_t q);

}  // namespace Vantor3::HamiltonianPauli
