// A seeded run gives the same bits on one, two and eight threads: the state after random programs, the
// shots of programs walked shot by shot and of programs sampled from their final state, and noisy runs
// with Kraus choices and read-out errors. Seventeen qubits put every gate pass and every sum above its
// serial limit, so the larger teams really split the work.

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"
#include "Support/ProgramBuilders.h"
#include "Support/ThreadCountGuard.h"

namespace {

using namespace Vantor3;
using machine_test::seed_every_engine;

constexpr std::size_t kQubits = 17;

struct RunOutcome {
    std::vector<std::complex<double>> final_state;
    std::unordered_map<std::string, std::size_t> counts;

    bool operator==(const RunOutcome&) const = default;
};

template <typename T>
RunOutcome seeded_run(const QProg& prog, std::size_t shots, const NoiseModel& model, std::uint64_t seed) {
    seed_every_engine(seed);
    CPUQVM<T> machine;
    machine.run(prog, shots, model);
    return {machine.result().final_state, machine.result().counts};
}

// The run on one thread, then on two and eight, each compared bit for bit with the first.
template <typename T>
void expect_identical_on_every_team(const QProg& prog, std::size_t shots, const NoiseModel& model,
                                    std::uint64_t seed, const std::string& what) {
    RunOutcome serial;
    {
        const test_support::ThreadCountGuard team(1);
        serial = seeded_run<T>(prog, shots, model, seed);
    }
    for (const int threads : {2, 8}) {
        const test_support::ThreadCountGuard team(threads);
        EXPECT_TRUE(seeded_run<T>(prog, shots, model, seed) == serial)
            << what << " on " << threads << " threads";
    }
}

// Random gates of every convention over the register, after a layer of Hadamards that spreads the
// state over every amplitude.
QProg random_program(std::mt19937_64& rng, std::size_t gates) {
    QProg prog;
    for (std::size_t q = 0; q < kQubits; ++q) {
        prog << H(q);
    }
    const test_support::GateMix mix{.wide = true, .barriers = true};
    for (const QGate& gate : test_support::random_gates(rng, kQubits, gates, mix)) {
        prog << gate;
    }
    return prog;
}

void measure_qubits(QProg& prog, const std::vector<std::size_t>& qubits) {
    for (const std::size_t q : qubits) {
        prog << QMeasure(Qubit(q), CBit(q));
    }
}

template <typename T>
class CpuMachineThreadCount : public ::testing::Test {};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(CpuMachineThreadCount, Precisions);

TYPED_TEST(CpuMachineThreadCount, StatesAfterRandomProgramsAreBitIdentical) {
    std::mt19937_64 rng(1701);
    for (int program = 0; program < 12; ++program) {
        expect_identical_on_every_team<TypeParam>(random_program(rng, 30), 1, NoiseModel(), 0,
                                                  "program " + std::to_string(program));
    }
}

// Measurements in the middle make every shot walk the program and collapse the state; measurements at
// the end alone are drawn from the final probabilities.
TYPED_TEST(CpuMachineThreadCount, SeededShotsAreBitIdentical) {
    std::mt19937_64 rng(1702);
    for (int program = 0; program < 4; ++program) {
        QProg walked = random_program(rng, 12);
        measure_qubits(walked, {0, 5, 16});
        for (const QGate& gate : test_support::random_gates(rng, kQubits, 12, {})) {
            walked << gate;
        }
        measure_qubits(walked, {1, 2, 3, 9});
        expect_identical_on_every_team<TypeParam>(walked, 6, NoiseModel(), 40 + program,
                                                  "walked program " + std::to_string(program));

        QProg sampled = random_program(rng, 20);
        measure_qubits(sampled, {0, 3, 4, 8, 11, 16});
        expect_identical_on_every_team<TypeParam>(sampled, 500, NoiseModel(), 50 + program,
                                                  "sampled program " + std::to_string(program));
    }
}

// Pauli errors and Kraus channels on the common kinds and read-out errors on every qubit: each shot
// draws its noisy rewrite, its Kraus branches by their weights, its measurements and its read-outs.
TYPED_TEST(CpuMachineThreadCount, SeededNoisyRunsAreBitIdentical) {
    NoiseModel model;
    model.add_all_qubit_quantum_error(depolarizing_error(0.2), {GateType::H, GateType::X, GateType::RX});
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.3), {GateType::RY, GateType::CNOT});
    model.add_all_qubit_quantum_error(phase_damping_error(0.25), {GateType::RZ, GateType::CZ});
    model.add_all_qubit_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    std::mt19937_64 rng(1703);
    for (int program = 0; program < 3; ++program) {
        QProg prog;
        for (std::size_t q = 0; q < kQubits; ++q) {
            prog << H(q);
        }
        for (int layer = 0; layer < 2; ++layer) {
            for (std::size_t q = 0; q < kQubits; ++q) {
                prog << RY(q, test_support::angle(rng)) << RZ(q, test_support::angle(rng));
            }
            for (std::size_t q = 0; q + 1 < kQubits; q += 2) {
                prog << (rng() % 2 == 0 ? CNOT(q, q + 1) : CZ(q + 1, q));
            }
        }
        measure_qubits(prog, {0, 1, 7, 12, 16});
        expect_identical_on_every_team<TypeParam>(prog, 4, model, 60 + program,
                                                  "noisy program " + std::to_string(program));
    }
}

}  // namespace
