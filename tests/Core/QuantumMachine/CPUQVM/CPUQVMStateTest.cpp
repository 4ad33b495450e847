/*
 * Checks CPUQVM's state handling against dense reference operators. random_block from
 * MachineReference returns a circuit together with its operator, and runs and evolutions,
 * including daggered and controlled circuits, are compared with that operator. init_state, evolve
 * and run share one current state. evolve continues from that state, or from a given copy that is
 * no larger than it. A double-precision run hands its state to the result and leaves the machine
 * empty, while a float run keeps it. Refused calls throw std::runtime_error or a fixed message and
 * leave the state as it was.
 */
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Core/Noise/NoiseModel.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"
#include "Support/ErrorCapture.h"

using namespace Vantor3;
using namespace machine_test;

namespace {

// Largest entrywise modulus of a - b: one number that bounds how far two operators differ.
double max_difference(const Mat& a, const Mat& b) { return (a - b).cwiseAbs().maxCoeff(); }

}  // namespace

TEST(CpuMachineStates, RandomProgramsEndInTheReferenceState) {
    std::mt19937_64 rng(31);
    for (std::size_t n = 2; n <= 5; ++n) {
        for (int trial = 0; trial < 6; ++trial) {
            auto [circuit, op] = random_block(rng, n, 2);
            QProg prog;
            prog << circuit;
            // The comparison with op.col(0) needs a state of 2^n amplitudes, so a program whose
            // reported qubit count is not n is skipped.
            if (prog.qubits_num() != n) {
                continue;
            }
            CPUQVM<double> machine;
            machine.run(prog, 1, NoiseModel());
            // The run starts from |0...0>, so the expected final state is op times the first basis
            // vector, its first column.
            const Vec expected = op.col(0);
            EXPECT_LT((to_dense(machine.result().final_state) - expected).cwiseAbs().maxCoeff(), 1e-12)
                << n << " qubits, trial " << trial;
            // Every gate of random_block is unitary, so the final state keeps norm 1.
            EXPECT_NEAR(to_dense(machine.result().final_state).norm(), 1.0, 1e-12);

            CPUQVM<float> single;
            single.run(prog, 1, NoiseModel());
            // The same program in single precision needs only a 1e-5 bound instead of 1e-12.
            EXPECT_LT((to_dense(single.result().final_state) - expected).cwiseAbs().maxCoeff(), 1e-5);
        }
    }
}

TEST(CpuMachineStates, CircuitOperatorsMatchTheReferenceWithDaggersAndControls) {
    std::mt19937_64 rng(8);
    for (int trial = 0; trial < 12; ++trial) {
        // n alternates 3, 4, 3, ... so both register sizes are covered six times.
        const std::size_t n = 3 + static_cast<std::size_t>(trial % 2);
        auto [circuit, op] = random_block(rng, n, 2);
        // machine_operator evolves each basis vector and stores the result as one column.
        const Mat machine_op = machine_operator<double>(circuit, n);
        EXPECT_LT(max_difference(machine_op, op), 1e-12) << "trial " << trial;
        EXPECT_LT(max_difference(machine_operator<double>(circuit.dagger(), n), machine_op.adjoint()), 1e-12)
            << "U(c.dagger()) = U(c)^dagger, trial " << trial;

        // Control by one more qubit, which the circuit cannot use yet.
        const Mat controlled_op = machine_operator<double>(circuit.control(n), n + 1);
        // kron(identity(1), op) puts op on qubits 0 .. n - 1 under a new top qubit n, and
        // controlled() keeps it only where qubit n is 1; for n = 3 the 16x16 result is the
        // identity on indices 0..7 and op on 8..15.
        EXPECT_LT(max_difference(controlled_op, controlled(kron(identity(1), op), {n}, n + 1)), 1e-12)
            << "controlled circuit, trial " << trial;
    }
}

