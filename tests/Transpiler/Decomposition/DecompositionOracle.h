#pragma once

// What the decomposition tests check against, written apart from the decompositions: the unitary of a
// gate list from the textbook gate operators, Haar-random unitaries from fixed seeds, and the distances
// that say whether two unitaries agree with or without their global phase.

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "Support/DenseReference.h"
#include "Support/RandomStates.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace decomposition_oracle {

using Mat = Eigen::MatrixXcd;
using Complex = std::complex<double>;
using test_support::kron;
using Vantor3::QGate;

// Applies `local` (over `bits`, bits[j] on bit j of its index) to the rows of u.
inline void apply_on_bits(Mat& u, const Mat& local, const std::vector<int>& bits) {
    const Eigen::Index side = u.rows();
    Eigen::Index mask = 0;
    for (const int bit : bits) mask |= Eigen::Index{1} << bit;
    const Eigen::Index width = Eigen::Index{1} << bits.size();
    std::vector<Eigen::Index> offsets(static_cast<size_t>(width));
    for (Eigen::Index j = 0; j < width; ++j) {
        Eigen::Index offset = 0;
        for (size_t k = 0; k < bits.size(); ++k) offset |= ((j >> k) & 1) << bits[k];
        offsets[static_cast<size_t>(j)] = offset;
    }
    Mat gathered(width, u.cols());
    for (Eigen::Index base = 0; base < side; ++base) {
        if ((base & mask) != 0) continue;
        for (Eigen::Index j = 0; j < width; ++j)
            gathered.row(j) = u.row(base + offsets[static_cast<size_t>(j)]);
        const Mat result = local * gathered;
        for (Eigen::Index j = 0; j < width; ++j)
            u.row(base + offsets[static_cast<size_t>(j)]) = result.row(j);
    }
}

// The unitary of the gates over `qubits`, qubits[k] on bit k of an index; the first gate acts first.
inline Mat unitary(const std::vector<QGate>& gates, const std::vector<size_t>& qubits) {
    const Eigen::Index side = Eigen::Index{1} << qubits.size();
    Mat u = Mat::Identity(side, side);
    for (const QGate& gate : gates) {
        std::vector<size_t> own = gate.qubits();
        std::sort(own.begin(), own.end());
        std::vector<int> bits;
        for (const size_t q : own) {
            bits.push_back(static_cast<int>(std::find(qubits.begin(), qubits.end(), q) - qubits.begin()));
        }
        apply_on_bits(u, test_support::gate_operator(gate, own), bits);
    }
    return u;
}

inline Mat unitary(const Vantor3::QCircuit& circuit, const std::vector<size_t>& qubits) {
    return unitary(circuit.gate_operations(false), qubits);
}

// A gate's kind, dagger flag, parameters, controls and targets, to compare gates bit for bit.
inline std::vector<double> fingerprint_of(const QGate& gate) {
    std::vector<double> all{static_cast<double>(gate.gate_type()), gate.is_dagger() ? 1.0 : 0.0};
    for (const double p : gate.parameters()) all.push_back(p);
    all.push_back(-1);
    for (const size_t q : gate.control_qubits()) all.push_back(static_cast<double>(q));
    all.push_back(-1);
    for (const size_t q : gate.target_qubits()) all.push_back(static_cast<double>(q));
    return all;
}

// The fingerprints of a circuit's gates in order.
inline std::vector<double> fingerprint(const Vantor3::QCircuit& circuit) {
    std::vector<double> all;
    for (const QGate& gate : circuit.gate_operations(false)) {
        const std::vector<double> one = fingerprint_of(gate);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// A Haar-random unitary: QR of a complex Gaussian matrix with the phases of R's diagonal taken out.
inline Mat haar_unitary(Eigen::Index side, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Mat z(side, side);
    for (Eigen::Index k = 0; k < z.size(); ++k) z(k) = Complex(normal(engine), normal(engine));
    const Eigen::HouseholderQR<Mat> qr(z);
    Mat q = qr.householderQ() * Mat::Identity(side, side);
    const Mat r = qr.matrixQR();
    for (Eigen::Index k = 0; k < side; ++k) q.col(k) *= r(k, k) / std::abs(r(k, k));
    return q;
}

// exp(i eps H) for a random Hermitian H of unit spectral scale.
inline Mat small_perturbation(Eigen::Index side, double eps, std::mt19937_64& engine) {
    std::normal_distribution<double> normal;
    Mat h(side, side);
    for (Eigen::Index k = 0; k < h.size(); ++k) h(k) = Complex(normal(engine), normal(engine));
    h = (h + h.adjoint()).eval() / 2.0;
    const Eigen::SelfAdjointEigenSolver<Mat> solver(h);
    Eigen::VectorXcd phases(side);
    for (Eigen::Index k = 0; k < side; ++k) phases(k) = std::polar(1.0, eps * solver.eigenvalues()(k));
    return solver.eigenvectors() * phases.asDiagonal() * solver.eigenvectors().adjoint();
}

// Largest entry of |a - b|.
inline double distance(const Mat& a, const Mat& b) { return (a - b).cwiseAbs().maxCoeff(); }

// Largest entry of |e^(i phi) a - b| for the phi that aligns a with b.
inline double distance_up_to_phase(const Mat& a, const Mat& b) {
    const Complex overlap = (a.adjoint() * b).trace();
    const Complex phase = std::abs(overlap) > 0 ? overlap / std::abs(overlap) : Complex(1);
    return distance(phase * a, b);
}

// 1 - average gate fidelity of a against b, global phase ignored.
inline double infidelity(const Mat& a, const Mat& b) {
    const double d = static_cast<double>(a.rows());
    return 1 - (d + std::norm((a.adjoint() * b).trace())) / (d * (d + 1));
}

// The multiplexer that applies gates[m] to `target` when the controls hold m (bit j of m the state of
// controls[j]), over `qubits` (qubits[k] on bit k).
inline Mat multiplexer(const std::vector<size_t>& controls, size_t target, const std::vector<Mat>& gates,
                       const std::vector<size_t>& qubits) {
    const auto bit_of = [&](size_t q) {
        return static_cast<int>(std::find(qubits.begin(), qubits.end(), q) - qubits.begin());
    };
    const Eigen::Index side = Eigen::Index{1} << qubits.size();
    const int t = bit_of(target);
    Mat u = Mat::Zero(side, side);
    for (Eigen::Index column = 0; column < side; ++column) {
        size_t m = 0;
        for (size_t j = 0; j < controls.size(); ++j)
            m |= static_cast<size_t>((column >> bit_of(controls[j])) & 1) << j;
        const Eigen::Index in = (column >> t) & 1;
        for (Eigen::Index out = 0; out < 2; ++out) {
            const Eigen::Index row = (column & ~(Eigen::Index{1} << t)) | (out << t);
            u(row, column) = gates[m](out, in);
        }
    }
    return u;
}

// exp(i (a XX + b YY + c ZZ)) as the product of three commuting exponentials of involutions.
inline Mat interaction(double a, double b, double c) {
    const Complex i(0, 1);
    const Mat id = Mat::Identity(4, 4);
    const Mat xx = kron(test_support::pauli_x(), test_support::pauli_x());
    const Mat yy = kron(test_support::pauli_y(), test_support::pauli_y());
    const Mat zz = kron(test_support::pauli_z(), test_support::pauli_z());
    return (std::cos(a) * id + i * std::sin(a) * xx) * (std::cos(b) * id + i * std::sin(b) * yy) *
           (std::cos(c) * id + i * std::sin(c) * zz);
}

}  // namespace decomposition_oracle
