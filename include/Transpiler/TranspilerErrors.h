/*
 * Builds the exception objects, and a few plain message strings, reported by the transpiler's
 * circuit DAG, coupling graph, passes, front ends, unrolling and decompositions, grouped by the
 * code they serve. Each function only constructs its value and returns it; nothing is thrown
 * inside, so the call site decides whether to throw. Messages with numbers are filled by
 * fmt::format, each {} taking the next argument in order. The exception type chosen decides which
 * catch clauses see the error: runtime_error, or the logic_error family (invalid_argument,
 * out_of_range, length_error). Every function is inline so the header can be included in many
 * translation units without duplicate definitions.
 */
#pragma once

// The error texts of the transpiler, in one place.

#include <fmt/core.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Vantor3::TranspilerErrors {

// Circuit DAG

inline std::runtime_error too_many_controls() {
    // The limit of five controls lives only in this text; nothing here checks a count.
    return std::runtime_error(
        "DAGQCircuit.from_qprog: too many control qubits for limited mode. control_qubits_size exceeds 5.");
}

inline std::runtime_error gate_without_qubits() {
    return std::runtime_error("DAGQCircuit::build:  Only supports single and double gate");
}

inline std::runtime_error insert_index_out_of_range() {
    return std::runtime_error("DAGQCircuit::insert: index out of range");
}

inline std::runtime_error vertex_not_found() {
    return std::runtime_error("DAGQCircuit::remove_vertexs_need_build: vertex not found.");
}

// The operation name follows the "DAGQCircuit::" prefix, e.g. operation "remove" and id 7 give
// "DAGQCircuit::remove: no node with id 7.". As std::out_of_range it is a logic_error, so a
// handler for std::runtime_error does not catch it.
inline std::out_of_range no_node_with_id(const char* operation, long long id) {
    return std::out_of_range(fmt::format("DAGQCircuit::{}: no node with id {}.", operation, id));
}

inline std::runtime_error block_gate_too_wide() {
    return std::runtime_error("collect_2q_blocks not support more then 2q gate.");
}

// Coupling graph

inline std::invalid_argument bad_coupling_edge(size_t edge_index) {
    // An invalid_argument rather than a runtime_error: the coupling list handed in is malformed,
    // as opposed to a failure found while routing.
    return std::invalid_argument(
        fmt::format("DAG: coupling edge {} must hold two non-negative qubit numbers.", edge_index));
}

// Takes no size to report. Being a std::length_error, it is caught by handlers for
// std::logic_error, not std::runtime_error.
inline std::length_error distance_table_too_large() {
    return std::length_error("cannot create std::vector larger than max_size()");
}

// For example, edge 2 naming qubit 900 with largest 511 reads "DAG: coupling edge 2 names qubit
// 900, above the largest supported qubit number 511.".
inline std::invalid_argument coupling_qubit_too_large(size_t edge_index, int qubit, int largest) {
    return std::invalid_argument(
        fmt::format("DAG: coupling edge {} names qubit {}, above the largest supported qubit number {}.",
                    edge_index, qubit, largest));
}

// Returns a line of text, not an exception, ending in a newline so it can be written to a stream
// as a whole line; type "ring" gives "Unknown topology type: ring" and a line break.
inline std::string unknown_topology_line(const std::string& type) {
    return "Unknown topology type: " + type + "\n";
}

// Layout

inline std::invalid_argument layout_misses_interacting_qubit(int logical) {
    // Reports the logical qubit that takes part in an interaction yet has no entry in the layout.
    return std::invalid_argument(fmt::format(
        "SabrePreLayout.get_extra_edges_used: layout has no place for interacting qubit. logical_qubit={}.",
        logical));
}

// Carries both ends of the bad placement, so the message shows which logical qubit went to which
// physical number.
inline std::invalid_argument layout_off_coupling_graph(int logical, int physical) {
    return std::invalid_argument(
        fmt::format("SabrePreLayout.get_extra_edges_used: layout places a qubit off the coupling graph. "
                    "logical_qubit={}, physical_qubit={}.",
                    logical, physical));
}

// Passes

