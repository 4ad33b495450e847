#pragma once

// Dense reference for Kraus channels, written from the textbook formulas and independent of the
// library's flat-matrix arithmetic.

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/DenseReference.h"
#include "Support/ErrorCapture.h"

namespace KrausOracle {

using test_support::kron;
using test_support::pauli;

using Matrix = Eigen::MatrixXcd;
using Flat = std::vector<std::complex<double>>;
using FlatList = std::vector<Flat>;

// A flat column-major matrix: entry (r, c) at index c * d + r.
inline Matrix from_column_major(const Flat& flat) {
    const auto d = static_cast<Eigen::Index>(std::lround(std::sqrt(static_cast<double>(flat.size()))));
    Matrix matrix(d, d);
    for (Eigen::Index r = 0; r < d; ++r) {
        for (Eigen::Index c = 0; c < d; ++c) {
            matrix(r, c) = flat[static_cast<size_t>(c * d + r)];
        }
    }
    return matrix;
}

inline Flat to_column_major(const Matrix& matrix) {
    Flat flat(static_cast<size_t>(matrix.size()));
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
            flat[static_cast<size_t>(c * matrix.rows() + r)] = matrix(r, c);
        }
    }
    return flat;
}

// sum_i K_i^dagger K_i
inline Matrix completeness(const FlatList& kraus) {
    Matrix sum = Matrix::Zero(1, 1);
    for (const auto& flat : kraus) {
        const Matrix k = from_column_major(flat);
        if (sum.rows() != k.rows()) {
            sum = Matrix::Zero(k.rows(), k.cols());
        }
        sum += k.adjoint() * k;
    }
    return sum;
}

// rho -> sum_i K_i rho K_i^dagger
inline Matrix apply_channel(const FlatList& kraus, const Matrix& rho) {
    Matrix out = Matrix::Zero(rho.rows(), rho.cols());
    for (const auto& flat : kraus) {
        const Matrix k = from_column_major(flat);
        out += k * rho * k.adjoint();
    }
    return out;
}

// The matrix S with vec(Phi(rho)) = S vec(rho), vec stacking columns: S = sum_i conj(K_i) (x) K_i.
inline Matrix superoperator(const FlatList& kraus) {
    Matrix sum;
    for (const auto& flat : kraus) {
        const Matrix k = from_column_major(flat);
        const Matrix term = kron(k.conjugate(), k);
        sum = sum.size() == 0 ? term : Matrix(sum + term);
    }
    return sum;
}

// A random density matrix: G G^dagger / tr, G with normal entries.
inline Matrix random_density(Eigen::Index d, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Matrix g(d, d);
    for (Eigen::Index i = 0; i < g.size(); ++i) {
        g.data()[i] = {normal(engine), normal(engine)};
    }
    const Matrix rho = g * g.adjoint();
    return rho / rho.trace();
}

// A random complete Kraus set of n operators on d dimensions: the blocks of an isometry.
inline FlatList random_channel(Eigen::Index d, int n, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Matrix g(d * n, d);
    for (Eigen::Index i = 0; i < g.size(); ++i) {
        g.data()[i] = {normal(engine), normal(engine)};
    }
    const Matrix isometry = Eigen::HouseholderQR<Matrix>(g).householderQ() * Matrix::Identity(d * n, d);
    FlatList kraus;
    for (int i = 0; i < n; ++i) {
        kraus.push_back(to_column_major(isometry.block(i * d, 0, d, d)));
    }
    return kraus;
}

// The text of any standard exception the call throws, "no error" when it throws none.
template <typename Call>
std::string error_text(Call call) {
    return test_support::error_text<std::exception>(call);
}

}  // namespace KrausOracle
