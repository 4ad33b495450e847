#pragma once

#include <vector>

#include <Eigen/Dense>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"

// Gate matrices come in two forms.
// Stored form (the constants, the builders, get_unitary_matrix): read against a gate's target list,
// CNOT and CU have the first target on bit 1 (the control), TOFFOLI its first two targets on bits 2
// and 1 (the controls), while RZX and a two-target ORACLE have the first target on bit 0.
// Ascending form (get_unitary_matrix_order, QGate::matrix(true)): the qubits sorted by number, the
// lowest on bit 0 of a row or column index.

namespace Vantor3 {

class QGate;

// The matrices of the parameterless gates, built once per process.
struct ConstUnitaryMatrixData {
    ConstUnitaryMatrixData();

    Eigen::Matrix2cd P0, P1;
    Eigen::Matrix4cd P00, P11;
    Eigen::Matrix2cd I, X, Y, Z, X1, Y1, Z1, H, T, T_DAGGER, S, S_DAGGER;
    Eigen::Matrix4cd CZ, CNOT, MS, SWAP, ISWAP, SQISWAP;
    Eigen::MatrixXcd TOFFOLI;
};

// Index permutations over two and three qubits.
struct SingletonPermutation {
    using Permutation = Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int>;

    SingletonPermutation();
    static const SingletonPermutation& get_instance();

    Permutation two_qubit_exchange;        // exchanges bits 0 and 1
    Permutation three_qubit_permutation1;  // exchanges bits 0 and 1
    Permutation three_qubit_permutation2;  // exchanges bits 1 and 2
    Permutation three_qubit_permutation3;  // bit 0 to bit 1, bit 1 to bit 2, bit 2 to bit 0
    Permutation three_qubit_permutation4;  // bit 0 to bit 2, bit 1 to bit 0, bit 2 to bit 1
    Permutation three_qubit_permutation5;  // exchanges bits 0 and 2
};

namespace GateUnitaryMatrix {

const Eigen::Matrix2cd& P0();
const Eigen::Matrix2cd& P1();
const Eigen::Matrix2cd& I();
const Eigen::Matrix2cd& X();
const Eigen::Matrix2cd& Y();
const Eigen::Matrix2cd& Z();
const Eigen::Matrix2cd& X1();
const Eigen::Matrix2cd& Y1();
const Eigen::Matrix2cd& Z1();
const Eigen::Matrix2cd& H();
const Eigen::Matrix2cd& S();
const Eigen::Matrix2cd& S_DAGGER();
const Eigen::Matrix2cd& T();
const Eigen::Matrix2cd& T_DAGGER();
const Eigen::Matrix4cd& P00();
const Eigen::Matrix4cd& P11();
const Eigen::Matrix4cd& CZ();
const Eigen::Matrix4cd& CNOT();
const Eigen::Matrix4cd& SWAP();
const Eigen::Matrix4cd& MS();
const Eigen::Matrix4cd& ISWAP();
const Eigen::Matrix4cd& SQISWAP();
const Eigen::MatrixXcd& TOFFOLI();

// Builders of the parameterised gates; angles in radians.
Eigen::Matrix2cd P(double theta);
Eigen::Matrix2cd RX(double theta);
Eigen::Matrix2cd RY(double theta);
Eigen::Matrix2cd RZ(double theta);
Eigen::Matrix2cd U1(double theta);
// theta is the rotation angle, phi the phase of the rotation axis in the XY plane.
Eigen::Matrix2cd RPHI(double theta, double phi);
Eigen::Matrix2cd U2(double phi, double lambda);
Eigen::Matrix2cd U3(double theta, double phi, double lambda);
// e^{i alpha} RZ(beta) RY(gamma) RZ(delta).
Eigen::Matrix2cd U4(double alpha, double beta, double gamma, double delta);
Eigen::Matrix4cd RXX(double theta);
Eigen::Matrix4cd RYY(double theta);
Eigen::Matrix4cd RZZ(double theta);
// exp(-i theta/2 X⊗Z): Z on bit 0, X on bit 1.
Eigen::Matrix4cd RZX(double theta);
Eigen::Matrix4cd CP(double theta);
Eigen::Matrix4cd CU(double alpha, double beta, double gamma, double delta);

}  // namespace GateUnitaryMatrix

// The stored-form matrix of a gate type, angles taken from params in order.
Eigen::MatrixXcd get_unitary_matrix(GateType type, std::vector<double> params);

// The ascending-form matrix over the gate's targets (not its controls). Reads the gate's type, its
// targets and, for ORACLE, its matrix; the angles come from params.
Eigen::MatrixXcd get_unitary_matrix_order(const QGate& gate, std::vector<double> params);

}  // namespace Vantor3

const Vantor3::ConstUnitaryMatrixData& get_const_unitary_data();