inline std::runtime_error routing_on_circuit_deprecated() {
    // The adjacent string literals are joined at compile time into one message ending "this
    // function is deprecated".
    return std::runtime_error(
        "RoutingPass::operate(const QCircuit& circuit, const TranspilationParameter& param): this function "
        "is "
        "deprecated");
}

// Optimisation

inline std::runtime_error optimization_level_unsupported() {
    // The accepted levels 0, 1 and 2 appear only in the text; the level that was given is not
    // reported.
    return std::runtime_error("optimization_level only supports 0,1,2");
}

inline std::runtime_error optimization_on_circuit_unimplemented() {
    return std::runtime_error(
        "OptimizationPass::operate(const QCircuit& circuit, const TranspilationParameter& param) is an "
        "unimplemented function");
}

inline std::runtime_error block_gate_off_block_qubits() {
    return std::runtime_error("unitary_synthesis error");
}

// Names the operands generically as A and B and takes no shapes, so the text never shows the sizes
// that differed.
inline std::invalid_argument matrix_shapes_differ() {
    return std::invalid_argument("Matrices A and B must have the same dimensions.");
}

inline std::runtime_error commutation_gate_too_wide() {
    return std::runtime_error("OptimizationPass::check_commutation only supports single and double gate");
}

inline std::runtime_error cancellation_gate_too_wide() {
    return std::runtime_error("commutation_cancel: only support 1q_gate and 2q_gate");
}

// Raised when a node id is looked up in the DAG during the commutation check and is absent.
inline std::runtime_error commutation_node_missing(int node_id) {
    return std::runtime_error(
        fmt::format("OptimizationPass::check_commutation: no node with id {} in the DAG.", node_id));
}

// For example, qubit 9 with max_qubit 7 gives "OptimizationPass::merge_q1_gate: gate on qubit 9
// exceeds the largest qubit index 7.".
inline std::runtime_error merge_qubit_above_limit(size_t qubit, size_t max_qubit) {
    return std::runtime_error(
        fmt::format("OptimizationPass::merge_q1_gate: gate on qubit {} exceeds the largest qubit index {}.",
                    qubit, max_qubit));
}

// Routing

inline std::runtime_error circuit_wider_than_topology(size_t circuit_qubits, size_t path_size) {
    // For example, 6 circuit qubits against a path of 5 gives "circuit_qubits_size=6,
    // topology_path_size=5.".
    return std::runtime_error(fmt::format(
        "RoutingPass: circuit uses more qubits than topology path supports. circuit_qubits_size={}, "
        "topology_path_size={}.",
        circuit_qubits, path_size));
}

inline std::runtime_error unsupported_arity(int gate_index, size_t qubits_num) {
    return std::runtime_error(fmt::format(
        "RoutingPass: unsupported gate arity. gate_index={}, qubits_num={}; supported arity is 1 or 2.",
        gate_index, qubits_num));
}

// The text differs from the forward-pass message only by "in reverse pass", so the message tells
// which direction of routing met the gate.
inline std::runtime_error unsupported_arity_in_reverse(int gate_index, size_t qubits_num) {
    return std::runtime_error(fmt::format(
        "RoutingPass: unsupported gate arity in reverse pass. gate_index={}, qubits_num={}; supported arity "
        "is 1 or 2.",
        gate_index, qubits_num));
}

inline std::runtime_error double_gate_qubits_exceed_topology(size_t double_gate_qubits, size_t path_size) {
    return std::runtime_error(
        fmt::format("RoutingPass: double-gate qubits exceed topology path. double_gate_qubits_size={}, "
                    "topology_path_size={}.",
                    double_gate_qubits, path_size));
}

// Reports the logical qubit left without a place once every physical qubit is taken.
inline std::runtime_error no_free_physical_qubit(size_t logical) {
    return std::runtime_error(
        fmt::format("RoutingPass: no free physical qubit for logical qubit {}.", logical));
}

inline std::runtime_error mapped_off_graph(int logical, int physical) {
    return std::runtime_error(fmt::format(
        "RoutingPass: mapping places a qubit off the coupling graph. logical_qubit={}, physical_qubit={}.",
        logical, physical));
}