TEST(CpuMachineStates, DaggeredSequenceAppliesTheInverseInReverseOrder) {
    // [H, S] is S H; its inverse H S^dagger takes |0> to (|0> + |1>) / sqrt 2.
    QCircuit circuit;
    circuit << H(0) << S(0);
    CPUQVM<double> machine;
    machine.init_state({1.0, 0.0});
    // The dagger reverses the order and inverts each gate, so the state is S^dagger|0> = |0>, then
    // H|0>.
    const auto& state = machine.evolve(circuit.dagger());
    EXPECT_NEAR(std::abs(state[0] - std::complex<double>(1 / std::sqrt(2.0), 0)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(state[1] - std::complex<double>(1 / std::sqrt(2.0), 0)), 0.0, 1e-15);
}

TEST(CpuMachineStates, EvolveContinuesFromTheCurrentStateOrACopiedOne) {
    std::mt19937_64 rng(4);
    auto [circuit, op] = random_block(rng, 3, 1);
    const Vec psi = random_state(3, rng);
    const Vec phi = random_state(3, rng);

    CPUQVM<double> machine;
    machine.init_state(to_std(psi));
    // First call: the circuit acts on the psi set by init_state.
    EXPECT_LT((to_dense(machine.evolve(circuit)) - op * psi).cwiseAbs().maxCoeff(), 1e-12);
    // Given an initial state, evolve starts from a copy of phi, not from op * psi left by the
    // previous call.
    EXPECT_LT((to_dense(machine.evolve(circuit, to_std(phi))) - op * phi).cwiseAbs().maxCoeff(), 1e-12);

    // An unnormalised state keeps its norm.
    machine.init_state(to_std(2.0 * psi));
    // The unitary circuit preserves the norm 2 of 2 psi, so evolve does not renormalise.
    EXPECT_NEAR(to_dense(machine.evolve(circuit)).norm(), 2.0, 1e-12);
}

TEST(CpuMachineStates, LargeInitialStateIsCopiedWhole) {
    // More than 512 amplitudes: the copy is shared between threads.
    std::mt19937_64 rng(12);
    // 2^11 = 2048 amplitudes, well above the 512 of the comment.
    const std::size_t n = 11;
    QCircuit circuit;
    circuit << X(0);
    const Vec psi = random_state(n, rng);
    CPUQVM<double> machine;
    // A current state of 2048 zeros makes the given psi no larger than it, so evolve accepts the
    // copy.
    machine.init_state(std::vector<std::complex<double>>(std::size_t{1} << n, 0.0));
    const auto& state = machine.evolve(circuit, to_std(psi));
    for (std::size_t i = 0; i < state.size(); ++i) {
        // X on qubit 0 exchanges amplitudes i and i ^ 1 without arithmetic, so equality is exact;
        // for example state[2] must be psi(3).
        ASSERT_EQ(state[i], psi(static_cast<Eigen::Index>(i ^ 1U))) << i;
    }
}

TEST(CpuMachineStates, EvolveRefusesAnInitialStateLargerThanTheCurrentOne) {
    CPUQVM<double> machine;
    machine.init_state({1.0, 0.0});
    QCircuit circuit;
    circuit << X(0);
    // Four amplitudes exceed the current two, so evolve throws; the checks below show the old |0>
    // survives.
    EXPECT_THROW(machine.evolve(circuit, {0.5, 0.5, 0.5, 0.5}), std::runtime_error);
    EXPECT_EQ(machine.current_state().size(), 2U);
    EXPECT_EQ(machine.current_state()[0], std::complex<double>(1.0));
}

TEST(CpuMachineStates, DoublePrecisionHandsItsStateToTheResultAndSinglePrecisionKeepsIt) {
    QProg prog;
    prog << H(0) << CNOT(0, 1);
    CPUQVM<double> twice;
    // Three shots, but the final state is still a single vector.
    twice.run(prog, 3, NoiseModel());
    // After the run, the double machine's current state is empty and the result holds the Bell
    // state of 4 amplitudes.
    EXPECT_TRUE(twice.current_state().empty());
    EXPECT_EQ(twice.result().final_state.size(), 4U);
    QCircuit more;
    more << X(0);
    EXPECT_THROW(twice.evolve(more), std::runtime_error) << "no state to evolve after it was handed over";

    CPUQVM<float> single;
    single.run(prog, 3, NoiseModel());
    ASSERT_EQ(single.current_state().size(), 4U);
    // H then CNOT from |00> gives (|00> + |11>) / sqrt 2, so index 3 holds 1/sqrt 2 in both the
    // kept state and the result.
    EXPECT_NEAR(single.current_state()[3].real(), 1 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(single.result().final_state[3].real(), 1 / std::sqrt(2.0), 1e-6);
}

template <typename T>
class CpuMachineEvolveWithoutState : public testing::Test {};
using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(CpuMachineEvolveWithoutState, Precisions);

TYPED_TEST(CpuMachineEvolveWithoutState, EvolveNeedsAStartedStateAndSaysSo) {
    using Amplitudes = typename CPUQVM<TypeParam>::Amplitudes;
    // The test compares the exact text, so this message must match the one evolve throws.
    const std::string message =
        "CPUQVM::evolve: there is no state to evolve; start one with init_state first.";
    QCircuit one_gate;
    one_gate << H(0);
    // Large enough for the block path of evolve, which must not be reached without a state.
    QCircuit large;
    // The first 18 gates are H on qubits 0..17; each later gate g is CNOT(g % 18, (g + 1) % 18),
    // whose two qubits always differ. For example, g = 35 gives CNOT(17, 0).
    for (size_t g = 0; g < 1001; ++g) {
        large << (g < 18 ? H(g) : CNOT(g % 18, (g + 1) % 18));
    }
    const Amplitudes init = {TypeParam(1), TypeParam(0)};
    struct Case {
        const char* name;
        std::function<void(CPUQVM<TypeParam>&)> call;
    };
    const Case cases[] = {
        {"a gate", [&](CPUQVM<TypeParam>& m) { m.evolve(one_gate); }},
        {"no gate", [&](CPUQVM<TypeParam>& m) { m.evolve(QCircuit()); }},
        {"the block path", [&](CPUQVM<TypeParam>& m) { m.evolve(large); }},
        {"an initial state to copy", [&](CPUQVM<TypeParam>& m) { m.evolve(one_gate, init); }},
    };
    for (const Case& c : cases) {
        CPUQVM<TypeParam> machine;
        // error_text returns the caught message, so both the type of failure and its wording are
        // checked.
        EXPECT_EQ(test_support::error_text([&] { c.call(machine); }), message) << c.name;
        // A refused evolve must not leave a partly built state behind.
        EXPECT_TRUE(machine.current_state().empty()) << c.name;
    }

    // A run of the double machine hands its state over, and init_state gives the machine one again; the
    // single precision machine keeps its own. Either way H|+> = |0> follows.
    CPUQVM<TypeParam> machine;
    // H on |0> leaves |+> as the final state.
    machine.run(QProg(one_gate), 1, NoiseModel());
    if constexpr (std::is_same_v<TypeParam, double>) {
        // The double machine gave its state to the result, so evolve fails with the same message.
        EXPECT_EQ(test_support::error_text([&] { machine.evolve(one_gate); }), message);
        // Restores |+> by hand, so both precisions evolve from the same state below.
        machine.init_state(std::vector<std::complex<double>>{1 / std::sqrt(2.0), 1 / std::sqrt(2.0)});
    }
    const Amplitudes& state = machine.evolve(one_gate);
    ASSERT_EQ(state.size(), 2U);
    // |state[0]| = 1 up to the float-sized bound shared by both precisions.
    EXPECT_NEAR(std::abs(state[0]), 1.0, 1e-6);
}

TEST(CpuMachineStates, HeldInitialStateStartsEveryRun) {
    CPUQVM<double> machine;
    // init_state is held as the start of each run.
    machine.init_state({0.0, 1.0});
    QProg prog;
    prog << H(0);
    machine.run(prog, 1, NoiseModel());
    // H|1> = (|0> - |1>) / sqrt 2, so amplitude 1 is -1/sqrt 2.
    EXPECT_NEAR(machine.result().final_state[1].real(), -1 / std::sqrt(2.0), 1e-15);
    machine.run(prog, 1, NoiseModel());
    // The same value again shows the second run restarted from |1>, not from the first run's final
    // state.
    EXPECT_NEAR(machine.result().final_state[1].real(), -1 / std::sqrt(2.0), 1e-15);
}

TEST(CpuMachineStates, GateOnAQubitBeyondTheProgramFailsCleanly) {
    CPUQVM<double> machine;
    machine.init_state({1.0, 0.0});
    QCircuit beyond;
    beyond << X(3);
    // Qubit 3 lies outside the one-qubit state, so evolve throws.
    EXPECT_THROW(machine.evolve(beyond), std::runtime_error);
    QCircuit controlled_beyond;
    controlled_beyond << X(0).control(std::vector<std::size_t>{5});
    // A control beyond the state, here qubit 5, is refused like a target.
    EXPECT_THROW(machine.evolve(controlled_beyond), std::runtime_error);
}
