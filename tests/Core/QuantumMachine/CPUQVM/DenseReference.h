#pragma once

// A dense oracle for the CPU state tests, written apart from the kernels: textbook gate matrices and
// their full operators on n qubits built from Kronecker products. Qubit 0 is the least significant bit
// of an index, so it is the rightmost factor of a Kronecker product.

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace statecpu_test {

using Complex = std::complex<double>;
using Dense = Eigen::MatrixXcd;
using DenseVector = Eigen::VectorXcd;
using FlatMatrix = std::vector<Complex>;

inline constexpr double pi = 3.14159265358979323846;
inline const Complex i_unit{0.0, 1.0};

inline Dense matrix2(Complex a, Complex b, Complex c, Complex d) {
    Dense m(2, 2);
    m << a, b, c, d;
    return m;
}

inline Dense kron(const Dense& a, const Dense& b) {
    Dense result(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index r = 0; r < a.rows(); ++r) {
        for (Eigen::Index c = 0; c < a.cols(); ++c) {
            result.block(r * b.rows(), c * b.cols(), b.rows(), b.cols()) = a(r, c) * b;
        }
    }
    return result;
}

inline Dense identity(std::size_t qubits) {
    const auto dimension = Eigen::Index{1} << qubits;
    return Dense::Identity(dimension, dimension);
}

// Textbook one-qubit gates.
inline Dense gate_x() { return matrix2(0, 1, 1, 0); }
inline Dense gate_y() { return matrix2(0, -i_unit, i_unit, 0); }
inline Dense gate_z() { return matrix2(1, 0, 0, -1); }
inline Dense gate_h() { return matrix2(1, 1, 1, -1) / std::sqrt(2.0); }
inline Dense gate_s() { return matrix2(1, 0, 0, i_unit); }
inline Dense gate_phase(double theta) { return matrix2(1, 0, 0, std::polar(1.0, theta)); }
inline Dense gate_t() { return gate_phase(pi / 4); }
inline Dense gate_rx(double theta) {
    return matrix2(std::cos(theta / 2), -i_unit * std::sin(theta / 2), -i_unit * std::sin(theta / 2),
                   std::cos(theta / 2));
}
inline Dense gate_ry(double theta) {
    return matrix2(std::cos(theta / 2), -std::sin(theta / 2), std::sin(theta / 2), std::cos(theta / 2));
}
inline Dense gate_rz(double theta) {
    return matrix2(std::polar(1.0, -theta / 2), 0, 0, std::polar(1.0, theta / 2));
}
inline Dense gate_rphi(double theta, double phi) {
    return matrix2(std::cos(theta / 2), -i_unit * std::polar(1.0, -phi) * std::sin(theta / 2),
                   -i_unit * std::polar(1.0, phi) * std::sin(theta / 2), std::cos(theta / 2));
}
inline Dense gate_u3(double theta, double phi, double lambda) {
    return matrix2(std::cos(theta / 2), -std::polar(1.0, lambda) * std::sin(theta / 2),
                   std::polar(1.0, phi) * std::sin(theta / 2),
                   std::polar(1.0, phi + lambda) * std::cos(theta / 2));
}
inline Dense gate_u2(double phi, double lambda) { return gate_u3(pi / 2, phi, lambda); }
inline Dense gate_u4(double alpha, double beta, double gamma, double delta) {
    return matrix2(std::polar(1.0, alpha - beta / 2 - delta / 2) * std::cos(gamma / 2),
                   -std::polar(1.0, alpha - beta / 2 + delta / 2) * std::sin(gamma / 2),
                   std::polar(1.0, alpha + beta / 2 - delta / 2) * std::sin(gamma / 2),
                   std::polar(1.0, alpha + beta / 2 + delta / 2) * std::cos(gamma / 2));
}
inline Dense projector(int bit) { return bit == 0 ? matrix2(1, 0, 0, 0) : matrix2(0, 0, 0, 1); }

// Textbook two-qubit gates, first factor on the first qubit (the high bit of the index).
inline Dense controlled(const Dense& u) { return kron(projector(0), identity(1)) + kron(projector(1), u); }
inline Dense gate_cnot() { return controlled(gate_x()); }
inline Dense gate_cz() { return controlled(gate_z()); }
inline Dense gate_swap() {
    Dense m = Dense::Zero(4, 4);
    m(0, 0) = m(1, 2) = m(2, 1) = m(3, 3) = 1;
    return m;
}
inline Dense gate_iswap() {
    Dense m = Dense::Zero(4, 4);
    m(0, 0) = m(3, 3) = 1;
    m(1, 2) = m(2, 1) = i_unit;
    return m;
}
inline Dense gate_sqiswap() {
    Dense m = Dense::Zero(4, 4);
    m(0, 0) = m(3, 3) = 1;
    m(1, 1) = m(2, 2) = 1 / std::sqrt(2.0);
    m(1, 2) = m(2, 1) = i_unit / std::sqrt(2.0);
    return m;
}
// exp(-i theta/2 A (x) B) for Pauli matrices A and B.
inline Dense pauli_rotation(const Dense& a, const Dense& b, double theta) {
    return std::cos(theta / 2) * identity(2) - i_unit * std::sin(theta / 2) * kron(a, b);
}

// The full operator of a one-qubit matrix on `qubit` of n.
inline Dense on_qubit(const Dense& m, std::size_t qubit, std::size_t n) {
    return kron(identity(n - 1 - qubit), kron(m, identity(qubit)));
}

// The full operator of a 4x4 matrix whose row index is 2 * bit(high) + bit(low), from its expansion
// into Kronecker products of one-qubit matrix units.
inline Dense on_pair(const Dense& m, std::size_t high, std::size_t low, std::size_t n) {
    Dense full = Dense::Zero(Eigen::Index{1} << n, Eigen::Index{1} << n);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Dense unit_high = Dense::Zero(2, 2);
            Dense unit_low = Dense::Zero(2, 2);
            unit_high(r >> 1, c >> 1) = 1;
            unit_low(r & 1, c & 1) = 1;
            full += m(r, c) * on_qubit(unit_high, high, n) * on_qubit(unit_low, low, n);
        }
    }
    return full;
}

