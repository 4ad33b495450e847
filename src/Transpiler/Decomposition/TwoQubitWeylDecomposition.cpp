/*
 * Splits a 4x4 unitary into two products of one-qubit gates (k1 and k2), three interaction
 * coordinates a, b, c and a global phase. build scales the input to determinant one, moves it into
 * the magic basis and diagonalises U^T U with a real orthogonal matrix found from a seeded random
 * combination. weyl_chamber_start turns the eigenvalues into phases and coordinates, and
 * decompose_two_qubit_product_gate splits the recovered local factors. Conditional shifts and
 * reflections then fold the coordinates into the chamber, each paid for with a Pauli factor on k1
 * or k2 and a phase change. specialize snaps the result to the closest special class, and the
 * change is charged back to global_phase.
 */
#include "Transpiler/Decomposition/TwoQubitWeylDecomposition.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>

#include "Transpiler/Decomposition/TwoQubitProductDecomposition.h"
#include "Transpiler/Decomposition/WeylChamberStart.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;
constexpr Complex i1(0.0, 1.0);

// Any fixed value will do: it only has to be the same on every call and every machine.
constexpr std::mt19937::result_type diagonalisation_seed = 20260101U;
// Upper bound on random combinations tried before decompose_matrix gives up; each try draws two
// fresh normal coefficients from the same seeded engine.
constexpr int diagonalisation_attempts = 100;

Eigen::Matrix2cd matrix2(Complex m00, Complex m01, Complex m10, Complex m11) {
    Eigen::Matrix2cd m;
    m << m00, m01, m10, m11;
    return m;
}

// Columns (1,0,0,1), (i,0,0,-i), (0,i,i,0) and (0,1,-1,0) are orthogonal with squared norm 2, so
// this matrix over √2 is unitary; it is built once on first use and shared by reference.
const Eigen::Matrix4cd& magic_basis() {
    static const Eigen::Matrix4cd basis = [] {
        Eigen::Matrix4cd m;
        m << 1, i1, 0, 0, 0, 0, i1, 1, 0, 0, i1, -1, 1, -i1, 0, 0;
        return m;
    }();
    return basis;
}

}  // namespace

// i times Pauli X; with weyl_iy and weyl_iz, these are the factors the chamber folding in build
// multiplies into k1 and k2.
const Eigen::Matrix2cd& weyl_ix() {
    static const Eigen::Matrix2cd m = matrix2(0, i1, i1, 0);
    return m;
}

const Eigen::Matrix2cd& weyl_iy() {
    static const Eigen::Matrix2cd m = matrix2(0, 1, -1, 0);
    return m;
}

const Eigen::Matrix2cd& weyl_iz() {
    static const Eigen::Matrix2cd m = matrix2(i1, 0, 0, -i1);
    return m;
}

// Divides by 2 because each magic-basis column has squared norm 2, which makes B^H U B / 2 a
// unitary change of basis; passing false applies the inverse B U B^H / 2, so the two calls
// round-trip.
Eigen::Matrix4cd transform_to_magic_basis(const Eigen::Matrix4cd& u, bool into_magic_basis) {
    const Eigen::Matrix4cd& basis = magic_basis();
    if (into_magic_basis) {
        return basis.adjoint() * u * basis / 2.0;
    }
    return basis * u * basis.adjoint() / 2.0;
}

// Rz as a dense 2x2 matrix diag(e^{-ix/2}, e^{ix/2}); for x = π this is diag(-i, i).
Eigen::MatrixXcd rz_array(double x) {
    Eigen::MatrixXcd m = Eigen::MatrixXcd::Zero(2, 2);
    m(0, 0) = std::polar(1.0, -x / 2);
    m(1, 1) = std::polar(1.0, x / 2);
    return m;
}

