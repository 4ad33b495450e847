/*
 * Checks that the instruction-stream writer and reader undo each other on random native programs.
 * One direction writes a program to text, reads it back, and compares the gates each qubit sees
 * and the measurement map. The comparison goes qubit by qubit because the writer may interleave
 * gates of different qubits into layers. The other direction reads written text, writes it again,
 * and compares the two JSON trees number by number together with the program duration.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Transpiler/InstructionStream/StreamFixtures.h"
#include "Transpiler/InstructionStreamReader.h"
#include "Transpiler/TranspilationParameter.h"

namespace {

using namespace Vantor3;

constexpr double pi = 3.141592653589793;
constexpr size_t qubit_count = 6;

// Gives every qubit pair a group of 0, 1 or 2, so grouped writing meets pairs that may or may not
// share a layer.
ChipBackend chip(std::mt19937_64& rng) {
    ChipBackend backend;
    backend.single_gate_duration = 30;
    backend.double_gate_duration = 60;
    backend.echo_duration = 45;
    for (size_t a = 0; a < qubit_count; ++a) {
        for (size_t b = a + 1; b < qubit_count; ++b) {
            backend.pair_groups[{a, b}] = static_cast<int>(rng() % 3);
        }
    }
    return backend;
}

// Native gates on random qubits (daggered RPHI included), barriers when asked, then every qubit measured
// into the bits 0 .. n-1 in a random order.
QProg random_native_program(std::mt19937_64& rng, size_t gate_count, bool with_barriers) {
    auto& factory = QGateImplementation::getInstance();
    std::uniform_real_distribution<double> angle(-4 * pi, 4 * pi);
    const auto qubit = [&rng] { return static_cast<size_t>(rng() % qubit_count); };
    QProg prog;
    for (size_t i = 0; i < gate_count; ++i) {
        const size_t a = qubit();
        size_t b = qubit();
        // A two-qubit gate needs two distinct qubits; the factory refuses a repeated one.
        while (b == a) {
            b = qubit();
        }
        // The sixth choice, a barrier, is drawn only when with_barriers is set; roughly one RPHI
        // in four from case 0 is daggered.
        switch (rng() % (with_barriers ? 6 : 5)) {
            case 0:
                prog << factory.implement(GateType::RPHI, {a}, {}, {angle(rng), angle(rng)})
                            .set_dagger(rng() % 4 == 0);
                break;
            case 1:
                prog << factory.implement(rng() % 2 ? GateType::CZ : GateType::MS, {a, b}, {}, {});
                break;
            case 2:
                prog << factory.implement(GateType::ECHO, {a}, {}, {angle(rng)});
                break;
            case 3:
                // Whole-number durations survive the reader's truncation of IDLE parameters to
                // integers.
                prog << factory.implement(GateType::IDLE, {a}, {}, {static_cast<double>(rng() % 50)});
                break;
            case 4:
                prog << factory.implement(GateType::RPHI, {b}, {}, {angle(rng), angle(rng)});
                break;
            default:
                prog << factory.implement(GateType::BARRIER, {a, b}, {}, {});
                break;
        }
    }
    std::vector<size_t> bits(qubit_count);
    std::iota(bits.begin(), bits.end(), 0);
    std::shuffle(bits.begin(), bits.end(), rng);
    // Each qubit is measured once into a shuffled bit, so the closing Measure entry must reproduce
    // a full permuted bit order.
    for (size_t q = 0; q < qubit_count; ++q) {
        prog << QMeasure(Qubit(q), CBit(bits[q]));
    }
    return prog;
}

// A gate as its stream reads it: kind, qubits in order, and its parameters with a daggered RPHI's angle
// negated.
struct NativeGate {
    GateType kind;
    std::vector<size_t> qubits;
    std::vector<double> parameters;
};

// Skips measurements and barriers, since barriers are not read back as gates. Each two-qubit gate
// is appended to both of its qubits' lists, so the lists check per-qubit order without depending
// on how layers interleave qubits.
std::vector<std::vector<NativeGate>> gates_by_qubit(const QProg& prog) {
    std::vector<std::vector<NativeGate>> by_qubit(qubit_count);
    for (const auto& operation : prog.operation_list()) {
        const auto* gate = std::get_if<QGate>(&operation);
        if (gate == nullptr || gate->gate_type() == GateType::BARRIER) {
            continue;
        }
        NativeGate native{gate->gate_type(), gate->qubits(), gate->parameters()};
        if (gate->is_dagger()) {
            // The writer writes a daggered RPHI with theta negated and phi kept, so the expected
            // theta is negated here to match.
            native.parameters[0] = -native.parameters[0];
        }
        for (size_t q : native.qubits) {
            by_qubit[q].push_back(native);
        }
    }
    return by_qubit;
}

void expect_same_on_every_qubit(const QProg& original, const QProg& read) {
    const auto expected = gates_by_qubit(original);
    const auto actual = gates_by_qubit(read);
    for (size_t q = 0; q < qubit_count; ++q) {
        ASSERT_EQ(actual[q].size(), expected[q].size()) << "qubit " << q;
        for (size_t i = 0; i < expected[q].size(); ++i) {
            const NativeGate& e = expected[q][i];
            const NativeGate& a = actual[q][i];
            ASSERT_EQ(a.kind, e.kind) << "qubit " << q << " gate " << i;
            EXPECT_EQ(a.qubits, e.qubits);
            ASSERT_EQ(a.parameters.size(), e.parameters.size());
            for (size_t p = 0; p < e.parameters.size(); ++p) {
                // RPHI angles pass through degrees and are folded into one turn, so they are
                // compared as angles. Other parameters must agree within a relative 1e-12, which
                // makes an IDLE of 0 exact.
                if (e.kind == GateType::RPHI) {
                    EXPECT_TRUE(stream_test::same_angle(a.parameters[p], e.parameters[p]))
                        << a.parameters[p] << " vs " << e.parameters[p];
                } else {
                    EXPECT_NEAR(a.parameters[p], e.parameters[p], 1e-12 * std::abs(e.parameters[p]));
                }
            }
        }
    }
    EXPECT_EQ(stream_test::measurements(read), stream_test::measurements(original));
}

TEST(InstructionStreamRoundTrip, ProgramThroughTextKeepsEveryQubitsGatesAndMeasurements) {
    std::mt19937_64 rng(2024);
    // Odd trials write grouped, and barriers appear when trial % 4 < 2. The offset is 0 when trial
    // % 3 is 0 and otherwise 7 - trial, giving 6, 5, 3, 2, 0, -1, -3 and -4, so negative offsets
    // are covered.
    for (int trial = 0; trial < 12; ++trial) {
        const bool grouped = trial % 2 == 1;
        const int qubit_offset = trial % 3 == 0 ? 0 : 7 - trial;
        QProg prog = random_native_program(rng, 150, trial % 4 < 2);
        const std::string text = prog.to_instruction(chip(rng), qubit_offset, grouped, false);
        const QProg read = instruction_to_qprog(text, qubit_offset, false);
        SCOPED_TRACE(text);
        expect_same_on_every_qubit(prog, read);
    }
}

// Objects are compared by their first member only, which is enough for single-key entries.
// Integers (qubits, times, IDLE durations) must match exactly, and other numbers are compared as
// degrees.
void expect_same_json(const rapidjson::Value& a, const rapidjson::Value& b) {
    ASSERT_EQ(a.GetType(), b.GetType());
    if (a.IsArray()) {
        ASSERT_EQ(a.Size(), b.Size());
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            expect_same_json(a[i], b[i]);
        }
    } else if (a.IsObject()) {
        ASSERT_EQ(a.MemberCount(), b.MemberCount());
        EXPECT_EQ(std::string(a.MemberBegin()->name.GetString()), b.MemberBegin()->name.GetString());
        expect_same_json(a.MemberBegin()->value, b.MemberBegin()->value);
    } else if (a.IsInt()) {
        EXPECT_EQ(a.GetInt(), b.GetInt());
    } else {
        // Degrees in [0, 360): a value just below 360 and one at 0 are the same angle.
        EXPECT_LT(std::abs(std::remainder(a.GetDouble() - b.GetDouble(), 360.0)), 1e-9)
            << a.GetDouble() << " vs " << b.GetDouble();
    }
}

TEST(InstructionStreamRoundTrip, TextThroughProgramKeepsEveryNumber) {
    std::mt19937_64 rng(7);
    ChipBackend backend = chip(rng);
    for (int trial = 0; trial < 8; ++trial) {
        QProg prog = random_native_program(rng, 120, false);
        const std::string text = prog.to_instruction(backend, 4, false, false);
        QProg read = instruction_to_qprog(text, 4, false);
        const std::string again = read.to_instruction(backend, 4, false, false);
        // Rereading must reproduce the stream length, since both programs are written with the
        // same backend.
        EXPECT_EQ(read.total_duration, prog.total_duration);
        rapidjson::Document first;
        rapidjson::Document second;
        first.Parse(text.c_str());
        second.Parse(again.c_str());
        SCOPED_TRACE(text + "\n" + again);
        expect_same_json(first, second);
    }
    // Traced with echo_duration 40: RPhi ends at 30, CZ runs from 30 to 90, and ECHO and IDLE
    // share the layer at 90, which lasts max(40, 30). That puts the measurement at 130. Qubit 3
    // precedes qubit 2 because its bit is higher once the offset of 2 is removed.
    const std::string worked =
        R"([{"RPhi":[2,90.0,180.0,0]},{"CZ":[2,3,30]},{"ECHO":[3,0.5,90]},{"IDLE":[2,30,90]},{"Measure":[[3,2],130]}])";
    ChipBackend plain;
    plain.single_gate_duration = 30;
    plain.double_gate_duration = 60;
    plain.echo_duration = 40;
    EXPECT_EQ(instruction_to_qprog(worked, 2, false).to_instruction(plain, 2, false, false), worked);
}

}  // namespace
