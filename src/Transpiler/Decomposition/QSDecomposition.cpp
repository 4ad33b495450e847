/*
 * Synthesises a circuit for a 2^p x 2^p unitary by recursive Shannon splitting. The public entry
 * validates its input, stores the mode and qubit order in members that _demultiplex reads later,
 * and projects the matrix to the nearest unitary. _decompose then recurses: a near-identity gives
 * no gates, a 2x2 gives one U4, a 4x4 goes to decomposer, and a block-diagonal matrix is
 * demultiplexed. Any other matrix is cosine-sine split into demultiplexed right factors, a
 * uniformly controlled Ry on the last qubit, and demultiplexed left factors. QSD mode
 * demultiplexes through an eigendecomposition and a uniformly controlled Rz. CSD mode keeps
 * cosine-sine splitting until 2x2 blocks remain.
 */
#include "Transpiler/Decomposition/QSDecomposition.h"

#include <Eigen/Eigenvalues>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <stdexcept>

#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/Utilities/ErrorReport.h"
#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/Decomposition/NearestUnitary.h"
#include "Transpiler/Decomposition/UniformlyControlledGates.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;

bool exactly_hermitian(const Eigen::MatrixXcd& m) {
    for (Eigen::Index i = 0; i < m.rows(); ++i) {
        for (Eigen::Index k = 0; k < m.cols(); ++k) {
            // An exact comparison: any rounding difference sends the matrix to the Schur path
            // instead of the self-adjoint solver.
            if (m(i, k) != std::conj(m(k, i))) {
                return false;
            }
        }
    }
    return true;
}

std::vector<size_t> without_last(const std::vector<size_t>& qubits) {
    // Needs at least one qubit.
    return {qubits.begin(), qubits.end() - 1};
}

}  // namespace

QCircuit QSDecomposition::synthesize_qcircuit(const Eigen::MatrixXcd& matrix,
                                              const std::vector<size_t>& qubits,
                                              DecompositionMode decomposition_mode, bool qubit_order) {
    // An empty matrix has no size to take the logarithm of.
    if (matrix.rows() == 0) {
        throw TranspilerErrors::matrix_dim_not_power_of_two();
    }
    const auto p = static_cast<size_t>(std::log2(static_cast<double>(matrix.rows())));
    if (decomposition_mode != DecompositionMode::QSD && decomposition_mode != DecompositionMode::CSD) {
        throw TranspilerErrors::unknown_shannon_method();
    }
    std::vector<size_t> sorted = qubits;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw TranspilerErrors::repeated_decomposition_qubits();
    }
    if (p != qubits.size()) {
        throw TranspilerErrors::matrix_dim_not_matching_qubits();
    }
    if (matrix.rows() != Eigen::Index{1} << p) {
        throw TranspilerErrors::matrix_dim_not_power_of_two();
    }
    if (matrix.rows() != matrix.cols() || !matrix.isUnitary(unitarity_tolerance)) {
        throw TranspilerErrors::not_a_unitary_matrix();
    }
    // These members are read during the recursion, so they must be set before _decompose runs.
    mode = decomposition_mode;
    keep_qubit_order = qubit_order;
    // A 1x1 unitary is a bare global phase on no qubit, which a circuit does not record.
    if (qubits.empty()) {
        return QCircuit();
    }
    std::vector<size_t> ordered = qubits;
    if (!qubit_order) {
        std::reverse(ordered.begin(), ordered.end());
    }
    // The splits below assume a unitary to rounding: from anything further off, the cosine-sine factors
    // and the two-qubit blocks drift apart. The nearest unitary keeps the circuit as close to the matrix
    // as the matrix is to unitary.
    return _decompose(nearest_unitary(matrix), ordered);
}

QCircuit QSDecomposition::_decompose(const Eigen::MatrixXcd& u, const std::vector<size_t>& qubits) const {
    const Eigen::Index n = u.rows();
    QCircuit circuit(qubits.size());
    if (Utils::is_approx(u, Eigen::MatrixXcd::Identity(n, n), 1e-7)) {
        return circuit;
    }
    if (n == 2) {
        circuit << u4_from_matrix(qubits[0], u);
        return circuit;
    }
    if (n == 4) {
        // Every 4x4 block, at any depth of the recursion, is handed to decomposer.
        circuit << decomposer->decompose(u, qubits);
        return circuit;
    }
    const Eigen::Index h = n / 2;
    // When both off-diagonal blocks are negligible, u is diag(top-left, bottom-right) and only
    // demultiplexing is needed.
    const bool block_diagonal = (u.bottomLeftCorner(h, h).array().abs2() <= 1e-16).all() &&
                                (u.topRightCorner(h, h).array().abs2() <= 1e-16).all();
    if (block_diagonal) {
        return _demultiplex({u.topLeftCorner(h, h), u.bottomRightCorner(h, h)}, qubits);
    }
    Eigen::MatrixXcd l0;
    Eigen::MatrixXcd l1;
    Eigen::MatrixXcd r0;
    Eigen::MatrixXcd r1;
    std::vector<double> theta;
    // Ry(2 theta) has entries cos theta and sin theta, hence the doubling of each cosine-sine
    // angle.
    _cosine_sine_decomposition(u, l0, l1, theta, r0, r1);
    for (double& angle : theta) {
        angle *= 2;
    }
    // The right factors act first.
    circuit << _demultiplex({r0, r1}, qubits);
    // Every qubit but the last selects, and the last qubit is rotated.
    circuit << ucry_decomposition(without_last(qubits), qubits.back(), theta);
    circuit << _demultiplex({l0, l1}, qubits);
    return circuit;
}

