#pragma once

// A Pauli string reduced to bit masks over the amplitude index, the form in which the state kernels apply
// and measure it: (P psi)[j] = (-i)^y_count * sigma(j) * psi[j XOR flip], where sigma(j) is -1 when
// popcount(j AND sign) is odd.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Hamiltonian/PauliTerm.h"

namespace Vantor3::HamiltonianPauli {

struct PauliMasks {
    std::uint64_t flip = 0;  // qubits carrying X or Y
    std::uint64_t sign = 0;  // qubits carrying Y or Z
    size_t y_count = 0;
    size_t pivot = 0;  // the highest flipped qubit; 0 when nothing flips

    bool is_identity() const { return flip == 0 && sign == 0; }
};

// The masks of term on a state of qubit_count qubits (at most 63). The state's missing qubits are |0>: a Z
// letter there reads +1 and is dropped. An X or Y letter there would leave the state's space, so it is
// refused with std::invalid_argument naming caller.
PauliMasks pauli_masks(const PauliTerm& term, size_t qubit_count, const char* caller);

// The qubit count of a state of size amplitudes (0 for an empty state); any other size than 0 or a power
// of two is refused with std::invalid_argument naming caller.
size_t state_qubit_count(size_t size, const char* caller);

}  // namespace Vantor3::HamiltonianPauli
