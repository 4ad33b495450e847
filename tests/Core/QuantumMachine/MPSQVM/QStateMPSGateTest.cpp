/*
 * Drives QStateMPS gates alongside the state-vector backend in BackendPair and checks that the
 * amplitudes agree within `agreement`: random circuits mixing gates with non-unitary two-qubit
 * operators, every ordered pair of qubits for several two-qubit gate types, and dense operators on
 * three qubits. Other tests inspect the chain directly (site matrices, bond values, and where each
 * qubit sits) after single known gates. Refused arguments and an operation that annihilates the
 * state must throw the expected text and leave the amplitudes unchanged.
 */
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"

namespace mps_test {
namespace {

using Vantor3::QGate;

// Largest allowed elementwise difference between the two backends' amplitudes.
constexpr double agreement = 1e-9;

// A two-qubit Kraus operator as the executor hands it on: ascending qubits, not unitary.
void apply_random_kraus(BackendPair& pair, size_t n, std::mt19937_64& rng) {
    std::vector<size_t> qubits = test_support::distinct_qubits(rng, n, 2);
    std::sort(qubits.begin(), qubits.end());
    // Mixing a unitary with the identity gives an operator that is generally not unitary, so the
    // comparison also covers operators that change the norm.
    const Eigen::MatrixXcd k = 0.6 * random_unitary(4, rng) + 0.4 * Eigen::MatrixXcd::Identity(4, 4);
    Amplitudes flat;
    // Flattened row by row: r is the outer loop and c the inner one.
    for (Eigen::Index r = 0; r < 4; ++r) {
        for (Eigen::Index c = 0; c < 4; ++c) {
            flat.push_back(k(r, c));
        }
    }
    pair.apply_dense(qubits, {}, flat, false);
}

TEST(QStateMPSGates, RandomCircuitsOfEveryKindEqualTheStateVector) {
    for (unsigned seed = 0; seed < 24; ++seed) {
        std::mt19937_64 rng(seed);
        // n runs from 2 to 10 as the seed goes from 0 to 23; even seeds start from |0...0>, odd
        // seeds from random amplitudes.
        const size_t n = 2 + seed % 9;
        BackendPair pair = seed % 2 == 0 ? BackendPair(n) : BackendPair(n, random_amplitudes(n, rng));
        for (int depth = 0; depth < 30; ++depth) {
            std::string applied;
            // Depths 6, 13, 20 and 27 apply a Kraus operator instead of a gate, four per circuit.
            if (n >= 2 && depth % 7 == 6) {
                apply_random_kraus(pair, n, rng);
                applied = "two-qubit Kraus operator";
            } else {
                const QGate gate = random_gate(n, rng);
                pair.apply(gate);
                applied = gate.name() + (gate.is_dagger() ? " dagger" : "") + " with " +
                          std::to_string(gate.control_qubits().size()) + " controls";
            }
            // ASSERT stops the loop at the first divergence, and the message names the seed, the
            // depth and the operation just applied.
            ASSERT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), agreement)
                << "seed " << seed << " depth " << depth << " after " << applied;
        }
    }
}

TEST(QStateMPSGates, PairsInEveryOrderAndDistanceEqualTheStateVector) {
    std::mt19937_64 rng(7);
    const size_t n = 6;
    // Each of the 5 types runs on all 30 ordered pairs of 6 qubits, with a fresh random state per
    // pair.
    for (GateType type : {GateType::CNOT, GateType::CU, GateType::RZX, GateType::RXX, GateType::ISWAP}) {
        for (size_t a = 0; a < n; ++a) {
            for (size_t b = 0; b < n; ++b) {
                if (a == b) {
                    continue;
                }
                BackendPair pair(n, random_amplitudes(n, rng));
                const auto shape = *Vantor3::fixed_gate_shape(type);
                // Every parameter the gate's fixed shape asks for is set to 0.7.
                const std::vector<double> parameters(shape.parameters, 0.7);
                pair.apply(QGate(type, {a, b}, parameters));
                // A random unitary on the reversed pair then covers the opposite orientation at
                // the same distance.
                pair.apply(QGate(random_unitary(4, rng), {b, a}));
                EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), agreement)
                    << Vantor3::gate_traits(type).name << " on " << a << ", " << b;
            }
        }
    }
}

TEST(QStateMPSGates, XOnTheProductStateFlipsTheSiteAndKeepsTheBonds) {
    auto state = zero_state(3);
    state.apply_single_gate(0, {0, 1, 1, 0}, false, GateType::X);
    // The site holds one 1x1 matrix per basis value; X moves the 1 from the |0> matrix to the |1>
    // matrix.
    EXPECT_EQ(state.gammas()[0].matrices[0](0, 0), Complex(0));
    EXPECT_EQ(state.gammas()[0].matrices[1](0, 0), Complex(1));
    // A one-qubit gate creates no entanglement, so each bond stays a single value of 1.
    for (const auto& bond : state.lambdas()) {
        ASSERT_EQ(bond.size(), 1);
        EXPECT_EQ(bond[0], 1.0);
    }
}

