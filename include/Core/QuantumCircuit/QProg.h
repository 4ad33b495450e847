#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/ClassicalRegister.h"
#include "Core/QuantumCircuit/Karus.h"
#include "Core/QuantumCircuit/QCircuit.h"
#include "Core/QuantumCircuit/QProgNode.h"
#include "Core/QuantumCircuit/QProgOperation.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Core/QuantumCircuit/QuantumRegister.h"

namespace Vantor3 {

struct ChipBackend;

// The kind of a program. QIF and QWHILE make branch and loop programs; QELSE, QELSEIF and QENDIF
// are markers in expanded operation lists.
enum class QProgType : int {
    QIF = 0,
    QWHILE = 1,
    QPROG = 3,
    QELSE = 4,
    QELSEIF = 5,
    QENDIF = 6,
};

// A program: an ordered list of gates, circuits, Kraus operations, measurements and nested programs,
// with cached lists of the qubits and classical bits they touch.
// - A branch program (QIF) holds one body program per condition: condition i selects element i, and
//   an unconditional condition is the else branch.
// - A loop program (QWHILE) runs its first element, a body program, while its condition holds.
// Programs are values: copies are deep and keep the name. Const queries refresh the caches in place,
// so one program is used by one thread at a time.
class QProg {
  public:
    QProg();
    // A program whose register starts with the qubits 0 .. qubit_count-1.
    explicit QProg(size_t qubit_count);
    // A program holding the circuit as its one element.
    explicit QProg(const QCircuit& circuit);

    // A program read from TamrelIR text, or from the file that `text` names when `is_file` is set.
    QProg(std::string text, bool is_file);

    QProg(const QProg&);
    QProg(QProg&&) noexcept;
    QProg& operator=(const QProg&);
    QProg& operator=(QProg&&) noexcept;
    ~QProg();

    QProg& operator<<(const QGate& gate);
    QProg& operator<<(const QCircuit& circuit);
    QProg& operator<<(const Karus& karus);
    QProg& operator<<(const QMeasure& measure);
    // Appending a program with its control-flow flag set sets this program's flag.
    QProg& operator<<(const QProg& prog);

    const std::string& name() const { return m_name; }
    QProgType prog_type() const { return m_prog_type; }
    // The stored operation list, nothing expanded.
    const std::vector<QProgOperation>& operation_list() const { return m_operations; }
    const std::optional<CBitConditionExpression>& while_condition() const { return m_while_condition; }
    bool control_flow() const { return m_control_flow; }

    // For builders of branch and loop programs.
    void set_prog_type(QProgType type) { m_prog_type = type; }
    // Makes this program carry branch data with no branch yet.
    void init_branch_data();
    void set_while_condition(CBitConditionExpression condition) { m_while_condition = std::move(condition); }
    void set_control_flow(bool control_flow) { m_control_flow = control_flow; }
    // Empties the program for a rewrite that refills it in place: it becomes a plain program without
    // operations, conditions or control flow, whose qubit and classical-bit registers start over. The
    // name and `total_duration` stay, so a caller that keys on the program still finds it.
    void clear_operations();

    // Qubits in order of first use, after those the register started with.
    std::vector<size_t> qubits() const;
    // One more than the largest qubit seen, or the register's starting size when that is larger.
    size_t qubits_num() const;
    // Classical bits of the measurements here and in nested programs, in order of first use.
    std::vector<size_t> cbits() const;
    size_t cbits_num() const;
    // The next three look at this program's own measurements only.
    std::vector<size_t> measure_qubits() const;
    std::vector<size_t> measure_cbits() const;
    std::vector<QProgOperation> get_measure_nodes() const;
    void update_qubits_cache() const;
    void update_cbits_cache() const;

    // A branch (QIF, QELSEIF: one branch with the condition and an empty body), loop (QWHILE: the
    // condition) or marker (QELSE, QENDIF, 7) program whose qubits start as the given ones.
    static QProg get_prog(QProgType type, const std::vector<size_t>& qubits,
                          CBitConditionExpression condition);
    // Adds a branch to a branch program; a condition on the same bits as an earlier one is refused.
    void add_condition_branch(CBitConditionExpression condition, const QProg& branch);
    // Marks the end of adding branches. Adding more afterwards still works and still refuses repeats.
    void finished_branch();
    const std::vector<CBitConditionExpression>& branch_exps() const;

