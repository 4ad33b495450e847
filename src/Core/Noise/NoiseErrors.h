/*
 * Gathers the message texts the noise layer throws, as inline constants and two builders, so every
 * unit that includes the header shares one definition of each.
 */
#pragma once

#include <string>

// The texts of the errors the noise layer throws, in one place.
namespace Vantor3::noise_errors {

// Names 1 when upper is exactly 1.0 and 4/3 for any other upper; check_probability in the
// factories passes only those two values.
inline std::string probability_range(const char* factory, double upper) {
    return std::string(factory) + ": the probability must lie in [0, " + (upper == 1.0 ? "1" : "4/3") + "].";
}
// Used by square_side when a flat matrix's size is not a perfect square; operation names the
// caller, the Kraus product or the Kraus tensor.
inline std::string flat_matrix_not_square(const char* operation) {
    return std::string(operation) + ": a flat matrix must have d * d entries";
}

// get_decoherence_karus_matrices throws these in the order it tests: T1, T2, the sign of t, the
// finiteness of t, and last T2 <= 2 T1.
inline constexpr const char* t1_not_positive = "T1 must be positive.";
inline constexpr const char* t2_not_positive = "T2 must be positive.";
inline constexpr const char* time_negative = "time_param must be non-negative.";
inline constexpr const char* time_not_finite = "t must be a finite number.";
inline constexpr const char* t2_above_twice_t1 = "T2 must be less than or equal to 2 * T1.";
inline constexpr const char* probabilities_not_normalised = "The sum of probabilities is not equal to 1";
// Thrown by get_karus_error_qubit_num for an empty set; kraus_matrix_shape below is thrown when
// its matrices differ in size.
inline constexpr const char* kraus_empty = "karus matrices is empty";
inline constexpr const char* kraus_entry_not_finite = "karus matrices entries must be finite numbers";
inline constexpr const char* kraus_all_zero = "karus matrices are all zero, so no branch can ever be drawn";
inline constexpr const char* error_weight_not_finite = "quantum error weights must be finite numbers";
inline constexpr const char* error_weights_not_a_draw =
    "quantum error weights must be non-negative, with a positive sum";
inline constexpr const char* kraus_matrix_shape = "matrices param error";
// Thrown by get_tensor_probs when the two normalised lists differ in length.
inline constexpr const char* probabilities_size = "probs size error";
// Thrown by the flat product when its two factors differ in size; kraus_size is thrown when
// get_tensor_matrices meets a matrix that does not have four entries.
inline constexpr const char* kraus_product_sizes = "Kraus matrix product: the matrices differ in size";
inline constexpr const char* kraus_size = "karus matrices size error";
inline constexpr const char* error_ops_empty = "quantum error ops is empty.";
inline constexpr const char* error_ops_letters = "quantum error ops in [X, Y, Z, I]";
inline constexpr const char* kraus_and_qubits = "karus matrices and qubits error.";
inline constexpr const char* error_ops_and_qubits = "error_ops and qubits error.";
inline constexpr const char* single_gate_error_qubits = "single gate quantum error qubits != 1.";
inline constexpr const char* compose_qubit_num = "compose qubit num error";
inline constexpr const char* expand_qubit_num = "expand qubit num error";
inline constexpr const char* tensor_qubit_num = "tensor qubit num error";
inline constexpr const char* tensor_error_type = "tensor error_type error";
// model_qubit_out_of_range is thrown for a qubit index above INT_MAX; model_too_few_qubits is
// thrown when a look-up gets fewer qubits than it reads.
inline constexpr const char* model_qubit_out_of_range = "noise model qubit index out of range";
inline constexpr const char* model_too_few_qubits = "noise model look-up: too few qubits for the gate type";
inline constexpr const char* double_gate_qubits = "double gate error at least 2 qubits.";
inline constexpr const char* add_error_gate_type = "add_quantum_error gate type error.";
inline constexpr const char* read_out_arguments = "add_read_out_error arg error.";
inline constexpr const char* single_read_out_arguments = "single qubit read out arg error.";
// Thrown by add_read_out_error for keys below -1.
inline constexpr const char* read_out_qubit_negative =
    "add_read_out_error: the qubit must be non-negative, or -1 for every qubit.";
inline constexpr const char* set_qubits = "set qubits error";
inline constexpr const char* update_error_tuple = "update quantum error tuple error";
// Thrown by get_quantum_error when no entry matches the gate type and qubits.
inline constexpr const char* get_quantum_error = "get_quantum_error";

}  // namespace Vantor3::noise_errors
