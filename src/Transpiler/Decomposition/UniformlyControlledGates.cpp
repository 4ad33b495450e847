/*
 * Builds circuits for uniformly controlled gates, where each pattern of the control qubits selects
 * one target operation. Y and Z rotation multiplexers become a Gray-code ladder of rotations and
 * CNOTs, with angles mixed by the ±1 matrix from _matrix_M_entry; ucry_circuit instead wraps one
 * fully controlled RY per pattern in X flips. Diagonal gates are peeled level by level into
 * Z-rotation multiplexers. _dec_uc_sqg splits a general single-qubit multiplexer into one-qubit
 * steps plus a diagonal; uc_decomposition joins the steps with CNOTs and emits the diagonal unless
 * asked to stop up to it. check_multiplexer validates the inputs of each multiplexer builder.
 */
#include "Transpiler/Decomposition/UniformlyControlledGates.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string>

#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/Utilities/ErrorReport.h"
#include "Transpiler/Decomposition/EulerAngles.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

// Below this many entries a table costs less than starting a thread team; each entry is still summed by
// one thread in a fixed order, so the results do not depend on the thread count.
constexpr int parallel_table_size = 256;

// Rotations whose angle has magnitude at or below this value are left out of ladders.
constexpr double dropped_rotation = 1e-10;

// Rejects too many controls, an entry count other than 2^controls, a repeated control, and a
// target among the controls. The control count is checked first, so the shift in the second test
// is by at most max_multiplexer_controls. Example: two controls need four entries.
void check_multiplexer(const char* operation, const std::vector<size_t>& controls, size_t target,
                       size_t entries) {
    if (controls.size() > max_multiplexer_controls) {
        throw TranspilerErrors::multiplexer_too_many_controls(operation, max_multiplexer_controls,
                                                              controls.size());
    }
    if (entries != size_t{1} << controls.size()) {
        throw TranspilerErrors::multiplexer_entry_count(operation, controls.size(), entries);
    }
    std::vector<size_t> sorted = controls;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw TranspilerErrors::multiplexer_repeated_control(operation);
    }
    if (std::binary_search(sorted.begin(), sorted.end(), target)) {
        throw TranspilerErrors::multiplexer_target_among_controls(operation, target);
    }
}

// The position of the one bit in which consecutive Gray codes differ, closing the cycle at the end.
std::vector<int> ladder_controls(const std::vector<int>& gray) {
    const int n = static_cast<int>(gray.size());
    std::vector<int> positions(gray.size());
#pragma omp parallel for schedule(static) if (n >= parallel_table_size)
    for (int i = 0; i < n; ++i) {
        // Example for two controls: Gray codes 0, 1, 3, 2 give positions 0, 1, 0, 1, the last
        // coming from 2 XOR 0.
        const auto changed =
            static_cast<unsigned>(gray[static_cast<size_t>(i)] ^ gray[static_cast<size_t>((i + 1) % n)]);
        positions[static_cast<size_t>(i)] = std::countr_zero(changed);
    }
    return positions;
}

// Shared body of ucry_decomposition and ucrz_decomposition. theta gives the rotation on each rung,
// and positions picks the control of the CNOT after it. Around the closed Gray cycle each control
// bit flips an even number of times, so the CNOTs cancel overall.
template <typename Rotation>
QCircuit rotation_ladder(const char* operation, const std::vector<size_t>& controls, size_t target,
                         const std::vector<double>& angles, Rotation rotation) {
    check_multiplexer(operation, controls, target, angles.size());
    QCircuit circuit;
    // With no controls, check_multiplexer has left exactly one angle, and the multiplexer is a
    // single rotation.
    if (controls.empty()) {
        if (std::abs(angles[0]) > dropped_rotation) {
            circuit << rotation(target, angles[0]);
        }
        return circuit;
    }
    const std::vector<double> theta = _compute_theta(angles);
    const std::vector<int> positions = ladder_controls(_gray_code(static_cast<int>(controls.size())));
    for (size_t i = 0; i < theta.size(); ++i) {
        // Near-zero rotations are skipped, but the CNOT after them is always emitted because the
        // ladder's parity pattern needs every CNOT.
        if (std::abs(theta[i]) > dropped_rotation) {
            circuit << rotation(target, theta[i]);
        }
        circuit << CNOT(controls[static_cast<size_t>(positions[i])], target);
    }
    return circuit;
}

}  // namespace

// Reflected binary Gray code of k bits, i XOR (i >> 1); neighbours differ in one bit, e.g. k = 2
// gives 0, 1, 3, 2.
std::vector<int> _gray_code(int k) {
    const int n = 1 << k;
    std::vector<int> gray(static_cast<size_t>(n), 0);
#pragma omp parallel for schedule(static) if (n >= parallel_table_size)
    for (int i = 0; i < n; ++i) {
        gray[static_cast<size_t>(i)] = i ^ (i >> 1);
    }
    return gray;
}

