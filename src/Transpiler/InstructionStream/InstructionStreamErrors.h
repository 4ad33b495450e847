/*
 * Builds the exceptions and message texts that the instruction-stream reader and writer throw.
 * Reader texts begin with "instruction_to_qprog:" and writer texts with "to_instruction:". Each
 * builder returns a std::runtime_error for its caller to throw rather than throwing it. Entry
 * texts are plain strings that the reader wraps in invalid_entry, which adds the entry number and,
 * when known, the gate name.
 */
#pragma once

// The error texts of the instruction-stream reader and writer, in one place.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor3::InstructionStreamErrors {

// Reader: the document and its shape.

inline std::runtime_error not_a_json_array() {
    // Also used when the text does not parse, not only when the top level is not an array.
    return std::runtime_error("instruction_to_qprog: input must be a valid JSON array");
}

// stream_index counts from 0 within the top-level array.
inline std::runtime_error stream_not_an_instruction_array(size_t stream_index) {
    return std::runtime_error(
        fmt::format("instruction_to_qprog: stream at index {} must be an instruction array", stream_index));
}

inline std::runtime_error not_exactly_one_stream() {
    // The text points to the plural entry point, the one that accepts several streams.
    return std::runtime_error(
        "instruction_to_qprog: input contains multiple instruction streams; use instructions_to_qprogs");
}

// Reader: one entry. The entry texts go inside `invalid_entry`.

inline std::runtime_error invalid_entry(size_t sequence, const std::string& name,
                                        const std::string& message) {
    // The name is empty when the failure comes before the entry's key is read. With sequence 7,
    // gate CZ and two_qubit_payload, the text is "instruction_to_qprog: invalid instruction at
    // index 7 for gate CZ: two-qubit payload must be [qubit0, qubit1, time]".
    if (name.empty()) {
        return std::runtime_error(
            fmt::format("instruction_to_qprog: invalid instruction at index {}: {}", sequence, message));
    }
    return std::runtime_error(fmt::format(
        "instruction_to_qprog: invalid instruction at index {} for gate {}: {}", sequence, name, message));
}

// These are declared inline, so every translation unit that includes the header shares one
// definition of each text.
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
// Lists the names that EntryReader::read dispatches on.
inline const char* const unknown_gate = "unknown gate. supported=[RPhi,CZ,MS,ECHO,IDLE,Measure]";
inline const char* const qubit_not_integer = "qubit index must be an integer";
inline const char* const timestamp_not_integer = "timestamp must be an integer";

inline std::string qubit_negative(std::int64_t raw_qubit, int qubit_offset) {
    // Both qubit texts report the raw index and the offset, since the normalised index is raw
    // minus offset.
    return fmt::format("normalized qubit index is negative. raw_qubit={}, qubit_offset={}", raw_qubit,
                       qubit_offset);
}

inline std::string qubit_too_large(std::int64_t raw_qubit, int qubit_offset) {
    return fmt::format("normalized qubit index is out of range. raw_qubit={}, qubit_offset={}", raw_qubit,
                       qubit_offset);
}

// field is the name EntryReader::number passes, e.g. "theta" gives "theta must be numeric".
inline std::string not_numeric(const char* field) { return fmt::format("{} must be numeric", field); }

// Writer. `qubits` is a list as `qubit_list` writes it.

// "[" the first eight qubits joined by ",", then ",..." when there are more, "]".
inline std::string qubit_list(const std::vector<size_t>& qubits) {
    // For example, ten qubits 0 to 9 give "[0,1,2,3,4,5,6,7,...]", and an empty list gives "[]".
    constexpr size_t shown = 8;
    std::string text = "[";
    for (size_t i = 0; i < qubits.size() && i < shown; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(qubits[i]);
    }
    return text + (qubits.size() > shown ? ",...]" : "]");
}

inline std::runtime_error invalid_compensate_pair(size_t first, size_t second) {
    return std::runtime_error(
        fmt::format("to_instruction: invalid compensate qubit pair {}, {}", first, second));
}

inline std::runtime_error unsupported_node() {
    return std::runtime_error(
        "to_instruction: unsupported operation node. supported nodes=[QGate,QMeasure].");
}

inline std::runtime_error unsupported_gate(const char* stage, const std::string& name,
                                           const std::vector<size_t>& qubits) {
    // stage is "scheduling" or "layering" as the scheduler passes it; the full count is printed
    // next to the shortened list.
    return std::runtime_error(
        fmt::format("to_instruction: unsupported gate in {}. gate={}, qubits={}, size={}, "
                    "supported=[RPhi,CZ,MS,ECHO,IDLE,BARRIER,Measure].",
                    stage, name, qubit_list(qubits), qubits.size()));
}

inline std::runtime_error malformed_gate(const std::string& name, const std::vector<size_t>& qubits,
                                         size_t parameter_count) {
    // The shapes listed in the text are the ones has_entry_shape accepts.
    return std::runtime_error(fmt::format(
        "to_instruction: gate {} does not have the shape of its entry. qubits={}, parameters={}; expected "
        "RPHI on 1 qubit with 2 parameters, CZ or MS on 2 qubits, ECHO on 1 qubit with at most 1 parameter, "
        "IDLE on 1 qubit with 1 parameter.",
        name, qubit_list(qubits), parameter_count));
}

inline std::runtime_error daggered_ms(const std::vector<size_t>& qubits) {
    return std::runtime_error(
        fmt::format("to_instruction: a daggered MS has no entry of its own. qubits={}", qubit_list(qubits)));
}

inline std::runtime_error non_finite_parameter(const std::string& name, const std::vector<size_t>& qubits) {
    return std::runtime_error(fmt::format(
        "to_instruction: gate {} has a parameter that is not finite. qubits={}", name, qubit_list(qubits)));
}

inline std::runtime_error idle_duration_out_of_range(double duration, const std::vector<size_t>& qubits) {
    // The range in the text is the one check_writable tests, 0 up to the largest int.
    return std::runtime_error(fmt::format(
        "to_instruction: IDLE duration must lie in 0 .. 2147483647 once truncated. duration={}, qubits={}",
        duration, qubit_list(qubits)));
}

inline std::runtime_error gate_after_measurement(const std::string& name, size_t qubit) {
    // qubit is the program index, without the offset.
    return std::runtime_error(
        fmt::format("to_instruction: gate {} follows a measurement of qubit {}; a stream measures every "
                    "qubit at its end.",
                    name, qubit));
}

inline std::runtime_error qubit_out_of_range(size_t qubit, int qubit_offset) {
    // The qubit is printed before the offset is added, with the offset beside it.
    return std::runtime_error(fmt::format(
        "to_instruction: qubit index plus offset leaves the 32-bit range. qubit={}, qubit_offset={}", qubit,
        qubit_offset));
}

inline std::runtime_error time_out_of_range(std::int64_t time) {
    return std::runtime_error(
        fmt::format("to_instruction: stream time leaves the 32-bit range. time={}", time));
}

}  // namespace Vantor3::InstructionStreamErrors
