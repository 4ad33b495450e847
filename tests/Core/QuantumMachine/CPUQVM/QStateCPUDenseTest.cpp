/*
 * Tests QStateCPU's dense gate kernels and fusion kernels against the dense reference. A random
 * state is started, and a random, usually non-unitary matrix is applied on shuffled targets, with
 * controls and the dagger flag optional. The result is compared with on_qubits and controlled
 * products within a tolerance scaled by the expected size. The tests also pin down side effects:
 * kernels return the target list sorted ascending, and leave the matrix unchanged or transposed in
 * calc-unitary mode. Refused input leaves the state, the targets and the matrix as given. The
 * fusion kernels act on a flattened matrix held in the state, which they multiply from the right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "Core/QuantumMachine/CPUQVM/QStateCPU.h"
#include "Core/QuantumMachine/CPUQVM/StateTestSupport.h"

using namespace Vantor3;
using namespace test_support;
using Qubits = std::vector<size_t>;

namespace {

template <typename T>
class QStateCPUDenseGates : public ::testing::Test {};
template <typename T>
class QStateCPUDenseFusion : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(QStateCPUDenseGates, Precisions);
TYPED_TEST_SUITE(QStateCPUDenseFusion, Precisions);

// Takes a copy, so callers keep their own order; this is the order the kernels leave targets in
// and the bit order on_qubits expects.
Qubits ascending(Qubits qubits) {
    std::sort(qubits.begin(), qubits.end());
    return qubits;
}

// Targets in a shuffled order and controls among the other qubits, so both sit below, between and
// above each other.
void pick_qubits(std::size_t target_count, std::size_t control_count, std::size_t n, std::mt19937_64& rng,
                 Qubits& targets, Qubits& controls) {
    // The first target_count shuffled qubits become targets and the next control_count become
    // controls, so target_count + control_count must not exceed n.
    Qubits all(n);
    for (std::size_t q = 0; q < n; ++q) {
        all[q] = q;
    }
    std::shuffle(all.begin(), all.end(), rng);
    targets.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(target_count));
    controls.assign(all.begin() + static_cast<std::ptrdiff_t>(target_count),
                    all.begin() + static_cast<std::ptrdiff_t>(target_count + control_count));
}

template <typename T>
double distance(const std::vector<std::complex<T>>& actual, const Vec& expected) {
    // A mismatched size returns a huge distance, so every EXPECT_LT fails instead of reading out
    // of range.
    if (actual.size() != static_cast<size_t>(expected.size())) {
        return 1e300;
    }
    double worst = 0.0;
    for (size_t i = 0; i < actual.size(); ++i) {
        // Widens a float amplitude to double before subtracting.
        const Complex a{actual[i].real(), actual[i].imag()};
        worst = std::max(worst, std::abs(a - expected(static_cast<Eigen::Index>(i))));
    }
    return worst;
}

// Products of random matrices have entries far from 1: the bound scales with the largest.
double largest(const Vec& v) { return v.cwiseAbs().maxCoeff(); }

// The matrix that exchanges matrix indices j and j XOR 1: an X on the smallest target.
Mat flip_lowest_bit(std::size_t target_count) {
    const auto dimension = Eigen::Index{1} << target_count;
    Mat m = Mat::Zero(dimension, dimension);
    for (Eigen::Index j = 0; j < dimension; ++j) {
        // Column j maps to row j ^ 1; with two targets, for example, it swaps indices 0 and 1, and
        // 2 and 3.
        m(j ^ 1, j) = 1;
    }
    return m;
}

// The matrices are random and not unitary, so the daggered call must apply M^dagger, not the inverse.
TYPED_TEST(QStateCPUDenseGates, GatesOnAnyTargetCountMatchDenseReference) {
    std::mt19937_64 rng(505);
    for (std::size_t k = 1; k <= 6; ++k) {
        // Two spare qubits leave room for up to two controls.
        const std::size_t n = k + 2;
        for (std::size_t control_count = 0; control_count <= 2; ++control_count) {
            for (const bool dagger : {false, true}) {
                Qubits targets, controls;
                pick_qubits(k, control_count, n, rng, targets, controls);
                const Mat m = random_matrix(std::size_t{1} << k, rng);
                const Vec psi = random_state(n, rng);
                // The matrix is not unitary, so the expected daggered operator is the conjugate
                // transpose, not the inverse.
                const Mat applied = dagger ? Mat(m.adjoint()) : m;
                // The kernel reads the smallest target as the low bit of the matrix index, so the
                // reference uses the sorted targets.
                const Vec expected =
                    controlled(on_qubits(applied, ascending(targets), n), controls, n) * psi;

                auto state = started_state<TypeParam>(psi, n);
                Qubits given = targets;
                // flatten is row-major, the layout the kernels read.
                FlatMatrix matrix = flatten(m);
                if (controls.empty()) {
                    state.apply_gate(given, matrix, dagger);
                } else {
                    state.apply_control_gate(given, controls, matrix, dagger);
                }
                const std::string what = std::to_string(k) + " targets, " + std::to_string(control_count) +
                                         " controls" + (dagger ? ", dagger" : "");
                // Non-unitary matrices change the norm, so the bound scales with the expected
                // norm.
                EXPECT_LT(distance(state.current_state(), expected), tolerance<TypeParam>() * expected.norm())
                    << what;
                // The kernel sorts the caller's target list in place.
                EXPECT_EQ(given, ascending(targets)) << what;
            }
        }
    }
}

TYPED_TEST(QStateCPUDenseGates, ControlledGateLeavesControlZeroAmplitudesBitIdentical) {
    constexpr std::size_t n = 7;
    std::mt19937_64 rng(606);
    const Vec psi = random_state(n, rng);
    auto state = started_state<TypeParam>(psi, n);
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    Qubits targets = {5, 0, 3};
    FlatMatrix matrix = flatten(random_matrix(8, rng));
    state.apply_control_gate(targets, {6, 2}, matrix, false);
    for (size_t i = 0; i < before.size(); ++i) {
        // Where control 6 or control 2 is 0 the amplitude must stay bit for bit: index 64 has bit
        // 2 clear and is checked, while index 68 has both bits set and may change.
        if (((i >> 6) & 1U) == 0 || ((i >> 2) & 1U) == 0) {
            EXPECT_EQ(state.current_state()[i], before[i]) << "index " << i;
        }
    }
}

TYPED_TEST(QStateCPUDenseGates, ControlThatIsAlsoATargetLeavesTheStateUnchanged) {
    constexpr std::size_t n = 5;
    std::mt19937_64 rng(707);
    auto state = started_state<TypeParam>(random_state(n, rng), n);
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    Qubits targets = {1, 3, 4};
    FlatMatrix matrix = flatten(random_matrix(8, rng));
    // Control 3 is also a target, and the result must equal the old state exactly.
    state.apply_control_gate(targets, {3}, matrix, false);
    EXPECT_EQ(state.current_state(), before);
}

TYPED_TEST(QStateCPUDenseGates, SmallestTargetIsTheLowBitOfTheMatrixIndex) {
    struct Case {
        std::size_t n;
        Qubits targets;
        std::size_t expected_index;
    };
    // Each case flips the smallest target starting from |0...0>. Targets {2, 0, 1} flip qubit 0
    // and give index 1, {4, 1, 2} flip qubit 1 and give index 2, and {5, 3, 2, 4} flip qubit 2 and
    // give index 4.
    const Case cases[] = {{3, {2, 0, 1}, 1}, {5, {4, 1, 2}, 2}, {6, {5, 3, 2, 4}, 4}};
    for (const Case& c : cases) {
        QStateCPU<TypeParam> state;
        // An empty initial vector leaves the all-zero basis state, as the expected indices show.
        state.init_state(c.n, {});
        Qubits targets = c.targets;
        FlatMatrix matrix = flatten(flip_lowest_bit(targets.size()));
        state.apply_gate(targets, matrix, false);
        Vec expected = Vec::Zero(Eigen::Index{1} << c.n);
        expected(static_cast<Eigen::Index>(c.expected_index)) = 1;
        // A permutation moves values without arithmetic, so the distance must be exactly 0.
        EXPECT_EQ(distance(state.current_state(), expected), 0.0) << "n = " << c.n;
        EXPECT_EQ(targets, ascending(c.targets));
    }
}

// With every target, the single group is the whole state: the new state is M psi.
TYPED_TEST(QStateCPUDenseGates, GateOnEveryQubitIsAPlainMatrixProduct) {
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(808);
    const Mat m = random_matrix(16, rng);
    const Vec psi = random_state(n, rng);
    auto state = started_state<TypeParam>(psi, n);
    // Sorted, the targets are 0..3 in index order, so no permutation is involved.
    Qubits targets = {3, 1, 0, 2};
    FlatMatrix matrix = flatten(m);
    state.apply_gate(targets, matrix, false);
    const Vec expected = m * psi;
    EXPECT_LT(distance(state.current_state(), expected), tolerance<TypeParam>() * expected.norm());
}

// apply_gate may take the AVX2 kernels; the fixed-size kernels and the controlled form with its control
// at 1 take the portable ones. All must agree.
TYPED_TEST(QStateCPUDenseGates, FixedSizeKernelsAgreeWithApplyGate) {
    constexpr std::size_t n = 8;
    std::mt19937_64 rng(909);
    Vec psi = random_state(n, rng);
    // Qubit 7 is 1 wherever the state is not zero.
    psi.head(Eigen::Index{1} << (n - 1)).setZero();
    psi.normalize();
    for (std::size_t k = 3; k <= 5; ++k) {
        for (const bool dagger : {false, true}) {
            // Keeps the first k of {6, 4, 2, 1, 0}, so the targets are unsorted and never include
            // qubit 7.
            Qubits targets = {6, 4, 2, 1, 0};
            targets.resize(k);
            const Mat m = random_matrix(std::size_t{1} << k, rng);
            const FlatMatrix flat = flatten(m);
            const Vec expected =
                on_qubits(dagger ? Mat(m.adjoint()) : m, ascending(targets), n) * psi;
            const std::string what = std::to_string(k) + " targets" + (dagger ? ", dagger" : "");

            auto fixed = started_state<TypeParam>(psi, n);
            Qubits fixed_targets = targets;
            FlatMatrix fixed_matrix = flat;
            if (k == 3) {
                fixed._three_qubit_gate(fixed_targets, fixed_matrix, dagger, {});
            } else if (k == 4) {
                fixed._four_qubit_gate(fixed_targets, fixed_matrix, dagger, {});
            } else {
                fixed._five_qubit_gate(fixed_targets, fixed_matrix, dagger, {});
            }
            const double bound = tolerance<TypeParam>() * expected.norm();
            EXPECT_LT(distance(fixed.current_state(), expected), bound) << what;
            EXPECT_EQ(fixed_targets, ascending(targets)) << what;
            // Outside calc-unitary mode the fixed-size kernels return the matrix untouched.
            EXPECT_EQ(fixed_matrix, flat) << what;

            auto plain = started_state<TypeParam>(psi, n);
            Qubits plain_targets = targets;
            FlatMatrix plain_matrix = flat;
            plain.apply_gate(plain_targets, plain_matrix, dagger);
            auto controlled = started_state<TypeParam>(psi, n);
            Qubits controlled_targets = targets;
            FlatMatrix controlled_matrix = flat;
            // Control 7 is 1 on every non-zero amplitude, so the controlled result must equal the
            // uncontrolled one.
            controlled.apply_control_gate(controlled_targets, {7}, controlled_matrix, dagger);
            EXPECT_LT(distance(plain.current_state(), expected), bound) << what;
            EXPECT_LT(distance(controlled.current_state(), expected), bound) << what;
        }
    }
}

TYPED_TEST(QStateCPUDenseGates, FixedSizeKernelRejectsAnotherTargetCount) {
    QStateCPU<TypeParam> state;
    state.init_state(5, {});
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    Qubits four = {0, 1, 2, 3};
    FlatMatrix matrix = flatten(identity(4));
    // The count is checked before anything changes: four targets for the three-qubit kernel, three
    // targets for the five-qubit kernel.
    EXPECT_EQ(error_text([&] { state._three_qubit_gate(four, matrix, false, {}); }),
              "QStateCPU: the number of target qubits of this kernel must be 3");
    Qubits three = {2, 1, 0};
    FlatMatrix small = flatten(identity(3));
    EXPECT_EQ(error_text([&] { state._five_qubit_gate(three, small, false, {}); }),
              "QStateCPU: the number of target qubits of this kernel must be 5");
    EXPECT_EQ(state.current_state(), before);
    // The refused call does not sort the list either.
    EXPECT_EQ(three, (Qubits{2, 1, 0}));
}

// A state holding the flattened identity becomes the product U = G1 G2^dagger CG3 of the gates applied
// in calc-unitary mode, each on column bits; each caller's matrix comes back transposed.
TYPED_TEST(QStateCPUDenseGates, CalcUnitaryModeRightMultipliesTheHeldMatrix) {
    constexpr std::size_t m = 5;
    std::mt19937_64 rng(1010);
    const Mat g1 = random_matrix(8, rng), g2 = random_matrix(16, rng), g3 = random_matrix(8, rng);
    QStateCPU<TypeParam> state;
    // 2m = 10 qubits hold the flattened 32x32 identity; the gates act on the m low column bits.
    state.init_matrix_state(2 * m, {});
    state.is_calc_unitary(true);

    Qubits t1 = {4, 0, 2};
    FlatMatrix f1 = flatten(g1);
    state.apply_gate(t1, f1, false);
    Qubits t2 = {1, 3, 0, 4};
    FlatMatrix f2 = flatten(g2);
    state.apply_gate(t2, f2, true);
    Qubits t3 = {3, 1, 2};
    FlatMatrix f3 = flatten(g3);
    state.apply_control_gate(t3, {4}, f3, false);

    // The sorted targets name the qubits. g2 was applied with the dagger flag, so its full
    // operator enters as an adjoint, and the order is the call order.
    const Mat u = on_qubits(g1, {0, 2, 4}, m) * on_qubits(g2, {0, 1, 3, 4}, m).adjoint() *
                    controlled(on_qubits(g3, {1, 2, 3}, m), {4}, m);
    Vec expected(u.size());
    for (Eigen::Index r = 0; r < u.rows(); ++r) {
        for (Eigen::Index c = 0; c < u.cols(); ++c) {
            // Row-major flattening, the same layout the state holds: entry (r, c) sits at r * 32 +
            // c.
            expected(r * u.cols() + c) = u(r, c);
        }
    }
    EXPECT_LT(distance(state.current_state(), expected), tolerance<TypeParam>() * largest(expected));
    // In calc-unitary mode each caller's matrix is left transposed.
    EXPECT_EQ(f1, flatten(g1.transpose()));
    EXPECT_EQ(f2, flatten(g2.transpose()));
    EXPECT_EQ(f3, flatten(g3.transpose()));
}

// Each bad input is refused before anything changes: the state, the target list and the matrix, in
// calc-unitary mode as well.
TYPED_TEST(QStateCPUDenseGates, BadInputIsRefusedWithNothingChanged) {
    struct Case {
        std::string name;
        Qubits targets;
        Qubits controls;
        std::size_t matrix_entries;
        std::string message;
    };
    const Case cases[] = {
        {"no target", {}, {}, 1, "Error: a gate needs at least one target qubit."},
        {"repeated target", {2, 0, 2}, {}, 64, "Error: target qubit 2 is repeated."},
        {"target out of range", {1, 4, 0}, {}, 64, "Error: qubit 4 is out of range for 4 qubits."},
        {"control out of range", {2, 1, 0}, {7}, 64, "Error: qubit 7 is out of range for 4 qubits."},
        {"matrix not square", {2, 1, 0}, {}, 10, "Matrix size is not a perfect square."},
        {"matrix of another size",
         {2, 1, 0},
         {},
         16,
         "Error: a gate on 3 target qubits needs a 8x8 matrix, not 4x4."},
    };
    constexpr std::size_t n = 4;
    std::mt19937_64 rng(1111);
    // Each case runs in both plain and calc-unitary mode.
    for (const bool calc_unitary : {false, true}) {
        for (const Case& c : cases) {
            auto state = started_state<TypeParam>(random_state(n, rng), n);
            state.is_calc_unitary(calc_unitary);
            const std::vector<std::complex<TypeParam>> before = state.current_state();
            FlatMatrix matrix(c.matrix_entries);
            for (std::size_t i = 0; i < matrix.size(); ++i) {
                // Distinct entries i + 1i make any reordering, transposition or conjugation of the
                // matrix visible in the check below.
                matrix[i] = Complex(static_cast<double>(i), 1.0);
            }
            const FlatMatrix matrix_before = matrix;
            Qubits targets = c.targets;
            const auto call = [&] {
                if (c.controls.empty()) {
                    // The dagger flag is set, so the unchanged-matrix check also covers the
                    // conjugation a dagger could apply.
                    state.apply_gate(targets, matrix, true);
                } else {
                    state.apply_control_gate(targets, c.controls, matrix, true);
                }
            };
            EXPECT_EQ(error_text(call), c.message) << c.name;
            EXPECT_EQ(state.current_state(), before) << c.name;
            EXPECT_EQ(targets, c.targets) << c.name;
            EXPECT_EQ(matrix, matrix_before) << c.name;
        }
    }
}

TEST(QStateCPUDenseMovedOut, GateOnAStateMovedOutIsRefused) {
    QStateCPU<double> state;
    state.init_state(3, {});
    // Moves the amplitudes out and leaves the state with none, so the next gate fails the size
    // check.
    state.get_state_vector();
    Qubits targets = {0, 1, 2};
    FlatMatrix matrix = flatten(identity(3));
    EXPECT_EQ(error_text([&] { state.apply_gate(targets, matrix, false); }),
              "Error: the state vector holds 0 amplitudes, which is not 2^3: start the state first.");
}

TEST(QStateCPUDenseInsert, VectorFormSortsItsPositions) {
    struct Case {
        std::int64_t index;
        Qubits positions;
        std::int64_t expected;
    };
    // _insert places a zero bit at each position, in ascending order. For example, 3 = 0b11 with
    // {2, 0} gives 0b110 after position 0, then 0b1010 = 10 after position 2. 5 with {1} gives
    // 0b1001 = 9, and position 63 leaves 1 as it is.
    const Case cases[] = {
        {5, {1}, 9},          {3, {2, 0}, 10},
        {7, {0, 1, 2}, 56},   {std::int64_t{1} << 40, {3}, std::int64_t{1} << 41},
        {0b1011, {}, 0b1011}, {1, {63}, 1},
    };
    for (const Case& c : cases) {
        Qubits positions = c.positions;
        EXPECT_EQ(QStateCPU<double>::_insert(c.index, positions), c.expected) << c.index;
        EXPECT_EQ(positions, ascending(c.positions));
    }
    // A repeated position or one of 64 or more is refused, and the list is left unsorted.
    for (Qubits bad : {Qubits{3, 1, 3}, Qubits{2, 64}}) {
        const Qubits before = bad;
        EXPECT_EQ(error_text([&] { QStateCPU<float>::_insert(1, bad); }),
                  "QStateCPU: insertion positions must be distinct and below 64");
        EXPECT_EQ(bad, before);
    }
}

// The fused kernels multiply a flattened matrix held in the state from the right.
TYPED_TEST(QStateCPUDenseFusion, IdentityBecomesTheFusedMatrix) {
    std::mt19937_64 rng(1212);
    const Mat m2 = random_matrix(2, rng);
    const Mat m4 = random_matrix(4, rng);
    // m4 with its two index bits exchanged.
    const Mat m4_swapped = on_qubits(m4, {1, 0}, 2);

    struct Case {
        std::string name;
        std::size_t n;
        std::function<void(QStateCPU<TypeParam>&, FlatMatrix&)> call;
        const Mat& matrix;
        const Mat& expected;
    };
    // The held identity times M gives M. triple gives m4 for either qubit order, while double with
    // (1, 0) gives m4 with its index bits exchanged, so only double follows the argument order.
    const Case cases[] = {
        {"single", 2, [](auto& s, auto& f) { s.single_qubit_gate_fusion(0, f); }, m2, m2},
        {"triple 0 1", 4, [](auto& s, auto& f) { s.triple_qubit_gate_fusion(0, 1, f); }, m4, m4},
        {"triple 1 0", 4, [](auto& s, auto& f) { s.triple_qubit_gate_fusion(1, 0, f); }, m4, m4},
        {"double 0 1", 4, [](auto& s, auto& f) { s.double_qubit_gate_fusion(0, 1, f); }, m4, m4},
        {"double 1 0", 4, [](auto& s, auto& f) { s.double_qubit_gate_fusion(1, 0, f); }, m4, m4_swapped},
    };
    for (const Case& c : cases) {
        QStateCPU<TypeParam> state;
        state.init_matrix_state(c.n, {});
        // The flag changes nothing here.
        state.is_calc_unitary(true);
        FlatMatrix matrix = flatten(c.matrix);
        const FlatMatrix given = matrix;
        c.call(state, matrix);
        const FlatMatrix expected = flatten(c.expected);
        EXPECT_LT(distance(state.current_state(), to_dense(expected)),
                  tolerance<TypeParam>() * largest(to_dense(expected)))
            << c.name;
        // Unlike calc-unitary gates, fusion leaves the caller's matrix as given.
        EXPECT_EQ(matrix, given) << c.name;
    }
}

TYPED_TEST(QStateCPUDenseFusion, ChainLeavesTheProductInCallOrder) {
    constexpr std::size_t m = 3;
    std::mt19937_64 rng(1313);
    const Mat u = random_matrix(8, rng);
    const Mat a = random_matrix(2, rng), b = random_matrix(4, rng), c = random_matrix(4, rng);
    QStateCPU<TypeParam> state;
    // Holds u row-major on 2m = 6 qubits, with m = 3 column bits.
    state.init_state(2 * m, flatten(u));
    FlatMatrix fa = flatten(a), fb = flatten(b), fc = flatten(c);
    state.single_qubit_gate_fusion(1, fa);
    state.triple_qubit_gate_fusion(2, 0, fb);
    state.double_qubit_gate_fusion(2, 1, fc);
    // Each call multiplies from the right, so the result is u A B C in call order.
    const Mat product = u * on_qubits(a, {1}, m) * on_qubits(b, {0, 2}, m) * on_qubits(c, {2, 1}, m);
    const Vec expected = to_dense(flatten(product));
    EXPECT_LT(distance(state.current_state(), expected), tolerance<TypeParam>() * largest(expected));
}

// The transpose is applied: on (1, 0) the matrix (1 2; 3 4) gives (1, 2), where a gate gives (1, 3).
TYPED_TEST(QStateCPUDenseFusion, AppliesTheTransposeOfItsMatrix) {
    QStateCPU<TypeParam> state;
    state.init_state(1, {});
    FlatMatrix matrix = {1.0, 2.0, 3.0, 4.0};
    state.single_qubit_gate_fusion(0, matrix);
    // Small integers are exact in either precision, so exact equality is used.
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1, 2}));
}

TYPED_TEST(QStateCPUDenseFusion, TwoQubitKernelsChangeNothingOnOneQubit) {
    std::mt19937_64 rng(1414);
    QStateCPU<TypeParam> state;
    state.init_state(1, {});
    FlatMatrix matrix = flatten(random_matrix(4, rng));
    // Neither two-qubit kernel changes a one-qubit state, and neither throws, although qubit 1
    // lies outside it.
    state.double_qubit_gate_fusion(0, 1, matrix);
    state.triple_qubit_gate_fusion(1, 0, matrix);
    EXPECT_EQ(state.current_state(), (std::vector<std::complex<TypeParam>>{1, 0}));
}

TYPED_TEST(QStateCPUDenseFusion, BadInputIsRefusedWithNothingChanged) {
    QStateCPU<TypeParam> state;
    state.init_matrix_state(4, {});
    const std::vector<std::complex<TypeParam>> before = state.current_state();
    FlatMatrix m2 = flatten(identity(1));
    FlatMatrix m4 = flatten(identity(2));
    // 15 entries, one short of the 16 a 4x4 matrix needs.
    FlatMatrix short4(15);
    EXPECT_EQ(error_text([&] { state.single_qubit_gate_fusion(4, m2); }),
              "Error: qubit 4 is out of range for 4 qubits.");
    EXPECT_EQ(error_text([&] { state.double_qubit_gate_fusion(1, 1, m4); }),
              "Error: a two-qubit gate needs two different qubits.");
    EXPECT_EQ(error_text([&] { state.triple_qubit_gate_fusion(0, 5, m4); }),
              "Error: qubit 5 is out of range for 4 qubits.");
    EXPECT_EQ(error_text([&] { state.triple_qubit_gate_fusion(0, 1, short4); }),
              "Error: the gate matrix has 15 entries, fewer than the 16 it needs.");
    // Each of the four refused calls left the held identity unchanged.
    EXPECT_EQ(state.current_state(), before);
}

}  // namespace
