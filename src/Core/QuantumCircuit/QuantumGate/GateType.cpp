#include "Core/QuantumCircuit/QuantumGate/GateType.h"

namespace Vantor3 {

const std::map<GateType, std::string>& gate_type_name_table() {
    static const std::map<GateType, std::string> table = {
        {GateType::GATE_NOP, "GATE_NOP"},
        {GateType::GATE_UNDEFINED, "GATE_UNDEFINED"},
        {GateType::P0, "P0"},
        {GateType::P1, "P1"},
        {GateType::I, "I"},
        {GateType::X, "X"},
        {GateType::Y, "Y"},
        {GateType::Z, "Z"},
        {GateType::X1, "X1"},
        {GateType::Y1, "Y1"},
        {GateType::Z1, "Z1"},
        {GateType::H, "H"},
        {GateType::T, "T"},
        {GateType::S, "S"},
        {GateType::P, "P"},
        {GateType::RX, "RX"},
        {GateType::RY, "RY"},
        {GateType::RZ, "RZ"},
        {GateType::RPHI, "RPHI"},
        {GateType::U1, "U1"},
        {GateType::U2, "U2"},
        {GateType::U3, "U3"},
        {GateType::U4, "U4"},
        {GateType::P00, "P00"},
        {GateType::P11, "P11"},
        {GateType::CNOT, "CNOT"},
        {GateType::CZ, "CZ"},
        {GateType::CU, "CU"},
        {GateType::CP, "CP"},
        {GateType::MS, "MS"},
        {GateType::RYY, "RYY"},
        {GateType::RXX, "RXX"},
        {GateType::RZZ, "RZZ"},
        {GateType::RZX, "RZX"},
        {GateType::ISWAP, "ISWAP"},
        {GateType::SQISWAP, "SQISWAP"},
        {GateType::SWAP, "SWAP"},
        {GateType::ORACLE, "ORACLE"},
        {GateType::TOFFOLI, "TOFFOLI"},
        {GateType::BARRIER, "BARRIER"},
        {GateType::Measure, "Measure"},
        {GateType::ECHO, "ECHO"},
        {GateType::IDLE, "IDLE"},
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
    return (type >= GateType::I && type <= GateType::S) || (type >= GateType::P && type <= GateType::U4);
}

bool is_double_gate(GateType type) { return type >= GateType::CNOT && type <= GateType::SWAP; }

}  // namespace Vantor3
