#pragma once

// The translation pass under test and gate lists prepared the way the transpiler hands them to it.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Transpiler/BasicTranslationPass.h"

namespace translation_test {

using Vantor3::GateType;
using Vantor3::QGate;

inline const Vantor3::BasicTranslationPass& pass() {
    static const Vantor3::BasicTranslationPass instance("default", 1);
    return instance;
}

struct PreparedList {
    // As given, before the controlled gates are retyped: the oracle reads these.
    std::vector<QGate> original;
    std::vector<QGate> gates;
    std::unordered_set<GateType> types;
    size_t max_qubit = 0;
    size_t heavy = 0;
};

// Every gate through handle_control, the types present, the largest qubit and the gates above CZ.
inline PreparedList prepared(std::vector<QGate> gates) {
    PreparedList list;
    list.original = gates;
    for (QGate& gate : gates) {
        pass().handle_control(gate);
        list.types.insert(gate.gate_type());
        for (const size_t q : gate.qubits()) {
            list.max_qubit = std::max(list.max_qubit, q);
        }
        list.heavy += static_cast<int>(gate.gate_type()) > static_cast<int>(GateType::CZ) ? 1 : 0;
    }
    list.gates = std::move(gates);
    return list;
}

}  // namespace translation_test