// For example, physical 3 holding logical 0 and 2 gives "physical_qubit=3 holds logical qubits 0
// and 2.".
inline std::runtime_error mapping_not_one_to_one(int physical, int first_logical, int second_logical) {
    return std::runtime_error(fmt::format(
        "RoutingPass: mapping is not one-to-one. physical_qubit={} holds logical qubits {} and {}.", physical,
        first_logical, second_logical));
}

inline std::runtime_error qubit_not_mapped(size_t logical) {
    return std::runtime_error(
        fmt::format("RoutingPass: mapping has no place for circuit qubit. logical_qubit={}.", logical));
}

// The physical pair prints without a space, e.g. gate 4 on 1 and 6 gives "gate_index=4,
// physical_qubits=(1,6).".
inline std::runtime_error unreachable_pair(size_t gate_index, int first_physical, int second_physical) {
    return std::runtime_error(fmt::format(
        "RoutingPass: two-qubit gate joins physical qubits without a path between them. gate_index={}, "
        "physical_qubits=({},{}).",
        gate_index, first_physical, second_physical));
}

inline std::runtime_error no_swap_candidate(int physical) {
    return std::runtime_error(
        fmt::format("RoutingPass: no coupling edge at front qubit. physical_qubit={}.", physical));
}

// Front ends and decompose

inline std::runtime_error unsupported_basic_gate(const std::string& name, const std::string& listed) {
    // The gate list arrives already rendered as text and is inserted verbatim after
    // "basic_gates=".
    return std::runtime_error(
        fmt::format("Transpiler: unsupported basic gate '{}'. basic_gates={}.", name, listed));
}

// prog_qubits is a preformatted text of the program's qubits, so the caller chooses how the list
// looks.
inline std::runtime_error init_mapping_size_mismatch(size_t mapping_size, const std::string& prog_qubits) {
    return std::runtime_error(
        fmt::format("Transpiler.transpile: init_mapping size mismatch. init_mapping_size={}, prog_qubits={}.",
                    mapping_size, prog_qubits));
}

// The topology is passed as a preformatted text of its edges and inserted as given.
inline std::runtime_error physical_qubit_not_in_topology(int physical, const std::string& edges) {
    return std::runtime_error(fmt::format(
        "Transpiler.transpile: physical qubit is not in chip topology. physical_qubit={}, topology_edges={}.",
        physical, edges));
}

inline std::runtime_error logical_qubit_not_in_program(int logical, const std::string& prog_qubits) {
    return std::runtime_error(fmt::format(
        "Transpiler.transpile: logical qubit is not in program. logical_qubit={}, prog_qubits={}.", logical,
        prog_qubits));
}

// Names both logical qubits given the same physical one, in the order the caller passes them.
inline std::runtime_error init_mapping_not_one_to_one(int physical, int first_logical, int second_logical) {
    return std::runtime_error(fmt::format(
        "Transpiler.transpile: init_mapping is not one-to-one. physical_qubit={} is given to logical qubits "
        "{} and {}.",
        physical, first_logical, second_logical));
}

// A fixed text covering Kraus operations, branches and loops alike; it does not say which one was
// found.
inline std::runtime_error program_not_transpilable() {
    return std::runtime_error(
        "Transpiler.transpile: the program holds Kraus operations, branches or loops, which the transpiler "
        "cannot carry; transpile their gate sequences on their own.");
}

// For example, a 4x2 matrix gives "decompose: matrix must be square. rows=4, cols=2.".
inline std::runtime_error matrix_not_square(long rows, long cols) {
    return std::runtime_error(fmt::format("decompose: matrix must be square. rows={}, cols={}.", rows, cols));
}

inline std::runtime_error matrix_dimension_not_power_of_two(long rows, long cols) {
    return std::runtime_error(fmt::format(
        "decompose: matrix dimension must be a positive power of 2. rows={}, cols={}.", rows, cols));
}

