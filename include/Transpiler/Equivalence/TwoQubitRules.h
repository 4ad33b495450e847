#pragma once

// Rewrite rules for controlled, two-qubit and oracle sources. The first qubit of the gate (its control,
// for the controlled kinds) is c or q0, the second t or q1. Each output equals the source's 4x4 matrix
// up to a global phase, with no relative phase between the control branches; zero angles still give
// the full list. No rule reads the dagger mark.

#include <vector>

#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// Controlled sources into CNOT and one-qubit gates.
std::vector<QGate> translate_cu1_to_cx_u1(const QGate& gate);
std::vector<QGate> translate_cu2_to_cx_u1_u3(const QGate& gate);
std::vector<QGate> translate_cu3_to_cx_u1_u3(const QGate& gate);
// CRX, and CX1 as CRX(pi/2).
std::vector<QGate> translate_crx_to_cx_u1_u3(const QGate& gate);
// CRY, and CY1 as CRY(pi/2).
std::vector<QGate> translate_cry_to_cx_ry(const QGate& gate);
// CRZ, and CZ1 as CRZ(pi/2).
std::vector<QGate> translate_crz_to_cx_rz(const QGate& gate);
// CP, and CT and CS as CP(pi/4) and CP(pi/2).
std::vector<QGate> translate_cp_to_cx_p(const QGate& gate);
std::vector<QGate> translate_cu4_to_cx_p_u3(const QGate& gate);
std::vector<QGate> translate_cy_to_cx_p(const QGate& gate);
std::vector<QGate> translate_ch_to_cx_h_p(const QGate& gate);
// One ORACLE over the two qubits in ascending order, whichever of them is the control.
std::vector<QGate> translate_crphi_to_oracle(const QGate& gate);

// CNOT and CZ into other entangling gates.
std::vector<QGate> translate_cz_to_cx_h(const QGate& gate);
std::vector<QGate> translate_cx_to_cz_rz_x1(const QGate& gate);
std::vector<QGate> translate_cx_to_cz_h(const QGate& gate);
std::vector<QGate> translate_cx_to_cp_u3(const QGate& gate);
std::vector<QGate> translate_cz_to_ms_rphi(const QGate& gate);
std::vector<QGate> translate_cz_to_ms_u3(const QGate& gate);

// Two-qubit sources.
std::vector<QGate> translate_rzz_to_cx_rz(const QGate& gate);
std::vector<QGate> translate_rxx_to_cx_rz_h(const QGate& gate);
std::vector<QGate> translate_ryy_to_cx_rx_rz(const QGate& gate);
std::vector<QGate> translate_rzx_to_cx_rz_h(const QGate& gate);
std::vector<QGate> translate_swap_to_cx(const QGate& gate);
std::vector<QGate> translate_iswap_to_cx_s_h(const QGate& gate);
std::vector<QGate> translate_sqiswap_to_cz_rz_x1(const QGate& gate);
std::vector<QGate> translate_ms_to_cz_u3(const QGate& gate);

// A two-qubit oracle through the shared two-qubit decomposer into CZ and U4. More than two qubits are
// refused; a one-qubit oracle is refused by the decomposer.
std::vector<QGate> translate_oracle_to_cz_u4(const QGate& gate);

}  // namespace Vantor3