// Remainder in [0, m) for positive m: std::fmod keeps the sign of x, so negatives are lifted by
// one m, e.g. mod(-1, 2π) = 2π - 1.
double mod(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// Floored modulo x - floor(x/m)·m for each entry, with fma rounding the multiply and add once.
// Example: -1 with m = 3 gives floor(-1/3) = -1 and -1 + 3 = 2.
Eigen::ArrayXd modArray(const Eigen::ArrayXd& values, double m) {
    Eigen::ArrayXd out(values.size());
    for (Eigen::Index k = 0; k < values.size(); ++k) {
        out(k) = std::fma(-std::floor(values(k) / m), m, values(k));
    }
    return out;
}

// Each phase is minus half an eigenvalue's argument.
WeylChamberStart weyl_chamber_start(const Eigen::Vector4cd& eigenvalues) {
    WeylChamberStart start;
    for (int k = 0; k < 4; ++k) {
        start.phases[static_cast<size_t>(k)] = -std::arg(eigenvalues(k)) / 2;
    }
    // The fourth phase is replaced so that all four sum to zero.
    start.phases[3] = -start.phases[0] - start.phases[1] - start.phases[2];
    std::array<double, 3> folded{};
    for (size_t k = 0; k < 3; ++k) {
        start.cs[k] = mod((start.phases[k] + start.phases[3]) / 2, 2 * pi);
        // folded is cs reduced modulo π/2 and then mirrored into [0, π/4]; it is used only to rank
        // the coordinates.
        folded[k] = std::fmod(start.cs[k], pi / 2);
        if (pi / 2 - folded[k] < folded[k]) {
            folded[k] = pi / 2 - folded[k];
        }
    }
    std::array<size_t, 3> sorted{0, 1, 2};
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t x, size_t y) { return folded[x] < folded[y]; });
    // order lists the middle, largest and smallest folded value. Example: folded {0.1, 0.3, 0.2}
    // sorts to {0, 2, 1} and gives order {2, 1, 0}.
    start.order = {sorted[1], sorted[2], sorted[0]};
    return start;
}

// All fields are filled by build, which throws for input that is not 4x4.
TwoQubitWeylDecomposition::TwoQubitWeylDecomposition(const Eigen::MatrixXcd& u, double tolerance) {
    build(u, tolerance);
}

