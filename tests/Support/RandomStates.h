#pragma once

// Random states and matrices for the tests, from fixed seeds: Gaussian entries, so that every state and
// matrix is generic (no structure a kernel could lean on).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

#include "Support/DenseReference.h"

namespace test_support {

inline Mat random_matrix(std::size_t dimension, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    Mat m(dimension, dimension);
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            m(r, c) = {normal(rng), normal(rng)};
        }
    }
    return m;
}

inline Mat random_matrix(std::size_t dimension, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    return random_matrix(dimension, rng);
}

inline Vec random_state(std::size_t qubits, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    Vec v(Eigen::Index{1} << qubits);
    for (Eigen::Index i = 0; i < v.size(); ++i) {
        v(i) = {normal(rng), normal(rng)};
    }
    return v.normalized();
}

// A random state of unit norm as the library takes it.
inline FlatMatrix random_amplitudes(std::size_t qubits, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    return to_std(random_state(qubits, rng));
}

// Haar-like random unitary on `qubits` qubits: the Q factor of a random complex Gaussian matrix.
inline Mat random_unitary(int qubits, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal;
    const Eigen::Index side = Eigen::Index{1} << qubits;
    Mat a(side, side);
    for (Eigen::Index k = 0; k < a.size(); ++k) {
        a(k) = Complex(normal(engine), normal(engine));
    }
    return Eigen::HouseholderQR<Mat>(a).householderQ() * Mat::Identity(side, side);
}

// `count` distinct qubits below n, none of them in `taken`, in random order: controls drawn this way
// sit below, between and above the targets.
inline Qubits distinct_qubits(std::mt19937_64& rng, std::size_t n, std::size_t count, const Qubits& taken = {}) {
    Qubits free;
    for (std::size_t q = 0; q < n; ++q) {
        if (std::find(taken.begin(), taken.end(), q) == taken.end()) {
            free.push_back(q);
        }
    }
    std::shuffle(free.begin(), free.end(), rng);
    free.resize(count);
    return free;
}

}  // namespace test_support
