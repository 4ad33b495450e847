#pragma once

#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"

namespace Vantor3 {

// The one path through which named gates are made. It carries no state; the single instance only
// gives every caller the same entry.
class QGateImplementation {
public:
    static QGateImplementation& getInstance();

    QGateImplementation(const QGateImplementation&) = delete;
    QGateImplementation& operator=(const QGateImplementation&) = delete;

    // Refuses a target that is also a control, a two-qubit kind whose two targets coincide, a kind of
    // fixed shape given the wrong number of targets or parameters, a parameter that is not finite, and
    // the qubit index 2^64-1, whose count would wrap. Any failure is reported on standard error and
    // thrown as std::runtime_error carrying the message alone.
    QGate implement(const GateType& type, std::vector<size_t> targets, std::vector<size_t> controls,
                    const std::vector<double>& params);

private:
    QGateImplementation() = default;
};

}  // namespace Vantor3
