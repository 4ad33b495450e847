/*
 * Checks the CPU state-vector gate kernels of QStateCPU against dense Eigen references from the
 * test support helpers, in both double and float precision. Each test builds a state with
 * started_state or init_state, applies gates through apply_single_gate, apply_double_gate, their
 * controlled forms or the underscore kernels, and compares the resulting amplitudes with a
 * reference matrix product. The case tables tie each GateType to the matrix it stands for, and for
 * two-qubit gates they also record which bit of the matrix index the first qubit occupies. Further
 * tests cover the inverse flag, which can rewrite the caller's matrix; thread-count independence;
 * calc-unitary mode; and the exact error texts and untouched state on bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/StateTestSupport.h"

using namespace Vantor3;
using namespace test_support;
using Qubits = std::vector<size_t>;

namespace {

// u controlled by bit 1 of a 4x4 index: the named two-qubit kernels read their matrix with the first
// qubit on that bit.
Mat controlled_by_high_bit(const Mat& u) { return controlled(on(2, {{0, u}}), {1}, 2); }

// One single-qubit gate under test: the label used in failure messages, the type passed to the
// dispatcher, and the reference matrix from which both the expected state and the flattened
// argument are built.
struct OneQubitCase {
    std::string name;
    GateType type;
    Mat matrix;  // the matrix the gate stands for, as the caller passes it
};

// Two-qubit matrices: named kernels read theirs with the first qubit as the high bit of the index,
// the generic types with the first qubit as the low bit.
struct TwoQubitCase {
    std::string name;
    GateType type;
    Mat matrix;
    // True for the named kernels, which read matrix index bit 1 as q0; false for the generic and
    // rotation types, which read bit 0 as q0. The dispatch test swaps the qubit order passed to
    // on_qubits based on this flag.
    bool first_qubit_high;
};

// A fresh generator with a fixed seed is made on every call, so repeated calls return the same
// ORACLE matrix. The thread test relies on this when it calls the case lists once per run.
std::vector<OneQubitCase> one_qubit_cases() {
    std::mt19937_64 rng(7);
    return {
        {"P0", GateType::P0, projector(0)},
        {"P1", GateType::P1, projector(1)},
        {"X", GateType::X, pauli_x()},
        {"Y", GateType::Y, pauli_y()},
        {"Z", GateType::Z, pauli_z()},
        {"X1", GateType::X1, rx(pi / 2)},
        {"Y1", GateType::Y1, ry(pi / 2)},
        {"Z1", GateType::Z1, rz(pi / 2)},
        {"H", GateType::H, hadamard()},
        {"T", GateType::T, phase_gate(pi / 4)},
        {"S", GateType::S, phase_gate(pi / 2)},
        {"P", GateType::P, phase_gate(0.7)},
        {"RX", GateType::RX, rx(0.3)},
        {"RY", GateType::RY, ry(1.1)},
        {"RZ", GateType::RZ, rz(0.9)},
        {"RPHI", GateType::RPHI, rphi(0.4, 1.3)},
        {"U1", GateType::U1, phase_gate(-0.5)},
        {"U2", GateType::U2, u2(0.3, 0.8)},
        {"U3", GateType::U3, u3(0.2, 0.5, 1.7)},
        {"U4", GateType::U4, u4(0.1, 0.2, 0.3, 0.4)},
        {"ORACLE", GateType::ORACLE, random_matrix(2, rng)},
    };
}

// As with the one-qubit list, seed 11 makes the random ORACLE matrix the same on each call. The
// ISWAP, SQISWAP and SWAP references come from gate_matrix rather than being built by hand.
std::vector<TwoQubitCase> two_qubit_cases() {
    std::mt19937_64 rng(11);
    return {
        {"CNOT", GateType::CNOT, controlled_by_high_bit(pauli_x()), true},
        {"CZ", GateType::CZ, controlled_by_high_bit(pauli_z()), true},
        {"CU", GateType::CU, controlled_by_high_bit(u4(0.3, -0.4, 1.2, 0.8)), true},
        {"CP", GateType::CP, controlled_by_high_bit(phase_gate(0.6)), true},
        {"ISWAP", GateType::ISWAP, gate_matrix(GateType::ISWAP, {}, 2), true},
        {"SQISWAP", GateType::SQISWAP, gate_matrix(GateType::SQISWAP, {}, 2), true},
        {"SWAP", GateType::SWAP, gate_matrix(GateType::SWAP, {}, 2), true},
        {"P00", GateType::P00, kron(projector(0), projector(0)), false},
        {"P11", GateType::P11, kron(projector(1), projector(1)), false},
        {"MS", GateType::MS, rot(pi / 2, kron(pauli_x(), pauli_x())), false},
        {"RXX", GateType::RXX, rot(0.7, kron(pauli_x(), pauli_x())), false},
        {"RYY", GateType::RYY, rot(1.3, kron(pauli_y(), pauli_y())), false},
        {"RZZ", GateType::RZZ, rot(-0.4, kron(pauli_z(), pauli_z())), false},
        {"RZX", GateType::RZX, rot(0.9, kron(pauli_z(), pauli_x())), false},
        {"ORACLE", GateType::ORACLE, random_matrix(4, rng), false},
    };
}

// Compares by the largest absolute amplitude difference. The bound is scaled by max(1, norm), so a
// projector that shrinks the expected norm below 1 still gets the full base tolerance.
template <typename T>
void expect_state_near(QStateCPU<T>& state, const Vec& expected, const std::string& what) {
    // ASSERT stops the test before the subtraction if the sizes differ, so mismatched vectors are
    // never subtracted.
    const Vec actual = to_dense(state.get_state_vector());
    ASSERT_EQ(actual.size(), expected.size()) << what;
    EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), tolerance<T>() * std::max(1.0, expected.norm()))
        << what;
}

template <typename T>
class QStateCPUGateKernels : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
// Every test below runs once with double amplitudes and once with float amplitudes, and
// tolerance<T> adjusts the bound to each precision.
TYPED_TEST_SUITE(QStateCPUGateKernels, Precisions);

// Covers 21 gates × 2 dagger flags × 0–2 controls × 5 targets, which is 630 comparisons per
// precision, each on a new random 5-qubit state.
TYPED_TEST(QStateCPUGateKernels, OneQubitDispatchMatchesDenseReference) {
    constexpr std::size_t n = 5;
    std::mt19937_64 rng(101);
    for (const OneQubitCase& gate : one_qubit_cases()) {
        for (const bool dagger : {false, true}) {
            for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
                for (std::size_t q = 0; q < n; ++q) {
                    // Controls are drawn from the qubits other than the target, so every one of
                    // these calls has a valid set of controls.
                    const Qubits controls = distinct_qubits(rng, n, control_count, {q});
                    const Vec psi = random_state(n, rng);
                    // The reference uses the adjoint when dagger is set, but the kernel always
                    // receives the plain matrix and must apply the inverse on its own.
                    const Mat applied = dagger ? Mat(gate.matrix.adjoint()) : gate.matrix;
                    const Vec expected = controlled(on_qubit(applied, q, n), controls, n) * psi;

                    auto state = started_state<TypeParam>(psi, n);
                    // A new flattened copy is made on every iteration, because the named kernels
                    // may rewrite the caller's matrix when dagger is set.
                    FlatMatrix matrix = flatten(gate.matrix);
                    if (controls.empty()) {
                        state.apply_single_gate(q, matrix, dagger, gate.type);
                    } else {
                        state.apply_single_gate_with_control(q, controls, matrix, dagger, gate.type);
                    }
                    expect_state_near(state, expected,
                                      gate.name + (dagger ? " dagger" : "") + " on " + std::to_string(q) +
                                          " with " + std::to_string(control_count) + " controls");
                }
            }
        }
    }
}

// The pairs include reversed orders such as (1,0) and non-adjacent qubits such as (0,4), so the
// index bit layout is tested in both directions.
TYPED_TEST(QStateCPUGateKernels, TwoQubitDispatchMatchesDenseReference) {
    constexpr std::size_t n = 5;
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = {{0, 1}, {1, 0}, {3, 1}, {0, 4}, {4, 2}};
    std::mt19937_64 rng(202);
    for (const TwoQubitCase& gate : two_qubit_cases()) {
        for (const bool dagger : {false, true}) {
            for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
                for (const auto& [q0, q1] : pairs) {
                    const Qubits controls = distinct_qubits(rng, n, control_count, {q0, q1});
                    const Vec psi = random_state(n, rng);
                    const Mat applied = dagger ? Mat(gate.matrix.adjoint()) : gate.matrix;
                    // on_qubits puts the matrix's low bit on the first qubit listed. Passing {q1,
                    // q0} therefore places q0 on the high bit, which is the named-kernel
                    // convention.
                    const Mat full =
                        gate.first_qubit_high ? on_qubits(applied, Qubits{q1, q0}, n) : on_qubits(applied, Qubits{q0, q1}, n);
                    const Vec expected = controlled(full, controls, n) * psi;

                    auto state = started_state<TypeParam>(psi, n);
                    FlatMatrix matrix = flatten(gate.matrix);
                    if (controls.empty()) {
                        state.apply_double_gate(q0, q1, matrix, dagger, gate.type);
                    } else {
                        state.apply_double_gate_with_control(q0, q1, controls, matrix, dagger, gate.type);
                    }
                    expect_state_near(state, expected,
                                      gate.name + (dagger ? " dagger" : "") + " on " + std::to_string(q0) +
                                          "," + std::to_string(q1) + " with " +
                                          std::to_string(control_count) + " controls");
                }
            }
        }
    }
}

// The generic kernels on matrices with no structure at all, and the direct entry points.
TYPED_TEST(QStateCPUGateKernels, GenericKernelsApplyAnyMatrixAndItsAdjoint) {
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(303);
    for (const bool dagger : {false, true}) {
        const Mat m2 = random_matrix(2, rng);
        const Mat m4 = random_matrix(4, rng);
        const Vec psi = random_state(n, rng);

        auto state = started_state<TypeParam>(psi, n);
        FlatMatrix flat2 = flatten(m2);
        // Both underscore kernels are called directly, bypassing type dispatch. The two-qubit call
        // has control qubit 1, and its targets are 3 and 0 in the generic low-bit order.
        state._single_qubit_normal_unitary(2, flat2, dagger);
        FlatMatrix flat4 = flatten(m4);
        state._double_qubit_normal_unitary(3, 0, Qubits{1}, flat4, dagger);

        const Mat a2 = dagger ? Mat(m2.adjoint()) : m2;
        const Mat a4 = dagger ? Mat(m4.adjoint()) : m4;
        // The single-qubit gate is applied first, so it appears rightmost in the product.
        const Vec expected = controlled(on_qubits(a4, Qubits{3, 0}, n), {1}, n) * on_qubit(a2, 2, n) * psi;
        expect_state_near(state, expected, dagger ? "daggered" : "plain");
        // The caller's matrices come back daggered when the flag was set.
        EXPECT_EQ(flat2, flatten(a2));
        EXPECT_EQ(flat4, flatten(a4));
    }
}

// The same state carries through every gate and inverse pair, so a single wrong inverse shows up
// in the final comparison. Projectors are skipped because a projector applied twice is not the
// identity, and ORACLE is skipped as well.
TYPED_TEST(QStateCPUGateKernels, GateThenInverseRestoresTheState) {
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(404);
    const Vec psi = random_state(n, rng);
    auto state = started_state<TypeParam>(psi, n);
    for (const OneQubitCase& gate : one_qubit_cases()) {
        if (gate.type == GateType::P0 || gate.type == GateType::P1 || gate.type == GateType::ORACLE) {
            continue;
        }
        // Forward and backward need separate copies, because the daggered call may edit the matrix
        // it receives.
        FlatMatrix forward = flatten(gate.matrix);
        FlatMatrix backward = flatten(gate.matrix);
        state.apply_single_gate_with_control(1, {3}, forward, false, gate.type);
        state.apply_single_gate_with_control(1, {3}, backward, true, gate.type);
    }
    for (const TwoQubitCase& gate : two_qubit_cases()) {
        if (gate.type == GateType::P00 || gate.type == GateType::P11 || gate.type == GateType::ORACLE) {
            continue;
        }
        FlatMatrix forward = flatten(gate.matrix);
        FlatMatrix backward = flatten(gate.matrix);
        state.apply_double_gate(2, 0, forward, false, gate.type);
        state.apply_double_gate(2, 0, backward, true, gate.type);
    }
    expect_state_near(state, psi, "after every gate and its inverse");
}

// Kernel results do not depend on the thread count: every amplitude is computed by one thread in a
// fixed order. 12 qubits give 2048 and 1024 groups, above the serial limit of 512.
TYPED_TEST(QStateCPUGateKernels, ResultsAreIdenticalForOneAndManyThreads) {
    // Different targets and controls are mixed across the pairs, such as 7 with control 2 and 10,3
    // with control 0, so a range of strides is covered.
    constexpr std::size_t n = 12;
    std::mt19937_64 rng(505);
    const Vec psi = random_state(n, rng);
    auto run_all_gates = [&](int threads) {
        ThreadCountGuard team(threads);
        auto state = started_state<TypeParam>(psi, n);
        // Projectors are left out: two of them in a row would clear the state and hide every later gate.
        for (const OneQubitCase& gate : one_qubit_cases()) {
            if (gate.type == GateType::P0 || gate.type == GateType::P1) {
                continue;
            }
            FlatMatrix matrix = flatten(gate.matrix);
            state.apply_single_gate_with_control(7, {2}, matrix, true, gate.type);
            matrix = flatten(gate.matrix);
            state.apply_single_gate(11, matrix, false, gate.type);
        }
        for (const TwoQubitCase& gate : two_qubit_cases()) {
            if (gate.type == GateType::P00 || gate.type == GateType::P11) {
                continue;
            }
            FlatMatrix matrix = flatten(gate.matrix);
            state.apply_double_gate_with_control(10, 3, {0}, matrix, true, gate.type);
            matrix = flatten(gate.matrix);
            state.apply_double_gate(5, 9, matrix, false, gate.type);
        }
        return state.get_state_vector();
    };
    // Exact equality is required, not a tolerance: the two runs must produce the same bits.
    EXPECT_EQ(run_all_gates(1), run_all_gates(4));
}

// After init_matrix_state(2k) the state is the k-qubit identity flattened row by row; in calc-unitary
// mode each gate multiplies it from the right.
TYPED_TEST(QStateCPUGateKernels, CalcUnitaryModeBuildsTheProductOfTheGates) {
    // With k = 2, init_matrix_state(4) gives 16 amplitudes, which are read below as a 4×4 matrix
    // in row-major order.
    constexpr std::size_t k = 2;
    std::mt19937_64 rng(606);
    const Mat m2 = random_matrix(2, rng);
    const Mat m4 = random_matrix(4, rng);

    QStateCPU<TypeParam> state;
    state.init_matrix_state(2 * k, {});
    state.is_calc_unitary(true);

    FlatMatrix ry_matrix = flatten(ry(0.3));
    state.apply_single_gate(1, ry_matrix, false, GateType::RY);
    // In this mode the kernel replaces the caller's vector with the transpose of the matrix.
    EXPECT_EQ(ry_matrix, flatten(ry(0.3).transpose())) << "the caller's vector holds the transpose";
    // No type is checked: even GATE_NOP applies its matrix.
    FlatMatrix nop = flatten(m2);
    state.apply_single_gate(0, nop, true, GateType::GATE_NOP);
    FlatMatrix cnot = flatten(controlled_by_high_bit(pauli_x()));
    // CNOT is given qubits (1,0) and CZ is given (0,1), so both argument orders are tested in the
    // product.
    state.apply_double_gate(1, 0, cnot, false, GateType::CNOT);
    EXPECT_EQ(cnot, flatten(controlled_by_high_bit(pauli_x()))) << "CNOT leaves its matrix alone";
    FlatMatrix cz = flatten(controlled_by_high_bit(pauli_z()));
    state.apply_double_gate(0, 1, cz, false, GateType::CZ);
    FlatMatrix oracle = flatten(m4);
    state.apply_double_gate(1, 0, oracle, true, GateType::ORACLE);

    // Factors appear in the order the gates were applied, left to right, which matches right
    // multiplication. Each daggered call contributes its adjoint.
    const Mat expected = on_qubit(ry(0.3), 1, k) * on_qubit(m2.adjoint(), 0, k) *
                           on_qubits(controlled_by_high_bit(pauli_x()), Qubits{0, 1}, k) * on_qubits(controlled_by_high_bit(pauli_z()), Qubits{0, 1}, k) *
                           on_qubits(m4.adjoint(), Qubits{1, 0}, k);
    const std::vector<Complex> actual = state.get_state_vector();
    const auto dimension = Eigen::Index{1} << k;
    for (Eigen::Index row = 0; row < dimension; ++row) {
        for (Eigen::Index column = 0; column < dimension; ++column) {
            EXPECT_NEAR(
                std::abs(actual[static_cast<size_t>(row * dimension + column)] - expected(row, column)), 0.0,
                tolerance<TypeParam>() * 10)
                << row << "," << column;
        }
    }
}

TYPED_TEST(QStateCPUGateKernels, HadamardIgnoresItsMatrixAndUsesTheRoundedFactor) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {});
    FlatMatrix zeros(4);
    // The matrix given is all zeros. Getting two equal nonzero amplitudes therefore proves the H
    // kernel ignores it and uses its own constant.
    state.apply_single_gate(0, zeros, false, GateType::H);
    // The expected value is the Hadamard factor rounded to the working precision, and it is
    // compared with exact equality.
    const TypeParam factor =
        std::is_same_v<TypeParam, double> ? TypeParam(0.7071067811865476) : TypeParam(0.70710677f);
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{factor, factor}));
    EXPECT_EQ(zeros, FlatMatrix(4));
}

TYPED_TEST(QStateCPUGateKernels, NamedKernelsEditTheCallersMatrixForTheInverse) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {{0, 0}, {1, 0}});
    FlatMatrix s = flatten(phase_gate(pi / 2));
    // Starting from |1>, the daggered S multiplies amplitude 1 by e^{-iπ/2}, which is -i.
    state.apply_single_gate(0, s, true, GateType::S);
    EXPECT_EQ(state.current_state()[1], std::complex<TypeParam>(0, -1));

    FlatMatrix t = flatten(phase_gate(pi / 4));
    state.apply_single_gate(0, t, true, GateType::T);
    // The daggered T leaves its inverse phase e^{-iπ/4} in element 3 of the caller's vector.
    EXPECT_EQ(t[3], std::polar(1.0, -pi / 4));

    state.init_state(2, {{0, 0}, {1, 0}, {0, 0}, {0, 0}});
    FlatMatrix iswap = flatten(gate_matrix(GateType::ISWAP, {}, 2));
    // The state is |01>, amplitude 1. The inverse ISWAP moves it to index 2 with factor -i.
    // Entries 6 and 9 are row 1 column 2 and row 2 column 1 of the row-major 4×4 matrix, and both
    // are rewritten.
    state.apply_double_gate(0, 1, iswap, true, GateType::ISWAP);
    EXPECT_EQ(state.current_state()[2], std::complex<TypeParam>(0, -1));
    EXPECT_EQ(iswap[6], Complex(0, -1));
    EXPECT_EQ(iswap[9], Complex(0, -1));

    FlatMatrix sqiswap = flatten(gate_matrix(GateType::SQISWAP, {}, 2));
    state.apply_double_gate(0, 1, sqiswap, true, GateType::SQISWAP);
    FlatMatrix expected = flatten(gate_matrix(GateType::SQISWAP, {}, 2));
    // For SQISWAP, only the two off-diagonal entries are conjugated, and every other entry must
    // stay exactly as it was.
    expected[6] = std::conj(expected[6]);
    expected[9] = std::conj(expected[9]);
    EXPECT_EQ(sqiswap, expected);
}

// The named two-qubit kernels take the first qubit as the high bit of the matrix index, the generic
// kernel as the low bit: the same CNOT matrix moves different amplitudes.
TYPED_TEST(QStateCPUGateKernels, NamedAndGenericTwoQubitConventionsDiffer) {
    const std::vector<Complex> v = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    QStateCPU<TypeParam> named;
    named.init_state(2, v);
    FlatMatrix cnot = flatten(controlled_by_high_bit(pauli_x()));
    named.apply_double_gate(0, 1, cnot, false, GateType::CNOT);
    // The named CNOT uses qubit 0, bit 0, as control. Among indices 1 and 3 it flips bit 1, so
    // [1,2,3,4] becomes [1,4,3,2].
    EXPECT_EQ(named.get_state_vector(), (std::vector<Complex>{{1, 0}, {4, 0}, {3, 0}, {2, 0}}));

    QStateCPU<TypeParam> generic;
    generic.init_state(2, v);
    generic.apply_double_gate(0, 1, cnot, false, GateType::ORACLE);
    // The generic kernel puts qubit 0 on the low bit of the matrix index, so the control falls on
    // qubit 1. Indices 2 and 3 swap, giving [1,2,4,3].
    EXPECT_EQ(generic.get_state_vector(), (std::vector<Complex>{{1, 0}, {2, 0}, {4, 0}, {3, 0}}));

    QStateCPU<TypeParam> cu;
    cu.init_state(2, v);
    FlatMatrix cu_matrix = flatten(controlled_by_high_bit(pauli_y()));
    cu.apply_double_gate(0, 1, cu_matrix, false, GateType::CU);
    // Controlled Y on indices 1 and 3: the new value at 1 is -i·4, which is (0,-4), and the new
    // value at 3 is i·2, which is (0,2).
    EXPECT_EQ(cu.get_state_vector(), (std::vector<Complex>{{1, 0}, {0, -4}, {3, 0}, {0, 2}}));
}

TYPED_TEST(QStateCPUGateKernels, ControlsThatCannotBeSetLeaveTheStateAlone) {
    constexpr std::size_t n = 3;
    std::mt19937_64 rng(707);
    const Vec psi = random_state(n, rng);
    // Each of these control sets is unusable for target 0 on 3 qubits: the set equals the target,
    // lies out of range at 3 or 70, or contains the target.
    for (const Qubits& controls : {Qubits{0}, Qubits{3}, Qubits{70}, Qubits{2, 0}}) {
        auto state = started_state<TypeParam>(psi, n);
        const std::vector<Complex> before = state.get_state_vector();
        state.init_state();
        FlatMatrix x = flatten(pauli_x());
        state.apply_single_gate_with_control(0, controls, x, false, GateType::X);
        EXPECT_EQ(state.get_state_vector(), before) << controls[0];
    }
    // A control on qubit 2 restricts a gate on qubit 0 to amplitudes 4..7.
    auto state = started_state<TypeParam>(psi, n);
    // The duplicated control 2 acts as a single control. Only indices 4–7 have bit 2 set, so X
    // swaps 4 with 5 and 6 with 7, giving after[5] == original[4].
    state._X(0, Qubits{2, 2});
    const std::vector<Complex> after = state.get_state_vector();
    const std::vector<Complex> original = started_state<TypeParam>(psi, n).get_state_vector();
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(after[i], original[i < 4 ? i : i ^ 1]) << i;
    }
}

TYPED_TEST(QStateCPUGateKernels, UnsupportedTypesThrowBeforeAnythingChanges) {
    const std::vector<Complex> v = {{0.6, 0}, {0, 0.8}, {0, 0}, {0, 0}};
    QStateCPU<TypeParam> state;
    state.init_state(2, v);
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    const FlatMatrix original4 = flatten(hadamard());
    const FlatMatrix original16 = flatten(gate_matrix(GateType::SWAP, {}, 2));

    // Raw integers are cast to GateType, including negative ones. Each must be rejected by both
    // the uncontrolled and the controlled single-qubit entry points, with the number in the
    // message.
    std::vector<int> one_qubit_rejected = {0, 1, 14, 56, 58, 59, -1};
    for (int value = 24; value <= 37; ++value) {
        one_qubit_rejected.push_back(value);
    }
    for (int value = 39; value <= 54; ++value) {
        one_qubit_rejected.push_back(value);
    }
    for (const int value : one_qubit_rejected) {
        FlatMatrix matrix = original4;
        const auto type = static_cast<GateType>(value);
        EXPECT_EQ(error_text([&] { state.apply_single_gate(0, matrix, true, type); }),
                  "Error: gate type: " + std::to_string(value));
        EXPECT_EQ(
            error_text([&] { state.apply_single_gate_with_control(0, {1}, matrix, true, type); }),
            "Error: gate type: " + std::to_string(value));
        // The calls use dagger = true, and the error must be raised before the kernel gets a
        // chance to rewrite the matrix.
        EXPECT_EQ(matrix, original4);
    }
    for (const int value : {0, 11, 23, 39, 55, -3}) {
        FlatMatrix matrix = original16;
        const auto type = static_cast<GateType>(value);
        EXPECT_EQ(error_text([&] { state.apply_double_gate(0, 1, matrix, true, type); }),
                  "Error: gate type: " + std::to_string(value));
        EXPECT_EQ(matrix, original16);
    }
    // These three types are accepted without error, act as no-ops on the state, and leave even a
    // daggered matrix untouched.
    for (const GateType type : {GateType::I, GateType::BARRIER, GateType::ECHO}) {
        FlatMatrix matrix = original4;
        state.apply_single_gate(1, matrix, true, type);
        EXPECT_EQ(matrix, original4);
    }
    EXPECT_EQ(state.current_state(), before);
}

TYPED_TEST(QStateCPUGateKernels, BadArgumentsThrowBeforeAnythingChanges) {
    QStateCPU<TypeParam> state;
    state.init_state(2, {{0.6, 0}, {0, 0.8}, {0, 0}, {0, 0}});
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    FlatMatrix x = flatten(pauli_x());
    FlatMatrix short_matrix(15, Complex(1, 1));
    const FlatMatrix original_short = short_matrix;

    EXPECT_EQ(error_text([&] { state.apply_single_gate(2, x, false, GateType::X); }),
              "Error: qubit 2 is out of range for 2 qubits.");
    // The repeated-target check runs before the matrix length check, because this 15-entry matrix
    // would also fail that check.
    EXPECT_EQ(error_text([&] { state.apply_double_gate(1, 1, short_matrix, false, GateType::SWAP); }),
              "Error: target qubit 1 is repeated.");
    // CP and CU both reject the 15-entry matrix but report different messages, so the length is
    // checked in more than one place.
    EXPECT_EQ(error_text([&] { state.apply_double_gate(0, 1, short_matrix, true, GateType::CP); }),
              "_CP requires a 4x4 matrix (16 elements)");
    EXPECT_EQ(error_text([&] { state.apply_double_gate(0, 1, short_matrix, true, GateType::CU); }),
              "Error: the gate matrix has 15 entries, fewer than the 16 it needs.");
    EXPECT_EQ(short_matrix, original_short);
    FlatMatrix three(3);
    EXPECT_EQ(error_text([&] { state.apply_single_gate(0, three, false, GateType::RX); }),
              "Error: the gate matrix has 3 entries, fewer than the 4 it needs.");
    // The length check still runs in calc-unitary mode, where even X goes through the matrix path.
    state.is_calc_unitary(true);
    EXPECT_EQ(error_text([&] { state.apply_single_gate(0, three, false, GateType::X); }),
              "Error: the gate matrix has 3 entries, fewer than the 4 it needs.");
    state.is_calc_unitary(false);
    EXPECT_EQ(state.current_state(), before);

    // A state that was moved out, or never started, is refused instead of being written past its end.
    QStateCPU<TypeParam> unstarted(3);
    EXPECT_EQ(error_text([&] { unstarted.apply_single_gate(0, x, false, GateType::X); }),
              "Error: the state vector holds 0 amplitudes, which is not 2^3: start the state first.");
}

TEST(QStateCPUGateHelpers, VectorizeMatrixTransposesTheLeadingSquare) {
    using State = QStateCPU<double>;
    // The 2×2 row-major matrix [1 2; 3 4] comes back column-major as [1 3 2 4].
    EXPECT_EQ(State::vectorize_matrix({1, 2, 3, 4}), (FlatMatrix{1, 3, 2, 4}));
    // With three entries, only the leading 1×1 block is transposed. The remaining slots become
    // zero and the size stays at three.
    EXPECT_EQ(State::vectorize_matrix({5, 6, 7}), (FlatMatrix{5, 0, 0}));
    EXPECT_TRUE(State::vectorize_matrix({}).empty());
    std::mt19937_64 rng(808);
    const Mat m = random_matrix(4, rng);
    EXPECT_EQ(State::vectorize_matrix(flatten(m)), flatten(m.transpose()));
}

TEST(QStateCPUGateHelpers, AngleFormsApplyThePhase) {
    QStateCPU<double> state;
    state.init_state(1, {{0.6, 0}, {0.8, 0}});
    // U1(0.4) followed by the daggered P(0.4) cancel each other. Then P(1.0) leaves e^{i·1.0} on
    // amplitude 1, and amplitude 0 keeps exactly 0.6.
    state.U1(0, 0.4, false);
    state.P(0, 0.4, true);
    state.P(0, 1.0, false);
    const std::vector<Complex> result = state.get_state_vector();
    EXPECT_EQ(result[0], Complex(0.6, 0));
    EXPECT_NEAR(std::abs(result[1] - 0.8 * std::polar(1.0, 1.0)), 0.0, 1e-15);
}

}  // namespace
