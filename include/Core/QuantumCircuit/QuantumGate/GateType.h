#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Vantor3 {

// Scoped, because the gate factories of the same names (H, CNOT, RX, ...) share the namespace.
enum class GateType : std::int32_t {
    GATE_NOP = 0,
    GATE_UNDEFINED = 1,
    P0 = 2,
    P1 = 3,
    I = 4,
    X = 5,
    Y = 6,
    Z = 7,
    X1 = 8,
    Y1 = 9,
    Z1 = 10,
    H = 11,
    T = 12,
    S = 13,
    // A single-qubit code without a name and without a factory; its controlled form is CGATE_14.
    GATE_14 = 14,
    P = 15,
    RX = 16,
    RY = 17,
    RZ = 18,
    RPHI = 19,
    U1 = 20,
    U2 = 21,
    U3 = 22,
    U4 = 23,
    P00 = 24,
    P11 = 25,
    CNOT = 26,
    CZ = 27,
    CU = 28,
    CP = 29,
    MS = 30,
    RYY = 31,
    RXX = 32,
    RZZ = 33,
    RZX = 34,
    ISWAP = 35,
    SQISWAP = 36,
    SWAP = 37,
    ORACLE = 38,
    TOFFOLI = 39,
    // Singly controlled forms of single-qubit kinds; they carry no name.
    CY = 40,
    CX1 = 41,
    CY1 = 42,
    CZ1 = 43,
    CH = 44,
    CT = 45,
    CS = 46,
    CGATE_14 = 47,
    CRX = 48,
    CRY = 49,
    CRZ = 50,
    CRPHI = 51,
    CU1 = 52,
    CU2 = 53,
    CU3 = 54,
    BARRIER = 55,
    Measure = 56,
    ECHO = 57,
    IDLE = 58,
};

enum NOISE_MODEL : std::int32_t {
    BITFLIP_KRAUS_OPERATOR = 0,
    BIT_PHASE_FLIP_OPRATOR = 1,
    DAMPING_KRAUS_OPERATOR = 2,
    DECOHERENCE_KRAUS_OPERATOR = 3,
    DEPHASING_KRAUS_OPERATOR = 4,
    DEPOLARIZING_KRAUS_OPERATOR = 5,
    PHASE_DAMPING_OPRATOR = 6,
};

// The tables are built on first use, so a reader running during another object's static
// initialisation still finds them complete.
const std::map<GateType, std::string>& gate_type_name_table();
const std::map<std::string, GateType>& gate_name_type_table();
const std::map<NOISE_MODEL, std::string>& noise_model_name_table();

inline const std::map<GateType, std::string>& gate_type_to_name = gate_type_name_table();
inline const std::map<std::string, GateType>& gate_name_to_type = gate_name_type_table();
inline const std::map<NOISE_MODEL, std::string>& noise_model_to_name = noise_model_name_table();

bool is_single_gate(GateType type);
bool is_double_gate(GateType type);

}  // namespace Vantor3