TEST(QStateMPSGates, DaggeredSOnOneMultipliesByMinusI) {
    auto state = zero_state(1);
    state.apply_single_gate(0, {0, 1, 1, 0}, false, GateType::X);
    state.apply_single_gate(0, {1, 0, 0, Complex(0, 1)}, true, GateType::S);
    // Daggered S is diag(1, -i); applied to |1> it leaves -i as the amplitude of index 1.
    EXPECT_NEAR(std::abs(state.get_state_vector()[1] - Complex(0, -1)), 0.0, 1e-15);
}

TEST(QStateMPSGates, ControlledXMakesTheBellBondInEitherOrder) {
    const std::vector<Complex> h{M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2};
    const std::vector<Complex> cx{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    for (size_t control : {0, 1}) {
        auto state = zero_state(2);
        state.apply_single_gate(control, h, false, GateType::H);
        state.apply_double_gate(control, 1 - control, cx, false, GateType::CNOT);
        // H then CNOT gives a Bell pair whose single bond holds two Schmidt values of 1/sqrt2,
        // whichever qubit is the control.
        ASSERT_EQ(state.lambdas()[0].size(), 2);
        EXPECT_NEAR(state.lambdas()[0][0], M_SQRT1_2, 1e-14);
        EXPECT_NEAR(state.lambdas()[0][1], M_SQRT1_2, 1e-14);
    }
}

TEST(QStateMPSGates, AGateOnDistantQubitsMovesOnlyTheSecond) {
    auto state = zero_state(4);
    state.apply_double_gate(0, 3, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}, false, GateType::CNOT);
    // Qubit 3 moves to site 1 beside qubit 0, which stays put, and qubits 1 and 2 shift right;
    // qubit_location is the inverse map, giving qubit 1 site 2, qubit 2 site 3 and qubit 3 site 1.
    EXPECT_EQ(state.qubit_ordering(), (std::vector<size_t>{0, 3, 1, 2}));
    EXPECT_EQ(state.qubit_location(), (std::vector<size_t>{0, 2, 3, 1}));
}

TEST(QStateMPSGates, ControlledEntryPointsAppendTheirTargetsToTheControls) {
    auto state = zero_state(4);
    std::vector<size_t> controls{0};
    state.apply_single_gate_with_control(2, controls, {0, 1, 1, 0}, false, GateType::X);
    // The control vector comes back with the target appended; the two-target form appends both
    // targets in the order given.
    EXPECT_EQ(controls, (std::vector<size_t>{0, 2}));
    std::vector<size_t> two{1, 3};
    state.apply_double_gate_with_control(0, 2, two, std::vector<Complex>(16, 0.25), false, GateType::SWAP);
    EXPECT_EQ(two, (std::vector<size_t>{1, 3, 0, 2}));
}

TEST(QStateMPSGates, AThreeQubitGateOnARunInSiteOrderMovesNothing) {
    std::mt19937_64 rng(3);
    BackendPair pair(6, random_amplitudes(6, rng));
    // After sorting, qubits 2, 3 and 4 sit on sites 2 to 4 in a run, so the gate on {4, 2, 3}
    // needs no moves and the placement stays the identity.
    pair.mps.move_all_qubits_to_sorted_ordering();
    const Eigen::MatrixXcd u = random_unitary(8, rng);
    Amplitudes flat(u.size());
    for (Eigen::Index r = 0; r < 8; ++r) {
        for (Eigen::Index c = 0; c < 8; ++c) {
            flat[static_cast<size_t>(r * 8 + c)] = u(r, c);
        }
    }
    pair.apply_dense({4, 2, 3}, {}, flat, false);
    EXPECT_EQ(pair.mps.qubit_location(), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), agreement);
}

TEST(QStateMPSGates, AGateOnEveryQubitReplacesTheWholeChain) {
    std::mt19937_64 rng(4);
    BackendPair pair(3);
    const Eigen::MatrixXcd u = random_unitary(8, rng);
    Amplitudes flat;
    for (Eigen::Index r = 0; r < 8; ++r) {
        for (Eigen::Index c = 0; c < 8; ++c) {
            flat.push_back(u(r, c));
        }
    }
    pair.apply_dense({0, 1, 2}, {}, flat, true);
    // A random unitary on |000> leaves the first cut at its largest possible rank, 2.
    EXPECT_EQ(pair.mps.lambdas()[0].size(), 2);
    EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), agreement);
}

