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

namespace KrausOracle {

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

inline Matrix kron(const Matrix& a, const Matrix& b) {
    Matrix product(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        for (Eigen::Index j = 0; j < a.cols(); ++j) {
            product.block(i * b.rows(), j * b.cols(), b.rows(), b.cols()) = a(i, j) * b;
        }
    }
    return product;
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

inline Matrix pauli(char letter) {
    using namespace std::complex_literals;
    Matrix m(2, 2);
    switch (letter) {
        case 'X':
            m << 0.0, 1.0, 1.0, 0.0;
            break;
        case 'Y':
            m << 0.0, -1i, 1i, 0.0;
            break;
        case 'Z':
            m << 1.0, 0.0, 0.0, -1.0;
            break;
        default:
            m << 1.0, 0.0, 0.0, 1.0;
    }
    return m;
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

template <typename Call>
std::string error_text(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace KrausOracle
