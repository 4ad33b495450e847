// A pass from |0...0> keeps only the qubits its gates have reached so far. It must end exactly as a pass
// over the whole state: the same final state bit for bit, the same shots, collapses and Kraus choices of
// the same seed. A held initial state of |0...0> makes the machine sweep the whole state from the first
// gate: that run is the reference.

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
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

namespace {

using namespace Vantor3;
using machine_test::seed_every_engine;

struct RunOutcome {
    std::vector<std::complex<double>> final_state;
    std::unordered_map<std::string, std::size_t> counts;

    bool operator==(const RunOutcome&) const = default;
};

template <typename T>
RunOutcome seeded_run(const QProg& prog, std::size_t n, std::size_t shots, const NoiseModel& model,
                      bool whole_state_from_the_start) {
    seed_every_engine(31);
    CPUQVM<T> machine;
    if (whole_state_from_the_start) {
        std::vector<std::complex<double>> zero(std::size_t{1} << n);
        zero[0] = 1;
        machine.init_state(zero);
    }
    machine.run(prog, shots, model);
    EXPECT_EQ(machine.state().qubits_num(), n);
    return {machine.result().final_state, machine.result().counts};
}

void measure_all(QProg& prog, std::size_t n) {
    for (std::size_t q = 0; q < n; ++q) {
        prog << QMeasure(Qubit(q), CBit(q));
    }
}

QProg ghz(std::size_t n) {
    QProg prog;
    prog << H(0);
    for (std::size_t q = 0; q + 1 < n; ++q) {
        prog << CNOT(q, q + 1);
    }
    measure_all(prog, n);
    return prog;
}

// Random gates of every convention that reach one more qubit at a time, so that most of them act while
// only a part of the state is kept.
QProg reaching_one_qubit_at_a_time(std::mt19937_64& rng, std::size_t n) {
    QProg prog;
    for (std::size_t reached = 3; reached <= n; ++reached) {
        for (const QGate& gate : test_support::random_gates(rng, reached, 5, {.wide = true})) {
            prog << gate;
        }
    }
    measure_all(prog, n);
    return prog;
}

// Controls on qubits no gate has reached: they hold 0, so the gates do nothing.
QProg controls_on_unreached_qubits(std::size_t n) {
    QProg prog;
    prog << H(0) << RY(1, 0.4) << CNOT(n - 1, 0) << X(2).control(std::vector<size_t>{n - 2, 1})
         << X(1).control(std::vector<size_t>{n - 3, 0}) << RX(n - 4, 0.3).dagger() << CZ(0, n - 1);
    measure_all(prog, n);
    return prog;
}

// A measurement in the middle collapses the state before gates reach the higher qubits.
QProg measured_midway(std::size_t n) {
    QProg prog;
    prog << H(0) << CNOT(0, 1) << RY(2, 1.1) << QMeasure(Qubit(1), CBit(1));
    prog << H(n - 1) << CNOT(n - 1, 3) << RZ(2, 0.7);
    measure_all(prog, n);
    return prog;
}

template <typename T>
class CpuMachineReachedQubits : public ::testing::Test {};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(CpuMachineReachedQubits, Precisions);

TYPED_TEST(CpuMachineReachedQubits, PassesEndAsPassesOverTheWholeState) {
    struct Case {
        std::string name;
        QProg prog;
        std::size_t n;
        std::size_t shots;
    };
    std::mt19937_64 rng(4301);
    // Eleven qubits and more take the machine's path of dense blocks; fewer, the gates one by one.
    const std::vector<Case> cases{
        {"GHZ in blocks", ghz(14), 14, 1000},
        {"GHZ gate by gate", ghz(9), 9, 1000},
        {"random gates in blocks", reaching_one_qubit_at_a_time(rng, 12), 12, 1000},
        {"random gates one by one", reaching_one_qubit_at_a_time(rng, 9), 9, 1000},
        {"controls on unreached qubits in blocks", controls_on_unreached_qubits(12), 12, 100},
        {"controls on unreached qubits one by one", controls_on_unreached_qubits(10), 10, 100},
        {"a collapse midway", measured_midway(10), 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutcome kept = seeded_run<TypeParam>(c.prog, c.n, c.shots, NoiseModel(), false);
        EXPECT_TRUE(kept == seeded_run<TypeParam>(c.prog, c.n, c.shots, NoiseModel(), true));
        EXPECT_EQ(kept.final_state.size(), std::size_t{1} << c.n);
    }
}

// Pauli errors rewrite each shot's gates; Kraus channels and read-out errors draw on the whole state.
TYPED_TEST(CpuMachineReachedQubits, NoisyShotsAreThoseOverTheWholeState) {
    NoiseModel model;
    model.add_all_qubit_quantum_error(depolarizing_error(0.2), {GateType::H, GateType::RX});
    model.add_all_qubit_quantum_error(amplitude_damping_error(0.3), {GateType::CNOT});
    model.add_all_qubit_read_out_error({{0.9, 0.1}, {0.2, 0.8}});
    QProg prog;
    prog << H(0) << RX(1, 0.8) << CNOT(0, 1) << RX(5, 0.3) << H(8) << CNOT(8, 9);
    measure_all(prog, 10);
    EXPECT_TRUE(seeded_run<TypeParam>(prog, 10, 40, model, false) ==
                seeded_run<TypeParam>(prog, 10, 40, model, true));
}

// A pass that fails while only a part is kept still leaves the machine with the whole state (ten
// qubits: the walk, not the path of blocks, meets the bad gate).
TYPED_TEST(CpuMachineReachedQubits, AFailedPassLeavesTheWholeState) {
    QProg prog;
    prog << H(0) << X(1).control(std::vector<size_t>{1}) << H(9);
    CPUQVM<TypeParam> machine;
    EXPECT_THROW(machine.run(prog, 1, NoiseModel()), std::runtime_error);
    EXPECT_EQ(machine.state().qubits_num(), 10U);
    EXPECT_EQ(machine.current_state().size(), std::size_t{1} << 10);
}

}  // namespace