// qubits_size is the number of qubits supplied and matrix_qubits the count the matrix dimension
// implies, e.g. 8x8 implies 3.
inline std::runtime_error qubit_count_mismatch(size_t qubits_size, size_t matrix_qubits) {
    return std::runtime_error(fmt::format(
        "decompose: qubit count mismatch. qubits_size={}, matrix_qubits={}.", qubits_size, matrix_qubits));
}

// Reports the first qubit found repeated, not all the repeats.
inline std::runtime_error repeated_decompose_qubit(size_t qubit) {
    return std::runtime_error(fmt::format("decompose: qubit {} is listed more than once.", qubit));
}

// Virtual Z

inline std::runtime_error virtual_z_non_native_gate() {
    return std::runtime_error(
        "virtual_z: The prog contains QGate other than X1, RZ, CZ, BARRIER, ECHO and IDLE");
}

// Separate from the previous error: this one concerns operations that are not gates or
// measurements at all, rather than gates of the wrong kind.
inline std::runtime_error virtual_z_non_gate_operation() {
    return std::runtime_error("virtual_z: The input prog contains operations other than QGate and QMeasure");
}

// Chip lowering

inline std::runtime_error rphi_not_case(const std::string& gate_name) {
    // The gate name is inserted as given after "Not case".
    return std::runtime_error(fmt::format("decompose_to_RPhi: Not case {}", gate_name));
}

inline std::runtime_error missing_compensation_pair(size_t first, size_t second) {
    // The pair prints in the order given, so (2, 5) and (5, 2) read differently.
    return std::runtime_error(fmt::format("invaild compensate qubit pair {}, {}", first, second));
}

// Basis translation

inline std::runtime_error controlled_gate_arity() {
    return std::runtime_error(
        "BasicTranslationPass: controlled gate has unsupported arity. supported arity is 1 or 2.");
}

inline std::runtime_error translation_on_circuit_deprecated() {
    // Fixed text; it names the pass but takes no argument.
    return std::runtime_error("DAGQCircuit BasicTranslationPass::operate() has been deprecated");
}

inline std::runtime_error unsupported_operation_node() {
    return std::runtime_error(
        "BasicTranslationPass: unsupported operation node. supported nodes=[QGate,QMeasure].");
}

// For example, qubit 12 with max_qubit 10 gives "qubit=12, max_qubit=10.".
inline std::runtime_error qubit_above_max_qubit(size_t qubit, size_t max_qubit) {
    return std::runtime_error(
        fmt::format("BasicTranslationPass: gate list uses a qubit above max_qubit. qubit={}, max_qubit={}.",
                    qubit, max_qubit));
}

// Unrolling and the multi-controlled syntheses

inline std::runtime_error decompose_error() { return std::runtime_error("Decompose error!!!!!!!!"); }

inline std::runtime_error determinant_not_one() {
    return std::runtime_error("Unitary must have determinant 1.");
}

inline std::runtime_error no_real_diagonal() {
    return std::runtime_error("Matrix must have one real diagonal.");
}

// The same text as a gate's own refusal of a control on its target.
inline std::runtime_error control_error() { return std::runtime_error("Control error!!!!"); }

// n is the count the caller asked for and controls the length of the control list actually passed,
// so the two numbers show which side disagrees.
inline std::runtime_error control_count_mismatch(int n, size_t controls) {
    return std::runtime_error(
        fmt::format("mcsu2_real_diagonal: n={} differs from the number of controls {}.", n, controls));
}

// The gate's name goes in first, e.g. "RY" gives "mcsu2_real_diagonal: RY gate has no angle.".
inline std::runtime_error rotation_without_angle(const std::string& gate) {
    return std::runtime_error(fmt::format("mcsu2_real_diagonal: {} gate has no angle.", gate));
}

inline std::runtime_error not_one_qubit_matrix(const std::string& function, std::ptrdiff_t rows,
                                               std::ptrdiff_t cols) {
    // For example, function "single_unitary_syn" with a 4x4 matrix gives "single_unitary_syn: the
    // gate's matrix must be 2x2, got 4x4.".
    return std::runtime_error(
        fmt::format("{}: the gate's matrix must be 2x2, got {}x{}.", function, rows, cols));
}

