#pragma once

// Rewrite rules for one-qubit sources. Each takes one gate and returns its replacement in circuit order,
// equal to the source's matrix up to a global phase; none reads the dagger mark or the control list (a
// caller inverts the list for a daggered source). Rules that compare an angle with 0, pi/2, pi or
// 3pi/2 snap it to that value within 1e-6 and give those angles shorter outputs.

#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

// fmod(x, 2 pi) moved into [0, 2 pi); a negative x closer to 0 than about 4.4e-16 gives 2 pi.
double normalize_angle(double x);

namespace Vantor3 {

// Fixed outputs.
std::vector<QGate> translate_x_to_x1(const QGate& gate);
std::vector<QGate> translate_x_to_u3(const QGate& gate);
std::vector<QGate> translate_x_to_rx(const QGate& gate);
std::vector<QGate> translate_x1_to_rx(const QGate& gate);
// Reads the first target rather than the first qubit.
std::vector<QGate> translate_x1_to_rphi(const QGate& gate);
std::vector<QGate> translate_y_to_x1_rz(const QGate& gate);
std::vector<QGate> translate_y_to_u3(const QGate& gate);
std::vector<QGate> translate_y_to_ry(const QGate& gate);
std::vector<QGate> translate_y1_to_rz_x1(const QGate& gate);
std::vector<QGate> translate_z_to_rz(const QGate& gate);
std::vector<QGate> translate_z_to_u1(const QGate& gate);
std::vector<QGate> translate_z1_to_rz(const QGate& gate);
std::vector<QGate> translate_h_to_RZ_X1(const QGate& gate);
std::vector<QGate> translate_h_to_rx_ry(const QGate& gate);
std::vector<QGate> translate_h_to_u2(const QGate& gate);
std::vector<QGate> translate_s_to_RZ(const QGate& gate);
std::vector<QGate> translate_s_to_u1(const QGate& gate);
std::vector<QGate> translate_t_to_RZ(const QGate& gate);
std::vector<QGate> translate_t_to_u1(const QGate& gate);
std::vector<QGate> translate_i_to_u1(const QGate& gate);

// One gate with the source's angles, unchanged.
std::vector<QGate> translate_p_to_RZ(const QGate& gate);
std::vector<QGate> translate_p_to_u1(const QGate& gate);
std::vector<QGate> translate_rz_to_u1(const QGate& gate);
std::vector<QGate> translate_u1_to_u3(const QGate& gate);
std::vector<QGate> translate_u2_to_u3(const QGate& gate);
std::vector<QGate> translate_rx_to_u3(const QGate& gate);
std::vector<QGate> translate_ry_to_u3(const QGate& gate);
std::vector<QGate> translate_u4_to_u3(const QGate& gate);
std::vector<QGate> translate_u3_to_u4(const QGate& gate);

// RX and RY into RZ and X1; an angle that is a multiple of 2 pi gives an empty list.
std::vector<QGate> translate_rx_to_rz_x1(const QGate& gate);
std::vector<QGate> translate_ry_to_rz_x1(const QGate& gate);

// One U3 whose angles are read from the RPHI matrix, the first of them in [0, pi].
std::vector<QGate> translate_rphi_to_u3(const QGate& gate);

// U3 into RZ and RX on normalised angles, without special cases.
std::vector<QGate> translate_u3_to_rx_rz(const QGate& gate);
// U3 into RZ and a pi/2 pulse: RX in the special cases and X1 in the general one. A gate that is not a
// U3 gives an empty list. Reads the first target.
std::vector<QGate> translate_u3_to_x1_rz(const QGate& gate);
// As above with X1 as the only pulse. A gate that is not a U3 gives an empty list. Reads the first
// target.
std::vector<QGate> translate_u3_to_rz_x1_strict(const QGate& gate);
// As above with RPHI(., 0) as the pulse.
std::vector<QGate> translate_u3_to_rphi_rz(const QGate& gate);
// The U3 of the U4's last three angles (its phase dropped) through translate_u3_to_x1_rz.
std::vector<QGate> translate_u4_to_x1_rz(const QGate& gate);

}  // namespace Vantor3