// Is -1 when row and the Gray code of column share an odd number of set bits. Example: row 1,
// column 1 gives 1 & 1 = 1, one bit, so -1; row 3, column 2 gives 3 & 3 = 3, two bits, so +1.
int _matrix_M_entry(int row, int column) {
    const int v = row & (column ^ (column >> 1));
    if (v <= 0) {
        return 1;
    }
    return std::popcount(static_cast<unsigned>(v)) % 2 == 0 ? 1 : -1;
}

// theta_i = (1/2^k)·Σ_j M(j, i)·alpha_j with k = floor(log2 n), so alpha needs a power-of-two
// size. Example with two entries: theta = ((a0 + a1)/2, (a0 - a1)/2).
std::vector<double> _compute_theta(std::vector<double> alpha) {
    const int n = static_cast<int>(alpha.size());
    const int k = static_cast<int>(std::log2(static_cast<double>(n)));
    const double scale = static_cast<double>(1 << k);
    std::vector<double> theta(alpha.size(), 0.0);
#pragma omp parallel for schedule(static) if (n >= parallel_table_size)
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < n; ++j) {
            sum = std::fma(alpha[static_cast<size_t>(j)], static_cast<double>(_matrix_M_entry(j, i)), sum);
        }
        theta[static_cast<size_t>(i)] = sum / scale;
    }
    return theta;
}

// Y-rotation multiplexer with one RY angle per control pattern, built as a CNOT ladder.
QCircuit ucry_decomposition(std::vector<size_t> controls, size_t target, std::vector<double> angles) {
    return rotation_ladder("ucry_decomposition", controls, target, angles,
                           [](size_t q, double angle) { return RY(q, angle); });
}

QCircuit ucrz_decomposition(std::vector<size_t> controls, size_t target, std::vector<double> angles) {
    return rotation_ladder("ucrz_decomposition", controls, target, angles,
                           [](size_t q, double angle) { return RZ(q, angle); });
}

// Uses 2^k multi-controlled RY gates instead of a ladder. Pattern m is selected by X-flipping,
// before and after, each control whose bit of m is 0. Example: controls {5, 2} with m = 1 flip
// only qubit 5.
QCircuit ucry_circuit(std::vector<size_t> controls, size_t target, std::vector<double> angles) {
    check_multiplexer("ucry_circuit", controls, target, angles.size());
    std::sort(controls.begin(), controls.end(), std::greater<>());
    const size_t k = controls.size();
    QCircuit result;
    for (size_t m = 0; m < angles.size(); ++m) {
        // The first sorted control (the largest qubit) carries the most significant bit of m.
        QCircuit flips;
        for (size_t j = 0; j < k; ++j) {
            if (((m >> (k - 1 - j)) & 1U) == 0) {
                flips << X(controls[j]);
            }
        }
        result << flips;
        result << RY(target, angles[m]).control(controls);
        result << flips;
    }
    return result;
}

// Decomposes a diagonal gate whose entries have modulus 1. qubits[0] matches the lowest bit of the
// diagonal index, and only the first log2(n) qubits are used; an empty diagonal gives an empty
// circuit.
QCircuit diagonal_decomposition(std::vector<size_t> qubits, std::vector<Complex> diagonal) {
    QCircuit circuit;
    const size_t n = diagonal.size();
    if (n == 0) {
        return circuit;
    }
    const int k = static_cast<int>(std::log2(static_cast<double>(n)));
    // Power-of-two test: n must equal 2^floor(log2 n).
    if (static_cast<double>(n) != std::pow(2.0, k)) {
        throw TranspilerErrors::diagonal_size_not_power_of_two();
    }
    std::vector<double> phases;
    phases.reserve(n);
    for (const Complex& z : diagonal) {
        // Each entry must have modulus 1 within 1e-10; only its phase, in (-π, π], is kept.
        if (std::abs(std::abs(z) - 1) > 1e-10) {
            VANTOR3_THROW(TranspilerErrors::diagonal_entry_not_unit());
        }
        phases.push_back(std::atan2(z.imag(), z.real()));
    }
    if (qubits.size() < static_cast<size_t>(k)) {
        throw TranspilerErrors::diagonal_too_few_qubits(n, k, qubits.size());
    }
    std::vector<size_t> used(qubits.begin(), qubits.begin() + k);
    std::sort(used.begin(), used.end());
    if (std::adjacent_find(used.begin(), used.end()) != used.end()) {
        throw TranspilerErrors::diagonal_repeated_qubit();
    }

    // Level by level, each pair of phases that differ only in the level's target becomes a Z rotation
    // of their difference, and their mean stays as the phase of the remaining qubits.
    for (size_t count = n; count > 1; count /= 2) {
        std::vector<double> level_angles;
        level_angles.reserve(count / 2);
        for (size_t i = 0; i + 1 < count; i += 2) {
            level_angles.push_back(phases[i + 1] - phases[i]);
            // Writing phases[i/2] never overwrites an unread entry, since i/2 ≤ i. Example with
            // p0..p3: the angles p1 - p0 and p3 - p2 go on qubits[0] controlled by qubits[1], then
            // one RZ on qubits[1]; the final mean left in phases[0] gets no gate.
            phases[i / 2] = (phases[i + 1] + phases[i]) * 0.5;
        }
        const auto level = static_cast<size_t>(std::log2(static_cast<double>(count)));
        // target_position rises from 0 as count halves, and the controls are the qubits after the
        // target up to qubits[k-1].
        const size_t target_position = static_cast<size_t>(k) - level;
        std::vector<size_t> controls(qubits.begin() + static_cast<std::ptrdiff_t>(target_position) + 1,
                                     qubits.begin() + k);
        circuit << ucrz_decomposition(std::move(controls), qubits[target_position], std::move(level_angles));
    }
    return circuit;
}