// given is the length of the qubit list, which must hold three controls and the target.
inline std::runtime_error c3x_needs_four_qubits(size_t given) {
    return std::runtime_error(
        fmt::format("synth_c3x: needs three controls and a target, got {} qubits.", given));
}

inline std::runtime_error too_few_dirty_ancillas(int k, size_t given) {
    // The borrowed count is computed here as k - 2 in int arithmetic; k = 5 with 2 ancillas gives
    // "synth_mcx_n_dirty_i15: 5 controls borrow 3 ancillas, got 2.".
    return std::runtime_error(
        fmt::format("synth_mcx_n_dirty_i15: {} controls borrow {} ancillas, got {}.", k, k - 2, given));
}

inline std::runtime_error projector_not_unrollable(const std::string& gate, size_t qubits) {
    // The gate name and its qubit count make up the start of the message, e.g.
    // "unroll_quantum_circuit: RESET on 1 qubits is a projector, ...".
    return std::runtime_error(fmt::format(
        "unroll_quantum_circuit: {} on {} qubits is a projector, not a unitary gate; it cannot be unrolled.",
        gate, qubits));
}

// Equivalence library and translation rules

inline std::runtime_error gate_without_rules(const std::string& gate_name, size_t basis_types) {
    // Reports the gate and how many basis types were offered, not which types.
    return std::runtime_error(fmt::format(
        "EquivalenceLibrary: gate cannot be converted to target basic gates. gate={}, target_gates_size={}.",
        gate_name, basis_types));
}

inline std::runtime_error source_not_convertible(const std::string& gate_name, size_t basis_length) {
    return std::runtime_error(
        fmt::format("EquivalenceLibrary: cannot convert source gate to target basic gates. "
                    "source_gate={}, target_gates_size={}.",
                    gate_name, basis_length));
}

// Fixed text: the wrong oracle width is not reported.
inline std::runtime_error oracle_rule_too_wide() {
    return std::runtime_error("translate_oracle_to_cx_u4 only support two qubits oracle");
}

// Decompositions

inline std::runtime_error matrix_dim_not_power_of_two() {
    return std::runtime_error("matrix dim need 2**qnum");
}

inline std::runtime_error matrix_dim_not_matching_qubits() {
    return std::runtime_error("matrix dim not matching qubits size");
}

inline std::runtime_error repeated_decomposition_qubits() {
    // Fixed text: which qubits repeat is not reported.
    return std::runtime_error("input repeated qubits, need check");
}

inline std::runtime_error isometry_columns_not_orthonormal() {
    return std::runtime_error("isometry_decomposition: the columns are not orthonormal");
}

// The escaped quotes are part of the message, so what() returns "type error!" with the quote marks
// included.
inline std::runtime_error isometry_type_error() { return std::runtime_error("\"type error!\""); }

inline std::runtime_error unknown_shannon_method() { return std::runtime_error("supports qsd or csd"); }

inline std::runtime_error not_a_unitary_matrix() { return std::runtime_error("is not a unitary matrix"); }

inline std::runtime_error um_vec_not_two() { return std::runtime_error("um_vec size != 2 "); }

// invalid_argument, like the next factory, since the target given has the wrong shape rather than
// a failure during computation.
inline std::invalid_argument basis_target_not_4x4() {
    return std::invalid_argument("Expected a 4x4 matrix for target.");
}

inline std::invalid_argument basis_target_not_two_qubits() {
    return std::invalid_argument("Expected two qubits for target.");
}

// The 0.1 threshold appears only in the text.
inline std::runtime_error product_gate_det_r_small() {
    return std::runtime_error("decompose_two_qubit_product_gate: unable to decompose: detR < 0.1");
}

// The 0.9 threshold appears only in the text, differing from the 0.1 of the detR message.
inline std::runtime_error product_gate_det_l_small() {
    return std::runtime_error("decompose_two_qubit_product_gate: unable to decompose: detL < 0.9");
}

inline std::runtime_error eigen_decomposition_failed() {
    return std::runtime_error("Eigen decomposition failed!");
}

inline std::runtime_error simultaneous_diagonalisation_failed() {
    return std::runtime_error("TwoQubitWeylDecomposition: simultaneous diagonalisation failed");
}

