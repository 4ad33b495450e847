#pragma once

// The error texts of the instruction-stream reader and writer, in one place.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vantor3::InstructionStreamErrors {

// Reader: the document and its shape.

inline std::runtime_error not_a_json_array() {
    return std::runtime_error("instruction_to_qprog: input must be a valid JSON array");
}

inline std::runtime_error stream_not_an_instruction_array(size_t stream_index) {
    return std::runtime_error(
        fmt::format("instruction_to_qprog: stream at index {} must be an instruction array", stream_index));
}

inline std::runtime_error not_exactly_one_stream() {
    return std::runtime_error(
        "instruction_to_qprog: input contains multiple instruction streams; use instructions_to_qprogs");
}

// Reader: one entry. The entry texts go inside `invalid_entry`.

inline std::runtime_error invalid_entry(size_t sequence, const std::string& name,
                                        const std::string& message) {
    if (name.empty()) {
        return std::runtime_error(
            fmt::format("instruction_to_qprog: invalid instruction at index {}: {}", sequence, message));
    }
    return std::runtime_error(fmt::format(
        "instruction_to_qprog: invalid instruction at index {} for gate {}: {}", sequence, name, message));
}

inline const char* const entry_not_single_key = "entry must be a single-key object";
inline const char* const payload_not_array = "payload must be an array";
inline const char* const rphi_payload = "RPhi payload must be [qubit, theta_deg, phi_deg, time]";
inline const char* const two_qubit_payload = "two-qubit payload must be [qubit0, qubit1, time]";
inline const char* const echo_payload = "ECHO payload must be [qubit, param, time]";
inline const char* const idle_payload = "IDLE payload must be [qubit, duration, time]";
inline const char* const idle_negative = "IDLE duration must be non-negative";
inline const char* const idle_out_of_range = "IDLE duration out of range";
inline const char* const measure_payload =
    "Measure payload must be [[qubits...], time] or [qubit, cbit, time]";
inline const char* const unknown_gate = "unknown gate. supported=[RPhi,CZ,MS,ECHO,IDLE,Measure]";
inline const char* const qubit_not_integer = "qubit index must be an integer";
inline const char* const timestamp_not_integer = "timestamp must be an integer";

inline std::string qubit_negative(std::int64_t raw_qubit, int qubit_offset) {
    return fmt::format("normalized qubit index is negative. raw_qubit={}, qubit_offset={}", raw_qubit,
                       qubit_offset);
}

inline std::string qubit_too_large(std::int64_t raw_qubit, int qubit_offset) {
    return fmt::format("normalized qubit index is out of range. raw_qubit={}, qubit_offset={}", raw_qubit,
                       qubit_offset);
}

inline std::string not_numeric(const char* field) { return fmt::format("{} must be numeric", field); }

}  // namespace Vantor3::InstructionStreamErrors
