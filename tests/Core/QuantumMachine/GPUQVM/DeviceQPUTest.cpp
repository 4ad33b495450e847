/*
 * Tests DeviceQPU on emulated devices whose room above the reserve is given in amplitudes.
 * init_state fills the devices in order, splits the state in whole amplitudes and links every pair
 * of held devices. Each device gets its own copy of the chunk list. The tests check that devices,
 * allocations, streams, peer links and the shared reservation are given back when the machine
 * goes, when a state is too large or when a runtime call fails. They also check the errors
 * exec_gate reports and how measurement and probabilities read a split state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "Core/QuantumMachine/GPUQVM/EmulatedGpuSupport.h"
#include "Core/QuantumMachine/GPUQVM/Reservation.h"
#include "Core/QuantumMachine/RandomGeneratorSeed.h"
#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"

namespace {

using namespace Vantor3;
using gpu_test::EmulatedGpu;
using Matrix = std::vector<std::complex<double>>;

using test_support::error_text;

// A comparable copy of one device state's id, size and offset, so whole layouts can be checked
// with one EXPECT_EQ.
struct ChunkView {
    int id;
    size_t size;
    size_t offset;
};

// One entry per device state, in the order device_states() lists them.
std::vector<ChunkView> chunks_of(const DeviceQPU& machine) {
    std::vector<ChunkView> chunks;
    for (const auto& device : machine.device_states()) {
        chunks.push_back({device->id, device->size, device->offset});
    }
    return chunks;
}

bool operator==(const ChunkView& a, const ChunkView& b) {
    return a.id == b.id && a.size == b.size && a.offset == b.offset;
}

TEST(DeviceQPU, AStateThatFitsOnTheFirstDeviceUsesItAlone) {
    EmulatedGpu gpu({16, 16});
    DeviceQPU machine;
    machine.init_state(3, {});
    EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 8, 0}}));
    // Twenty entries of 7 show that get_qstate resizes the vector to 8 and overwrites every entry;
    // an empty initial list gives |000>.
    std::vector<std::complex<double>> state(20, 7.0);
    machine.get_qstate(state);
    ASSERT_EQ(state.size(), 8U);
    EXPECT_EQ(state[0], std::complex<double>(1.0, 0.0));
    EXPECT_EQ(std::count(state.begin(), state.end(), std::complex<double>(0.0, 0.0)), 7);
    EXPECT_EQ(machine.held_devices(), (std::vector<int>{0}));
    // A state on one device links nothing.
    EXPECT_TRUE(gpu.runtime.peer_links().empty());
}

TEST(DeviceQPU, AStateTooLargeForOneDeviceIsSplitInWholeAmplitudesAndLinked) {
    EmulatedGpu gpu({6, 16, 16});
    {
        DeviceQPU machine;
        std::mt19937_64 engine(3);
        const auto amplitudes = test_support::random_amplitudes(3, engine());
        machine.init_state(3, amplitudes);
        // Room 6, 16, 16 for 8 amplitudes: device 0 takes 6, device 1 takes the other 2 at offset
        // 6, and device 2 is never touched.
        EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 6, 0}, {1, 2, 6}}));
        EXPECT_EQ(machine.held_devices(), (std::vector<int>{0, 1}));
        EXPECT_EQ(gpu.runtime.peer_links(), (std::set<std::pair<int, int>>{{0, 1}, {1, 0}}));
        std::vector<std::complex<double>> state;
        machine.get_qstate(state);
        EXPECT_EQ(state, amplitudes);
        // Each device walks its own copy of the chunk list.
        for (const auto& device : machine.device_states()) {
            // Each copy's next pointers point inside that same copy, not into another device's
            // list.
            const QCuda::device_data_ptr* nodes = device->chunk_list.data();
            EXPECT_EQ(nodes[0].next, nodes + 1);
            EXPECT_EQ(nodes[1].next, nullptr);
            EXPECT_EQ(nodes[1].offset, 6U);
        }
    }
    // Leaving the scope must undo everything init_state set up on the runtime and detach the
    // reservation.
    EXPECT_TRUE(gpu.runtime.peer_links().empty());
    EXPECT_EQ(gpu.runtime.live_allocations(), 0U);
    EXPECT_EQ(gpu.runtime.live_streams(), 0U);
    EXPECT_FALSE(QCuda::Reservation::attached());
}

TEST(DeviceQPU, NoRoomIsMemoryOutOfRangeAndTakesNothing) {
    EmulatedGpu gpu({3, 4});
    DeviceQPU machine;
    // Room 3 and 4 holds 7 amplitudes, one short of 8.
    EXPECT_EQ(error_text([&] { machine.init_state(3, {}); }), "memory out of range");
    EXPECT_TRUE(machine.held_devices().empty());
    EXPECT_TRUE(QCuda::Reservation::held().empty());
    EXPECT_EQ(gpu.runtime.live_allocations(), 0U);
    // The same count is tried again, and a smaller state fits.
    EXPECT_EQ(error_text([&] { machine.init_state(3, {}); }), "memory out of range");
    // Four amplitudes fit as 3 on device 0 and 1 on device 1.
    machine.init_state(2, {});
    EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 3, 0}, {1, 1, 3}}));
}

TEST(DeviceQPU, AmplitudesGiveTheQubitCountAndZeroQubitsAreRefused) {
    EmulatedGpu gpu({64});
    DeviceQPU machine;
    machine.init_state(5, Matrix(8, 0.5));
    // Eight amplitudes mean 3 qubits, whatever count is passed.
    EXPECT_EQ(machine.qubit_count(), 3U);
    EXPECT_EQ(error_text([&] { machine.init_state(0, {}); }), "GPUQVM: a state needs at least one qubit");
    EXPECT_EQ(error_text([&] { machine.init_state(2, Matrix(6)); }),
              "GPUQVM: an initial state needs a power of two amplitudes, at least 2");
}

TEST(DeviceQPU, DebugPrintsEveryChunkInIndexOrderAndReadsNoArray) {
    EmulatedGpu gpu({2, 2});
    DeviceQPU machine;
    const QCuda::DeviceArray<QCuda::Complex> unread;
    testing::internal::CaptureStdout();
    // With no state held only the label is printed, and the default-constructed array is never
    // read.
    machine.device_debug("before", unread);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\n");
    machine.init_state(2, {0.5, {0.0, 0.5}, -0.5, {0.25, -1.5}});
    ASSERT_EQ(machine.device_states().size(), 2U);
    testing::internal::CaptureStdout();
    machine.device_debug("split", unread);
    // Amplitudes print as (re,im), one per line, in global index order across both chunks.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "split\n(0.5,0)\n(0,0.5)\n(-0.5,0)\n(0.25,-1.5)\n");
}

TEST(DeviceQPU, AnotherQubitCountReusesTheHeldDevicesAndGivesBackTheRest) {
    EmulatedGpu gpu({4, 4, 64});
    DeviceQPU machine;
    machine.init_state(3, {});
    // Room 4, 4, 64: the 8 amplitudes go to devices 0 and 1 in order, not to the larger device 2.
    EXPECT_EQ(machine.held_devices(), (std::vector<int>{0, 1}));
    machine.init_state(2, {});
    EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 4, 0}}));
    // Four amplitudes fit on device 0, so device 1 is given back.
    EXPECT_EQ(machine.held_devices(), (std::vector<int>{0}));
    machine.init_state(3, {});
    // Device 1 is taken again, the links come back and the state restarts from |000>.
    EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 4, 0}, {1, 4, 4}}));
    EXPECT_EQ(gpu.runtime.peer_links(), (std::set<std::pair<int, int>>{{0, 1}, {1, 0}}));
    std::vector<std::complex<double>> state;
    machine.get_qstate(state);
    EXPECT_EQ(state[0], std::complex<double>(1.0, 0.0));
}

TEST(DeviceQPU, ALinkEnabledAlreadyIsKeptAndLeavesNoErrorForTheNextLaunch) {
    EmulatedGpu gpu({4, 4});
    ASSERT_EQ(gpu.runtime.set_device(0), 0);
    ASSERT_EQ(gpu.runtime.enable_peer_access(1), 0);
    DeviceQPU machine;
    machine.init_state(3, {});
    Matrix h = {1.0, 1.0, 1.0, -1.0};
    // Qubit 2 is the top bit, so H pairs amplitudes across the two chunks and the launch reaches
    // into the other device's memory.
    EXPECT_NO_THROW(machine.exec_gate(GateType::H, h, {2}, 1, false));
    EXPECT_EQ(gpu.runtime.peer_links(), (std::set<std::pair<int, int>>{{0, 1}, {1, 0}}));
}

TEST(DeviceQPU, DevicesThatCannotReachEachOtherHoldNoSplitState) {
    EmulatedGpu gpu({4, 4});
    gpu.runtime.set_peer_capable(false);
    DeviceQPU machine;
    // Peer access is needed only for a split state, and the refusal names the device pair.
    EXPECT_EQ(error_text([&] { machine.init_state(3, {}); }),
              "GPUQVM: devices 0 and 1 cannot reach each other's memory");
    EXPECT_EQ(gpu.runtime.live_allocations(), 0U);
    machine.init_state(2, {});
    EXPECT_EQ(chunks_of(machine), (std::vector<ChunkView>{{0, 4, 0}}));
}

TEST(DeviceQPU, AnInjectedErrorDuringAllocationGivesBackTheDevicesAndTheMutex) {
    for (size_t failing = 2; failing < 48; ++failing) {
        SCOPED_TRACE(failing);
        EmulatedGpu gpu({4, 4});
        const size_t before = gpu.runtime.calls();
        // Each pass fails a different runtime call after construction with out of memory.
        gpu.runtime.fail_call(before + failing, QCuda::EmulatedRuntime::OutOfMemory);
        {
            DeviceQPU machine;
            const std::string error = error_text([&] { machine.init_state(3, {}); });
            // A call number beyond those init_state makes throws nothing, so that pass has nothing
            // to check.
            if (error == "no error") {
                continue;
            }
            EXPECT_EQ(error, "emulated device: out of memory");
            // Whatever the machine still holds is exactly what the reservation records.
            EXPECT_EQ(QCuda::Reservation::held(), machine.held_devices());
            if (machine.device_states().empty()) {
                EXPECT_EQ(gpu.runtime.live_allocations(), 0U);
                EXPECT_EQ(gpu.runtime.live_streams(), 0U);
            }
            // The mutex is free: another allocation goes through at once.
            machine.init_state(3, {});
            // The retry succeeds on the same machine, so the failed attempt left its lock free.
            EXPECT_EQ(machine.held_devices(), (std::vector<int>{0, 1}));
        }
        EXPECT_FALSE(QCuda::Reservation::attached());
        EXPECT_EQ(gpu.runtime.live_allocations(), 0U);
        EXPECT_EQ(gpu.runtime.live_streams(), 0U);
        EXPECT_TRUE(gpu.runtime.peer_links().empty());
    }
}

TEST(DeviceQPU, ARuntimeThatCannotCountDevicesFailsConstructionWithItsText) {
    EmulatedGpu gpu({4});
    // The very next runtime call, made by the constructor, fails with no driver.
    gpu.runtime.fail_call(gpu.runtime.calls() + 1, QCuda::EmulatedRuntime::NoDriver);
    EXPECT_EQ(error_text([] { DeviceQPU machine; }), "emulated device: no driver");
    EXPECT_FALSE(QCuda::Reservation::attached());
}

TEST(DeviceQPU, GateErrorsNameTheirCause) {
    EmulatedGpu gpu({64});
    DeviceQPU machine;
    Matrix x = {0.0, 1.0, 1.0, 0.0};
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::X, x, {0}, 1, false); }),
              "GPUQVM: no state has been prepared on the devices");
    machine.init_state(6, {});
    for (GateType type : {GateType::TOFFOLI, GateType::CRX, GateType::GATE_NOP, GateType::Measure}) {
        EXPECT_EQ(error_text([&] { machine.exec_gate(type, x, {0}, 1, false); }), "gate type");
    }
    // CNOT given a single qubit, and X given two qubits with an extra list, do not fit their gate
    // type.
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::CNOT, x, {0}, 1, false); }), "gate type");
    EXPECT_EQ(error_text([&] {
                  machine.exec_gate(GateType::X, x, {0, 1}, std::vector<size_t>{2}, false);
              }),
              "gate type");
    Matrix five(1024, 0.0);
    Matrix six(4096, 0.0);
    for (size_t i = 0; i < 32; ++i) {
        five[i * 33] = 1.0;
    }
    // A 5-qubit oracle, a 32 by 32 identity with ones every 33 entries, is accepted; the 64 by 64
    // matrix of 6 qubits is refused.
    EXPECT_NO_THROW(machine.exec_gate(GateType::ORACLE, five, {0, 1, 2, 3, 4}, 5, false));
    EXPECT_EQ(error_text([&] {
                  machine.exec_gate(GateType::ORACLE, six, {0, 1, 2, 3, 4, 5}, 6, false);
              }),
              "gate matrix is too large for GPUQVM");
    const std::string qubits = "GPUQVM: the qubits of a gate must be distinct and below the qubit count 6";
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::X, x, {6}, 1, false); }), qubits);
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::X, x, {2, 2}, 1, false); }), qubits);
    // Qubit 0 given twice, once in each list, counts as a repeat.
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::ORACLE, x, {0}, std::vector<size_t>{0}, false); }),
              qubits);
    Matrix short_matrix = {1.0, 0.0, 0.0};
    // One target qubit needs a 2 by 2 matrix, 4 entries; the text names both counts.
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::RX, short_matrix, {0}, 1, false); }),
              "GPUQVM: a gate on 1 target qubit(s) needs a matrix of 4 entries, not 3");
    // I and BARRIER launch nothing.
    const size_t launches = gpu.runtime.launches();
    machine.exec_gate(GateType::I, x, {0}, 1, false);
    machine.exec_gate(GateType::BARRIER, x, {0}, 1, false);
    EXPECT_EQ(gpu.runtime.launches(), launches);
}

TEST(DeviceQPU, AFailedLaunchReportsTheRuntimeText) {
    EmulatedGpu gpu({64});
    DeviceQPU machine;
    machine.init_state(2, {});
    Matrix h = {1.0, 1.0, 1.0, -1.0};
    // The failure is set on a call the H gate makes, and its runtime text reaches the caller
    // unchanged.
    gpu.runtime.fail_call(gpu.runtime.calls() + 2, QCuda::EmulatedRuntime::LaunchFailure);
    EXPECT_EQ(error_text([&] { machine.exec_gate(GateType::H, h, {0}, 1, false); }),
              "emulated device: unspecified launch failure");
}

TEST(DeviceQPUMeasure, OutcomesFollowTheDrawAndNeverHaveProbabilityZero) {
    // Room 3 on each of three devices splits 8 amplitudes as 3, 3 and 2.
    EmulatedGpu gpu({3, 3, 3});
    DeviceQPU machine;
    seed_random_generator19937(11);
    machine.init_state(3, {});
    for (size_t q = 0; q < 3; ++q) {
        EXPECT_FALSE(machine.qubit_measure(q));
    }
    std::vector<std::complex<double>> state;
    machine.get_qstate(state);
    EXPECT_EQ(state[0], std::complex<double>(1.0, 0.0));
    // Qubit 3 does not exist on 3 qubits.
    EXPECT_EQ(error_text([&] { machine.qubit_measure(3); }), "qubit measure error.");

    // |1>: outcome 0 has probability 0 and is never drawn, whatever the draw.
    Matrix x = {0.0, 1.0, 1.0, 0.0};
    for (int shot = 0; shot < 50; ++shot) {
        machine.init_state(3, {});
        // X on qubit 2 moves the state to index 4, which lies in the second device's chunk (3 to
        // 5).
        machine.exec_gate(GateType::X, x, {2}, 1, false);
        EXPECT_TRUE(machine.qubit_measure(2));
        machine.get_qstate(state);
        EXPECT_EQ(state[4], std::complex<double>(1.0, 0.0));
        // reset(2) sends the state back to index 0.
        machine.reset(2);
        machine.get_qstate(state);
        EXPECT_EQ(state[0], std::complex<double>(1.0, 0.0));
    }
}

TEST(DeviceQPUMeasure, ProbabilitiesAddIntoTheGivenListWithTheFirstQubitLowest) {
    EmulatedGpu gpu({5, 3});
    DeviceQPU machine;
    std::mt19937_64 engine(5);
    const auto a = test_support::random_amplitudes(3, engine());
    machine.init_state(3, a);
    std::vector<double> probs;
    // Qubit 2, listed first, is the low bit of the outcome index: outcome 1 is qubit 2 = 1 and
    // qubit 0 = 0, i.e. indices 4 and 6.
    machine.probs_measure({2, 0}, probs);
    ASSERT_EQ(probs.size(), 4U);
    EXPECT_NEAR(probs[0], std::norm(a[0]) + std::norm(a[2]), 1e-15);
    EXPECT_NEAR(probs[1], std::norm(a[4]) + std::norm(a[6]), 1e-15);
    EXPECT_NEAR(probs[2], std::norm(a[1]) + std::norm(a[3]), 1e-15);
    EXPECT_NEAR(probs[3], std::norm(a[5]) + std::norm(a[7]), 1e-15);
    std::vector<double> total = {0.25};
    // Probabilities are added into existing entries: an empty qubit list sums the whole norm, 1,
    // into the 0.25 already there.
    machine.probs_measure({}, total);
    EXPECT_NEAR(total[0], 1.25, 1e-15);
    EXPECT_EQ(error_text([&] { machine.probs_measure({3}, probs); }), "qubit measure error.");
}

}  // namespace
