/*
 * Builds the lookup tables between gate kinds and their names, and between noise models and
 * theirs, and sorts kinds into one-qubit and two-qubit unitaries. The kind-to-name table is filled
 * once from gate_traits_table on first use. The name-to-kind table is filled from it, so it reads
 * that table first.
 */
#include "Core/QuantumCircuit/QuantumGate/GateType.h"

#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"

namespace Vantor3 {

const std::map<GateType, std::string>& gate_type_name_table() {
    static const std::map<GateType, std::string> table = [] {
        std::map<GateType, std::string> names;
        for (const GateTraits& traits : gate_traits_table) {
            // A kind with an empty name gets no entry, so it cannot be found by name either.
            if (!traits.name.empty()) {
                names.emplace(traits.type, traits.name);
            }
        }
        return names;
    }();
    return table;
}

const std::map<std::string, GateType>& gate_name_type_table() {
    static const std::map<std::string, GateType> table = [] {
        std::map<std::string, GateType> reverse;
        for (const auto& [type, name] : gate_type_name_table()) {
            // std::map visits kinds in key order and emplace keeps the first entry, so if two
            // kinds shared a name, the one with the lower kind value would win.
            reverse.emplace(name, type);
        }
        // Adds "RPhi" as a second spelling for RPHI; emplace leaves any existing "RPhi" entry as
        // it is.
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
    const GateTraits& traits = gate_traits(type);
    // This is decided by the kind's traits alone, not by the control qubits of any particular
    // gate.
    return traits.role == GateRole::unitary && traits.targets == 1;
}

bool is_double_gate(GateType type) {
    const GateTraits& traits = gate_traits(type);
    return traits.role == GateRole::unitary && traits.targets == 2;
}

}  // namespace Vantor3