namespace {

// Result of split_pair: v and u replace the pair, and r is diag(r1, r2).
struct PairSplit {
    Eigen::Matrix2cd v;
    Eigen::Matrix2cd u;
    Eigen::Matrix2cd r;
    Complex r1;
    Complex r2;
};

// Hadamard built once and shared by reference; s is 1/√2.
const Eigen::Matrix2cd& hadamard() {
    static const Eigen::Matrix2cd h = [] {
        const double s = 1.4142135623730951 * 0.5;
        Eigen::Matrix2cd m;
        m << s, s, s, -s;
        return m;
    }();
    return h;
}

const Complex r_00(0.7071067811865476, 0.7071067811865475);
const Complex r_11(0.7071067811865476, -0.7071067811865475);

// diag(r_00, r_11), a pair of conjugate unit phases; uc_decomposition puts r_matrix()·H on the
// right of every step except the first.
Eigen::Matrix2cd r_matrix() {
    Eigen::Matrix2cd r = Eigen::Matrix2cd::Zero();
    r(0, 0) = r_00;
    r(1, 1) = r_11;
    return r;
}

// Splits the pair (a, b) into a = r^H u D v and b = r u D^H v with D = diag(e^(i pi/4), e^(-i pi/4)).
PairSplit split_pair(const Eigen::Matrix2cd& a, const Eigen::Matrix2cd& b) {
    // x = a·b^H, and x11 is its top-left entry scaled to determinant one. The phases r1 and r2
    // come from arg(det) and arg(x11). r·x·r is then eigen-decomposed, and the square roots of its
    // eigenvalues form d.
    const Eigen::Matrix2cd x = a * b.adjoint();
    const Complex det = x.determinant();
    const Complex x11 = x(0, 0) / std::sqrt(det);
    const double phi = std::arg(det);
    const Complex r1 = std::exp(Complex(0, (1.5707963267948966 - phi / 2 - std::arg(x11)) / 2));
    const Complex r2 =
        std::exp(Complex(0, (1.5707963267948966 - phi / 2 + std::arg(x11) + 3.141592653589793) / 2));
    Eigen::Matrix2cd r = Eigen::Matrix2cd::Zero();
    r(0, 0) = r1;
    r(1, 1) = r2;
    const Eigen::ComplexEigenSolver<Eigen::Matrix2cd> solver(r * x * r, true);
    Eigen::Vector2cd eigenvalues = solver.eigenvalues();
    Eigen::Matrix2cd u = solver.eigenvectors();
    // Moves an eigenvalue equal to -i into second place, fixing the column order of u and the
    // diagonal of d.
    if (std::abs(eigenvalues(0) + Complex(0, 1)) < 1e-9) {
        std::swap(eigenvalues(0), eigenvalues(1));
        u.col(0).swap(u.col(1));
    }
    Eigen::Matrix2cd d = Eigen::Matrix2cd::Zero();
    d(0, 0) = std::sqrt(eigenvalues(0));
    d(1, 1) = std::sqrt(eigenvalues(1));
    // v = d·u^H·r^H·b; u and r are returned for the caller to place.
    return {d * u.adjoint() * r.adjoint() * b, u, r, r1, r2};
}

}  // namespace

