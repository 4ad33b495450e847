#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>

#include "Core/QuantumCircuit/CircuitErrors.h"
#include "Core/QuantumCircuit/IndexLimit.h"
#include "Core/QuantumCircuit/QuantumGate/GateTraits.h"
#include "Core/Utilities/ErrorReport.h"

namespace Vantor3 {

namespace {

void check_no_target_is_control(const std::vector<size_t>& targets, const std::vector<size_t>& controls) {
    for (size_t target : targets) {
        if (std::find(controls.begin(), controls.end(), target) != controls.end()) {
            throw std::runtime_error(circuit_errors::control_is_target(target));
        }
    }
}

// A kind of fixed shape reads exactly that many targets and parameters from its lists, and a
// two-qubit matrix laid over one qubit twice has no meaning.
void check_shape(GateType type, const std::vector<size_t>& targets, const std::vector<double>& params) {
    const auto shape = fixed_gate_shape(type);
    if (!shape) {
        return;
    }
    const std::string& name = gate_type_to_name.at(type);
    if (targets.size() != shape->targets) {
        throw std::runtime_error(circuit_errors::wrong_target_count(name, targets.size(), shape->targets));
    }
    if (params.size() != shape->parameters) {
        throw std::runtime_error(
            circuit_errors::wrong_parameter_count(name, params.size(), shape->parameters));
    }
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        if (std::find(std::next(it), targets.end(), *it) != targets.end()) {
            throw std::runtime_error(circuit_errors::target_given_twice(name, *it));
        }
    }
}

// A qubit whose count would wrap, or an angle that is not a number, would only fail (or mislead) once
// the gate is counted, drawn or simulated; the gate's name says which gate was refused.
void check_qubits_and_angles(const QGate& gate) {
    const std::string owner = "Gate " + gate.name();
    check_indices(gate.control_qubits(), owner, "qubit");
    check_indices(gate.target_qubits(), owner, "qubit");
    for (double angle : gate.parameters()) {
        if (!std::isfinite(angle)) {
            throw std::runtime_error(circuit_errors::angle_not_finite(gate.name(), angle));
        }
    }
}

}  // namespace

QGateImplementation& QGateImplementation::getInstance() {
    static QGateImplementation m_gate_instance;
    return m_gate_instance;
}

QGate QGateImplementation::implement(const GateType& type, std::vector<size_t> targets,
                                     std::vector<size_t> controls, const std::vector<double>& params) {
    try {
        check_no_target_is_control(targets, controls);
        check_shape(type, targets, params);
        QGate gate(type, std::move(targets), std::move(controls), params);
        check_qubits_and_angles(gate);
        return gate;
    } catch (const std::exception& error) {
        VANTOR3_THROW(std::string(error.what()));
    }
}

}  // namespace Vantor3
