/*
 * Rewrites a controlled or multi-qubit gate as gates with a single control each, growing linearly
 * with the qubit count. CnU over qubits q controls a 2x2 matrix u from q[0..n-2] onto q[n-1]. It
 * chains Qn (ladders of CnRx on growing prefixes), PnU (controlled roots u^(1/2^j)) and one
 * controlled 2^(n-2)-th root, with each ladder undone by its dagger. root_matrix takes those roots
 * through a Schur form. decompose sends one-target gate types through CnU on their matrix.
 * Swap-like gates become sequences of CnU on the qubit list and on its target-reversed copy, and
 * any other type goes to the Shannon decomposition.
 */
#include "Transpiler/Decomposition/LinearDepthDecomposition.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/Decomposition/QSDecomposition.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

// An int shift: the exponent must stay below 31.
int power_of_two(size_t exponent) { return 1 << exponent; }

QCircuit dagger_if(QCircuit circuit, bool dagger) {
    if (dagger) {
        circuit.dagger_in_place();
    }
    return circuit;
}

Eigen::Matrix2cd adjoint_of_u4(double alpha, double beta, double gamma, double delta) {
    // The matrix of the adjoint of a U4 with these angles, used as the 2x2 block to control.
    return U4(0, alpha, beta, gamma, delta).dagger().matrix(true);
}

// Relies on the declaration order of GateType: true for every type from first to last inclusive.
bool in_range(GateType type, GateType first, GateType last) {
    return static_cast<int>(type) >= static_cast<int>(first) &&
           static_cast<int>(type) <= static_cast<int>(last);
}

Complex principal_power(Complex lambda, double exponent) {
    // A positive real eigenvalue goes through real pow. Any other value uses |lambda|^e * e^{i e
    // arg lambda} with arg in (-pi, pi], the principal root; for example, lambda = -1 with e = 1/2
    // gives i.
    if (lambda.imag() == 0 && lambda.real() > 0) {
        return std::pow(lambda.real(), exponent);
    }
    const double angle = exponent * std::atan2(lambda.imag(), lambda.real());
    return std::exp(exponent * std::log(std::abs(lambda))) * Complex(std::cos(angle), std::sin(angle));
}

}  // namespace

QGate root_matrix(size_t target, size_t control, const Eigen::Matrix2cd& u, int k) {
    // A unitary is normal, so its Schur form is diagonal and the Schur vectors are an orthonormal
    // eigenbasis even for nearly equal eigenvalues, where plain eigenvectors lose orthogonality.
    const Eigen::ComplexSchur<Eigen::Matrix2cd> schur(u, true);
    // k = 1 returns u itself; k = 4 a fourth root.
    const double exponent = 1.0 / k;
    Eigen::Vector2cd roots;
    for (Eigen::Index j = 0; j < 2; ++j) {
        roots(j) = principal_power(schur.matrixT()(j, j), exponent);
    }
    // U diag(roots) U^H raised to the k-th power gives back U diag(eigenvalues) U^H = u.
    const Eigen::Matrix2cd root = schur.matrixU() * roots.asDiagonal() * schur.matrixU().adjoint();
    return u4_from_matrix(target, root).control(control);
}

QCircuit LinearDepthDecomposition::PnRx(const std::vector<size_t>& q, const Eigen::Matrix2cd&,
                                        bool dagger) const {
    QCircuit circuit;
    const size_t n = q.size();
    // Controls q[1]..q[n-2] in turn, target q[n-1]. Example: n = 4 gives RX(pi/4) controlled by
    // q[1], then RX(pi/2) controlled by q[2]; fewer than three qubits give no gates.
    for (size_t i = 1; i + 1 < n; ++i) {
        circuit << RX(q[n - 1], pi / power_of_two(n - 1 - i)).control(q[i]);
    }
    return dagger_if(std::move(circuit), dagger);
}

QCircuit LinearDepthDecomposition::PnU(const std::vector<size_t>& q, const Eigen::Matrix2cd& u,
                                       bool dagger) const {
    QCircuit circuit;
    const size_t n = q.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        circuit << root_matrix(q[n - 1], q[i], u, power_of_two(n - 1 - i));
    }
    return dagger_if(std::move(circuit), dagger);
}

QCircuit LinearDepthDecomposition::Qn(const std::vector<size_t>& q, const Eigen::Matrix2cd& u,
                                      bool dagger) const {
    QCircuit circuit;
    // One CnRx per prefix q[0..k-1] for k = 2..n-1, each targeting q[k-1]; empty for n <= 2.
    for (size_t k = 2; k < q.size(); ++k) {
        circuit << CnRx({q.begin(), q.begin() + static_cast<std::ptrdiff_t>(k)}, u);
    }
    return dagger_if(std::move(circuit), dagger);
}