// Replaces the 2^k gates with steps and collects a diagonal of length 2^(k+1) over the target and
// controls. Stage s splits 2^s groups of length 2^k >> s, pairing entry i of each group's first
// half with its partner in the second half. With k < 1, steps is a plain copy and the diagonal
// holds two ones.
void _dec_uc_sqg(const std::vector<Eigen::MatrixXcd>& gates, std::vector<Eigen::MatrixXcd>& steps,
                 Eigen::VectorXcd& diagonal) {
    const int k = static_cast<int>(std::log2(static_cast<double>(gates.size())));
    steps = gates;
    diagonal = Eigen::VectorXcd::Ones(Eigen::Index{2} << k);
    if (k < 1) {
        return;
    }
    const size_t total = size_t{1} << k;
    for (int s = 0; s < k; ++s) {
        const size_t groups = size_t{1} << s;
        const size_t length = total >> s;
        const size_t half = length / 2;
        for (size_t g = 0; g < groups; ++g) {
            const size_t shift = g * length;
            for (size_t i = 0; i < half; ++i) {
                const PairSplit split = split_pair(steps[shift + i], steps[shift + half + i]);
                steps[shift + i] = split.v;
                steps[shift + half + i] = split.u;
                if (g + 1 < groups) {
                    // The next group, split later in this step, absorbs r on its side of the CNOT.
                    const size_t next = shift + length + i;
                    steps[next] = steps[next] * split.r.adjoint() * r_00;
                    steps[next + half] = steps[next + half] * split.r * r_11;
                } else {
                    for (size_t g2 = 0; g2 < groups; ++g2) {
                        const auto kappa = static_cast<Eigen::Index>(2 * (i + g2 * length));
                        const auto l = static_cast<Eigen::Index>(length);
                        diagonal(kappa) *= std::conj(split.r1) * r_00;
                        diagonal(kappa + 1) *= std::conj(split.r2) * r_00;
                        diagonal(kappa + l) *= split.r1 * r_11;
                        diagonal(kappa + l + 1) *= split.r2 * r_11;
                    }
                }
            }
        }
    }
}

// An empty gates list gives k = -1, which no control count matches, so it throws
// controls_size_not_matching. Each gate must be a 2x2 unitary within unitarity_tolerance.
QCircuit uc_decomposition(std::vector<size_t> controls, size_t target,
                          const std::vector<Eigen::MatrixXcd>& gates, bool up_to_diagonal) {
    const size_t n = gates.size();
    const int k = n == 0 ? -1 : static_cast<int>(std::log2(static_cast<double>(n)));
    if (n != 0 && static_cast<double>(n) != std::pow(2.0, k)) {
        throw TranspilerErrors::need_power_of_two();
    }
    if (k != static_cast<int>(controls.size())) {
        throw TranspilerErrors::controls_size_not_matching();
    }
    for (const Eigen::MatrixXcd& gate : gates) {
        if (gate.rows() != 2 || gate.cols() != 2 || !gate.isUnitary(unitarity_tolerance)) {
            VANTOR3_THROW(TranspilerErrors::uc_gate_not_unitary());
        }
    }
    check_multiplexer("uc_decomposition", controls, target, n);

    QCircuit circuit;
    if (controls.empty()) {
        circuit << u4_from_matrix(target, gates[0]);
        return circuit;
    }
    std::vector<Eigen::MatrixXcd> steps;
    Eigen::VectorXcd diagonal;
    _dec_uc_sqg(gates, steps, diagonal);
    const Eigen::Matrix2cd& h = hadamard();
    const Eigen::Matrix2cd rh = r_matrix() * h;
    // Every step except the last gets H on its left, and every step except the first gets r·H on
    // its right.
    for (size_t i = 0; i < n; ++i) {
        Eigen::Matrix2cd step;
        if (i == 0) {
            step = h * steps[0];
        } else if (i == n - 1) {
            step = steps[i] * rh;
        } else {
            step = h * steps[i] * rh;
        }
        circuit << u4_from_matrix(target, step);
        if (i + 1 < n) {
            // The CNOT after step i uses control countr_zero(i + 1); four gates give controls 0,
            // 1, 0.
            circuit << CNOT(controls[static_cast<size_t>(std::countr_zero(i + 1))], target);
        }
    }
    // diagonal_decomposition treats qubits[0] as the lowest index bit, so the target comes first,
    // followed by the controls.
    if (!up_to_diagonal) {
        std::vector<size_t> diagonal_qubits{target};
        diagonal_qubits.insert(diagonal_qubits.end(), controls.begin(), controls.end());
        circuit << diagonal_decomposition(
            std::move(diagonal_qubits),
            std::vector<Complex>(diagonal.data(), diagonal.data() + diagonal.size()));
    }
    return circuit;
}

}  // namespace Vantor3