TEST(QStateMPSGates, OneQubitKrausOperatorThroughApplyGateActsOnItsSite) {
    BackendPair pair(3);
    // Only agreement with the state-vector backend is checked for this non-unitary one-qubit
    // matrix.
    pair.apply_dense({1}, {}, {0.6, 0, 0.8, 0}, false);
    EXPECT_LT(max_difference(pair.mps.get_state_vector(), pair.cpu_state()), agreement);
}

TEST(QStateMPSGates, AFiveEntryMatrixIsReadAsItsFirstFour) {
    BackendPair pair(1);
    // The fifth entry is ignored: the first four are X, which turns |0> into |1>.
    pair.mps.apply_single_gate(0, {0, 1, 1, 0, 7}, false, GateType::X);
    EXPECT_LT(std::abs(pair.mps.get_state_vector()[1] - Complex(1)), 1e-15);
}

TEST(QStateMPSGates, BadArgumentsAreRefusedAndChangeNothing) {
    struct Case {
        std::string name;
        std::function<void(Vantor3::QStateMPS&)> call;
        std::string message;
    };
    const std::vector<Complex> x{0, 1, 1, 0};
    const std::vector<Complex> four(16, 0.5);
    const std::vector<Case> cases{
        {"qubit beyond the chain", [&](auto& s) { s.apply_single_gate(13, x, false, GateType::X); },
         "QStateMPS: a qubit index is not below the qubit count"},
        {"4x4 on one qubit", [&](auto& s) { s.apply_single_gate(0, four, false, GateType::U4); },
         "QStateMPS: the matrix side is not 2^k for the k qubits it acts on"},
        {"2x2 on two qubits", [&](auto& s) { s.apply_double_gate(0, 1, x, false, GateType::CNOT); },
         "QStateMPS: the matrix side is not 2^k for the k qubits it acts on"},
        {"same pair", [&](auto& s) { s.apply_double_gate(1, 1, four, false, GateType::SWAP); },
         "QStateMPS: a qubit is listed twice in one operation"},
        {"control is the target",
         [&](auto& s) {
             std::vector<size_t> controls{2};
             s.apply_single_gate_with_control(2, controls, x, false, GateType::X);
         },
         "QStateMPS: a qubit is listed twice in one operation"},
        {"repeated many-qubit target",
         [&](auto& s) {
             // The 64 entries fit three qubits, so qubit 0 listed twice is the only fault.
             s.apply_gate({0, 2, 0}, std::vector<Complex>(64), false);
         },
         "QStateMPS: a qubit is listed twice in one operation"},
        {"thirteen qubits in one controlled gate",
         [&](auto& s) {
             // Twelve controls plus the target make thirteen qubits, one past the limit of 12.
             std::vector<size_t> controls(12);
             for (size_t c = 0; c < 12; ++c) {
                 controls[c] = c;
             }
             s.apply_single_gate_with_control(12, controls, x, false, GateType::X);
         },
         "QStateMPS: a gate with its controls spans more than 12 qubits, too many for one dense matrix"},
        {"no qubits", [&](auto& s) { s.apply_gate({}, {1}, false); },
         "QStateMPS: the operation needs at least one qubit"},
    };
    for (const auto& c : cases) {
        std::mt19937_64 rng(5);
        // Every case gets the same 13-qubit random state, large enough for qubit 12 to exist and
        // for index 13 to be just past the chain.
        BackendPair pair(13, random_amplitudes(13, rng));
        const Amplitudes before = pair.mps.get_state_vector();
        EXPECT_EQ(error_text([&] { c.call(pair.mps); }), c.message) << c.name;
        // A refused call must leave the amplitudes exactly as they were.
        EXPECT_EQ(pair.mps.get_state_vector(), before) << c.name;
    }
}

TEST(QStateMPSGates, AGateThatAnnihilatesTheStateFailsAndLeavesItAsItWas) {
    auto state = zero_state(4);
    state.apply_single_gate(0, {0, 1, 1, 0}, false, GateType::X);
    state.apply_single_gate(3, {M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2}, false, GateType::H);
    const auto ordering = state.qubit_ordering();
    const Amplitudes before = state.get_state_vector();
    // P00 on qubits 0 and 3 projects onto a value qubit 0 does not have: the split finds nothing to keep.
    std::vector<Complex> p00(16, 0.0);
    // Only the entry at row 0, column 0 is 1, so the operator keeps just the amplitude with both
    // qubits at 0; qubit 0 is |1>, so every amplitude is dropped.
    p00[0] = 1.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(error_text([&] { state.apply_double_gate(0, 3, p00, false, GateType::P00); }), "svd  error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("decompose svd  error"), std::string::npos);
    // Qubits 0 and 3 are not neighbours, yet the placement after the failure is the one from
    // before it.
    EXPECT_EQ(state.qubit_ordering(), ordering);
    EXPECT_EQ(state.get_state_vector(), before);
}

}  // namespace
}  // namespace mps_test