// The full operator of a 2^k x 2^k matrix whose index bit j is the value of qubit bit_order[j]: the
// matrix on the lowest k qubits, I (x) m, conjugated by the permutation P that carries qubit
// bit_order[j] to qubit j and keeps the order of the other qubits above them. P^T A P is formed entry by
// entry, (P^T A P)(r, c) = A(P r, P c), as a matrix product of permutations would cost n^3.
inline Dense on_qubits(const Dense& m, const std::vector<std::size_t>& bit_order, std::size_t n) {
    const std::size_t k = bit_order.size();
    std::vector<std::size_t> destination(n);
    std::vector<bool> is_target(n, false);
    for (std::size_t j = 0; j < k; ++j) {
        destination[bit_order[j]] = j;
        is_target[bit_order[j]] = true;
    }
    std::size_t next = k;
    for (std::size_t q = 0; q < n; ++q) {
        if (!is_target[q]) {
            destination[q] = next++;
        }
    }
    const auto dimension = Eigen::Index{1} << n;
    std::vector<Eigen::Index> moved(static_cast<std::size_t>(dimension), 0);
    for (Eigen::Index index = 0; index < dimension; ++index) {
        for (std::size_t q = 0; q < n; ++q) {
            moved[static_cast<std::size_t>(index)] |= ((index >> q) & 1) << destination[q];
        }
    }
    const Dense on_low_qubits = kron(identity(n - k), m);
    Dense full(dimension, dimension);
    for (Eigen::Index r = 0; r < dimension; ++r) {
        for (Eigen::Index c = 0; c < dimension; ++c) {
            full(r, c) =
                on_low_qubits(moved[static_cast<std::size_t>(r)], moved[static_cast<std::size_t>(c)]);
        }
    }
    return full;
}

// The operator acting as `full` where every control qubit is 1 and as the identity elsewhere.
inline Dense with_controls(const Dense& full, const std::vector<std::size_t>& controls, std::size_t n) {
    // The projector onto "every control is 1" is diagonal; its diagonal is the product of the factors'.
    DenseVector all_set = DenseVector::Ones(Eigen::Index{1} << n);
    for (const std::size_t control : controls) {
        all_set = all_set.cwiseProduct(on_qubit(projector(1), control, n).diagonal());
    }
    return identity(n) + all_set.asDiagonal() * (full - identity(n));
}

inline FlatMatrix flatten(const Dense& m) {
    FlatMatrix flat;
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            flat.push_back(m(r, c));
        }
    }
    return flat;
}

inline std::vector<Complex> to_std(const DenseVector& v) { return {v.data(), v.data() + v.size()}; }

inline DenseVector to_dense(const std::vector<Complex>& v) {
    return Eigen::Map<const DenseVector>(v.data(), static_cast<Eigen::Index>(v.size()));
}

inline Dense random_matrix(std::size_t dimension, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    Dense m(dimension, dimension);
    for (Eigen::Index r = 0; r < m.rows(); ++r) {
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            m(r, c) = Complex(normal(rng), normal(rng));
        }
    }
    return m;
}

inline DenseVector random_state(std::size_t qubits, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    DenseVector v(Eigen::Index{1} << qubits);
    for (Eigen::Index i = 0; i < v.size(); ++i) {
        v(i) = Complex(normal(rng), normal(rng));
    }
    return v.normalized();
}

}  // namespace statecpu_test
