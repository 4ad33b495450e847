/*
 * Supplies gate matrices. Fixed gates are built once into one function-local static
 * ConstUnitaryMatrixData and handed out by reference through the GateUnitaryMatrix accessors.
 * Parameterised gates are built fresh on each call from cosines, sines and phase factors of
 * half-angles. Controlled two-qubit forms wrap the 2x2 matrix with get_controlled_unitary.
 */
#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrix.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "Core/QuantumCircuit/GateUnitaryMatrix/GateUnitaryMatrixUtils.h"

namespace Vantor3 {

namespace {

using Complex = std::complex<double>;

constexpr Complex kI{0.0, 1.0};

// Returns e^(i·angle) as cos + i·sin, so phase(0) is exactly 1.
Complex phase(double angle) { return {std::cos(angle), std::sin(angle)}; }

}  // namespace

ConstUnitaryMatrixData::ConstUnitaryMatrixData() {
    // sqrt(0.5) is one unit in the last place above 1.0 / sqrt(2.0); the constants keep the former.
    const double r = std::sqrt(0.5);
    // cos and sin of pi/4 differ in their last bit; T keeps exactly these values.
    const Complex t = phase(std::numbers::pi / 4);

    // Eigen's comma initializer fills row by row. P00 is diag(1, 1, 1, 0) and P11 is diag(0, 0, 0,
    // 1); they sum to the identity.
    P0 << 1, 0, 0, 0;
    P1 << 0, 0, 0, 1;
    P00 = Eigen::Vector4cd(1, 1, 1, 0).asDiagonal();
    P11 = Eigen::Vector4cd(0, 0, 0, 1).asDiagonal();

    I << 1, 0, 0, 1;
    X << 0, 1, 1, 0;
    Y << 0, -kI, kI, 0;
    Z << 1, 0, 0, -1;
    // X1, Y1 and Z1 have the form of RX, RY and RZ at π/2, but they are built from r rather than
    // from cos(π/4), so their last bits can differ from those functions.
    X1 << r, -r * kI, -r * kI, r;
    Y1 << r, -r, r, r;
    Z1 << Complex(r, -r), 0, 0, Complex(r, r);
    H << r, r, r, -r;
    T << 1, 0, 0, t;
    T_DAGGER << 1, 0, 0, std::conj(t);
    S << 1, 0, 0, kI;
    S_DAGGER << 1, 0, 0, -kI;

    // CNOT swaps rows 2 and 3, so the target flips when the high bit of the row index is set.
    CZ = Eigen::Vector4cd(1, 1, 1, -1).asDiagonal();
    // clang-format off
    CNOT << 1, 0, 0, 0,
            0, 1, 0, 0,
            0, 0, 0, 1,
            0, 0, 1, 0;
    MS << r, 0, 0, -r * kI,
          0, r, -r * kI, 0,
          0, -r * kI, r, 0,
          -r * kI, 0, 0, r;
    SWAP << 1, 0, 0, 0,
            0, 0, 1, 0,
            0, 1, 0, 0,
            0, 0, 0, 1;
    ISWAP << 1, 0, 0, 0,
             0, 0, kI, 0,
             0, kI, 0, 0,
             0, 0, 0, 1;
    // Squaring the middle block [[r, ir], [ir, r]] gives [[r² − r², 2ir²], …] = [[0, i], [i, 0]],
    // since r² = 0.5, which is ISWAP's block up to rounding.
    SQISWAP << 1, 0, 0, 0,
               0, r, r * kI, 0,
               0, r * kI, r, 0,
               0, 0, 0, 1;
    // clang-format on

    TOFFOLI = Eigen::MatrixXcd::Identity(8, 8);
    // Swapping rows 6 and 7 (binary 110 and 111) flips the low bit when both higher bits are set.
    TOFFOLI.row(6).swap(TOFFOLI.row(7));
}

namespace GateUnitaryMatrix {

const Eigen::Matrix2cd& P0() { return get_const_unitary_data().P0; }
const Eigen::Matrix2cd& P1() { return get_const_unitary_data().P1; }
const Eigen::Matrix2cd& I() { return get_const_unitary_data().I; }
const Eigen::Matrix2cd& X() { return get_const_unitary_data().X; }
const Eigen::Matrix2cd& Y() { return get_const_unitary_data().Y; }
const Eigen::Matrix2cd& Z() { return get_const_unitary_data().Z; }
const Eigen::Matrix2cd& X1() { return get_const_unitary_data().X1; }
const Eigen::Matrix2cd& Y1() { return get_const_unitary_data().Y1; }
const Eigen::Matrix2cd& Z1() { return get_const_unitary_data().Z1; }
const Eigen::Matrix2cd& H() { return get_const_unitary_data().H; }
const Eigen::Matrix2cd& S() { return get_const_unitary_data().S; }
const Eigen::Matrix2cd& S_DAGGER() { return get_const_unitary_data().S_DAGGER; }
const Eigen::Matrix2cd& T() { return get_const_unitary_data().T; }
const Eigen::Matrix2cd& T_DAGGER() { return get_const_unitary_data().T_DAGGER; }
const Eigen::Matrix4cd& P00() { return get_const_unitary_data().P00; }
const Eigen::Matrix4cd& P11() { return get_const_unitary_data().P11; }
const Eigen::Matrix4cd& CZ() { return get_const_unitary_data().CZ; }
const Eigen::Matrix4cd& CNOT() { return get_const_unitary_data().CNOT; }
const Eigen::Matrix4cd& SWAP() { return get_const_unitary_data().SWAP; }
const Eigen::Matrix4cd& MS() { return get_const_unitary_data().MS; }
const Eigen::Matrix4cd& ISWAP() { return get_const_unitary_data().ISWAP; }
const Eigen::Matrix4cd& SQISWAP() { return get_const_unitary_data().SQISWAP; }
const Eigen::MatrixXcd& TOFFOLI() { return get_const_unitary_data().TOFFOLI; }

// P(θ) is diag(1, e^(iθ)); U1 returns the same matrix.
Eigen::Matrix2cd P(double theta) {
    Eigen::Matrix2cd m;
    m << 1, 0, 0, phase(theta);
    return m;
}

Eigen::Matrix2cd U1(double theta) { return P(theta); }

// At θ = π, c rounds near 0 and s is 1, giving approximately −i·X.
Eigen::Matrix2cd RX(double theta) {
    const double c = std::cos(theta / 2);
    const double s = std::sin(theta / 2);
    Eigen::Matrix2cd m;
    m << c, -kI * s, -kI * s, c;
    return m;
}

Eigen::Matrix2cd RY(double theta) {
    const double c = std::cos(theta / 2);
    const double s = std::sin(theta / 2);
    Eigen::Matrix2cd m;
    m << c, -s, s, c;
    return m;
}

// RZ(θ) is diag(e^(−iθ/2), e^(iθ/2)), which is P(θ) times the global phase e^(−iθ/2).
Eigen::Matrix2cd RZ(double theta) {
    const double c = std::cos(theta / 2);
    const double s = std::sin(theta / 2);
    Eigen::Matrix2cd m;
    m << Complex(c, -s), 0, 0, Complex(c, s);
    return m;
}

// With phi = 0 both phase factors are 1, and the matrix is RX(θ).
Eigen::Matrix2cd RPHI(double theta, double phi) {
    const double c = std::cos(theta / 2);
    const double s = std::sin(theta / 2);
    Eigen::Matrix2cd m;
    m << c, -kI * phase(-phi) * s, -kI * phase(phi) * s, c;
    return m;
}

// With phi = lambda = 0 this gives [[c, −s], [s, c]], which is RY(θ).
Eigen::Matrix2cd U3(double theta, double phi, double lambda) {
    const double c = std::cos(theta / 2);
    const double s = std::sin(theta / 2);
    Eigen::Matrix2cd m;
    m << c, -phase(lambda) * s, phase(phi) * s, phase(phi + lambda) * c;
    return m;
}

Eigen::Matrix2cd U2(double phi, double lambda) { return U3(std::numbers::pi / 2, phi, lambda); }

// The matrix is e^(iα)·RZ(β)·RY(γ)·RZ(δ) multiplied out, so its determinant is e^(2iα).
Eigen::Matrix2cd U4(double alpha, double beta, double gamma, double delta) {
    const double c = std::cos(gamma / 2);
    const double s = std::sin(gamma / 2);
    Eigen::Matrix2cd m;
    m << phase(alpha - beta / 2 - delta / 2) * c, -phase(alpha - beta / 2 + delta / 2) * s,
        phase(alpha + beta / 2 - delta / 2) * s, phase(alpha + beta / 2 + delta / 2) * c;
    return m;
}

// The matrix is cos(θ/2)·I − i·sin(θ/2)·(X⊗X); the anti-diagonal carries s.
Eigen::Matrix4cd RXX(double theta) {
    const Complex c = std::cos(theta / 2);
    const Complex s = -kI * std::sin(theta / 2);
    Eigen::Matrix4cd m;
    // clang-format off
    m << c, 0, 0, s,
         0, c, s, 0,
         0, s, c, 0,
         s, 0, 0, c;
    // clang-format on
    return m;
}

// Y⊗Y has −1 at the corners and +1 in the middle of the anti-diagonal, which gives −s and s here.
Eigen::Matrix4cd RYY(double theta) {
    const Complex c = std::cos(theta / 2);
    const Complex s = -kI * std::sin(theta / 2);
    Eigen::Matrix4cd m;
    // clang-format off
    m << c, 0, 0, -s,
         0, c, s, 0,
         0, s, c, 0,
         -s, 0, 0, c;
    // clang-format on
    return m;
}

// Basis states 00 and 11 get e^(−iθ/2) and states 01 and 10 get e^(iθ/2), following the sign of
// Z⊗Z.
Eigen::Matrix4cd RZZ(double theta) {
    const Complex even = std::exp(-kI * (theta / 2));
    const Complex odd = std::exp(kI * (theta / 2));
    return Eigen::Vector4cd(even, odd, odd, even).asDiagonal();
}

// The off-diagonal pairs (0,2) and (1,3) flip the high index bit and take the sign −1 when the low
// bit is set.
Eigen::Matrix4cd RZX(double theta) {
    const Complex c = std::cos(theta / 2);
    const Complex s = -kI * std::sin(theta / 2);
    Eigen::Matrix4cd m;
    // clang-format off
    m << c, 0, s, 0,
         0, c, 0, -s,
         s, 0, c, 0,
         0, -s, 0, c;
    // clang-format on
    return m;
}

Eigen::Matrix4cd CP(double theta) { return GateUnitaryMatrixUtils::get_controlled_unitary(P(theta)); }

Eigen::Matrix4cd CU(double alpha, double beta, double gamma, double delta) {
    return GateUnitaryMatrixUtils::get_controlled_unitary(U4(alpha, beta, gamma, delta));
}

}  // namespace GateUnitaryMatrix

}  // namespace Vantor3

// Built on the first call, and its initialisation is thread-safe as a function-local static. The
// references handed out by the accessors stay valid until the program ends.
const Vantor3::ConstUnitaryMatrixData& get_const_unitary_data() {
    static const Vantor3::ConstUnitaryMatrixData data;
    return data;
}
