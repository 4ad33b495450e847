#pragma once

// Test-side oracle for the CPU gate kernels: random states and unitaries, and a matrix applied to a state
// by explicit bit extraction, written apart from the kernels' index arithmetic.

#include <omp.h>

#include <Eigen/Dense>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KernelTestSupport {

using Amplitudes = std::vector<std::complex<double>>;

inline Amplitudes random_state(std::size_t qubit_num, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal;
    Amplitudes state(std::size_t{1} << qubit_num);
    double norm = 0;
    for (auto& amplitude : state) {
        amplitude = {normal(engine), normal(engine)};
        norm += std::norm(amplitude);
    }
    for (auto& amplitude : state) {
        amplitude /= std::sqrt(norm);
    }
    return state;
}

inline Eigen::MatrixXcd random_matrix(std::size_t dim, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal;
    Eigen::MatrixXcd matrix(dim, dim);
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
            matrix(r, c) = {normal(engine), normal(engine)};
        }
    }
    return matrix;
}

// Haar-like random unitary: the Q factor of a random complex Gaussian matrix.
inline Eigen::MatrixXcd random_unitary(std::size_t dim, std::uint64_t seed) {
    const Eigen::MatrixXcd q = random_matrix(dim, seed).householderQr().householderQ();
    return q;
}

inline Amplitudes row_major(const Eigen::MatrixXcd& matrix) {
    Amplitudes flat;
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
            flat.push_back(matrix(r, c));
        }
    }
    return flat;
}

// matrix applied to the qubits `bit_order`, whose entry j is the qubit read as bit j of a matrix index,
// on the basis states whose non-target part has every control qubit set. Double precision throughout.
inline Amplitudes reference_apply(const Amplitudes& state, const std::vector<std::size_t>& bit_order,
                                  const std::vector<std::size_t>& controls, const Eigen::MatrixXcd& matrix) {
    const std::size_t k = bit_order.size();
    std::uint64_t target_bits = 0;
    for (const std::size_t q : bit_order) {
        target_bits |= std::uint64_t{1} << q;
    }
    Amplitudes result(state.size());
    for (std::uint64_t index = 0; index < state.size(); ++index) {
        const std::uint64_t rest = index & ~target_bits;
        bool controls_hold = true;
        for (const std::size_t c : controls) {
            controls_hold = controls_hold && ((rest >> c) & 1U) != 0;
        }
        if (!controls_hold) {
            result[index] = state[index];
            continue;
        }
        std::size_t row = 0;
        for (std::size_t j = 0; j < k; ++j) {
            row |= ((index >> bit_order[j]) & 1U) << j;
        }
        std::complex<double> sum = 0;
        for (std::size_t column = 0; column < (std::size_t{1} << k); ++column) {
            std::uint64_t source = rest;
            for (std::size_t j = 0; j < k; ++j) {
                source |= static_cast<std::uint64_t>((column >> j) & 1U) << bit_order[j];
            }
            sum += matrix(static_cast<Eigen::Index>(row), static_cast<Eigen::Index>(column)) * state[source];
        }
        result[index] = sum;
    }
    return result;
}

template <class T>
std::vector<std::complex<T>> narrowed(const Amplitudes& state) {
    std::vector<std::complex<T>> result(state.size());
    for (std::size_t i = 0; i < state.size(); ++i) {
        result[i] = {static_cast<T>(state[i].real()), static_cast<T>(state[i].imag())};
    }
    return result;
}

template <class T>
double max_difference(const std::vector<std::complex<T>>& actual, const Amplitudes& expected) {
    double worst = actual.size() == expected.size() ? 0.0 : 1e300;
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        const std::complex<double> a{actual[i].real(), actual[i].imag()};
        worst = std::max(worst, std::abs(a - expected[i]));
    }
    return worst;
}

template <class T>
constexpr double tolerance() {
    return sizeof(T) == sizeof(double) ? 1e-12 : 1e-5;
}

// Sets the OpenMP team size for the calling thread for the scope of one test step.
class ThreadCount {
  public:
    explicit ThreadCount(int threads) : previous_(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ThreadCount() { omp_set_num_threads(previous_); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

  private:
    int previous_;
};

constexpr int many_threads = 4;

}  // namespace KernelTestSupport
