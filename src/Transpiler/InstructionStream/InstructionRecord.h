#pragma once

// One entry of an instruction stream, checked and converted to program indices and radians.

#include <rapidjson/document.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Vantor3 {

enum class InstructionKind : std::uint8_t { rphi, cz, ms, echo, idle, measure };

struct InstructionRecord {
    InstructionKind kind = InstructionKind::rphi;
    // Program indices (hardware index minus the offset), in payload order.
    std::vector<size_t> qubits;
    // The classical bit of the three-element "Measure" form; the list form numbers its bits itself.
    std::optional<size_t> cbit;
    // "RPhi": theta and phi in radians. "ECHO": its parameter. "IDLE": the duration as written.
    std::array<double, 2> params{};
    std::int32_t time = 0;
    // The entry's number over the whole document, across streams; it also names the entry in errors.
    size_t sequence = 0;
};

// Reads one entry, or throws the entry's message naming `sequence`.
InstructionRecord read_instruction_record(const rapidjson::Value& entry, size_t sequence, int qubit_offset);

}  // namespace Vantor3