QCircuit QSDecomposition::_demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                                       const std::vector<size_t>& qubits) const {
    switch (mode) {
        case DecompositionMode::QSD:
            return _qs_demultiplex(blocks, qubits);
        case DecompositionMode::CSD:
            // Blocks larger than 2x2 are split again by cosine-sine. A list of 2x2 blocks becomes
            // one uniformly controlled gate on qubits[0], selected by the other qubits.
            if (blocks.empty() || blocks[0].rows() != 2 || blocks[0].cols() != 2) {
                return _cs_demultiplex(blocks, qubits);
            }
            return uc_decomposition({qubits.begin() + 1, qubits.end()}, qubits[0], blocks, false);
    }
    // Reached only when mode holds neither enumerator.
    VANTOR3_THROW(TranspilerErrors::unknown_decomposition_mode());
}

QCircuit QSDecomposition::_qs_demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                                          const std::vector<size_t>& qubits) const {
    if (blocks.size() != 2) {
        throw TranspilerErrors::um_vec_not_two();
    }
    const Eigen::MatrixXcd& u1 = blocks[0];
    const Eigen::MatrixXcd& u2 = blocks[1];
    const Eigen::MatrixXcd m = u1 * u2.adjoint();

    // diag(U1, U2) = (I (x) V) diag(D, D^H) (I (x) W) with V D^2 V^H = U1 U2^H.
    Eigen::VectorXcd d(m.rows());
    Eigen::MatrixXcd v;
    if (exactly_hermitian(m)) {
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXcd> solver(m, Eigen::ComputeEigenvectors);
        for (Eigen::Index i = 0; i < d.size(); ++i) {
            // Taking the square root in the complex plane lets an eigenvalue of -1 give i rather
            // than NaN.
            d(i) = std::sqrt(Complex(solver.eigenvalues()(i), 0));
        }
        v = solver.eigenvectors();
    } else {
        // m is normal, so its Schur form is diagonal and the diagonal of T holds the eigenvalues.
        const Eigen::ComplexSchur<Eigen::MatrixXcd> schur(m, true);
        for (Eigen::Index i = 0; i < d.size(); ++i) {
            d(i) = std::sqrt(schur.matrixT()(i, i));
        }
        v = schur.matrixU();
    }
    // If V has drifted from unitary, it is replaced by its polar factor U V^H from the SVD, and a
    // notice is printed to stderr.
    if (v.rows() != v.cols() || !v.isUnitary(1e-6)) {
        std::fputs("need closest unitary\n", stderr);
        std::fflush(stderr);
        const Eigen::BDCSVD<Eigen::MatrixXcd> svd(v, Eigen::ComputeThinU | Eigen::ComputeThinV);
        v = svd.matrixU() * svd.matrixV().adjoint();
    }
    // W = D V^H U2, so V D W = V D^2 V^H U2 = U1 U2^H U2 = U1, and V D^H W = U2 because |d| = 1.
    const Eigen::MatrixXcd w = d.asDiagonal() * v.adjoint() * u2;
    const Eigen::MatrixXcd dm = d.asDiagonal();
    // The factors are checked against both blocks with a loose tolerance; a mismatch throws.
    if (v.rows() != v.cols() || !v.isUnitary(1e-6) || w.rows() != w.cols() || !w.isUnitary(1e-6) ||
        !Utils::is_approx(u1, v * dm * w, 0.01) || !Utils::is_approx(u2, v * dm.adjoint() * w, 0.01)) {
        VANTOR3_THROW(TranspilerErrors::demultiplexing_not_correct());
    }

    const std::vector<size_t> lower = without_last(qubits);
    std::vector<double> angles(static_cast<size_t>(d.size()));
    for (Eigen::Index i = 0; i < d.size(); ++i) {
        // Rz(-2 arg d) = diag(d, conj(d)) for unit-modulus d, which supplies the D and D^H halves.
        angles[static_cast<size_t>(i)] = -2 * std::arg(d(i));
    }
    QCircuit circuit;
    // W acts first, then the rotations, then V, matching the product V D W read from right to
    // left.
    circuit << _decompose(w, lower);
    circuit << ucrz_decomposition(lower, qubits.back(), std::move(angles));
    circuit << _decompose(v, lower);
    return circuit;
}

QCircuit QSDecomposition::_cs_demultiplex(const std::vector<Eigen::MatrixXcd>& blocks,
                                          const std::vector<size_t>& qubits) const {
    std::vector<Eigen::MatrixXcd> right;
    std::vector<Eigen::MatrixXcd> left;
    std::vector<double> angles;
    for (const Eigen::MatrixXcd& block : blocks) {
        Eigen::MatrixXcd l0;
        Eigen::MatrixXcd l1;
        Eigen::MatrixXcd r0;
        Eigen::MatrixXcd r1;
        // angles accumulates over all blocks, so only the entries this block appends are doubled.
        const size_t first = angles.size();
        _cosine_sine_decomposition(block, l0, l1, angles, r0, r1);
        for (size_t i = first; i < angles.size(); ++i) {
            angles[i] *= 2;
        }
        right.push_back(std::move(r0));
        right.push_back(std::move(r1));
        left.push_back(std::move(l0));
        left.push_back(std::move(l1));
    }
    // The split bit becomes the least significant select bit of the next level's blocks.
    const auto k = static_cast<size_t>(std::log2(static_cast<double>(right.size())));
    const size_t target = qubits[qubits.size() - k];
    std::vector<size_t> controls = qubits;
    controls.erase(std::find(controls.begin(), controls.end(), target));

    QCircuit circuit;
    circuit << _demultiplex(right, qubits);
    circuit << ucry_decomposition(std::move(controls), target, std::move(angles));
    circuit << _demultiplex(left, qubits);
    return circuit;
}

}  // namespace Vantor3
