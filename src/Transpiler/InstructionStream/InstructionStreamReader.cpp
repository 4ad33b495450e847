/*
 * Reads instruction-stream JSON into programs. The text is either one stream, meaning an array
 * whose elements are all objects, or an array of such streams. Each entry becomes an
 * InstructionRecord whose sequence number keeps counting across streams. Within a stream, the
 * records are sorted by time with ties kept in entry order, then turned into gates and
 * measurements one time group at a time. When asked, a BARRIER follows each time group, covering
 * its qubits and those of the next group.
 */
#include "Transpiler/InstructionStreamReader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "InstructionRecord.h"
#include "InstructionStreamErrors.h"

namespace Vantor3 {

namespace {

namespace errors = InstructionStreamErrors;

using Records = std::vector<InstructionRecord>;
using RecordIterator = Records::const_iterator;

bool is_instruction_array(const rapidjson::Value& value) {
    if (!value.IsArray()) {
        return false;
    }
    const auto elements = value.GetArray();
    // An empty array counts as an instruction array, so "[]" reads as one empty stream.
    return std::all_of(elements.begin(), elements.end(),
                       [](const rapidjson::Value& v) { return v.IsObject(); });
}

void append_operations(QProg& prog, const InstructionRecord& record) {
    auto& gates = QGateImplementation::getInstance();
    switch (record.kind) {
        case InstructionKind::rphi:
            prog << gates.implement(GateType::RPHI, record.qubits, {}, {record.params[0], record.params[1]});
            break;
        case InstructionKind::cz:
            prog << gates.implement(GateType::CZ, record.qubits, {}, {});
            break;
        case InstructionKind::ms:
            prog << gates.implement(GateType::MS, record.qubits, {}, {});
            break;
        case InstructionKind::echo:
            prog << gates.implement(GateType::ECHO, record.qubits, {}, {record.params[0]});
            break;
        case InstructionKind::idle: {
            // The reader has already held the duration to 0 up to below 2^64, so this cast is
            // defined and drops any fraction: 12.7 becomes 12.
            const auto whole_duration = static_cast<std::uint64_t>(record.params[0]);
            prog << gates.implement(GateType::IDLE, record.qubits, {}, {static_cast<double>(whole_duration)});
            break;
        }
        case InstructionKind::measure: {
            // The list form reads as written by bit number from the highest down.
            const size_t count = record.qubits.size();
            for (size_t j = 0; j < count; ++j) {
                // A list of three qubits gets bits 2, 1, 0 in that order, while the three-element
                // form uses its one stored bit.
                const size_t cbit = record.cbit ? *record.cbit : count - 1 - j;
                prog << QMeasure(Qubit(record.qubits[j]), CBit(cbit));
            }
            break;
        }
    }
}

RecordIterator end_of_time_group(RecordIterator begin, RecordIterator end) {
    // begin must not equal end, since its time is read; callers pass only non-empty ranges.
    return std::find_if(begin, end,
                        [time = begin->time](const InstructionRecord& r) { return r.time != time; });
}

// The ascending qubits of the records of two neighbouring time groups.
std::vector<size_t> qubits_of(RecordIterator begin, RecordIterator end) {
    std::vector<size_t> qubits;
    for (auto record = begin; record != end; ++record) {
        qubits.insert(qubits.end(), record->qubits.begin(), record->qubits.end());
    }
    std::sort(qubits.begin(), qubits.end());
    qubits.erase(std::unique(qubits.begin(), qubits.end()), qubits.end());
    return qubits;
}

QProg build_program(Records& records, bool barrier_between_layers) {
    std::sort(records.begin(), records.end(), [](const InstructionRecord& a, const InstructionRecord& b) {
        // Sequence numbers are unique, so the order is total and equal times keep their entry
        // order.
        return a.time != b.time ? a.time < b.time : a.sequence < b.sequence;
    });
    QProg prog;
    for (auto group = records.cbegin(); group != records.cend();) {
        const auto next_group = end_of_time_group(group, records.cend());
        for (auto record = group; record != next_group; ++record) {
            append_operations(prog, *record);
        }
        if (barrier_between_layers && next_group != records.cend()) {
            // The barrier spans this group and the next: a group on qubit 0 at time 0 followed by
            // one on qubit 1 at time 5 gives a barrier on [0, 1], and none follows the last group.
            const auto qubits = qubits_of(group, end_of_time_group(next_group, records.cend()));
            // Groups can have no qubits, for instance a Measure with an empty list, leaving
            // nothing to cover.
            if (!qubits.empty()) {
                prog << QGateImplementation::getInstance().implement(GateType::BARRIER, qubits, {}, {});
            }
        }
        group = next_group;
    }
    return prog;
}

QProg read_stream(const rapidjson::Value& stream, size_t& sequence, int qubit_offset,
                  bool barrier_between_layers) {
    Records records;
    // sequence is shared through the reference, so the next stream goes on numbering where this
    // one stopped.
    records.reserve(stream.Size());
    for (const auto& entry : stream.GetArray()) {
        records.push_back(read_instruction_record(entry, sequence, qubit_offset));
        ++sequence;
    }
    return build_program(records, barrier_between_layers);
}

}  // namespace

std::vector<QProg> instructions_to_qprogs(const std::string& json, int qubit_offset,
                                          bool barrier_between_layers) {
    // The iterative parser takes any nesting depth without growing the call stack.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str());
    if (document.HasParseError() || !document.IsArray()) {
        throw errors::not_a_json_array();
    }
    size_t sequence = 0;
    std::vector<QProg> programs;
    // The single-stream test comes first; "[[]]" fails it and is then read as a list holding one
    // empty stream, while "[[],[]]" gives two.
    if (is_instruction_array(document)) {
        programs.push_back(read_stream(document, sequence, qubit_offset, barrier_between_layers));
        return programs;
    }
    const auto streams = document.GetArray();
    for (rapidjson::SizeType i = 0; i < streams.Size(); ++i) {
        // Any element that is not itself an array of objects, such as a bare object mixed in among
        // arrays, fails with its index.
        if (!is_instruction_array(streams[i])) {
            throw errors::stream_not_an_instruction_array(i);
        }
        programs.push_back(read_stream(streams[i], sequence, qubit_offset, barrier_between_layers));
    }
    return programs;
}

QProg instruction_to_qprog(const std::string& json, int qubit_offset, bool barrier_between_layers) {
    std::vector<QProg> programs = instructions_to_qprogs(json, qubit_offset, barrier_between_layers);
    // More than one stream is refused here.
    if (programs.size() != 1) {
        throw errors::not_exactly_one_stream();
    }
    return std::move(programs.front());
}

}  // namespace Vantor3