    // The list with circuits replaced by their gates and plain sub-programs by their own operations;
    // branch and loop programs stay whole. A program that is not plain gives its list unchanged.
    std::vector<QProgOperation> operations() const;
    // As `operations`, but branch and loop programs are flattened, whatever this program's kind.
    std::vector<QProgOperation> flatten_operations() const;
    // A plain program: a new program of `flatten_operations()`. Otherwise a copy whose elements, all
    // programs, are flattened.
    QProg flatten() const;
    // Every gate from every depth in order, branch and loop bodies included; with the flag, only
    // gates of exactly two qubits.
    std::vector<QGate> gate_operations(bool only_two_qubit) const;
    size_t depth(bool only_two_qubit) const;
    std::unordered_map<std::string, int> count_ops(bool only_two_qubit) const;
    // A new circuit of every gate of `gate_operations(false)`; measurements and Kraus operations are
    // left out.
    QCircuit to_circuit() const;
    std::vector<std::vector<QProgOperation>> layers_of_operation(std::map<std::string, int> options) const;

    // Each remap flattens the program first (a plain program gets a new name) and renumbers qubits
    // and classical bits everywhere, conditions of branch and loop programs included. A refused remap
    // leaves the program as it was.
    QProg& remap(std::map<size_t, size_t> qubit_map, std::map<size_t, size_t> cbit_map);
    // The k-th smallest qubit (bit) in use becomes entry k of the new list.
    QProg& remap(const std::vector<int>& new_qubits, const std::vector<int>& new_cbits);
    QProg& remap(std::initializer_list<int> new_qubits, std::initializer_list<int> new_cbits);

    // Replaces the program by its gate-fused form, which holds gates only.
    void fusion();

    // A new program for simulation: the gates (nested ones included) grouped into blocks of at most n
    // qubits, each block replaced by one gate carrying its unitary (U4 for one qubit, ORACLE over the
    // ascending qubits otherwise), the blocks in an order that keeps the order of the gates on every
    // qubit; then copies of this program's own measurements. Barriers and waits are left out; every
    // other gate must act on one or two qubits. n must be at least 2.
    QProg collect_nq_blocks(int n) const;
    // The gate carrying the unitary of the gates, applied in order, over the qubits, which are sorted in
    // place. Bit j of the unitary's index is the value of the j-th smallest qubit.
    static QGate generate_operation_oracle(std::vector<QGate>& gates, std::vector<size_t>& qubits);
    // Applies the gates, in order, to a state of 2^qubits.size() amplitudes in which qubit q is bit
    // index[q]. Every gate must act on one or two of the indexed qubits.
    static void get_circuit_state(std::vector<std::complex<double>>& state, const std::vector<QGate>& gates,
                                  const std::vector<size_t>& qubits, std::unordered_map<int, int>& index);

    // The program as TamrelIR statements, and with its QINIT and CREG header.
    std::string ir_str(size_t& max_qubit, size_t& max_cbit, unsigned int precision) const;
    std::string tamrelir(unsigned int precision) const;

    // The program as one hardware instruction stream (JSON) for the chip: gates laid out in layers as soon
    // as their qubits are free, each layer lasting as long as its slowest gate, every entry stamped with its
    // layer's start time, and a closing "Measure" entry listing the measured qubits by classical bit from
    // the highest down. `qubit_offset` is added to every qubit written. `use_two_qubit_groups` lets two-qubit
    // gates share a layer only within one of the chip's pair groups. `compensate` first appends the chip's
    // compensation rotations after every CZ and folds X1 and RZ gates into RPHI rotations; without it the
    // program must hold only RPHI, CZ, MS, ECHO, IDLE, BARRIER and measurements. Sets `total_duration` to
    // the stream's length; a refused program leaves it as it was. Implemented by the transpiler.
    std::string to_instruction(const ChipBackend& backend, int qubit_offset, bool use_two_qubit_groups,
                               bool compensate);

    // Converters from the reader's nodes: each node is appended in order, branch and loop nodes as
    // branch and loop programs. The gates, measurements and circuits are moved out of `nodes`.
    void from_qprog_nodes(std::vector<QProgNodeVariant>& nodes);
    QProg from_qprog_qifnode(std::shared_ptr<QIFNode> node);
    QProg from_qprog_qwhilenode(std::shared_ptr<QWhileNode> node);

    // The length of the instruction stream last written from this program, in the chip's time unit.
    std::int64_t total_duration = 0;

  private:
    friend class OperationHandler;
    friend class OCircuitFusion;

    struct BranchData {
        std::vector<CBitConditionExpression> conditions;
    };

    QProg& append(QProgOperation element);
    void invalidate_caches() const;
    void reset_quantum_register();
    // After a remap of the operation list: the conditions and caches follow the same renumbering.
    void remap_own_state(const std::function<size_t(size_t)>& new_qubit,
                         const std::function<size_t(size_t)>& new_cbit);

    mutable QuantumRegister m_quantum_register;
    mutable ClassicalRegister m_classical_register;
    std::vector<QProgOperation> m_operations;
    std::string m_name;
    QProgType m_prog_type = QProgType::QPROG;
    std::optional<BranchData> m_branch_data;
    std::optional<CBitConditionExpression> m_while_condition;
    bool m_control_flow = false;
};

}  // namespace Vantor3
