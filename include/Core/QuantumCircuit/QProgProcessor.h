#pragma once

#include <cstddef>
#include <vector>

#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QProgOperation.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"

namespace Vantor3 {

// Where a walk stands: the dagger and controls that the enclosing circuits lay on the operation being
// visited, and the bookkeeping of the optimize-measure pre-pass.
struct TraversalInfo {
    bool dagger = false;
    // Controls of the enclosing circuits, outermost first.
    std::vector<size_t> control_stack;
    // Set while no gate acts on a qubit after its measurement: a machine may then evolve once and draw
    // every shot from the final state.
    bool optimize_measure = false;
    // Entry i: the qubit whose value classical bit measured_cbits[i] finally receives.
    std::vector<size_t> measured_qubits;
    std::vector<size_t> measured_cbits;
};

// Walks a program: resolves nested circuits (their dagger runs and control marks), sub-programs,
// branches on classical bits and loops, and hands every gate, Kraus operation and measurement to a
// subclass with the enclosing dagger and controls in `traversal()`.
//
// A circuit means its flat gate list (QCircuit::gate_operations): its stored order is already the
// daggered order, so it is walked forwards and reversed only under a daggered enclosing circuit; each
// operation takes the enclosing dagger XOR its own dagger run, and the controls of the marks covering it.
//
// Walkers live by value and are never destroyed through a base pointer.
class QProgProcessor {
  public:
    // Loop bodies run at most this many times in one visit of a loop.
    static constexpr size_t max_loop_times = 10000;

    virtual void process_gate(const QGate& gate);
    virtual void process_karus(const Karus& karus);
    virtual void process_measure(const QMeasure& measure);
    virtual void process_circuit(const QCircuit& circuit);
    // One value per requested classical bit, in request order.
    virtual std::vector<bool> get_cbit_vals(std::vector<size_t>& cbits);

    void process_operations(const std::vector<QProgOperation>& operations, bool reverse);
    // Branch programs run at most one branch, loop programs their loop, any other program its list.
    void process_program(const QProg& prog);
    void process_qif_prog(const QProg& prog);
    void process_qwhile_prog(const QProg& prog);

    // The pre-pass clears the optimize-measure flag on a gate acting on an already measured qubit, on a
    // Kraus operation, on a measurement with a read-out error and on a branch or loop program, whose
    // outcomes need a walk per shot; it records which qubit each classical bit receives. It stops
    // looking once the flag is clear.
    void pre_process_program(const QProg& prog);
    void pre_process_circuit(const QCircuit& circuit);
    void pre_process_gate(const QGate& gate);
    void pre_process_measure(const QMeasure& measure);

    bool is_optimize_measure() const { return m_traversal.optimize_measure; }
    void set_optimize_status(bool optimize) { m_traversal.optimize_measure = optimize; }

    // The state a run starts from: no dagger, no controls, the flag set, nothing recorded.
    void reset_traversal();
    const TraversalInfo& traversal() const { return m_traversal; }

  protected:
    QProgProcessor() = default;
    QProgProcessor(const QProgProcessor&) = default;
    QProgProcessor& operator=(const QProgProcessor&) = default;
    ~QProgProcessor() = default;

    TraversalInfo m_traversal;

  private:
    void process_operation(const QProgOperation& operation);
    void pre_process_operation(const QProgOperation& operation);
    // Visits the operations of a circuit with the dagger and controls each of them receives.
    template <typename Visit>
    void walk_circuit(const QCircuit& circuit, bool reverse, Visit&& visit);
};

}  // namespace Vantor3
