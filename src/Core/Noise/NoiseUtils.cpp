/*
 * Helpers over flat complex matrices held in vectors: products, Kronecker products, composition
 * and tensoring of Kraus sets. The set builders run optimize_karus_matrices last, which drops zero
 * matrices and merges proportional ones. Every comparison allows kKarusEpsilon on each real and
 * imaginary part. The probability and Pauli-weight helpers build the product distributions that a
 * two-qubit error uses.
 */
#include "Core/Noise/NoiseUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Core/Noise/NoiseErrors.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3::NoiseUtils {

namespace {

// The side of a flat square matrix; anything else would make the index formulas below read or
// write past the end, so it is refused.
size_t square_side(const KarusMatrix& matrix, const char* operation) {
    // Rounding the root lets a perfect square pass despite sqrt error: 16 gives side 4, while 12
    // rounds to 3 and fails because 9 != 12.
    const auto side = static_cast<size_t>(std::llround(std::sqrt(static_cast<double>(matrix.size()))));
    if (side * side != matrix.size()) {
        throw std::invalid_argument(noise_errors::flat_matrix_not_square(operation));
    }
    return side;
}

bool is_zero_matrix(const KarusMatrix& matrix) {
    return std::all_of(matrix.begin(), matrix.end(), [](const std::complex<double>& value) {
        // Tests each real and imaginary part against kKarusEpsilon, not the modulus.
        return std::abs(value.real()) <= kKarusEpsilon && std::abs(value.imag()) <= kKarusEpsilon;
    });
}

double largest_modulus(const KarusMatrix& matrix) {
    double largest = 0.0;
    for (const auto& value : matrix) {
        // std::norm is the squared modulus, so only one square root is taken, at the end.
        largest = std::max(largest, std::norm(value));
    }
    return std::sqrt(largest);
}

}  // namespace

void assert_probs_equal_to_one(const std::vector<double>& probs) {
    double sum = 0.0;
    for (double prob : probs) {
        sum += prob;
    }
    // An empty list fails, and so does a NaN sum, through the negated comparison.
    if (probs.empty() || !(std::abs(1.0 - sum) <= kKarusEpsilon)) {
        throw std::runtime_error(noise_errors::probabilities_not_normalised);
    }
}

bool matrix_equal(const KarusMatrix& a, const KarusMatrix& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Equal when every real and imaginary part differs by at most kKarusEpsilon; matrices of
    // different sizes are never equal.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].real() - b[i].real()) > kKarusEpsilon ||
            std::abs(a[i].imag() - b[i].imag()) > kKarusEpsilon) {
            return false;
        }
    }
    return true;
}