// Finds a real orthogonal p with p^T m p diagonal. pc is p as complex and d is that diagonal. The
// engine is reseeded on each call, so the same m always yields the same p.
void TwoQubitWeylDecomposition::decompose_matrix(const Eigen::Matrix4cd& m, Eigen::Matrix4d& p,
                                                 Eigen::Matrix4cd& pc, Eigen::Vector4cd& d) {
    // A generic real combination of the commuting real and imaginary parts has a simple spectrum, and
    // its eigenvectors diagonalise both parts at once.
    std::mt19937 engine(diagonalisation_seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    const Eigen::Matrix4d re = m.real();
    const Eigen::Matrix4d im = m.imag();
    for (int attempt = 0; attempt < diagonalisation_attempts; ++attempt) {
        const double r1 = normal(engine);
        const double r2 = normal(engine);
        const Eigen::Matrix4d combination = r1 * re + r2 * im;
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver(combination, Eigen::ComputeEigenvectors);
        if (solver.info() != Eigen::Success) {
            throw TranspilerErrors::eigen_decomposition_failed();
        }
        p = solver.eigenvectors();
        pc = p.cast<Complex>();
        // A draw is accepted only if pc·diag(d)·pc^T reproduces m to relative 1e-13; a draw that
        // fails this test leads to the next one.
        d = (pc.transpose() * m * pc).diagonal();
        const Eigen::Matrix4cd rebuilt = pc * d.asDiagonal() * pc.transpose();
        if (rebuilt.isApprox(m, 1e-13)) {
            return;
        }
    }
    throw TranspilerErrors::simultaneous_diagonalisation_failed();
}

// Works on a copy scaled to determinant one. Each later stage adds its phase to global_phase.
void TwoQubitWeylDecomposition::build(const Eigen::MatrixXcd& u, double /*tolerance*/) {
    if (u.rows() != 4 || u.cols() != 4) {
        throw TranspilerErrors::weyl_needs_4x4();
    }
    // Multiplying by det^{-1/4} gives determinant one; the removed factor's argument, arg(det)/4,
    // starts global_phase.
    Eigen::Matrix4cd up = u;
    const Complex det = up.determinant();
    up *= std::pow(det, -0.25);
    global_phase = std::arg(det) / 4;

    up = transform_to_magic_basis(up, true);
    // m is symmetric and unitary, so its real and imaginary parts are real symmetric and commute,
    // which is what decompose_matrix needs.
    const Eigen::Matrix4cd m = up.transpose() * up;

    Eigen::Matrix4d p;
    Eigen::Matrix4cd pc;
    Eigen::Vector4cd d;
    decompose_matrix(m, p, pc, d);

    const WeylChamberStart start = weyl_chamber_start(d);
    const std::array<double, 4>& phases = start.phases;
    const std::array<double, 3>& cs = start.cs;
    const std::array<size_t, 3>& order = start.order;

    std::array<double, 3> x{};
    Eigen::Vector4cd phase_factors;
    // Columns of pc and their phase factors are reordered by start.order, so x[0], x[1] and x[2]
    // become the middle, largest and smallest coordinate.
    Eigen::Matrix4cd permuted = pc;
    for (size_t j = 0; j < 3; ++j) {
        x[j] = cs[order[j]];
        phase_factors(static_cast<Eigen::Index>(j)) = std::polar(1.0, phases[order[j]]);
        permuted.col(static_cast<Eigen::Index>(j)) = pc.col(static_cast<Eigen::Index>(order[j]));
    }
    phase_factors(3) = std::polar(1.0, phases[3]);
    // Negating one eigenvector keeps pc·diag(d)·pc^T unchanged but gives the orthogonal matrix
    // determinant one, so its image k2 splits into one-qubit factors.
    if (permuted.determinant().real() < 0) {
        permuted.col(3) = -permuted.col(3);
    }

    // k1 = U·P·diag(e^{i·phases}) and k2 = P^T, both back in the computational basis; each product
    // split also returns a phase that adds to global_phase.
    const Eigen::Matrix4cd k1 = transform_to_magic_basis(up * permuted * phase_factors.asDiagonal(), false);
    const Eigen::Matrix4cd k2 = transform_to_magic_basis(permuted.transpose(), false);
    const auto [l1, r1, phase1] = decompose_two_qubit_product_gate(k1);
    const auto [l2, r2, phase2] = decompose_two_qubit_product_gate(k2);
    k1_left = l1;
    k1_right = r1;
    k2_left = l2;
    k2_right = r2;
    global_phase = (phase1 + phase2) + global_phase;

    // Flips into the chamber; each moves a coordinate and pays with a local factor and a phase.
    const Eigen::Matrix2cd& ix = weyl_ix();
    const Eigen::Matrix2cd& iy = weyl_iy();
    const Eigen::Matrix2cd& iz = weyl_iz();
    // flips counts the reflections x → π/2 - x applied to x[0] and x[1]. With exactly one of them,
    // x[2] is reflected too, and later steps take an extra π off the phase.
    int flips = 0;
    // Shifts of x[0] and x[1] above π/2 are paid for by the same Pauli factor on both sides of k1
    // and a π/2 phase.
    if (x[0] > pi / 2) {
        x[0] -= 3 * pi / 2;
        k1_left = k1_left * iy;
        k1_right = k1_right * iy;
        global_phase += pi / 2;
    }
    if (x[1] > pi / 2) {
        x[1] -= 3 * pi / 2;
        k1_left = k1_left * ix;
        k1_right = k1_right * ix;
        global_phase += pi / 2;
    }
    if (x[0] > pi / 4) {
        x[0] = pi / 2 - x[0];
        k1_left = k1_left * iy;
        k2_right = iy * k2_right;
        flips += 1;
        global_phase -= pi / 2;
    }
    if (x[1] > pi / 4) {
        x[1] = pi / 2 - x[1];
        k1_left = k1_left * ix;
        k2_right = ix * k2_right;
        flips += 1;
        global_phase += pi / 2;
        if (flips == 1) {
            global_phase -= pi;
        }
    }
    if (x[2] > pi / 2) {
        x[2] -= 3 * pi / 2;
        k1_left = k1_left * iz;
        k1_right = k1_right * iz;
        global_phase += pi / 2;
        if (flips == 1) {
            global_phase -= pi;
        }
    }
    // An odd number of reflections so far is balanced by reflecting x[2], which moves iZ from
    // k2_right to k1_left.
    if (flips == 1) {
        x[2] = pi / 2 - x[2];
        k1_left = k1_left * iz;
        k2_right = iz * k2_right;
        global_phase += pi / 2;
    }
    if (x[2] > pi / 4) {
        x[2] -= pi / 2;
        k1_left = k1_left * iz;
        k1_right = k1_right * iz;
        global_phase -= pi / 2;
    }
    // a takes the largest coordinate, b the middle and c the smallest, matching start.order; a0,
    // b0 and c0 keep the values from before specialize.
    a = x[1];
    b = x[0];
    c = x[2];
    const double a0 = a;
    const double b0 = b;
    const double c0 = c;

    specialize();

    // The snapped interaction differs from the found one; its overlap carries the phase between them.
    const double delta_b = b0 - b;
    // When the chosen specialization sets flipped, the comparison uses π/2 - a0 and -c0. With all
    // three deltas zero, the overlap is 4 and the phase is unchanged.
    const double delta_a = flipped ? (pi / 2 - a0) - a : a0 - a;
    const double delta_c = flipped ? (-c0) - c : c0 - c;
    const Complex overlap = 4.0 * Complex(std::cos(delta_a) * std::cos(delta_b) * std::cos(delta_c),
                                          std::sin(delta_a) * std::sin(delta_b) * std::sin(delta_c));
    global_phase += std::arg(overlap);
}

// Tests the special classes in a fixed order and applies the first one _is_close accepts, so
// identity wins over SWAP and SWAP over partial SWAP; GeneralSpecialize runs only when none match.
void TwoQubitWeylDecomposition::specialize() {
    if (_is_close(0, 0, 0) != 0.0) {
        IdEquivSpecialize();
        return;
    }
    if (_is_close(pi / 4, pi / 4, pi / 4) != 0.0 || _is_close(pi / 4, pi / 4, -pi / 4) != 0.0) {
        SWAPEquivSpecialize();
        return;
    }
    // Reduces the coordinates to one value p so that the class (p, p, p) can be tested; the
    // flipped test uses (a, b, -c) and checks (p, p, -p).
    const double partial = _closest_partial_swap(a, b, c);
    if (_is_close(partial, partial, partial) != 0.0) {
        PartialSWAPEquivSpecialize();
        return;
    }
    const double partial_flip = _closest_partial_swap(a, b, -c);
    if (_is_close(partial_flip, partial_flip, -partial_flip) != 0.0) {
        PartialSWAPFlipEquivSpecialize();
        return;
    }
    if (_is_close(a, 0, 0) != 0.0) {
        ControlledEquivSpecialize();
        return;
    }
    if (_is_close(pi / 4, pi / 4, c) != 0.0) {
        MirrorControlledEquivSpecialize();
        return;
    }
    if (_is_close((a + b) / 2, (a + b) / 2, c) != 0.0) {
        fSimaabEquivSpecialize();
        return;
    }
    if (_is_close(a, (b + c) / 2, (b + c) / 2) != 0.0) {
        fSimabbEquivSpecialize();
        return;
    }
    if (_is_close(a, (b - c) / 2, (c - b) / 2) != 0.0) {
        fSimabmbEquivSpecialize();
        return;
    }
    GeneralSpecialize();
}

// Returns 1.0 or 0.0. z is the trace overlap of the two canonical gates, and (|z|^2 + 4)/20 is the
// average gate fidelity for dimension 4. Example: equal coordinates give z = 4 and (16 + 4)/20 =
// 1, so the result is 1.0.
double TwoQubitWeylDecomposition::_is_close(double a_other, double b_other, double c_other) const {
    const double da = a - a_other;
    const double db = b - b_other;
    const double dc = c - c_other;
    const Complex z(4 * std::cos(da) * std::cos(db) * std::cos(dc),
                    4 * std::sin(da) * std::sin(db) * std::sin(dc));
    return (std::norm(z) + 4) / 20 >= 0.999999999 ? 1.0 : 0.0;
}

// Returns the mean of the three values plus a correction proportional to the product of their
// deviations from it. The correction is zero when any value equals the mean, e.g. (0.3, 0.2, 0.1)
// returns 0.2.
double TwoQubitWeylDecomposition::_closest_partial_swap(double a_value, double b_value, double c_value) {
    const double m = (a_value + b_value + c_value) / 3;
    const double am = a_value - m;
    const double bm = b_value - m;
    const double cm = c_value - m;
    const double ab = a_value - b_value;
    const double bc = b_value - c_value;
    const double ca = c_value - a_value;
    return m + am * bm * cm * (6 + ab * ab + bc * bc * ca * ca) / 18;
}

void TwoQubitWeylDecomposition::reorder_to_weyl_chamber(Eigen::Vector3d& coordinates,
                                                        Eigen::Vector4d& /*phases*/,
                                                        Eigen::Matrix4cd& /*basis*/) {
    for (Eigen::Index k = 0; k < 3; ++k) {
        if (std::fmod(coordinates(k), pi / 2) > pi / 4) {
            coordinates(k) = pi / 2 - coordinates(k);
        }
    }
}

}  // namespace Vantor3