// Unlike the other Weyl failure above, this is an invalid_argument: the input had the wrong shape.
inline std::invalid_argument weyl_needs_4x4() {
    return std::invalid_argument("TwoQubitWeylDecomposition: expected a 4x4 matrix");
}

inline std::runtime_error diagonal_size_not_power_of_two() {
    return std::runtime_error("diag size must be 2^k");
}

inline std::runtime_error diagonal_repeated_qubit() {
    return std::runtime_error("diagonal_decomposition: repeated qubit");
}

inline std::runtime_error need_power_of_two() { return std::runtime_error("need power of 2"); }

inline std::runtime_error controls_size_not_matching() {
    return std::runtime_error("not correspond  ctrl qubits size");
}

// Counts are long long, e.g. 9 columns of an 8-row isometry gives "isometry_decomposition: 9
// columns exceed 8 rows".
inline std::runtime_error isometry_too_many_columns(long long columns, long long rows) {
    return std::runtime_error(
        fmt::format("isometry_decomposition: {} columns exceed {} rows", columns, rows));
}

// Only the limit is reported, not the number of qubits that was asked for.
inline std::runtime_error isometry_too_many_qubits(size_t max_qubits) {
    return std::runtime_error(fmt::format("isometry_decomposition: at most {} qubits are supported", max_qubits));
}

// The limit comes first and the given count second, matching the order of the arguments.
inline std::runtime_error linear_depth_too_many_qubits(size_t max_qubits, size_t qubits) {
    return std::runtime_error(fmt::format(
        "LinearDepthDecomposition: at most {} qubits are supported, got {}", max_qubits, qubits));
}

inline std::runtime_error product_gate_deviation_too_large() {
    return std::runtime_error("decompose_two_qubit_product_gate: decomposition failed: deviation too large");
}

// The texts below are printed to standard error before they are thrown.
inline std::string unknown_decomposition_mode() { return "QSDecomposition DecompositionMode error."; }

// Like the other functions of this group, returns a string rather than an exception object.
inline std::string demultiplexing_not_correct() { return "Demultiplexing of unitary not correct!"; }

inline std::string cosine_sine_failed() { return "csd fail!"; }

inline std::string diagonal_entry_not_unit() { return "val error"; }

inline std::string uc_gate_not_unitary() { return "uc_circuit not valid matrix!"; }

// For example, 8 entries with 2 qubits and 3 needed gives "diagonal_decomposition: 8 entries need
// 3 qubits, got 2".
inline std::runtime_error diagonal_too_few_qubits(size_t entries, int needed, size_t given) {
    return std::runtime_error(
        fmt::format("diagonal_decomposition: {} entries need {} qubits, got {}", entries, needed, given));
}

// Multiplexers; operation: the decomposition refusing, e.g. "uc_decomposition".

inline std::runtime_error multiplexer_too_many_controls(const char* operation, size_t max_controls,
                                                        size_t controls) {
    // For example, "uc_decomposition" with a limit of 10 and 12 controls gives "uc_decomposition:
    // at most 10 controls are supported, got 12".
    return std::runtime_error(
        fmt::format("{}: at most {} controls are supported, got {}", operation, max_controls, controls));
}

inline std::runtime_error multiplexer_entry_count(const char* operation, size_t controls, size_t entries) {
    // The needed entry count is computed here as 2 to the power of controls by shifting a size_t
    // one; 3 controls and 5 entries give "...: 3 controls need 8 entries, got 5".
    return std::runtime_error(fmt::format("{}: {} controls need {} entries, got {}", operation, controls,
                                          size_t{1} << controls, entries));
}

// Only the operation is named; the repeated qubit is not reported.
inline std::runtime_error multiplexer_repeated_control(const char* operation) {
    return std::runtime_error(fmt::format("{}: repeated control qubit", operation));
}

// Reports the target that also appears in the control list.
inline std::runtime_error multiplexer_target_among_controls(const char* operation, size_t target) {
    return std::runtime_error(fmt::format("{}: target {} is among the controls", operation, target));
}

}  // namespace Vantor3::TranspilerErrors
