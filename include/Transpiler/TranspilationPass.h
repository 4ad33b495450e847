#pragma once

#include <string>

#include "Core/QuantumCircuit/QCircuit.h"
#include "Transpiler/DAGQCircuit.h"
#include "Transpiler/TranspilationParameter.h"

namespace Vantor3 {

// One step of the transpiler: rewrites a circuit DAG in place, reading the shared parameters.
class TranspilationPass {
  public:
    // The number is kept for the pass's owner; no operation reads it.
    TranspilationPass(const std::string& name, int number) : m_name(name), m_number(number) {}
    virtual ~TranspilationPass() = default;

    virtual void operate(DAGQCircuit& dag, const TranspilationParameter& param) const = 0;
    virtual DAGQCircuit operate(const QCircuit& circuit, const TranspilationParameter& param) const = 0;

    const std::string& name() const { return m_name; }
    int number() const { return m_number; }

  protected:
    TranspilationPass(const TranspilationPass&) = default;
    TranspilationPass& operator=(const TranspilationPass&) = default;

  private:
    std::string m_name;
    int m_number;
};

}  // namespace Vantor3
