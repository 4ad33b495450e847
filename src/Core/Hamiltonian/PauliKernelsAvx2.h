#pragma once

// AVX2 forms of the loops of PauliKernels.cpp, two amplitudes per register, over a range of the walk that the
// caller's team has split. Callers guarantee AVX2 and FMA, a state of at least 8 amplitudes, masks below its
// size and even range ends.

#include <complex>
#include <cstddef>
#include <cstdint>

#include "Core/Hamiltonian/PauliMasks.h"

namespace Vantor3::HamiltonianPauli {

// out[j] += factor[parity(j & sign)] * state[j ^ flip] for j in [begin, end). Each amplitude gets the
// portable loop's roundings (one product, then one sum), so the results are equal bit for bit.
void add_pauli_term_avx2(const std::complex<double>* state, std::complex<double>* out, std::uint64_t begin,
                         std::uint64_t end, std::uint64_t flip, std::uint64_t sign,
                         const std::complex<double> factor[2]);

// The sums over the pairs k in [begin, end), r the k-th index with masks.pivot clear (every index when
// nothing flips), of sigma(r) conj(state[r]) state[r ^ flip]. Summed in four lanes, then across them: the
// portable loop's sum in another order.
std::complex<double> pauli_pair_overlap_avx2(const std::complex<double>* state, std::uint64_t begin,
                                             std::uint64_t end, const PauliMasks& masks);

}  // namespace Vantor3::HamiltonianPauli
