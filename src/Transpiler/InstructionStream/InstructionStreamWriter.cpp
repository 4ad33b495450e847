/*
 * Turns a program into a JSON instruction stream for a chip backend. working_program can first add
 * the chip's RZ corrections after each CZ and then pass the program through virtual_z. The result
 * is scheduled into layers and measurements. StreamWriter then writes one entry per gate and one
 * closing Measure entry, and each entry ends with the running time at which it was written. The
 * final time is stored in total_duration.
 */
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "InstructionSchedule.h"
#include "InstructionStreamErrors.h"
#include "Transpiler/TranspilationParameter.h"
#include "Transpiler/VirtualZ.h"

namespace Vantor3 {

namespace {

namespace errors = InstructionStreamErrors;

constexpr double pi = 3.141592653589793;

// Folds the angle into degrees from 0 up to 360. For example, -pi/2 gives fmod(-90, 360) = -90,
// and adding 360 makes it 270; 3*pi gives 540, which becomes 180.
double radians_to_degrees(double radians) {
    const double degrees = std::fmod((180.0 * radians) / pi, 360.0);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

// The compensation angles of a CZ as (angle on the lower qubit, angle on the higher one). A pair stored in
// the other order gives its angles swapped.
std::pair<double, double> compensation_of(const ChipBackend& backend, size_t first, size_t second) {
    // Ordering the pair first means CZ(3, 1) and CZ(1, 3) look up the same entry.
    const size_t low = std::min(first, second);
    const size_t high = std::max(first, second);
    const auto& angles = backend.compensation_angles;
    if (auto found = angles.find({low, high}); found != angles.end()) {
        return found->second;
    }
    // A table that stores the pair high-first holds its angles in that order too, so the angles
    // are swapped back into (low, high).
    if (auto found = angles.find({high, low}); found != angles.end()) {
        return {found->second.second, found->second.first};
    }
    // Throws when neither order of the pair is calibrated, so every CZ in a compensated program
    // needs an entry.
    throw errors::invalid_compensate_pair(first, second);
}

// The program with the chip's Z corrections after every CZ.
QProg with_compensation(const QProg& prog, const ChipBackend& backend) {
    QProg compensated;
    auto& gates = QGateImplementation::getInstance();
    for (const auto& operation : prog.operations()) {
        // The operation is copied before the CZ check, so each pair of corrections lands right
        // after its own CZ.
        std::visit([&compensated](const auto& element) { compensated << element; }, operation);
        const auto* gate = std::get_if<QGate>(&operation);
        if (gate == nullptr || gate->gate_type() != GateType::CZ) {
            continue;
        }
        const auto qubits = gate->qubits();
        if (qubits.size() != 2) {
            throw errors::malformed_gate("CZ", qubits, gate->parameters().size());
        }
        const auto [low_angle, high_angle] = compensation_of(backend, qubits[0], qubits[1]);
        // The lower qubit takes the first angle, matching the (low, high) order that
        // compensation_of returns.
        compensated << gates.implement(GateType::RZ, {std::min(qubits[0], qubits[1])}, {}, {low_angle});
        compensated << gates.implement(GateType::RZ, {std::max(qubits[0], qubits[1])}, {}, {high_angle});
    }
    return compensated;
}

// Without compensate the program is returned unchanged and virtual_z is not run at all. With
// compensate but no angles on the backend, virtual_z runs alone.
QProg working_program(const QProg& prog, const ChipBackend& backend, bool compensate) {
    if (!compensate) {
        return prog;
    }
    if (backend.compensation_angles.empty()) {
        return virtual_z(prog);
    }
    return virtual_z(with_compensation(prog, backend));
}

// Holds one rapidjson writer over a buffer. The constructor opens the outer array and
// write_measurements closes it, so write_layers must come before write_measurements, and text() is
// complete JSON only after both.
class StreamWriter {
  public:
    explicit StreamWriter(int qubit_offset) : m_writer(m_buffer), m_qubit_offset(qubit_offset) {
        m_writer.StartArray();
    }

    // Layers follow one another in index order, each starting when the one before has ended.
    void write_layers(const InstructionSchedule& schedule) {
        for (const auto& [index, layer] : schedule.layers) {
            for (const QGate* gate : layer.gates) {
                write_gate(*gate);
            }
            // Time advances only after a layer's gates are written, so each gate carries its
            // layer's start time. For example, with durations 30 and 40, the gates of the first
            // layer are stamped 0, those of the second 30, and Measure 70.
            m_time += layer.duration;
            // Checked after every layer, so the value that close_entry casts to int never exceeds
            // the int32 maximum.
            check_time();
        }
    }

    // The closing entry: every measured qubit, by classical bit from the highest down, at the stream's end.
    void write_measurements(std::vector<std::pair<size_t, size_t>> measurements) {
        // Sorts descending on the classical bit, and stable order keeps input order for equal
        // bits. For example, (q3,0), (q1,2), (q5,1) is written as q1, q5, q3.
        std::stable_sort(measurements.begin(), measurements.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        open_entry("Measure");
        m_writer.StartArray();
        for (const auto& measurement : measurements) {
            write_qubit(measurement.first);
        }
        m_writer.EndArray();
        close_entry();
        // Closes the outer array opened in the constructor, so this call must be the last write.
        m_writer.EndArray();
    }

    std::int64_t time() const { return m_time; }
    std::string text() const { return {m_buffer.GetString(), m_buffer.GetSize()}; }

  private:
    void check_time() const {
        if (m_time > std::numeric_limits<std::int32_t>::max()) {
            throw errors::time_out_of_range(m_time);
        }
    }

    // Leaves the operand array open; every open_entry must be paired with close_entry, which
    // appends the time and closes both the array and the object.
    void open_entry(const char* key) {
        m_writer.StartObject();
        m_writer.Key(key);
        m_writer.StartArray();
    }

    void close_entry() {
        m_writer.Int(static_cast<int>(m_time));
        m_writer.EndArray();
        m_writer.EndObject();
    }

    void write_qubit(size_t qubit) {
        // The offset is added in 64-bit arithmetic, so a negative offset works. For example, qubit
        // 2 with offset 10 is written as 12.
        m_writer.Int(static_cast<int>(static_cast<std::int64_t>(qubit) + m_qubit_offset));
    }

    void write_gate(const QGate& gate) {
        const auto qubits = gate.qubits();
        const auto parameters = gate.parameters();
        switch (gate.gate_type()) {
            case GateType::RPHI: {
                // RPHI(theta, phi) inverted is RPHI(-theta, phi).
                const double theta = gate.is_dagger() ? -parameters[0] : parameters[0];
                open_entry("RPhi");
                write_qubit(qubits[0]);
                // Both RPhi angles are written in degrees, while the ECHO parameter below is
                // written as given.
                m_writer.Double(radians_to_degrees(theta));
                m_writer.Double(radians_to_degrees(parameters[1]));
                break;
            }
            case GateType::CZ:
            case GateType::MS:
                open_entry(gate.gate_type() == GateType::CZ ? "CZ" : "MS");
                write_qubit(qubits[0]);
                write_qubit(qubits[1]);
                break;
            case GateType::ECHO:
                open_entry("ECHO");
                write_qubit(qubits[0]);
                m_writer.Double(parameters.empty() ? 0.0 : parameters[0]);
                break;
            // Every other gate type is written as IDLE with its first parameter truncated to int,
            // so such gates must carry at least one parameter.
            default:
                open_entry("IDLE");
                write_qubit(qubits[0]);
                m_writer.Int(static_cast<int>(parameters[0]));
                break;
        }
        close_entry();
    }

    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
    int m_qubit_offset;
    std::int64_t m_time = 0;
};

}  // namespace

std::string QProg::to_instruction(const ChipBackend& backend, int qubit_offset, bool use_two_qubit_groups,
                                  bool compensate) {
    const QProg working = working_program(*this, backend, compensate);
    // An empty working program returns "[]" with no Measure entry, and resets total_duration to 0.
    if (working.operation_list().empty() || working.qubits().empty()) {
        total_duration = 0;
        return "[]";
    }
    const auto operations = working.operations();
    const InstructionSchedule schedule =
        schedule_instructions(operations, backend, qubit_offset, use_two_qubit_groups);
    StreamWriter writer(qubit_offset);
    writer.write_layers(schedule);
    writer.write_measurements(schedule.measurements);
    total_duration = writer.time();
    return writer.text();
}

}  // namespace Vantor3
