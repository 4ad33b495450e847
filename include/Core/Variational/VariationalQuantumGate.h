#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/Variational/ParamExpression.h"
#include "Core/Variational/Parameter.h"

namespace Vantor3 {

using VariationalParam = std::variant<double, VQCParamSystem::ParamExpression>;

// A gate whose parameters are numbers or expressions over one Parameter. The embedded plain gate fixes
// the qubits, controls, dagger flag and kind of matrix; while the gate has variational parameters, its
// plain parameters are placeholders and the variational list is what counts.
//
// The variational kind usually equals the embedded gate's kind. The controlled rotations are the
// exception: a variational CRX, CRY or CRZ embeds an RX, RY or RZ with one control.
class VariationalQuantumGate {
  public:
    VariationalQuantumGate() = default;
    explicit VariationalQuantumGate(const QGate& g);
    // With an empty list the gate is g itself and t is ignored. Every expression must use the Parameter
    // of the expressions before it.
    VariationalQuantumGate(const QGate& g, const std::vector<VariationalParam>& params, GateType t);

    VariationalQuantumGate& operator=(const QGate& g);

    std::shared_ptr<Parameter> parameter() const { return parameter_; }
    bool has_mutable_param() const { return !param_s.empty(); }
    GateType gate_type() const { return type; }
    std::vector<size_t> qubits() const { return gate.qubits(); }
    // The embedded plain gate with its placeholder parameters.
    const QGate& qgate() const { return gate; }
    void dagger_in_place() { gate.dagger_in_place(); }
    const std::set<size_t>& variables() const { return variable_s; }
    void collect_variables(const VQCParamSystem::ParamExpression& e);

    void get_params(std::vector<VariationalParam>& out) const { out = param_s; }
    // The embedded gate's plain parameters for a gate without variational ones; nothing otherwise.
    void get_params(std::vector<double>& out) const;

    void reset();

    // The plain gate for the values currently bound. Evaluating refreshes the values cached in this
    // gate's own expressions, hence not const.
    QGate to_qgate();
    std::string to_string(unsigned int precision) const;

    // The same gate over p, every element position replaced through the map.
    VariationalQuantumGate another_object(std::shared_ptr<Parameter> p,
                                          const std::unordered_map<size_t, size_t>& old_idx__new_idx) const;

  private:
    std::vector<VariationalParam> param_s;
    std::shared_ptr<Parameter> parameter_;
    std::set<size_t> variable_s;
    GateType type = GateType::GATE_UNDEFINED;
    QGate gate;
};

// Builders of variational gates. The embedded gate is made with every angle 0; the variational kind is
// that of the gate, except CRX, CRY and CRZ (GateType::CRX, CRY, CRZ), which embed a controlled RX, RY,
// RZ. Two-qubit kinds keep both qubits as targets, first argument first.
VariationalQuantumGate P(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate IDLE(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RX(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RY(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RZ(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate U1(size_t q, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate CP(size_t control, size_t target, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate CR(size_t control, size_t target, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RXX(size_t q0, size_t q1, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RYY(size_t q0, size_t q1, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RZZ(size_t q0, size_t q1, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RZX(size_t q0, size_t q1, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate CRX(size_t control, size_t target, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate CRY(size_t control, size_t target, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate CRZ(size_t control, size_t target, const VQCParamSystem::ParamExpression& e);

VariationalQuantumGate U2(size_t q, const VQCParamSystem::ParamExpression& e, const VariationalParam& v);
VariationalQuantumGate U2(size_t q, double x, const VQCParamSystem::ParamExpression& e);
VariationalQuantumGate RPHI(size_t q, const VQCParamSystem::ParamExpression& e, const VariationalParam& v);
VariationalQuantumGate RPHI(size_t q, double x, const VQCParamSystem::ParamExpression& e);

VariationalQuantumGate U3(size_t q, const VQCParamSystem::ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2);
VariationalQuantumGate U3(size_t q, double x, const VQCParamSystem::ParamExpression& e,
                          const VariationalParam& v);
VariationalQuantumGate U3(size_t q, double x1, double x2, const VQCParamSystem::ParamExpression& e);

VariationalQuantumGate U4(size_t q, const VQCParamSystem::ParamExpression& e, const VariationalParam& v1,
                          const VariationalParam& v2, const VariationalParam& v3);
VariationalQuantumGate U4(size_t q, double x, const VQCParamSystem::ParamExpression& e,
                          const VariationalParam& v1, const VariationalParam& v2);
VariationalQuantumGate U4(size_t q, double x1, double x2, const VQCParamSystem::ParamExpression& e,
                          const VariationalParam& v);
VariationalQuantumGate U4(size_t q, double x1, double x2, double x3,
                          const VQCParamSystem::ParamExpression& e);

VariationalQuantumGate CU(size_t q0, size_t q1, const VQCParamSystem::ParamExpression& e,
                          const VariationalParam& v1, const VariationalParam& v2, const VariationalParam& v3);
VariationalQuantumGate CU(size_t q0, size_t q1, double x, const VQCParamSystem::ParamExpression& e,
                          const VariationalParam& v1, const VariationalParam& v2);
VariationalQuantumGate CU(size_t q0, size_t q1, double x1, double x2,
                          const VQCParamSystem::ParamExpression& e, const VariationalParam& v);
VariationalQuantumGate CU(size_t q0, size_t q1, double x1, double x2, double x3,
                          const VQCParamSystem::ParamExpression& e);

}  // namespace Vantor3
