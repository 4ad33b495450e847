/*
 * Keeps the exception texts of the MPS code as named constants, so each throw site and anything
 * that compares messages use the same spelling.
 */
#pragma once

// Every message the MPS backend throws, in one place.
namespace Vantor3::mps_errors {

// Two blanks: the split of one two-site tensor.
inline constexpr const char* decompose_svd = "svd  error";
// One blank: the split of an amplitude matrix into a chain.
inline constexpr const char* split_svd = "svd error";
// Thrown by init_state for a qubit count of zero, an amplitude count other than 2^n, or a norm
// that is not finite or not within 1e-6 of 1.
inline constexpr const char* state = "state error";
inline constexpr const char* illegal_pauli = "illegal gate for contract_with_self";
// Thrown by contract_2_dimensions when the shapes cannot multiply or the two tensors hold
// different numbers of matrices.
inline constexpr const char* left_columns = "left_columns != right_rows";
inline constexpr const char* left_size = "left_size != right_size";
inline constexpr const char* expectation_qubits = "expectation_value param error";
inline constexpr const char* insert = "insert error";
inline constexpr const char* bit_string_size = "pmeasure_bin_index str size error";
inline constexpr const char* bit_string_character = "pmeasure_bin_index str error";

// Thrown when scratch does not start as the identity permutation of the sites.
inline constexpr const char* scratch_order =
    "QStateMPS: move_qubits_to_right_end needs scratch to hold 0, 1, ..., n - 1";
inline constexpr const char* sites_cover =
    "QStateMPS: the sites must cover first..last once, one Pauli or filler each";
// Thrown by check_ready when the chain sizes disagree with the qubit count, including before any
// chain is built.
inline constexpr const char* not_ready =
    "QStateMPS: the chain is not initialised for its qubit count; call init_state() first";
inline constexpr const char* qubit_out_of_range = "QStateMPS: a qubit index is not below the qubit count";
inline constexpr const char* repeated_qubit = "QStateMPS: a qubit is listed twice in one operation";
inline constexpr const char* empty_qubits = "QStateMPS: the operation needs at least one qubit";
// Also thrown by convert_qstate_to_mps_form when first is past last.
inline constexpr const char* site_out_of_range = "QStateMPS: a site index is not below the qubit count";
inline constexpr const char* same_sites = "QStateMPS: a swap needs two different sites";
inline constexpr const char* matrix_size =
    "QStateMPS: the matrix side is not 2^k for the k qubits it acts on";
inline constexpr const char* too_many_qubits =
    "QStateMPS: a gate with its controls spans more than 12 qubits, too many for one dense matrix";
inline constexpr const char* dense_readout_size =
    "QStateMPS: the dense read-out would hold more than 2^32 entries";
inline constexpr const char* pauli_qubits = "QStateMPS: expectation_value_pauli takes exactly one qubit";

}  // namespace Vantor3::mps_errors
