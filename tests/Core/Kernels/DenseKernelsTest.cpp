/*
 * Tests apply_dense_gate in double and float against the double-precision reference apply_matrix.
 * The automatic and force_scalar kernel choices are both run, with dagger, controls, diagonal
 * matrices and thread counts varied. Most tests narrow a random state to T and widen it back, so
 * the reference starts from exactly the rounded amplitudes the kernel sees. Each call takes its
 * target list by reference and leaves it sorted ascending, so tests copy the list before each call
 * and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unsupported/Eigen/KroneckerProduct>

#include "Core/Kernels/KernelDispatch.h"
#include "KernelTestSupport.h"

using namespace Vantor3::Kernels;
using namespace KernelTestSupport;

namespace {

struct DenseCase {
    std::size_t qubit_num;
    std::vector<std::size_t> targets;  // as the caller lists them
    // Controls may repeat, as in the {2, 2} case, and are passed to both the kernel and the
    // reference exactly as listed.
    std::vector<std::size_t> controls;
};

// Takes the list by value and returns it ascending: the order the kernel leaves targets in and the
// order the reference expects.
std::vector<std::size_t> sorted(std::vector<std::size_t> qubits) {
    std::sort(qubits.begin(), qubits.end());
    return qubits;
}

// The fixture is empty; the typed suite runs every test once for double and once for float.
template <class T>
class CpuDenseGate : public ::testing::Test {};
using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE(CpuDenseGate, Precisions);

// Targets at low bit positions (inside one 64-byte block of amplitudes), mixed and high, with and without
// controls, for the general kernel (6 and 7 targets) and the fixed-size kernels (1 to 5).
const std::vector<DenseCase> dense_cases = {
    {5, {3}, {}},
    {5, {0}, {2}},
    {6, {4, 1}, {}},
    {6, {5, 0}, {2, 3}},
    {8, {6, 0, 3, 7, 2, 5}, {}},
    {8, {0, 1, 2, 3, 4, 5, 6}, {7}},
    {7, {6, 5, 4, 3, 2, 1, 0}, {}},
    {3, {2, 0, 1}, {}},
    {7, {0, 1, 5}, {}},
    {7, {4, 0, 2}, {}},
    {7, {1, 3, 5}, {}},
    {7, {2, 3, 5}, {}},
    {7, {3, 4, 6}, {1}},
    {7, {6, 0, 1}, {2, 2}},
    {8, {3, 1, 2, 0}, {}},
    {8, {5, 1, 6, 3}, {}},
    {8, {7, 4, 6, 5}, {0, 2}},
    {5, {4, 3, 2, 1, 0}, {}},
    {8, {0, 1, 3, 4, 6}, {}},
    {8, {7, 2, 4, 3, 6}, {}},
    {8, {3, 4, 5, 6, 7}, {}},
    {8, {0, 2, 4, 5, 7}, {6}},
};

// The kernel receives the original matrix plus the dagger flag, while the reference receives the
// adjoint itself, so the kernel's own handling of dagger is what gets tested.
template <class T>
void expect_matches_reference(const DenseCase& c, std::uint64_t seed, bool dagger, KernelChoice choice) {
    const Eigen::MatrixXcd matrix = random_unitary(static_cast<int>(c.targets.size()), seed);
    // The state uses seed + 1 so it is drawn independently of the matrix, which uses seed.
    auto state = narrowed<T>(random_amplitudes(c.qubit_num, seed + 1));
    const Amplitudes expected =
        apply_matrix(narrowed<double>(Amplitudes(state.begin(), state.end())), sorted(c.targets), c.controls,
                     dagger ? matrix.adjoint() : matrix);
    auto targets = c.targets;
    // targets is a copy because the call sorts it in place; the check below compares it with the
    // sorted listing.
    apply_dense_gate<T>(state, c.qubit_num, targets, c.controls, flatten(matrix), dagger, choice);
    EXPECT_LE(max_difference(state, expected), kernel_tolerance<T>());
    EXPECT_EQ(targets, sorted(c.targets));
}

// Each call uses seed and seed + 1, so seed advances by 2. The first call gets 102 and 103, the
// next 104 and 105, and no two calls share a draw.
TYPED_TEST(CpuDenseGate, EveryPathMatchesDenseReference) {
    std::uint64_t seed = 100;
    for (const auto& c : dense_cases) {
        for (const KernelChoice choice : {KernelChoice::automatic, KernelChoice::force_scalar}) {
            for (const bool dagger : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "n=" << c.qubit_num << " targets=" << ::testing::PrintToString(c.targets)
                             << " controls=" << ::testing::PrintToString(c.controls) << " dagger=" << dagger
                             << " scalar=" << (choice == KernelChoice::force_scalar));
                expect_matches_reference<TypeParam>(c, seed += 2, dagger, choice);
            }
        }
    }
}

// Enough groups (more than 512) for a team of threads: each amplitude must still come out bit for bit
// as on one thread.
TYPED_TEST(CpuDenseGate, ResultDoesNotDependOnThreadCount) {
    // With 15 or 16 qubits and at most six targets there are at least 2^9 = 512 groups. The
    // 15-qubit case with five targets has 1024 groups, above the stated threshold for a team of
    // threads.
    const std::vector<DenseCase> cases = {
        {16, {9, 1}, {}},
        {16, {0, 3, 5, 8, 11, 15}, {}},
        {15, {2, 0, 1}, {}},
        {15, {9, 3, 12}, {}},
        {15, {1, 10, 6, 2}, {}},
        {15, {0, 1, 2, 3, 4}, {}},
        {15, {5, 8, 14, 2, 11}, {}},
        {15, {4, 7, 10}, {1, 13}},
        {16, {0, 12}, {3}},
    };
    std::uint64_t seed = 500;
    for (const auto& c : cases) {
        for (const KernelChoice choice : {KernelChoice::automatic, KernelChoice::force_scalar}) {
            SCOPED_TRACE(::testing::Message() << "targets=" << ::testing::PrintToString(c.targets)
                                              << " scalar=" << (choice == KernelChoice::force_scalar));
            // Two increments per iteration keep the matrix and state seeds distinct across all
            // cases and both choices.
            const auto matrix = flatten(random_unitary(static_cast<int>(c.targets.size()), ++seed));
            const auto start = narrowed<TypeParam>(random_amplitudes(c.qubit_num, ++seed));
            auto one_thread = start, many = start;
            auto targets = c.targets;
            {
                // The guard lives only inside this block, so the thread count applies to this one
                // call.
                ThreadCountGuard threads(1);
                apply_dense_gate<TypeParam>(one_thread, c.qubit_num, targets, c.controls, matrix, false,
                                            choice);
            }
            {
                ThreadCountGuard threads(many_threads);
                // The first call sorted targets in place; resetting it gives the second call the
                // same listed order as the first.
                targets = c.targets;
                apply_dense_gate<TypeParam>(many, c.qubit_num, targets, c.controls, matrix, false, choice);
            }
            // Exact equality: splitting the work across threads must not change any rounding.
            EXPECT_TRUE(one_thread == many);
            // flatten stores row-major (index = row * dim + column), so a row-major Map recovers
            // the matrix. For six targets it is 64 x 64.
            const Eigen::MatrixXcd m =
                Eigen::Map<const Eigen::Matrix<std::complex<double>, -1, -1, Eigen::RowMajor>>(
                    matrix.data(), std::int64_t{1} << c.targets.size(), std::int64_t{1} << c.targets.size());
            EXPECT_LE(
                max_difference(many, apply_matrix(narrowed<double>(Amplitudes(start.begin(), start.end())),
                                                  sorted(c.targets), c.controls, m)),
                kernel_tolerance<TypeParam>());
        }
    }
}

// Contiguous targets, an oracle of its own: the full operator is I (x) M (x) I.
TYPED_TEST(CpuDenseGate, ContiguousTargetsMatchKroneckerProduct) {
    const std::size_t n = 8;
    std::uint64_t seed = 700;
    for (const std::size_t k : {1, 2, 3, 4, 5, 6}) {
        // Targets start at the bottom, one bit up, and at the top. For k = 6 and n = 8, n - k is
        // 2, giving 0, 1 and 2.
        for (const std::size_t lowest : {std::size_t{0}, std::size_t{1}, n - k}) {
            const Eigen::MatrixXcd m = random_unitary(static_cast<int>(k), ++seed);
            // Eigen's Kronecker product puts its left factor on the high index bits. The result is
            // I(2^(n-k-lowest)) on the top bits, M on bits lowest..lowest+k-1 and I(2^lowest)
            // below. For k = 2 and lowest = 1, that is a 32 x 32 identity, then M on bits 1 and 2,
            // then a 2 x 2 identity on bit 0.
            const Eigen::MatrixXcd full = Eigen::kroneckerProduct(
                Eigen::MatrixXcd::Identity(std::int64_t{1} << (n - k - lowest),
                                           std::int64_t{1} << (n - k - lowest)),
                Eigen::kroneckerProduct(
                    m, Eigen::MatrixXcd::Identity(std::int64_t{1} << lowest, std::int64_t{1} << lowest))
                    .eval());
            const auto start = narrowed<TypeParam>(random_amplitudes(n, ++seed));
            const Eigen::VectorXcd psi = Eigen::Map<const Eigen::VectorXcd>(
                narrowed<double>(Amplitudes(start.begin(), start.end())).data(), std::int64_t{1} << n);
            const Eigen::VectorXcd expected = full * psi;
            for (const KernelChoice choice : {KernelChoice::automatic, KernelChoice::force_scalar}) {
                std::vector<std::size_t> targets;
                // Targets are listed from highest to lowest. The expected result still has the
                // smallest target as M's low bit, so this also checks that the kernel reorders
                // them.
                for (std::size_t j = k; j-- > 0;) {
                    targets.push_back(lowest + j);
                }
                auto state = start;
                apply_dense_gate<TypeParam>(state, n, targets, {}, flatten(m), false, choice);
                EXPECT_LE(
                    max_difference(state, Amplitudes(expected.data(), expected.data() + expected.size())),
                    kernel_tolerance<TypeParam>())
                    << "k=" << k << " lowest=" << lowest;
            }
        }
    }
}

// A matrix exchanging matrix indices j and j^1 flips the smallest target, however the targets are listed.
TYPED_TEST(CpuDenseGate, SmallestTargetIsLowMatrixBit) {
    struct Case {
        std::size_t qubit_num;
        std::vector<std::size_t> targets;
        std::size_t flipped_index;
    };
    // From |0>, flipping matrix bit 0 sets only the smallest target. In {2, 0, 1} that is qubit 0,
    // giving index 1; in {4, 1, 2} it is qubit 1, giving index 2; in {5, 3, 4, 2} it is qubit 2,
    // giving index 4.
    for (const Case& c : {Case{3, {2, 0, 1}, 1}, Case{5, {4, 1, 2}, 2}, Case{6, {5, 3, 4, 2}, 4}}) {
        const std::size_t dim = std::size_t{1} << c.targets.size();
        Amplitudes flip(dim * dim);
        for (std::size_t j = 0; j < dim; ++j) {
            // Row j has its only 1 in column j ^ 1, so matrix index j takes the amplitude of index
            // j ^ 1.
            flip[j * dim + (j ^ 1U)] = 1;
        }
        for (const KernelChoice choice : {KernelChoice::automatic, KernelChoice::force_scalar}) {
            std::vector<std::complex<TypeParam>> state(std::size_t{1} << c.qubit_num);
            state[0] = 1;
            auto targets = c.targets;
            apply_dense_gate<TypeParam>(state, c.qubit_num, targets, {}, flip, false, choice);
            std::vector<std::complex<TypeParam>> expected(state.size());
            expected[c.flipped_index] = 1;
            EXPECT_EQ(state, expected) << ::testing::PrintToString(c.targets);
            EXPECT_EQ(targets, sorted(c.targets));
        }
    }
}

TYPED_TEST(CpuDenseGate, ControlZeroPartStaysBitIdentical) {
    const std::size_t n = 6;
    const auto start = narrowed<TypeParam>(random_amplitudes(n, 7));
    struct Case {
        std::vector<std::size_t> targets, controls;
    };
    // The three cases use one, one and two controls, and each control sits between or beside the
    // targets.
    for (const Case& c : {Case{{1, 4, 2}, {3}}, Case{{5}, {0}}, Case{{0, 2, 3, 5}, {1, 4}}}) {
        auto state = start;
        auto targets = c.targets;
        apply_dense_gate<TypeParam>(state, n, targets, c.controls,
                                    flatten(random_unitary(static_cast<int>(targets.size()), 9)), false);
        // Wherever any control bit is 0 the gate must not touch the amplitude, and equality here
        // is exact, not within tolerance.
        for (std::size_t i = 0; i < state.size(); ++i) {
            const bool controls_hold = std::all_of(c.controls.begin(), c.controls.end(),
                                                   [i](std::size_t q) { return ((i >> q) & 1U) != 0; });
            if (!controls_hold) {
                EXPECT_EQ(state[i], start[i]) << "index " << i;
            }
        }
        // This guards against a vacuous pass: the gate must have changed something where the
        // controls hold.
        EXPECT_FALSE(state == start);
    }
}

// Diagonal matrices take a kernel of their own (one product per amplitude) unless the portable dense
// kernels are forced; both must agree with the reference, controls and dagger included.
TYPED_TEST(CpuDenseGate, DiagonalMatricesMatchDenseReference) {
    std::uint64_t seed = 700;
    for (const auto& c : dense_cases) {
        // Dividing each entry of the unitary's first column by its modulus gives unit-magnitude
        // entries, so the diagonal matrix is unitary.
        const Eigen::VectorXcd diagonal =
            random_unitary(static_cast<int>(c.targets.size()), ++seed)
                .col(0)
                .unaryExpr([](std::complex<double> z) { return z / std::abs(z); });
        const Eigen::MatrixXcd matrix = diagonal.asDiagonal();
        const auto start = narrowed<TypeParam>(random_amplitudes(c.qubit_num, ++seed));
        for (const KernelChoice choice : {KernelChoice::automatic, KernelChoice::force_scalar}) {
            for (const bool dagger : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "n=" << c.qubit_num << " targets=" << ::testing::PrintToString(c.targets)
                             << " controls=" << ::testing::PrintToString(c.controls) << " dagger=" << dagger
                             << " scalar=" << (choice == KernelChoice::force_scalar));
                auto state = start;
                auto targets = c.targets;
                apply_dense_gate<TypeParam>(state, c.qubit_num, targets, c.controls, flatten(matrix), dagger,
                                            choice);
                const Amplitudes expected =
                    apply_matrix(narrowed<double>(Amplitudes(start.begin(), start.end())), sorted(c.targets),
                                 c.controls, dagger ? Eigen::MatrixXcd(matrix.adjoint()) : matrix);
                EXPECT_LE(max_difference(state, expected), kernel_tolerance<TypeParam>());
            }
        }
    }
}

// A block of phase gates has many entries of exactly 1: their amplitudes are skipped, not multiplied.
TYPED_TEST(CpuDenseGate, DiagonalEntriesOfOneLeaveTheirAmplitudesUntouched) {
    const std::size_t n = 7;
    const std::vector<std::size_t> listed = {5, 1, 3};
    // Entry j is 1 unless bits 0 and 2 of j are both set (targets 1 and 5 both 1).
    Eigen::MatrixXcd matrix = Eigen::MatrixXcd::Identity(8, 8);
    // Sorted targets are {1, 3, 5}, so matrix bits 0, 1 and 2 are qubits 1, 3 and 5. Entries 5
    // (binary 101) and 7 (binary 111) are those with qubits 1 and 5 both set.
    matrix(5, 5) = matrix(7, 7) = std::polar(1.0, 0.7);
    const auto start = narrowed<TypeParam>(random_amplitudes(n, 21));
    auto state = start;
    auto targets = listed;
    apply_dense_gate<TypeParam>(state, n, targets, {}, flatten(matrix), false);
    // targets was sorted by the call above, so the reference gets the ascending order.
    EXPECT_LE(max_difference(state, apply_matrix(narrowed<double>(Amplitudes(start.begin(), start.end())),
                                                 targets, {}, matrix)),
              kernel_tolerance<TypeParam>());
    for (std::size_t i = 0; i < state.size(); ++i) {
        // These amplitudes meet only entries equal to 1 and must come back bit-identical.
        if (((i >> 1) & 1U) == 0 || ((i >> 5) & 1U) == 0) {
            EXPECT_EQ(state[i], start[i]) << "index " << i;
        }
    }
    auto unchanged = start;
    // The identity applied with dagger must also leave every amplitude exactly as it was.
    apply_dense_gate<TypeParam>(unchanged, n, targets, {}, flatten(Eigen::MatrixXcd::Identity(8, 8)), true);
    EXPECT_EQ(unchanged, start);
}

// No group has a target bit set in its base index, so a control on a target is never satisfied.
TYPED_TEST(CpuDenseGate, ControlOnATargetLeavesStateUnchanged) {
    const std::size_t n = 6;
    const auto start = narrowed<TypeParam>(random_amplitudes(n, 11));
    for (const std::vector<std::size_t>& targets_listed :
         {std::vector<std::size_t>{2}, {4, 1, 2}, {0, 1, 2, 3, 4, 5}}) {
        auto state = start;
        auto targets = targets_listed;
        // The controls list qubit 5 and the first listed target. In the last case qubit 5 is
        // itself a target.
        apply_dense_gate<TypeParam>(state, n, targets, {5, targets_listed.front()},
                                    flatten(random_unitary(static_cast<int>(targets.size()), 3)), false);
        EXPECT_EQ(state, start);
        // The same for the diagonal kernel.
        const std::size_t dim = std::size_t{1} << targets.size();
        // Minus the identity is diagonal, so this call takes the diagonal kernel. It would negate
        // amplitudes if a control were ever satisfied. targets is already sorted, and dim is 2^k.
        apply_dense_gate<TypeParam>(state, n, targets, {5, targets_listed.front()},
                                    flatten(Eigen::MatrixXcd(Eigen::MatrixXcd::Identity(dim, dim) * -1.0)),
                                    false);
        EXPECT_EQ(state, start);
    }
}

}  // namespace
