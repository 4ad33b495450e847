#pragma once

#include "Core/Noise/NoiseUtils.h"
#include "Core/Noise/QuantumError.h"

namespace Vantor3 {

// The standard one-qubit channels. Probabilities outside [0, 1] (depolarizing: [0, 4/3], where the
// weight of I stays non-negative) and NaN are refused: they would give NaN Kraus matrices.
QuantumError pauli_x_error(double p);
QuantumError pauli_y_error(double p);
QuantumError pauli_z_error(double p);
// rho -> (1 - p) rho + p I / 2
QuantumError depolarizing_error(double p);
// |1> decays to |0> with probability p
QuantumError amplitude_damping_error(double p);
// off-diagonal entries scaled by sqrt(1 - p)
QuantumError phase_damping_error(double p);
// Thermal relaxation over a gate of duration t: populations relax with T1, coherences decay with T2.
QuantumError decoherence_error(double T1, double T2, double t);

KarusMatrices get_decoherence_karus_matrices(double T1, double T2, double t);

}  // namespace Vantor3
