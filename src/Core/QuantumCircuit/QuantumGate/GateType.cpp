#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

const std::map<GateType, std::string>& gate_type_name_table() {
    using enum GateType;
    static const std::map<GateType, std::string> table = {
        {GATE_NOP, "GATE_NOP"}, {GATE_UNDEFINED, "GATE_UNDEFINED"},
        {P0, "P0"}, {P1, "P1"}, {I, "I"}, {X, "X"}, {Y, "Y"}, {Z, "Z"},
        {X1, "X1"}, {Y1, "Y1"}, {Z1, "Z1"}, {H, "H"}, {T, "T"}, {S, "S"},
        {P, "P"}, {RX, "RX"}, {RY, "RY"}, {RZ, "RZ"}, {RPHI, "RPHI"},
        {U1, "U1"}, {U2, "U2"}, {U3, "U3"}, {U4, "U4"}, {P00, "P00"}, {P11, "P11"},
        {CNOT, "CNOT"}, {CZ, "CZ"}, {CU, "CU"}, {CP, "CP"}, {MS, "MS"},
        {RYY, "RYY"}, {RXX, "RXX"}, {RZZ, "RZZ"}, {RZX, "RZX"},
        {ISWAP, "ISWAP"}, {SQISWAP, "SQISWAP"}, {SWAP, "SWAP"},
        {ORACLE, "ORACLE"}, {TOFFOLI, "TOFFOLI"},
        {BARRIER, "BARRIER"}, {Measure, "Measure"}, {ECHO, "ECHO"}, {IDLE, "IDLE"},
    };
    return table;
}

const std::map<std::string, GateType>& gate_name_type_table() {
    static const std::map<std::string, GateType> table = [] {
        std::map<std::string, GateType> reverse;
        for (const auto& [type, name] : gate_type_name_table()) {
            reverse.emplace(name, type);
        }
        reverse.emplace("RPhi", GateType::RPHI);
        return reverse;
    }();
    return table;
}

const std::map<NOISE_MODEL, std::string>& noise_model_name_table() {
    static const std::map<NOISE_MODEL, std::string> table = {
        {BITFLIP_KRAUS_OPERATOR, "BITFLIP_KRAUS_OPERATOR"},
        {BIT_PHASE_FLIP_OPRATOR, "BIT_PHASE_FLIP_OPRATOR"},
        {DAMPING_KRAUS_OPERATOR, "DAMPING_KRAUS_OPERATOR"},
        {DECOHERENCE_KRAUS_OPERATOR, "DECOHERENCE_KRAUS_OPERATOR"},
        {DEPHASING_KRAUS_OPERATOR, "DEPHASING_KRAUS_OPERATOR"},
        {DEPOLARIZING_KRAUS_OPERATOR, "DEPOLARIZING_KRAUS_OPERATOR"},
        {PHASE_DAMPING_OPRATOR, "PHASE_DAMPING_OPRATOR"},
    };
    return table;
}

bool is_single_gate(GateType type) {
    using enum GateType;
    return (type >= I && type <= S) || (type >= P && type <= U4);
}

bool is_double_gate(GateType type) { return type >= GateType::CNOT && type <= GateType::SWAP; }

}  // namespace Vantor3
