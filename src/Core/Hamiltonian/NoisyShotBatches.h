#pragma once

#include <cstddef>
#include <vector>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3::HamiltonianPauli {

// The outcome probabilities (QResult::get_prob_list of all classical bits) of `shots` noisy runs of
// `program` on the CPU machine, on at most `used_threads` threads (0 and 1 keep the calling thread).
//
// The shots are cut into batches of a fixed size, and each batch runs on a machine of its own whose
// thread's random engines are seeded from draws of the calling thread's Pauli-error engine, made in batch
// order before any batch runs. So the probabilities depend on the calling thread's engines and never on
// the thread count. The calling thread's engines are reseeded from one more such draw afterwards.
std::vector<double> noisy_outcome_probabilities(const QProg& program, size_t shots, const NoiseModel& model,
                                                size_t used_threads);

}  // namespace Vantor3::HamiltonianPauli
