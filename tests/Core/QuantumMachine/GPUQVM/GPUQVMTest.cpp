// The GPU machine on 1, 2 and 3 emulated devices against the CPU machine: with the same seeds both draw
// the same measurements, Kraus branches and noise, so states and counts agree.

#include <gtest/gtest.h>
#include <sys/shm.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "Core/Hamiltonian/Expval.h"
#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/Noise/NoiseRandom.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"
#include "Core/QuantumMachine/GPUQVM.h"
#include "Core/QuantumMachine/GPUQVM/EmulatedGpuSupport.h"
#include "Core/QuantumMachine/GPUQVM/Reservation.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Core/QuantumMachine/ReadOutRandom.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Support/ZeroWeightKraus.h"

namespace {

using namespace Vantor3;
using gpu_test::EmulatedGpu;

using machine_test::seed_every_engine;

// Every random program acts on these 4 qubits, 16 amplitudes.
constexpr size_t kQubits = 4;

// A random program; with `mid_measure`, one measurement in the middle makes it run shot by shot. A
// noisy program has gates without controls, which the noise model's one- and two-qubit errors fit.
QProg random_program(std::mt19937_64& rng, bool mid_measure, bool noisy) {
    QProg prog;
    if (noisy) {
        std::uniform_real_distribution<double> angle(-3.0, 3.0);
        for (int k = 0; k < 12; ++k) {
            const size_t a = rng() % kQubits;
            // b = (a + 1 + r) % 4 with r in 0 to 2 never equals a, e.g. a = 3, r = 0 gives b = 0,
            // so two-qubit gates get two distinct qubits.
            const size_t b = (a + 1 + rng() % (kQubits - 1)) % kQubits;
            // All six candidates are built before one is picked, so each step draws both angles.
            const QGate choices[] = {H(a), RX(a, angle(rng)), RY(b, angle(rng)), CNOT(a, b), CZ(b, a), T(b)};
            prog << choices[rng() % std::size(choices)];
        }
    } else {
        prog << machine_test::random_block(rng, kQubits, 2).first;
    }
    if (mid_measure) {
        // Classical bit 3 is overwritten by the final measurement of qubit 3 below.
        prog << QMeasure(Qubit(1), CBit(3));
        prog << machine_test::random_block(rng, kQubits, 1).first;
    }
    // Every qubit is measured at the end into the bit of the same number.
    for (size_t q = 0; q < kQubits; ++q) {
        prog << QMeasure(Qubit(q), CBit(q));
    }
    return prog;
}

NoiseModel kraus_noise() {
    NoiseModel model;
    // Each gate type a noisy program uses gets one error except T.
    model.add_all_qubit_quantum_error(depolarizing_error(0.2), GateType::H);
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.3), GateType::CNOT);
    model.add_all_qubit_quantum_error(phase_damping_error(0.4), GateType::RX);
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.5), GateType::RY);
    model.add_all_qubit_quantum_error(pauli_y_error(0.2), GateType::CZ);
    // Each row of the read-out matrix sums to 1.
    model.add_all_qubit_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    return model;
}

template <class Machine>
QResult run_on(Machine& machine, const QProg& prog, size_t shots, const NoiseModel& model,
               std::uint64_t seed) {
    // Seeding right before each run gives both machines the same draws whatever ran before.
    seed_every_engine(seed);
    machine.run(prog, shots, model);
    return machine.result();
}

TEST(GPUQVMRun, RandomProgramsGiveTheStatesAndCountsOfTheCPUMachine) {
    std::mt19937_64 rng(99);
    // Each layout holds 16 amplitudes: one device, a 5 + 11 split and a 3 + 6 + 7 split, so chunk
    // edges fall off powers of two.
    const std::vector<std::vector<size_t>> layouts = {{16}, {5, 11}, {3, 6, 7}};
    for (int trial = 0; trial < 12; ++trial) {
        // Trials cycle through plain, mid-measured and noisy programs; noisy ones run 40 shots
        // instead of 200.
        const bool noisy = trial % 3 == 2;
        const QProg prog = random_program(rng, trial % 3 == 1, noisy);
        const NoiseModel model = noisy ? kraus_noise() : NoiseModel();
        const size_t shots = noisy ? 40 : 200;
        CPUQVM<double> cpu;
        const QResult expected = run_on(cpu, prog, shots, model, 500 + trial);
        for (const auto& room : layouts) {
            SCOPED_TRACE("trial " + std::to_string(trial) + " on " + std::to_string(room.size()) +
                         " devices");
            EmulatedGpu devices(room);
            GPUQVM gpu;
            const QResult result = run_on(gpu, prog, shots, model, 500 + trial);
            EXPECT_EQ(result.shots, expected.shots);
            EXPECT_EQ(result.counts, expected.counts);
            ASSERT_EQ(result.final_state.size(), expected.final_state.size());
            for (size_t i = 0; i < expected.final_state.size(); ++i) {
                // Amplitudes may differ by rounding across chunks, while counts must match
                // exactly.
                ASSERT_NEAR(std::abs(result.final_state[i] - expected.final_state[i]), 0.0, 1e-12) << i;
            }
            // The state read back from the devices is the same vector the result reports.
            EXPECT_EQ(gpu.state().get_state_vector(), result.final_state);
        }
    }
}

