#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "SweepPlan.h"

// The passes of the adjoint gradient engine over its state vectors. They trust their inputs: the vectors
// have the same power-of-two length and every qubit of a window lies inside it.
namespace Vantor3::adjoint_kernels {

using StateVector = std::vector<std::complex<double>>;

// Threads of an engine pass that walks `amplitudes` amplitudes `walks` times while it holds them (once per
// step of a window and per vector, once per term of a group): the team that many gate passes over them
// would take together, so that a window of many steps takes the team on a state one gate pass would not.
int engine_thread_count(size_t amplitudes, size_t walks);

// Sum over i of Re(conj(bra_i) * ket_i).
double real_inner_product(const StateVector& bra, const StateVector& ket);

// Runs the window's steps, tile by tile, on ket alone (bra null: a forward pass, which holds no overlap)
// or on both. An overlap step adds <bra| (controls all 1) letter(target) |ket>, taken over the tiles, into
// overlaps[slot].
void run_window(const adjoint_sweep::Window& window, StateVector& ket, StateVector* bra,
                std::vector<std::complex<double>>& overlaps);

}  // namespace Vantor3::adjoint_kernels
