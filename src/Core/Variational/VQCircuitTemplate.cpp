/*
 * Collects the gates of a variational circuit, plain or carrying parameter expressions, along with
 * the one parameter block their expressions must share, the qubits they touch and the parameter
 * elements they use. Each append checks the gate's fixed numbers for finiteness. A gate with
 * expressions either sets the held parameter or must match it, and setting it locks the template
 * so set_parameter refuses until reset. Conversion turns each stored gate into a concrete QGate by
 * evaluating its expressions against the values currently bound in the parameter, either in order
 * or reversed and daggered.
 */
#include "Core/Variational/VQCircuitTemplate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "VariationalErrors.h"

namespace Vantor3 {

namespace {

// Throws on the first NaN or infinity, giving its position within values in the message.
void check_finite(const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i])) {
            throw std::invalid_argument(
                variational_errors::value_not_finite("the fixed parameters of a gate", i, values[i]));
        }
    }
}

// The numbers a gate carries outside any expression.
void check_fixed_parameters(const VariationalQuantumGate& g) {
    // A gate without expressions carries all of its numbers in its QGate.
    if (!g.has_mutable_param()) {
        check_finite(g.qgate().parameters());
        return;
    }
    // Otherwise only the plain double entries of its parameter list are checked; expression
    // entries get their values only when the gate is converted.
    std::vector<VariationalParam> params;
    g.get_params(params);
    std::vector<double> numbers;
    for (const VariationalParam& param : params) {
        if (const double* number = std::get_if<double>(&param)) numbers.push_back(*number);
    }
    check_finite(numbers);
}

}  // namespace

// Starts locked, so set_parameter throws until reset() is called.
VQCircuitTemplate::VQCircuitTemplate(const std::shared_ptr<const Parameter>& parameter)
    : parameter_(parameter), locked(true) {}

size_t VQCircuitTemplate::parameter_count() const {
    // Throws rather than returning 0 when no parameter is attached.
    if (!parameter_) throw std::runtime_error(variational_errors::template_without_parameter);
    return parameter_->size();
}

std::vector<size_t> VQCircuitTemplate::qubits() const {
    // Sorted so the result is ascending whatever order qubit_s keeps.
    std::vector<size_t> sorted(qubit_s.begin(), qubit_s.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::string VQCircuitTemplate::to_string() const {
    std::string text;
    // Each gate is printed with 8 decimal places.
    for (const VariationalQuantumGate& g : gates) text += g.to_string(8);
    return text;
}

void VQCircuitTemplate::set_parameter(std::shared_ptr<const Parameter> p) {
    // A template built with a parameter, or one that took a gate's parameter in append, refuses
    // here until reset().
    if (locked) {
        throw std::runtime_error(variational_errors::template_locked);
    }
    parameter_ = std::move(p);
    locked = true;
}

// Returns to an unlocked, gate-free state so set_parameter is accepted again.
void VQCircuitTemplate::reset() {
    parameter_.reset();
    locked = false;
    has_mutable_parameter = false;
    gates.clear();
}

void VQCircuitTemplate::append(VariationalQuantumGate g) {
    check_fixed_parameters(g);
    // The first gate with expressions supplies the parameter when none is held; any later one must
    // point at the very same block, compared by pointer.
    if (g.has_mutable_param()) {
        if (parameter_) {
            if (g.parameter() != parameter_) {
                throw std::runtime_error(variational_errors::template_parameters_differ);
            }
        } else {
            parameter_ = g.parameter();
            locked = true;
        }
        has_mutable_parameter = true;
    }
    // Everything that can throw runs before the gate is stored, so a refused gate leaves the gate
    // list unchanged.
    update_qubits(g.qubits());
    collect_variables(g);
    gates.push_back(std::move(g));
}

void VQCircuitTemplate::append(const QGate& g) {
    // A plain gate carries no expressions, so only its numbers are checked and no variables are
    // recorded.
    check_finite(g.parameters());
    update_qubits(g.qubits());
    gates.emplace_back(g);
}

void VQCircuitTemplate::append(const QCircuit& c) {
    // Each gate goes through the plain-gate append; if one throws, the gates before it stay
    // appended.
    for (const QGate& g : c.gate_operations(false)) append(g);
}

void VQCircuitTemplate::append(const VQCircuitTemplate& t) {
    // A copy first: t may be this template.
    const std::vector<VariationalQuantumGate> copies = t.gates;
    for (const VariationalQuantumGate& g : copies) append(g);
}

void VQCircuitTemplate::collect_variables(const VariationalQuantumGate& g) {
    variable_s.insert(g.variables().begin(), g.variables().end());
}

void VQCircuitTemplate::update_qubits(const std::vector<size_t>& q) { qubit_s.insert(q.begin(), q.end()); }

// With dagger the order is reversed and each gate is daggered, so gates A then B give B† then A†.
void VQCircuitTemplate::to_qcircuit_by_append(QCircuit& c, bool dagger) {
    if (!dagger) {
        for (VariationalQuantumGate& g : gates) c << g.to_qgate();
        return;
    }
    for (auto it = gates.rbegin(); it != gates.rend(); ++it) c << it->to_qgate().dagger_in_place();
}

void VQCircuitTemplate::to_qcircuit_by_reset(QCircuit& c, bool dagger) {
    c.clear();
    to_qcircuit_by_append(c, dagger);
}

// The new template starts empty and unlocked; it takes its parameter from the first re-bound gate
// that carries an expression.
VQCircuitTemplate VQCircuitTemplate::another_object(
    std::shared_ptr<Parameter> p, const std::unordered_map<size_t, size_t>& index_map) const {
    VQCircuitTemplate rebound;
    for (const VariationalQuantumGate& g : gates) rebound.append(g.another_object(p, index_map));
    return rebound;
}

// Reversing the order and then daggering each gate gives the inverse of the whole sequence, in
// place.
VQCircuitTemplate& VQCircuitTemplate::dagger_in_place() {
    std::reverse(gates.begin(), gates.end());
    for (VariationalQuantumGate& g : gates) g.dagger_in_place();
    return *this;
}

}  // namespace Vantor3
