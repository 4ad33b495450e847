#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/Variational/ParamExpression.h"
#include "Core/Variational/Parameter.h"
#include "Core/Variational/VQCircuitTemplate.h"
#include "Core/Variational/VariationalQuantumGate.h"

namespace Vantor3 {

// A derivative term: the derivative of a gate or template is the sum of coefficient x (matrix of the
// template) over its terms.
using DerivativeTerm = std::pair<std::complex<double>, VQCircuitTemplate>;

// Adjoint differentiation of E = <psi|H|psi>, psi being the state a template prepares from |0...0>:
// one forward simulation, one application of H, then one backward sweep that un-computes the state and
// the adjoint state gate by gate. The template is cut into segments, each ending at a parametrised gate
// whose first parameter is the quantity differentiated; the engine writes its results only into the
// Parameter, through each segment's expression.
class ReverseEstimatorGradient {
  public:
    struct Unitary {
        VQCParamSystem::ParamExpression expression;
        VQCircuitTemplate vqc_template;
    };

    ReverseEstimatorGradient(std::shared_ptr<VQCircuitTemplate> circuit_template,
                             std::shared_ptr<Parameter> parameter);

    // Rebuilds the segments from the template. A parametrised gate whose first parameter is a plain
    // number cannot be differentiated and raises std::bad_variant_access ("Unexpected index").
    void split();
    // One forward and backward sweep for the values bound in the Parameter; adds the gradients into its
    // slots and, when asked, E into its expectation value. Every gate is checked for a derivative rule
    // before anything runs, and nothing is added unless the whole sweep succeeds.
    void run_unique(const PauliOperator& op, bool with_expectation);
    // Does nothing.
    void run_unique_V2(const PauliOperator& op);
    void evolve_by_operator(const PauliOperator& op, const std::vector<std::complex<double>>& state,
                            std::vector<std::complex<double>>& out);

    const std::vector<Unitary>& segments() const { return segment_s; }

  private:
    std::shared_ptr<VQCircuitTemplate> circuit_template;
    std::shared_ptr<Parameter> parameter;
    std::vector<Unitary> segment_s;
};

// Appends the derivative terms of one parametrised gate with respect to its first parameter. The
// rotations RX, RY, RZ and the controlled rotations CRX, CRY, CRZ have rules, with any dagger flag and
// any number of controls; any other kind raises "Cannot implement gradient for GateType:" and its name.
void gradient_lookup(const VariationalQuantumGate& gate, std::vector<DerivativeTerm>& out);
// Appends the derivative terms of a template: every combination of one term per run of fixed gates and
// per parametrised gate, in circuit order.
void derive_circuit(const VQCircuitTemplate& t, std::vector<DerivativeTerm>& out);

// Appends to result every combination that takes one element from each of lists[level], lists[level+1],
// ... after the elements already in current. The first list varies slowest.
template <class T>
void itertools_product_(const std::vector<std::vector<T>>& lists, size_t level,
                        std::vector<std::vector<T>>& result, std::vector<T>& current) {
    for (const T& x : lists.at(level)) {
        current.push_back(x);
        if (level + 1 == lists.size()) {
            result.push_back(current);
        } else {
            itertools_product_(lists, level + 1, result, current);
        }
        current.pop_back();
    }
}

}  // namespace Vantor3
