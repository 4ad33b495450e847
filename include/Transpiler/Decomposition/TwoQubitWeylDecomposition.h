#pragma once

#include <Eigen/Dense>

namespace Vantor3 {

// The Cartan (KAK) decomposition of a two-qubit unitary U:
//   U = e^(i global_phase) (k1_left (x) k1_right) exp(i (a XX + b YY + c ZZ)) (k2_left (x) k2_right),
// the left factors acting on the more significant qubit of the index 2i + k. The coordinates lie in the
// Weyl chamber pi/4 >= a >= b >= |c|. When they lie close to one of the special classes (identity, SWAP,
// partial SWAP, controlled, mirror controlled, the fSim families), they are snapped onto it and the
// factors rewritten, so the identity above then holds to an average gate fidelity of 1 - 1e-9.
class TwoQubitWeylDecomposition {
  public:
    double a = 0;
    double b = 0;
    double c = 0;
    double global_phase = 0;
    Eigen::MatrixXcd k1_left;
    Eigen::MatrixXcd k1_right;
    Eigen::MatrixXcd k2_left;
    Eigen::MatrixXcd k2_right;
    // Set when the SWAP class is reached from c <= 0, which changes the final phase correction.
    bool flipped = false;

    TwoQubitWeylDecomposition() = default;
    // The tolerance is accepted for the callers' sake and not read.
    TwoQubitWeylDecomposition(const Eigen::MatrixXcd& u, double tolerance);

    // Fills every field from the 4x4 unitary u; throws std::invalid_argument for another shape.
    void build(const Eigen::MatrixXcd& u, double tolerance);

    // For a complex symmetric m, a real orthogonal p (and its complex copy pc) with p^T m p = diag(d).
    // A fixed-seed engine draws the random real combinations that are diagonalised, so the same m always
    // gives the same p. Throws std::runtime_error when no combination succeeds.
    static void decompose_matrix(const Eigen::Matrix4cd& m, Eigen::Matrix4d& p, Eigen::Matrix4cd& pc,
                                 Eigen::Vector4cd& d);

    // 1.0 when the average gate fidelity between the interactions at (a, b, c) and at the given point
    // reaches 1 - 1e-9, otherwise 0.0.
    double _is_close(double a_other, double b_other, double c_other) const;
    static double _closest_partial_swap(double a_value, double b_value, double c_value);
    // Mirrors every coordinate whose remainder modulo pi/2 exceeds pi/4; the other arguments are not read.
    static void reorder_to_weyl_chamber(Eigen::Vector3d& coordinates, Eigen::Vector4d& phases,
                                        Eigen::Matrix4cd& basis);

    void IdEquivSpecialize();
    void SWAPEquivSpecialize();
    void PartialSWAPEquivSpecialize();
    void PartialSWAPFlipEquivSpecialize();
    void ControlledEquivSpecialize();
    void MirrorControlledEquivSpecialize();
    void fSimaabEquivSpecialize();
    void fSimabbEquivSpecialize();
    void fSimabmbEquivSpecialize();
    void GeneralSpecialize();

  private:
    void specialize();
};

// B^H u B / 2 (into the magic basis) for true, B u B^H / 2 (out of it) for false.
Eigen::Matrix4cd transform_to_magic_basis(const Eigen::Matrix4cd& u, bool into_magic_basis);
// diag(e^(-i x/2), e^(i x/2)).
Eigen::MatrixXcd rz_array(double x);
// The remainder of x modulo m in [0, m).
double mod(double x, double m);
Eigen::ArrayXd modArray(const Eigen::ArrayXd& values, double m);

// i X, i Y and i Z, the local factors of the chamber flips.
const Eigen::Matrix2cd& weyl_ix();
const Eigen::Matrix2cd& weyl_iy();
const Eigen::Matrix2cd& weyl_iz();

}  // namespace Vantor3