QCircuit LinearDepthDecomposition::CnRx(const std::vector<size_t>& q, const Eigen::Matrix2cd& u) const {
    const size_t n = q.size();
    QCircuit circuit;
    circuit << Qn(q, u, true);
    circuit << PnRx(q, u, true);
    circuit << Qn(q, u, false);
    circuit << RX(q[n - 1], pi / power_of_two(n - 2)).control(q[0]);
    circuit << PnRx(q, u, false);
    return circuit;
}

QCircuit LinearDepthDecomposition::CnU(const std::vector<size_t>& q, const Eigen::Matrix2cd& u,
                                       bool dagger) const {
    const size_t n = q.size();
    QCircuit circuit;
    circuit << Qn(q, u, true);
    circuit << PnU(q, u, true);
    circuit << Qn(q, u, false);
    // For n = 2, Qn and PnU are empty and this is u^(1/1), so the whole CnU is u controlled by
    // q[0].
    circuit << root_matrix(q[n - 1], q[0], u, power_of_two(n - 2));
    circuit << PnU(q, u, false);
    return dagger_if(std::move(circuit), dagger);
}

std::vector<QGate> LinearDepthDecomposition::decompose(const QGate& gate) const {
    const std::vector<size_t> q = gate.qubits();
    // A gate on zero or one qubit is returned unchanged, including a one-qubit I.
    if (q.size() < 2) {
        return {gate};
    }
    if (q.size() > max_qubits) {
        throw TranspilerErrors::linear_depth_too_many_qubits(max_qubits, q.size());
    }
    // The same qubits with the targets reversed: on it the first target becomes the one acted on.
    std::vector<size_t> r = gate.control_qubits();
    const std::vector<size_t> targets = gate.target_qubits();
    r.insert(r.end(), targets.rbegin(), targets.rend());

    const GateType type = gate.gate_type();
    const bool dagger = gate.is_dagger();
    const Eigen::Matrix2cd x = X(0).matrix(true);
    QCircuit circuit;
    if (type == GateType::I || type == GateType::BARRIER) {
        return {};
    }
    // P is a one-qubit gate like the others; the Shannon path would snap its two-qubit blocks onto the
    // identity class and drop a small phase whole.
    if (in_range(type, GateType::X, GateType::S) || in_range(type, GateType::P, GateType::U4)) {
        // The dagger is folded into the matrix here, so CnU is built undaggered; the branches
        // below apply dagger_if to the finished circuit instead.
        Eigen::Matrix2cd m = gate.matrix(false);
        if (dagger) {
            m.adjointInPlace();
        }
        circuit << CnU(q, m, false);
    } else if (type == GateType::CNOT) {
        circuit << CnU(q, x, false);
    } else if (type == GateType::CZ) {
        circuit << CnU(q, Z(0).matrix(true), false);
    } else if (type == GateType::CU) {
        const std::vector<double> p = gate.parameters();
        // Reads p[0..3], so a CU needs at least four parameters.
        circuit << dagger_if(CnU(q, U4(0, p[0], p[1], p[2], p[3]).matrix(true), false), dagger);
    } else if (type == GateType::CP) {
        Eigen::Matrix2cd phase = Eigen::Matrix2cd::Identity();
        // CP controls diag(1, e^{i p0}).
        phase(1, 1) = std::polar(1.0, gate.parameters()[0]);
        circuit << dagger_if(CnU(q, phase, false), dagger);
    } else if (type == GateType::ISWAP || type == GateType::SQISWAP) {
        // Z, Y, then X (ISWAP) or the Hadamard matrix (SQISWAP) on the first target, then -Y.
        QCircuit sequence;
        sequence << CnU(q, adjoint_of_u4(pi / 2, pi, 0, 0), false);
        sequence << CnU(q, adjoint_of_u4(-pi / 2, 2 * pi, pi, 0), false);
        sequence << CnU(r,
                        type == GateType::ISWAP ? adjoint_of_u4(-pi / 2, pi, pi, 0)
                                                : adjoint_of_u4(pi / 2, 0, pi / 2, pi),
                        false);
        sequence << CnU(q, adjoint_of_u4(pi / 2, 2 * pi, pi, 0), false);
        circuit << dagger_if(std::move(sequence), dagger);
    } else if (type == GateType::SWAP) {
        QCircuit sequence;
        // Three alternating controlled X gates: the middle one runs on r, where the roles of the
        // two targets are swapped.
        sequence << CnU(q, x, false);
        sequence << CnU(r, x, false);
        sequence << CnU(q, x, false);
        circuit << dagger_if(std::move(sequence), dagger);
    } else {
        // Any other type goes to the Shannon decomposition on its full matrix, over the qubits in
        // ascending order.
        std::vector<size_t> sorted = q;
        std::sort(sorted.begin(), sorted.end());
        QSDecomposition qsd;
        circuit << qsd.synthesize_qcircuit(gate.matrix(true), sorted, DecompositionMode::QSD, true);
    }
    return circuit.gate_operations(false);
}

}  // namespace Vantor3