TEST(GPUQVMRun, AHeldInitialStateStartsEveryShot) {
    EmulatedGpu devices({2, 2});
    GPUQVM gpu;
    // Index 2 has qubit 1 set; X(0) makes index 3, so every one of the 5 shots reads 11 only if
    // each starts from this held state.
    const std::vector<std::complex<double>> initial = {0.0, 0.0, 1.0, 0.0};
    gpu.init_state(initial);
    EXPECT_EQ(gpu.state().get_qstate_size(), 4U);
    QProg prog;
    prog << X(0) << QMeasure(Qubit(0), CBit(0)) << QMeasure(Qubit(1), CBit(1));
    gpu.run(prog, 5, NoiseModel());
    EXPECT_EQ(gpu.result().counts, (decltype(gpu.result().counts){{"11", 5}}));
    // An empty list drops the held state; the next run starts from |00>, and only the X on qubit 0
    // shows in the counts.
    gpu.state().init_state(2, {});
    EXPECT_EQ(gpu.state().get_qstate_size(), 0U);
    gpu.run(prog, 3, NoiseModel());
    EXPECT_EQ(gpu.result().counts, (decltype(gpu.result().counts){{"01", 3}}));
}

TEST(GPUQVMRun, KrausOperationFirstInAControlFlowProgramRunsPerShotAsOnTheCPUMachine) {
    // The Kraus choice ends one-pass mode on both machines, control-flow flag or not, and with the same
    // seeds both draw the same branches.
    const double h = std::sqrt(0.5);
    QProg prog;
    prog << Karus({0}, {{h, 0.0, 0.0, h}, {0.0, h, h, 0.0}}) << QMeasure(Qubit(0), CBit(0));
    prog.set_control_flow(true);
    CPUQVM<double> cpu;
    const QResult expected = run_on(cpu, prog, 300, NoiseModel(), 77);
    ASSERT_EQ(expected.counts.size(), 2U);
    EmulatedGpu devices({4});
    GPUQVM gpu;
    const QResult result = run_on(gpu, prog, 300, NoiseModel(), 77);
    EXPECT_EQ(result.shots, 300U);
    EXPECT_EQ(result.counts, expected.counts);
}

TEST(GPUQVMRun, KrausOperationWithoutWeightOnTheStateStopsTheRunAsOnTheCPUMachine) {
    // Seeded once, before all devices and programs.
    seed_every_engine(78);
    for (const auto& room : {std::vector<size_t>{8}, std::vector<size_t>{4, 4}}) {
        EmulatedGpu devices(room);
        for (const test_support::ZeroWeightKraus& c : test_support::zero_weight_kraus_programs()) {
            GPUQVM gpu;
            // Each refusal text must equal the one the program's case lists, on one device and on
            // two.
            EXPECT_EQ(test_support::error_text([&] { gpu.run(c.program, 1, NoiseModel()); }), c.refusal)
                << c.name << " on " << room.size() << " devices";
        }
    }
}

TEST(QStateGPU, KrausWeightsAreTakenOnAHostCopyAndLeaveTheState) {
    EmulatedGpu devices({8});
    QStateGPU gpu;
    std::mt19937_64 engine(8);
    const auto a = test_support::random_amplitudes(3, engine());
    gpu.init_state(3, a);
    std::vector<std::complex<double>> identity = {1.0, 0.0, 0.0, 1.0};
    // The identity's expectation on a normalized random state is 1.
    EXPECT_NEAR(gpu.get_expectation_value({1}, identity), 1.0, 1e-12);
    std::vector<std::complex<double>> project_one = {0.0, 0.0, 0.0, 1.0};
    EXPECT_NEAR(gpu.get_expectation_value({2}, project_one),
                std::norm(a[4]) + std::norm(a[5]) + std::norm(a[6]) + std::norm(a[7]), 1e-12);
    // The expectations leave the amplitudes untouched.
    EXPECT_EQ(gpu.get_state_vector(), a);
    std::vector<std::complex<double>> eight(64, 0.0);
    // An 8 by 8 matrix on three qubits throws here.
    EXPECT_THROW(gpu.get_expectation_value({0, 1, 2}, eight), std::runtime_error);
}

