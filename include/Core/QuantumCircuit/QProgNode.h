#pragma once

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3 {

struct QIFNode;
struct QWhileNode;

// One node the IR reader makes. The alternative order is a contract with the program's converters.
using QProgNodeVariant =
    std::variant<QGate, QMeasure, QCircuit, std::shared_ptr<QIFNode>, std::shared_ptr<QWhileNode>>;

// One arm of a branch statement; the QIF arm holds the whole statement, its QELSEIF and QELSE arms in
// `branches`.
struct QIFNode {
    // 0 not yet set, 1 QIF, 2 QELSE, 3 QELSEIF.
    int branch_kind = 0;
    std::vector<size_t> cbits;
    std::vector<QProgNodeVariant> body;
    std::vector<QIFNode> branches;
};

struct QWhileNode {
    std::vector<size_t> cbits;
    std::vector<QProgNodeVariant> body;
};

}  // namespace Vantor3
