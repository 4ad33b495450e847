/*
 * Builds the one-qubit noise channels as QuantumError values. Each factory checks its arguments
 * first and throws a text from noise_errors. The Pauli flips and depolarizing carry both letter
 * weights and the matching Kraus matrices, while amplitude damping carries Kraus matrices alone.
 * Phase damping becomes a Z flip, and decoherence multiplies damping and dephasing operators and
 * then merges the products.
 */
#include "Core/Noise/ErrorFactories.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>

#include "Core/Noise/NoiseErrors.h"

namespace Vantor3 {

namespace {

using namespace std::complex_literals;

// Column-major one-qubit matrices: entry (r, c) at index 2c + r.
const KarusMatrix kIdentity{1.0, 0.0, 0.0, 1.0};
const KarusMatrix kPauliX{0.0, 1.0, 1.0, 0.0};
const KarusMatrix kPauliY{0.0, -1i, 1i, 0.0};
const KarusMatrix kPauliZ{1.0, 0.0, 0.0, -1.0};

// The negated test also refuses NaN, which fails every comparison.
void check_probability(const char* factory, double p, double upper) {
    if (!(p >= 0.0 && p <= upper)) {
        throw std::runtime_error(noise_errors::probability_range(factory, upper));
    }
}

// t / T2 - t / (2 T1), never negative since T2 <= 2 T1. It overflows only where t / T2 does, and there the
// difference is 0 when T2 = 2 T1 and otherwise so large that exp(-x) is 0.
double dephasing_exponent(double T1, double T2, double t) {
    const double over_t2 = t / T2;
    if (std::isfinite(over_t2)) {
        return over_t2 - t / (2.0 * T1);
    }
    return T2 == 2.0 * T1 ? 0.0 : over_t2;
}

KarusMatrix scaled(const KarusMatrix& matrix, double factor) {
    KarusMatrix result = matrix;
    for (auto& value : result) {
        value *= factor;
    }
    return result;
}

QuantumError pauli_flip_error(const char* letter, const KarusMatrix& pauli, double p) {
    QuantumError error(PauliWeights{{letter, p}, {"I", 1.0 - p}});
    error.set_karus_matrices({scaled(kIdentity, std::sqrt(1.0 - p)), scaled(pauli, std::sqrt(p))});
    return error;
}

}  // namespace

QuantumError pauli_x_error(double p) {
    check_probability(__func__, p, 1.0);
    return pauli_flip_error("X", kPauliX, p);
}

QuantumError pauli_y_error(double p) {
    check_probability(__func__, p, 1.0);
    return pauli_flip_error("Y", kPauliY, p);
}

QuantumError pauli_z_error(double p) {
    check_probability(__func__, p, 1.0);
    return pauli_flip_error("Z", kPauliZ, p);
}

QuantumError depolarizing_error(double p) {
    check_probability(__func__, p, 4.0 / 3.0);
    const double flip = p / 4.0;
    // Near p = 4/3 rounding could take the weight of I just below zero.
    const double keep = std::max(0.0, 1.0 - 3.0 * flip);
    QuantumError error(PauliWeights{{"X", flip}, {"Y", flip}, {"Z", flip}, {"I", keep}});
    const double root_flip = std::sqrt(flip);
    error.set_karus_matrices({scaled(kIdentity, std::sqrt(keep)), scaled(kPauliX, root_flip),
                              scaled(kPauliY, root_flip), scaled(kPauliZ, root_flip)});
    return error;
}

QuantumError amplitude_damping_error(double p) {
    check_probability(__func__, p, 1.0);
    // In column-major order the first matrix is diag(1, sqrt(1 - p)); the second has sqrt(p) at
    // index 2, row 0 column 1, so it moves |1> to |0>.
    return QuantumError(KarusMatrices{{1.0, 0.0, 0.0, std::sqrt(1.0 - p)}, {0.0, 0.0, std::sqrt(p), 0.0}});
}

QuantumError phase_damping_error(double p) {
    check_probability(__func__, p, 1.0);
    // A Z flip with weight (1 - sqrt(1 - p)) / 2: p = 0.36 gives (1 - 0.8) / 2 = 0.1.
    return pauli_z_error((1.0 - std::sqrt(1.0 - p)) / 2.0);
}

QuantumError decoherence_error(double T1, double T2, double t) {
    // Every argument check happens in the Kraus builder below.
    return QuantumError(get_decoherence_karus_matrices(T1, T2, t));
}

KarusMatrices get_decoherence_karus_matrices(double T1, double T2, double t) {
    // The negated tests refuse NaN as well. The last check, T2 <= 2 T1, is what keeps
    // dephasing_exponent non-negative.
    if (!(T1 > 0.0)) {
        throw std::runtime_error(noise_errors::t1_not_positive);
    }
    if (!(T2 > 0.0)) {
        throw std::runtime_error(noise_errors::t2_not_positive);
    }
    if (!(t >= 0.0)) {
        throw std::runtime_error(noise_errors::time_negative);
    }
    if (!std::isfinite(t)) {
        throw std::runtime_error(noise_errors::time_not_finite);
    }
    if (!(T2 <= 2.0 * T1)) {
        throw std::runtime_error(noise_errors::t2_above_twice_t1);
    }
    // The decay probability is 1 - exp(-t / T1): T1 = 1 and t = 1 give about 0.632. At t = 0 both
    // weights are 0, and optimize_karus_matrices then drops the zero products.
    const double damping = 1.0 - std::exp(-t / T1);
    const double dephasing = (1.0 - std::exp(-dephasing_exponent(T1, T2, t))) / 2.0;

    const KarusMatrices damping_operators{{1.0, 0.0, 0.0, std::sqrt(1.0 - damping)},
                                          {0.0, 0.0, std::sqrt(damping), 0.0}};
    const KarusMatrices dephasing_operators{scaled(kIdentity, std::sqrt(1.0 - dephasing)),
                                            scaled(kPauliZ, std::sqrt(dephasing))};
    // Products D_i * F_j, i outer. The flat product x * y is the operator y * x, hence the order.
    KarusMatrices matrices;
    for (const auto& damping_operator : damping_operators) {
        for (const auto& dephasing_operator : dephasing_operators) {
            matrices.push_back(NoiseUtils::operator*(dephasing_operator, damping_operator));
        }
    }
    // Drops zero products and merges proportional ones, so fewer than four matrices can come back.
    NoiseUtils::optimize_karus_matrices(matrices);
    return matrices;
}

}  // namespace Vantor3
