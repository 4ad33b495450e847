/*
 * Turns one JSON entry of an instruction stream into an InstructionRecord. An EntryReader is made
 * for each entry with its sequence number and the qubit offset, then read once. It checks that the
 * entry is an object with exactly one key, takes that key as the gate name and dispatches on it to
 * a payload reader. The payload reader checks the payload length and fills kind, qubits,
 * parameters and time. A failed check throws through fail, so a record is returned only when every
 * field has passed.
 */
#include "InstructionRecord.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "InstructionStreamErrors.h"

namespace Vantor3 {

namespace {

namespace errors = InstructionStreamErrors;

// Degrees in the stream become radians in the record.
constexpr double pi = 3.141592653589793;
// The first double that no unsigned 64-bit integer reaches.
constexpr double two_to_64 = 18446744073709551616.0;

// For example, 90 degrees gives pi/2 and -180 gives -pi.
double degrees_to_radians(double degrees) { return (degrees * pi) / 180.0; }

// Reads the fields of one entry. Each failure names the entry by its number and, once the entry's single
// key is known, by its gate name.
class EntryReader {
  public:
    // The name stays empty until read sees the entry's key, so an entry that is not an object gets
    // a message without a gate name.
    EntryReader(size_t sequence, int qubit_offset) : m_qubit_offset(qubit_offset) {
        m_record.sequence = sequence;
    }

    // Called once per reader: the record is moved out at the end.
    InstructionRecord read(const rapidjson::Value& entry) {
        if (!entry.IsObject() || entry.MemberCount() != 1) {
            fail(errors::entry_not_single_key);
        }
        const auto& member = *entry.MemberBegin();
        m_name.assign(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsArray()) {
            fail(errors::payload_not_array);
        }
        const auto payload = member.value.GetArray();
        // Names match exactly and case-sensitively; CZ and MS share one reader and differ only in
        // the kind stored.
        if (m_name == "RPhi") {
            read_rphi(payload);
        } else if (m_name == "CZ" || m_name == "MS") {
            read_two_qubit(payload, m_name == "CZ" ? InstructionKind::cz : InstructionKind::ms);
        } else if (m_name == "ECHO") {
            read_echo(payload);
        } else if (m_name == "IDLE") {
            read_idle(payload);
        } else if (m_name == "Measure") {
            read_measure(payload);
        } else {
            fail(errors::unknown_gate);
        }
        return std::move(m_record);
    }

  private:
    using Payload = rapidjson::Value::ConstArray;

    [[noreturn]] void fail(const std::string& message) const {
        throw errors::invalid_entry(m_record.sequence, m_name, message);
    }

    void expect_length(const Payload& payload, rapidjson::SizeType length, const char* message) const {
        if (payload.Size() != length) {
            fail(message);
        }
    }

    // Offsets are applied in 64 bits so that no hardware index and offset can wrap around.
    size_t qubit(const rapidjson::Value& value) const {
        if (!value.IsInt()) {
            fail(errors::qubit_not_integer);
        }
        // IsInt means the value fits a 32-bit int, so raw minus offset cannot overflow 64 bits.
        // Raw 5 with offset 2 gives index 3, raw 1 with offset 2 fails as negative, and raw
        // 2147483647 with offset -1 gives 2147483648 and fails as too large.
        const std::int64_t raw = value.GetInt();
        const std::int64_t index = raw - m_qubit_offset;
        if (index < 0) {
            fail(errors::qubit_negative(raw, m_qubit_offset));
        }
        if (index > std::numeric_limits<std::int32_t>::max()) {
            fail(errors::qubit_too_large(raw, m_qubit_offset));
        }
        return static_cast<size_t>(index);
    }

    double number(const rapidjson::Value& value, const char* field) const {
        if (!value.IsNumber()) {
            fail(errors::not_numeric(field));
        }
        // GetDouble also accepts a JSON integer.
        return value.GetDouble();
    }

    std::int32_t time(const rapidjson::Value& value) const {
        if (!value.IsInt()) {
            fail(errors::timestamp_not_integer);
        }
        return value.GetInt();
    }

    void read_rphi(const Payload& payload) {
        expect_length(payload, 4, errors::rphi_payload);
        m_record.kind = InstructionKind::rphi;
        m_record.qubits = {qubit(payload[0])};
        const double theta = number(payload[1], "theta");
        const double phi = number(payload[2], "phi");
        m_record.params = {degrees_to_radians(theta), degrees_to_radians(phi)};
        m_record.time = time(payload[3]);
    }

    void read_two_qubit(const Payload& payload, InstructionKind kind) {
        expect_length(payload, 3, errors::two_qubit_payload);
        m_record.kind = kind;
        const size_t first = qubit(payload[0]);
        m_record.qubits = {first, qubit(payload[1])};
        m_record.time = time(payload[2]);
    }

    void read_echo(const Payload& payload) {
        expect_length(payload, 3, errors::echo_payload);
        m_record.kind = InstructionKind::echo;
        m_record.qubits = {qubit(payload[0])};
        // ECHO fills only params[0], and params[1] keeps its zero.
        m_record.params[0] = number(payload[1], "param");
        m_record.time = time(payload[2]);
    }

    // The duration becomes a whole number of time units later, so it must fit an unsigned 64-bit count.
    void read_idle(const Payload& payload) {
        expect_length(payload, 3, errors::idle_payload);
        m_record.kind = InstructionKind::idle;
        m_record.qubits = {qubit(payload[0])};
        const double duration = number(payload[1], "duration");
        if (duration < 0.0) {
            fail(errors::idle_negative);
        }
        // The test is written negated so that a value that does not compare below 2^64, NaN
        // included, fails too; a duration of exactly 2^64 is refused.
        if (!(duration < two_to_64)) {
            fail(errors::idle_out_of_range);
        }
        // The duration is stored as written, fraction included; turning it into whole units
        // happens when the program is built.
        m_record.params[0] = duration;
        m_record.time = time(payload[2]);
    }

    void read_measure(const Payload& payload) {
        m_record.kind = InstructionKind::measure;
        // Two elements with an array first is the list form; a two-element payload whose first
        // element is not an array fails, as does every length other than 2 and 3.
        if (payload.Size() == 2 && payload[0].IsArray()) {
            const auto listed = payload[0].GetArray();
            m_record.qubits.reserve(listed.Size());
            for (const auto& value : listed) {
                // The list may be empty, which gives a record with no qubits; cbit stays unset, so
                // the bits are numbered when the program is built.
                m_record.qubits.push_back(qubit(value));
            }
            m_record.time = time(payload[1]);
        } else if (payload.Size() == 3) {
            m_record.qubits = {qubit(payload[0])};
            // The bit goes through qubit(), so it must be an integer and has the offset subtracted
            // too: [5, 3, 0] with offset 1 gives qubit 4 and bit 2.
            m_record.cbit = qubit(payload[1]);
            m_record.time = time(payload[2]);
        } else {
            fail(errors::measure_payload);
        }
    }

    int m_qubit_offset;
    std::string m_name;
    InstructionRecord m_record;
};

}  // namespace

InstructionRecord read_instruction_record(const rapidjson::Value& entry, size_t sequence, int qubit_offset) {
    // A fresh reader is made for each entry, so no name or field carries over from the previous
    // one.
    return EntryReader(sequence, qubit_offset).read(entry);
}

}  // namespace Vantor3
