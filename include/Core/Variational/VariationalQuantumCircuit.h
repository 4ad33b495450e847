#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "Core/Hamiltonian/PauliOperator.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Variational/ParamExpression.h"
#include "Core/Variational/Parameter.h"
#include "Core/Variational/ReverseEstimatorGradient.h"
#include "Core/Variational/VQCircuitResult.h"
#include "Core/Variational/VQCircuitTemplate.h"
#include "Core/Variational/VariationalQuantumGate.h"

namespace Vantor3 {

// How gradients are computed. Only the adjoint method exists; the gradient operations take the value
// without consulting it.
enum DiffMethod : std::uint32_t { ADJOINT_DIFF = 1 };

// A variational circuit: a gate template over one N-dimensional Parameter block, with the adjoint
// gradient engine. Copies share the Parameter and the template, so gates appended through one copy are
// seen by all.
//
// Every operation that reads parameter values binds the caller's values first (they are copied, never
// read after the call). Value arrays are row-major; a batch of N parameter sets lies set after set.
class VariationalQuantumCircuit {
  public:
    explicit VariationalQuantumCircuit(bool pre_split = true);

    VariationalQuantumCircuit& operator<<(const QGate& gate);
    VariationalQuantumCircuit& operator<<(const QCircuit& circuit);
    // Refused when the gate's expressions belong to another Parameter.
    VariationalQuantumCircuit& operator<<(const VariationalQuantumGate& gate);

    void set_Param(const std::vector<size_t>& dim_size_s);
    void set_Param(const std::vector<size_t>& dim_size_s, const std::vector<std::string>& dim_label_s);
    std::vector<size_t> get_Param_dims() const { return parameter_->dims(); }
    size_t mutable_parameter_total() const { return parameter_->size(); }
    std::vector<size_t> qubits() const { return template_->qubits(); }
    std::shared_ptr<Parameter> parameter() { return parameter_; }

    // The element at an N-dimensional index (missing trailing indices count as 0), optionally giving it
    // a label no other element carries, or the element carrying a label.
    VQCParamSystem::ParamExpression Param(const std::vector<size_t>& idxs) const;
    VQCParamSystem::ParamExpression Param(const std::vector<size_t>& idxs, const std::string& label);
    VQCParamSystem::ParamExpression Param(const std::string& label) const;
    // A braced index list would otherwise also read as a string.
    VQCParamSystem::ParamExpression Param(std::initializer_list<size_t> idxs) const {
        return Param(std::vector<size_t>(idxs));
    }

    // The template's text, also written to standard output.
    std::string display_debug_info() const;
    std::string display_ansatz() const;

    // data_dims is the shape of the caller's array: leading batch extents, then extents holding
    // mutable_parameter_total() values. Fills out with one circuit per parameter set and returns the
    // number of batch extents.
    size_t generate_qcircuit(const double* p, const std::vector<size_t>& data_dims,
                             std::vector<QCircuit>& out);
    VQCircuitResultOld apply_params(const double* p, const std::vector<size_t>& data_dims);
    VQCircuitResultOld operator()(const double* p, const std::vector<size_t>& data_dims);

    VQCircuitResult::ResGradients get_gradients(const double* p, const PauliOperator& op, DiffMethod method);
    VQCircuitResult::ResGradients get_gradients(const double* p, const Hamiltonian& h, DiffMethod method);
    VQCircuitResult::ResGradientsAndExpectation get_gradients_and_expectation(const double* p,
                                                                              const PauliOperator& op,
                                                                              DiffMethod method);
    VQCircuitResult::ResGradientsAndExpectation get_gradients_and_expectation(const double* p,
                                                                              const Hamiltonian& h,
                                                                              DiffMethod method);
    VQCircuitResult::ResN<VQCircuitResult::ResGradients> get_gradients(const double* p,
                                                                       const PauliOperator& op,
                                                                       size_t param_group_total,
                                                                       DiffMethod method);
    VQCircuitResult::ResN<VQCircuitResult::ResGradients> get_gradients(const double* p, const Hamiltonian& h,
                                                                       size_t param_group_total,
                                                                       DiffMethod method);
    VQCircuitResult::ResN<VQCircuitResult::ResGradientsAndExpectation> get_gradients_and_expectation(
        const double* p, const PauliOperator& op, size_t param_group_total, DiffMethod method);
    VQCircuitResult::ResN<VQCircuitResult::ResGradientsAndExpectation> get_gradients_and_expectation(
        const double* p, const Hamiltonian& h, size_t param_group_total, DiffMethod method);

    // Appends the gates of sub_vqc, its parameter elements mapped onto elements of this circuit. Each pair
    // maps one placeholder of sub_vqc (left) onto one of this circuit (right); every element of sub_vqc
    // must be mapped. Nothing is appended unless every gate can be.
    VariationalQuantumCircuit& append(
        const VariationalQuantumCircuit& sub_vqc,
        const std::vector<std::tuple<VQCParamSystem::ParamExpression, VQCParamSystem::ParamExpression>>&
            placeholder_map);
    VariationalQuantumCircuit& append(const VariationalQuantumCircuit& sub_vqc,
                                      const std::unordered_map<size_t, size_t>& index_map);

  private:
    // Binds one parameter set after checking that every element the gates use lies inside the block.
    void bind(const double* p);
    VQCircuitResult::ResGradients gradients_record() const;
    VQCircuitResult::ResGradientsAndExpectation gradients_and_expectation_record() const;

    std::shared_ptr<Parameter> parameter_;
    std::shared_ptr<VQCircuitTemplate> template_;
    ReverseEstimatorGradient engine;
    bool pre_split;
};

// Rules for generating parameter values: circuit generators, each a list of layers, each a list of rules.
class ParamGenerator {
  public:
    void add_CircuitParamGenerator();
    void add_LayerCircuitParamGenerator();
    void add_ParamGenerateRule(const std::function<double(double)>& rule);

    const std::vector<std::vector<std::vector<std::function<double(double)>>>>& generators() const {
        return generator_s;
    }

  private:
    std::vector<std::vector<std::vector<std::function<double(double)>>>> generator_s;
};

}  // namespace Vantor3
