#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QProgOperation.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumRegister.h"

namespace Vantor3 {

// One layer of a circuit's gate layering, as indices into `QCircuit::gate_operations(false)`.
struct LayerOfGates {
    LayerOfGates(std::vector<size_t> single, std::vector<size_t> double_)
        : single_qubit_gates(std::move(single)), double_qubit_gates(std::move(double_)) {}

    std::vector<size_t> single_qubit_gates;
    std::vector<size_t> double_qubit_gates;
};

// An ordered list of gates and nested circuits with two kinds of marks laid over it:
// - dagger runs: consecutive stretches from the start, (length, daggered); the stored order already is
//   the daggered order, so applying a run daggers its operations without reordering anything;
// - control marks: (position, controls) controls every operation below `position`; positions increase
//   and each mark's controls include those of every later mark, so operation i is controlled by the
//   first mark whose position exceeds i.
// What a circuit means is its flat gate list, `gate_operations`, which applies both kinds of marks.
// Const queries refresh the qubit cache in place: use one circuit from one thread at a time.
class QCircuit {
  public:
    using DaggerRun = std::pair<size_t, bool>;
    using ControlMark = std::pair<size_t, std::vector<size_t>>;

    QCircuit();
    explicit QCircuit(size_t qubit_count);

    QCircuit& operator<<(QGate gate);
    QCircuit& operator<<(QCircuit circuit);

    const std::string& name() const { return m_name; }
    const std::vector<QCircuitOperation>& operations() const { return m_operations; }
    const std::vector<DaggerRun>& dagger_marks() const { return m_dagger_marks; }
    const std::vector<ControlMark>& control_marks() const { return m_control_marks; }
    size_t daggered_count() const { return m_daggered_count; }
    // The register with its qubit cache refreshed.
    const QuantumRegister& quantum_register() const;

    // The circuit's control qubits followed by the qubits its operations touch (first use first).
    std::vector<size_t> qubits() const;
    std::vector<size_t> target_qubits() const;
    // The controls of the first control mark: every control qubit added to the circuit.
    std::vector<size_t> control_qubits() const;
    // Per gate of `gate_operations(false)`: its one qubit, or its two (target then control when it
    // has a control). Gates of other sizes are refused.
    std::vector<std::vector<size_t>> get_qubits_of_gates() const;

    QCircuit& dagger_in_place();
    QCircuit dagger_temp() const;
    QCircuit dagger() const;
    // Does the same as `dagger_in_place`; the flag is not read.
    QCircuit& set_dagger(bool);
    bool is_dagger(const size_t& position) const;

    // Controls every operation present by the given qubits. A qubit the circuit already uses (as a
    // control too) is refused and the circuit is left unchanged.
    void control_in_place(const std::vector<size_t>& qubits);
    QCircuit& add_control_in_place(const std::vector<size_t>& qubits);
    QCircuit control(const std::vector<size_t>& qubits) const;
    QCircuit control(size_t qubit) const;
    void clear_control();
    // Removes every operation and mark and empties the register; the name stays.
    void clear();

    std::vector<QGate> gate_operations(bool only_two_qubit) const;
    // Stored gates of exactly two qubits, nested circuits included, marks not applied.
    int num_2q_gate() const;
    std::unordered_map<std::string, int> count_ops(bool only_two_qubit) const;
    size_t depth(bool only_two_qubit) const;
    std::vector<std::vector<size_t>> layers_of_gate() const;
    std::vector<LayerOfGates> layer_of_gate_with_single_double_gates_seperated() const;
    std::vector<std::vector<QProgOperation>> layers_of_operation(std::map<std::string, int> options) const;

    // Qubits with an entry take its value. Refused, before anything changes: two entries onto one value,
    // and an entry that would give one gate (as the marks make it) the same qubit twice.
    QCircuit& remap(const std::map<size_t, size_t>& qubit_map);
    // The k-th smallest qubit in use becomes entry k.
    QCircuit& remap(const std::vector<int>& new_qubits);
    QCircuit& remap(std::initializer_list<int> new_qubits);

    // Replaces the circuit by its gate-fused form: a new circuit, with a new name and no marks.
    void fusion();

    // The circuit's unitary over the qubits 0 .. the highest of `qubits()`, entry (r, c) = <r|U|c> with
    // qubit q on bit q of an index; computed by simulating the circuit once per basis state.
    Eigen::MatrixXcd matrix() const;

    // The circuit as TamrelIR statements: each run of operations with the same dagger flag and controls
    // becomes one CONTROL / DAGGER block, a daggered run written in the order before its dagger, so that
    // reading the text back gives the same gates.
    std::string ir_str(size_t& max_qubit, unsigned int precision) const;
    // "QINIT n", "CREG 1", then the body.
    std::string tamrelir(unsigned int precision) const;

  private:
    friend class OCircuitFusion;
    friend class OperationHandler;

    void update_qubits_cache() const;
    void invalidate_qubits_cache() const { m_qreg.qubits_cached = false; }
    void reset_register();
    // The controls covering operation i: those of the first mark whose position exceeds i.
    const std::vector<size_t>* covering_controls(size_t position) const;
    // Opens a mark at the current operation count unless the last mark stands there, then adds the
    // qubits to every mark.
    void append_controls(const std::vector<size_t>& qubits);
    // Adds the controls the circuit does not carry yet to all its operations, without the check of
    // `control_in_place`: the caller has checked them against an enclosing circuit.
    void add_missing_controls(const std::vector<size_t>& qubits);
    // A copy of the operation list with this circuit's own marks applied to each element.
    std::vector<QCircuitOperation> operations_with_marks() const;
    // Before a reversal: moves the controls of marks that cover only part of the list into the
    // operations themselves, so each operation keeps exactly its controls.
    void settle_partial_control_marks();

    std::vector<DaggerRun> m_dagger_marks;
    mutable QuantumRegister m_qreg;
    std::string m_name;
    std::vector<ControlMark> m_control_marks;
    std::vector<QCircuitOperation> m_operations;
    size_t m_daggered_count = 0;
};

}  // namespace Vantor3
