/*
 * Turns basis gate names into gate types in the caller's order, keeping duplicates; the first
 * unknown name rejects the whole call, quoting that name and a shortened copy of the list.
 */
#include "Transpiler/Driver/BasisGateNames.h"

#include "Transpiler/Driver/MessageFormat.h"
#include "Transpiler/TranspilerErrors.h"

namespace Vantor3 {

std::vector<GateType> resolve_basic_gates(const std::vector<std::string>& names) {
    std::vector<GateType> types;
    types.reserve(names.size());
    for (const std::string& name : names) {
        const auto found = gate_name_to_type.find(name);
        if (found == gate_name_to_type.end()) {
            throw TranspilerErrors::unsupported_basic_gate(name, format_vector_for_message(names));
        }
        types.push_back(found->second);
    }
    return types;
}

}  // namespace Vantor3