void optimize_karus_matrices(KarusMatrices& matrices) {
    std::erase_if(matrices,
                  [](const KarusMatrix& matrix) { return matrix.empty() || is_zero_matrix(matrix); });

    // Normalised to a largest entry of modulus 1, two matrices that differ by a positive factor
    // become equal; merging them with the root of the summed squared scales keeps sum K^dagger K.
    std::vector<double> scales;
    scales.reserve(matrices.size());
    // Zero matrices are already gone, so each remaining one has a part above kKarusEpsilon and its
    // scale is positive.
    for (auto& matrix : matrices) {
        const double scale = largest_modulus(matrix);
        for (auto& value : matrix) {
            value /= scale;
        }
        scales.push_back(scale);
    }

    for (size_t i = 0; i < matrices.size(); ++i) {
        for (size_t j = i + 1; j < matrices.size();) {
            if (matrix_equal(matrices[i], matrices[j])) {
                scales[i] = std::sqrt(scales[i] * scales[i] + scales[j] * scales[j]);
                // j is not advanced after an erase, because the next matrix has moved into slot j.
                matrices.erase(matrices.begin() + static_cast<std::ptrdiff_t>(j));
                scales.erase(scales.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }

    for (size_t i = 0; i < matrices.size(); ++i) {
        for (auto& value : matrices[i]) {
            value *= scales[i];
        }
    }
}

PauliWeights tensor_map(const PauliWeights& a, const PauliWeights& b) {
    PauliWeights product;
    for (const auto& [key_a, weight_a] : a) {
        for (const auto& [key_b, weight_b] : b) {
            // Keys join with a's letter first: X from a and Z from b give XZ, weighted by the
            // product of the two weights.
            product[key_a + key_b] = weight_a * weight_b;
        }
    }
    return product;
}

bool all_entries_finite(const KarusMatrices& matrices) {
    return std::all_of(matrices.begin(), matrices.end(), [](const KarusMatrix& matrix) {
        return std::all_of(matrix.begin(), matrix.end(), [](const std::complex<double>& entry) {
            return std::isfinite(entry.real()) && std::isfinite(entry.imag());
        });
    });
}

bool all_matrices_zero(const KarusMatrices& matrices) {
    return std::all_of(matrices.begin(), matrices.end(), is_zero_matrix);
}

size_t get_karus_error_qubit_num(const KarusMatrices& matrices) {
    if (matrices.empty()) {
        throw std::runtime_error(noise_errors::kraus_empty);
    }
    const size_t size = matrices.front().size();
    for (const auto& matrix : matrices) {
        if (matrix.size() != size) {
            throw std::runtime_error(noise_errors::kraus_matrix_shape);
        }
    }
    // Sixteen entries count as two qubits; any other shared size counts as one.
    return size == 16 ? 2 : 1;
}

std::vector<double> get_tensor_probs(const std::vector<double>& a, const std::vector<double>& b) {
    assert_probs_equal_to_one(a);
    assert_probs_equal_to_one(b);
    // Checked after both lists are found normalised. The product lists a's entries in the outer
    // loop and b's in the inner loop.
    if (a.size() != b.size()) {
        throw std::runtime_error(noise_errors::probabilities_size);
    }
    std::vector<double> product;
    product.reserve(a.size() * b.size());
    for (double prob_a : a) {
        for (double prob_b : b) {
            product.push_back(prob_a * prob_b);
        }
    }
    return product;
}

KarusMatrix operator*(const KarusMatrix& a, const KarusMatrix& b) {
    const size_t d = square_side(a, "Kraus matrix product");
    if (b.size() != a.size()) {
        throw std::invalid_argument(noise_errors::kraus_product_sizes);
    }
    KarusMatrix product(a.size());
    for (size_t i = 0; i < d; ++i) {
        for (size_t j = 0; j < d; ++j) {
            std::complex<double> sum = 0.0;
            for (size_t k = 0; k < d; ++k) {
                // A row-major formula on the flat data; with column-major storage the result is
                // the operator b * a.
                sum += a[i * d + k] * b[k * d + j];
            }
            product[i * d + j] = sum;
        }
    }
    return product;
}

bool is_rotation_gate(GateType type) { return gate_traits(type).noise_rotation; }

KarusMatrix tensor(const KarusMatrix& a, const KarusMatrix& b) {
    const size_t da = square_side(a, "Kraus matrix tensor");
    const size_t db = square_side(b, "Kraus matrix tensor");
    const size_t d = da * db;
    KarusMatrix product(a.size() * b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            // With column-major storage, i = c_a * da + r_a. The entry lands at column c_a * db +
            // c_b and row r_a * db + r_b. For 2 by 2 factors, i = 1 and j = 2 give column 1, row 2
            // and index 1 * 4 + 2 = 6.
            product[(i / da * db + j / db) * d + (i % da) * db + j % db] = a[i] * b[j];
        }
    }
    return product;
}

KarusMatrices get_compose_karus_matrices(const KarusMatrices& x, const KarusMatrices& y) {
    if (x.empty()) {
        // An empty side returns the other set as it is, without optimisation.
        return y;
    }
    if (y.empty()) {
        return x;
    }
    KarusMatrices composed;
    composed.reserve(x.size() * y.size());
    for (const auto& first : x) {
        for (const auto& second : y) {
            // With column-major storage the flat product first * second is the operator second *
            // first, so a matrix of x acts before one of y.
            composed.push_back(first * second);
        }
    }
    optimize_karus_matrices(composed);
    return composed;
}

KarusMatrices get_tensor_matrices(const KarusMatrices& x, const KarusMatrices& y) {
    const auto one_qubit = [](const KarusMatrix& matrix) { return matrix.size() == 4; };
    if (!std::all_of(x.begin(), x.end(), one_qubit) || !std::all_of(y.begin(), y.end(), one_qubit)) {
        throw std::runtime_error(noise_errors::kraus_size);
    }
    KarusMatrices product;
    product.reserve(x.size() * y.size());
    for (const auto& first : x) {
        for (const auto& second : y) {
            // x's matrix is the left Kronecker factor and sets the high bit of each row and column
            // index.
            product.push_back(tensor(first, second));
        }
    }
    optimize_karus_matrices(product);
    return product;
}

void unique_vector(std::vector<size_t>& v) {
    // Sorts in ascending order, so the caller's order is not kept.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace Vantor3::NoiseUtils