TEST(QStateGPU, TheAmplitudesGiveTheQubitCount) {
    EmulatedGpu devices({64});
    QStateGPU gpu;
    const std::vector<std::complex<double>> a = {0.5, 0.0, {0.0, 0.5}, 0.0, 0.0, -0.5, 0.0, 0.5};
    gpu.init_state(5, a);
    // Eight amplitudes mean 3 qubits, whatever count is passed.
    EXPECT_EQ(gpu.qubits_num(), 3U);
    EXPECT_EQ(gpu.get_qstate_size(), 8U);
    EXPECT_EQ(gpu.get_state_vector(), a);
    // Six amplitudes would lose two: refused, and the held state stays.
    EXPECT_THROW(gpu.init_state(2, std::vector<std::complex<double>>(6, 0.5)), std::runtime_error);
    EXPECT_EQ(gpu.qubits_num(), 3U);
    // With no arguments the held amplitudes come back.
    gpu.init_state();
    EXPECT_EQ(gpu.get_state_vector(), a);
    gpu.init_state(2, {});
    EXPECT_EQ(gpu.qubits_num(), 2U);
    // An empty list leaves 2 qubits but no held amplitudes.
    EXPECT_EQ(gpu.get_qstate_size(), 0U);
    gpu.set_parallel_threads_size(8);
    // With no held amplitudes the state reads as |00>.
    EXPECT_EQ(gpu.get_state_vector(), (std::vector<std::complex<double>>{1.0, 0.0, 0.0, 0.0}));
}

TEST(GPUQVMWithoutDevice, ConstructionFailsBeforeAnyReservation) {
    reservation_test::ScopedReservationKey key;
    try {
        GPUQVM machine;
        // A host where construction succeeds cannot show the no-device path.
        GTEST_SKIP() << "this host has a GPU";
    } catch (const std::runtime_error&) {
    }
    // A failed construction must leave no reservation attached and no shared-memory segment under
    // the key.
    EXPECT_FALSE(QCuda::Reservation::attached());
    EXPECT_FALSE(reservation_test::segment_exists(key.key()));
}

TEST(GPUQVMWithoutDevice, TheExpectationServiceFallsBackOnceAndReservesNothing) {
    reservation_test::ScopedReservationKey key;
    try {
        GPUQVM machine;
        GTEST_SKIP() << "this host has a GPU";
    } catch (const std::runtime_error&) {
    }
    QProg prog;
    prog << H(0) << CNOT(0, 1) << RY(1, 0.4);
    const PauliOperator op(HamiltonianPauli::PauliTerm("Z0 Z1", {0.5, 0.0}));
    // The CPU value is the reference for the fallback.
    const double cpu = expval_pauli_operator<double>(prog, op, 1, NoiseModel(), 1, "CPU");
    testing::internal::CaptureStderr();
    const double gpu = expval_pauli_operator<double>(prog, op, 1, NoiseModel(), 1, "GPU");
    // The fallback is announced once on stderr, gives the CPU value and still reserves nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GPU not supported by software package or machine; falling back to CPU.\n");
    EXPECT_EQ(gpu, cpu);
    EXPECT_FALSE(QCuda::Reservation::attached());
    EXPECT_FALSE(reservation_test::segment_exists(key.key()));
}

// Runs only on a host with a usable GPU, against the real runtime.
TEST(GPUQVMOnThisHost, RunsLikeTheCPUMachineWhenADeviceExists) {
    reservation_test::ScopedReservationKey key;
    std::unique_ptr<GPUQVM> gpu;
    try {
        gpu = std::make_unique<GPUQVM>();
    } catch (const std::runtime_error& error) {
        // The test is skipped with the runtime's text when no device can be used.
        GTEST_SKIP() << "no usable GPU: " << error.what();
    }
    std::mt19937_64 rng(17);
    const QProg prog = random_program(rng, true, false);
    CPUQVM<double> cpu;
    const QResult expected = run_on(cpu, prog, 100, NoiseModel(), 3);
    // With the same seed the real runtime must draw the same counts as the CPU machine.
    const QResult result = run_on(*gpu, prog, 100, NoiseModel(), 3);
    EXPECT_EQ(result.counts, expected.counts);
    for (size_t i = 0; i < expected.final_state.size(); ++i) {
        EXPECT_NEAR(std::abs(result.final_state[i] - expected.final_state[i]), 0.0, 1e-12) << i;
    }
}

}  // namespace
