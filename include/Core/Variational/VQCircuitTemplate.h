#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Variational/Parameter.h"
#include "Core/Variational/VariationalQuantumGate.h"

namespace Vantor3 {

// The ordered gate list of a variational circuit: fixed gates and gates whose parameters are expressions
// over one Parameter. Attaching a Parameter locks the template to it, and every parametrised gate
// appended afterwards must use that same block. Converting reads the values bound at the moment of the
// call; nothing is cached.
class VQCircuitTemplate {
  public:
    VQCircuitTemplate() = default;
    explicit VQCircuitTemplate(const std::shared_ptr<const Parameter>& parameter);

    std::shared_ptr<const Parameter> parameter() const { return parameter_; }
    size_t size() const { return gates.size(); }
    bool has_mutable_param() const { return has_mutable_parameter; }
    std::vector<VariationalQuantumGate>& vqgates() { return gates; }
    const std::vector<VariationalQuantumGate>& vqgates() const { return gates; }
    const std::set<size_t>& variables() const { return variable_s; }
    // The size of the attached Parameter; a template without one has no elements to count.
    size_t parameter_count() const;
    // Every qubit any appended gate touched, ascending; reset() does not forget them.
    std::vector<size_t> qubits() const;
    std::string to_string() const;

    void set_parameter(std::shared_ptr<const Parameter> p);
    // Drops the gates and the Parameter and unlocks; the variable and qubit sets stay.
    void reset();

    void append(VariationalQuantumGate g);
    void append(const QGate& g);
    void append(const QCircuit& c);
    void append(const VQCircuitTemplate& t);
    void collect_variables(const VariationalQuantumGate& g);
    void update_qubits(const std::vector<size_t>& q);

    // Appends the circuit for the bound values to c, or its inverse when dagger is set.
    void to_qcircuit_by_append(QCircuit& c, bool dagger);
    void to_qcircuit_by_reset(QCircuit& c, bool dagger);

    VQCircuitTemplate another_object(std::shared_ptr<Parameter> p,
                                     const std::unordered_map<size_t, size_t>& index_map) const;
    VQCircuitTemplate& dagger_in_place();

  private:
    std::vector<VariationalQuantumGate> gates;
    std::shared_ptr<const Parameter> parameter_;
    bool locked = false;
    bool has_mutable_parameter = false;
    std::set<size_t> variable_s;
    std::unordered_set<size_t> qubit_s;
};

}  // namespace Vantor3
