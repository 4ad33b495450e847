/*
 * Each call to the DAG form of operate appends one PassVisit to a caller-owned vector, copying the
 * pass name, the parameter's layout and routing methods, level, basis, coupling-graph node count
 * and error tables, and the DAG's mapping and gate list, while leaving the DAG untouched; the
 * circuit form throws instead.
 */
#pragma once

// A pass that changes nothing and writes down what it was handed, for tests of what the transpiler
// gives its passes and in which order.

#include <string>
#include <unordered_map>
#include <vector>

#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/TranspilationPass.h"

namespace transpiler_test {

struct PassVisit {
    std::string pass;
    std::string layout_method;
    std::string routing_method;
    int optimization_level = 0;
    std::vector<Vantor3::GateType> basic_gates;
    size_t coupling_nodes = 0;
    std::unordered_map<int, int> mapping;
    // The parameter's three error tables grouped into one value: single-qubit, readout, then
    // two-qubit.
    Vantor3::BackendFidelityProfile profile;
    std::vector<Vantor3::QGate> gates;
};

class RecordingPass : public Vantor3::TranspilationPass {
  public:
    RecordingPass(const std::string& name, std::vector<PassVisit>& visits)
        : TranspilationPass(name, 1), m_visits(visits) {}

    void operate(Vantor3::DAGQCircuit& dag, const Vantor3::TranspilationParameter& param) const override {
        m_visits.push_back({name(), param.layout_method, param.routing_method, param.optimization_level,
                            param.basic_gates, param.coupling_graph.nodes.size(), dag.mapping,
                            {param.single_qubit_errors, param.readout_errors, param.two_qubit_errors},
                            dag.gate_list()});
    }
    Vantor3::DAGQCircuit operate(const Vantor3::QCircuit&, const Vantor3::TranspilationParameter&) const override {
        throw std::logic_error("the transpiler never hands a pass a circuit");
    }

  private:
    // Held by reference, so the caller's vector must outlive the pass; this is how the const
    // operate can still record.
    std::vector<PassVisit>& m_visits;
};

}  // namespace transpiler_test
