/*
 * Fills the collector's map from gate keys to functions that build a gate and append it. Each
 * simple entry registers every spelling under a closure that calls create_gate with the entry's
 * gate name; SDG is a fixed phase gate; prepare_composite_gates adds further entries; then each
 * alias copies the function already stored under its source key. The order is needed: at() throws
 * std::out_of_range when a source key is not yet registered.
 */
#include "Core/Compiler/QProgNodeCollector.h"
#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"

namespace VantorCompiler {

namespace {

// keys are every spelling accepted for a gate, and gate is the name passed to create_gate.
struct SimpleEntry {
    std::vector<const char*> keys;
    const char* gate;
};

// Keys that make one gate through the circuit model's factory, and the name they give it.
const std::vector<SimpleEntry>& simple_entries() {
    static const std::vector<SimpleEntry> entries = {
        {{"I", "i", "id", "U0", "u0"}, "I"},
        {{"H", "h"}, "H"},
        {{"X", "x"}, "X"},
        {{"Y", "y"}, "Y"},
        {{"Z", "z"}, "Z"},
        {{"X1", "x1"}, "X1"},
        {{"Y1", "y1"}, "Y1"},
        {{"Z1", "z1"}, "Z1"},
        {{"S", "s"}, "S"},
        {{"T", "t"}, "T"},
        {{"P", "p", "phase", "PHASE"}, "P"},
        {{"RX", "rx"}, "RX"},
        {{"RY", "ry"}, "RY"},
        {{"RZ", "rz"}, "RZ"},
        {{"U1", "u1"}, "U1"},
        {{"U2", "u2"}, "U2"},
        {{"RPHI", "RPhi"}, "RPHI"},
        {{"U3", "u3"}, "U3"},
        {{"U4", "u4"}, "U4"},
        {{"ECHO"}, "ECHO"},
        {{"IDLE"}, "IDLE"},
        {{"CNOT", "cnot", "CX", "cx"}, "CNOT"},
        {{"CZ", "cz"}, "CZ"},
        {{"SWAP", "swap"}, "SWAP"},
        {{"ISWAP", "iswap"}, "ISWAP"},
        {{"SQISWAP"}, "SQISWAP"},
        {{"CP", "cp"}, "CP"},
        {{"CU", "cu"}, "CU"},
        {{"RXX", "rxx"}, "RXX"},
        {{"RYY", "ryy"}, "RYY"},
        {{"RZZ", "rzz"}, "RZZ"},
        {{"RZX", "rzx"}, "RZX"},
        {{"CRX"}, "CRX"},
        {{"CRY"}, "CRY"},
        {{"CRZ"}, "CRZ"},
        {{"TOFFOLI", "toffoli", "CCX", "ccx"}, "TOFFOLI"},
    };
    return entries;
}

// Keys registered as copies of the entry already stored under their source key.
const std::vector<std::pair<const char*, const char*>>& aliases() {
    static const std::vector<std::pair<const char*, const char*>> pairs = {
        {"sdg", "SDG"},     {"Sdg", "SDG"},         {"crx", "CRX"},   {"cry", "CRY"},   {"crz", "CRZ"},
        {"CU1", "CP"},      {"cu1", "CP"},          {"cphase", "CP"}, {"CPHASE", "CP"}, {"CR", "CP"},
        {"cr", "CP"},       {"cu3", "CU3"},         {"cy", "CY"},     {"c3sqrtx", "C3SQRTX"},
        {"c3x", "C3X"},     {"c4x", "C4X"},         {"rccx", "RCCX"}, {"rc3x", "RC3X"}, {"tdg", "TDG"},
        {"Tdg", "TDG"},
    };
    return pairs;
}

}  // namespace

void QProgNodeCollector::prepare_create_gate_fun() {
    for (const SimpleEntry& entry : simple_entries()) {
        const std::string gate = entry.gate;
        for (const char* key : entry.keys) {
            // The closure captures this and its own copy of the gate name; each key gets an equal
            // but separate closure.
            m_create_gate_fun[key] = [this, gate](const std::vector<size_t>& qubits, const std::vector<double>& params) {
                append(Vantor3::create_gate(gate, qubits, params));
            };
        }
    }
    // S dagger is the phase gate at -pi/2, whatever parameters it is given.
    m_create_gate_fun["SDG"] = [this](const std::vector<size_t>& qubits, const std::vector<double>&) {
        append(Vantor3::create_gate("P", qubits, {-1.5707963267948966}));
    };
    // Aliases come last because several sources (CU3, CY, C3X, TDG and others) are not registered
    // above, and at() would throw unless prepare_composite_gates adds them.
    prepare_composite_gates();
    for (const auto& [alias, source] : aliases()) {
        // The alias gets a copy of the function object, so reassigning the source key later leaves
        // the alias unchanged.
        m_create_gate_fun[alias] = m_create_gate_fun.at(source);
    }
}

}  // namespace VantorCompiler
