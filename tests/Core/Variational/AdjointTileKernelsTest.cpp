// The AVX2 tile walks of the adjoint engine against the portable ones on random tiles: every letter,
// target and tile size, with and without the rotation, with the controls the AVX2 walks take.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "Core/Kernels/CpuFeatures.h"
#include "Core/Kernels/OneQubitKernels.h"
#include "Core/Variational/AdjointTileKernels.h"
#include "Support/RandomStates.h"

namespace {

using namespace Vantor3;
using adjoint_kernels::Amplitude;
using Tile = std::vector<Amplitude>;

// Euclidean distance between two tiles: the square root of the summed squared magnitudes of their
// differences. It walks over a's length, so b needs at least as many amplitudes.
double distance(const Tile& a, const Tile& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::norm(a[i] - b[i]);
    return std::sqrt(sum);
}

// Controls the AVX2 walks accept: none, the highest qubit other than the target, and every qubit but the
// target and its neighbour in the register.
std::vector<std::uint64_t> control_cases(size_t qubits, size_t target) {
    // The neighbour is held as a bit mask, not an index: qubit 1 (mask 2) when the target is qubit
    // 0, otherwise qubit 0 (mask 1).
    const std::uint64_t neighbour = target == 0 ? 2U : 1U;
    // For example, with 4 qubits and target 2: 0b1111 loses bit 2 to give 0b1011, then loses the
    // neighbour bit 0 to give 0b1010.
    const std::uint64_t all = ((std::uint64_t{1} << qubits) - 1) & ~(std::uint64_t{1} << target) & ~neighbour;
    std::vector<std::uint64_t> cases{0, all};
    // The highest qubit that is not the target. It joins the list only if it survived in all,
    // which fails when it is the neighbour. With two qubits all is 0, so the list is {0, 0} for
    // either target.
    const size_t top = target == qubits - 1 ? qubits - 2 : qubits - 1;
    if ((std::uint64_t{1} << top) & all) cases.push_back(std::uint64_t{1} << top);
    return cases;
}

// Fixture for the tests that call AVX2 kernels. SetUp skips the test when is_supported_avx2()
// reports false, so those kernels only run where that check passes.
class AdjointTileKernelsAvx2 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!is_supported_avx2()) GTEST_SKIP() << "the processor has no AVX2 and FMA";
    }
};

// Runs every combination of 2 to 6 qubits, each target, each control case, the letters X, Y and Z,
// and rotation off and on. Both overlap walks get the same random inputs, and the test compares
// the returned amplitude and the tiles each walk leaves behind.
TEST_F(AdjointTileKernelsAvx2, OverlapAndRotationMatchThePortableWalk) {
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    for (size_t qubits = 2; qubits <= 6; ++qubits) {
        for (size_t target = 0; target < qubits; ++target) {
            for (std::uint64_t controls : control_cases(qubits, target)) {
                for (GateType letter : {GateType::X, GateType::Y, GateType::Z}) {
                    for (bool rotate : {false, true}) {
                        SCOPED_TRACE(std::to_string(qubits) + " qubits, target " + std::to_string(target) +
                                     ", controls " + std::to_string(controls) + ", letter " +
                                     std::to_string(static_cast<int>(letter)) + (rotate ? ", rotated" : ""));
                        // ASSERT stops the test at once if avx2_walk_fits refuses a chosen control
                        // case for a tile of 2^qubits amplitudes.
                        ASSERT_TRUE(adjoint_kernels::avx2_walk_fits(size_t{1} << qubits, target, controls));
                        adjoint_sweep::TileStep step{};
                        step.target = target;
                        step.local_controls = controls;
                        step.letter = letter;
                        // The angle is drawn from [-3, 3), and only its half-angle cosine and sine
                        // reach the step.
                        const double a = angle(rng);
                        step.cos_half = std::cos(a / 2);
                        step.sin_half = std::sin(a / 2);
                        Tile bra = test_support::to_std(test_support::random_state(qubits, rng));
                        Tile ket = test_support::to_std(test_support::random_state(qubits, rng));
                        const Tile original_bra = bra, original_ket = ket;
                        // The portable walk gets its own copies, so both walks start from
                        // identical tiles and their results can be compared afterwards.
                        Tile portable_bra = bra, portable_ket = ket;
                        const Amplitude expected = adjoint_kernels::tile_overlap_portable(
                            portable_bra.data(), portable_ket.data(), bra.size(), step, rotate);
                        const Amplitude got = adjoint_kernels::tile_overlap_avx2(bra.data(), ket.data(),
                                                                                 bra.size(), step, rotate);
                        EXPECT_LE(std::abs(got - expected), 1e-15);
                        EXPECT_LE(distance(bra, portable_bra), 1e-15);
                        EXPECT_LE(distance(ket, portable_ket), 1e-15);
                        // Without rotation, both tiles must come back unchanged bit for bit;
                        // EXPECT_EQ on vectors of std::complex compares exactly.
                        if (!rotate) {
                            EXPECT_EQ(bra, original_bra);
                            EXPECT_EQ(ket, original_ket);
                        }
                    }
                }
            }
        }
    }
}

// avx2_walk_fits takes the tile size (16 amplitudes is 4 qubits), the target and the control mask.
// A control on qubit 0 with target 2, or on qubit 1 with target 0, is refused, and so is a
// two-amplitude tile with no controls. Controls on qubits 2 and 3 fit with target 0 or 1.
TEST(AdjointTileKernels, AVX2WalkRefusesAControlThatSplitsARegister) {
    EXPECT_FALSE(adjoint_kernels::avx2_walk_fits(16, 2, 0b0001));
    EXPECT_FALSE(adjoint_kernels::avx2_walk_fits(16, 0, 0b0010));
    EXPECT_FALSE(adjoint_kernels::avx2_walk_fits(2, 0, 0));
    EXPECT_TRUE(adjoint_kernels::avx2_walk_fits(16, 0, 0b1100));
    EXPECT_TRUE(adjoint_kernels::avx2_walk_fits(16, 1, 0b1100));
}

// Checks the AVX2 matrix and exchange kernels against the library's one-qubit kernels for every
// target and control case. The matrix's four entries are the amplitudes of a random two-qubit
// state, so the matrix need not be unitary.
TEST_F(AdjointTileKernelsAvx2, MatrixAndExchangeMatchTheLibraryKernels) {
    std::mt19937_64 rng(7);
    for (size_t qubits = 2; qubits <= 6; ++qubits) {
        for (size_t target = 0; target < qubits; ++target) {
            for (std::uint64_t controls : control_cases(qubits, target)) {
                SCOPED_TRACE(std::to_string(qubits) + " qubits, target " + std::to_string(target) +
                             ", controls " + std::to_string(controls));
                const Tile m = test_support::to_std(test_support::random_state(2, rng));
                Tile tile = test_support::to_std(test_support::random_state(qubits, rng));
                Tile expected = tile;
                Kernels::one_qubit_matrix(expected.data(), qubits, target, controls, m.data());
                adjoint_kernels::tile_matrix_avx2(tile.data(), tile.size(), target, controls, m.data());
                EXPECT_LE(distance(tile, expected), 1e-15);

                // The exchange only moves amplitudes: the same bits as the library's X.
                Tile exchanged = tile;
                // tile already holds the matrix result and exchanged is a copy of it, so both
                // exchanges start from the same amplitudes and must agree exactly.
                Kernels::one_qubit_x(tile.data(), qubits, target, controls);
                adjoint_kernels::tile_exchange_avx2(exchanged.data(), tile.size(), target, controls);
                EXPECT_EQ(exchanged, tile);
            }
        }
    }
}

// Reference: out[i] gains factor[outside XOR parity(i & sign)] times state[i ^ flip]. For i = 5
// (0b00101), sign 6 (0b00110) and outside 0, i & sign is 0b00100 with parity 1, so factor[1] =
// (-0.7, 0.2) multiplies state[5 ^ flip].
TEST_F(AdjointTileKernelsAvx2, TermAddsFactorTimesFlippedState) {
    std::mt19937_64 rng(11);
    constexpr size_t qubits = 5;
    const size_t size = size_t{1} << qubits;
    // flip steps by 3 through 0, 3, ..., 30, so the zero flip and a spread of nonzero flips over
    // the 32 amplitudes are covered.
    for (std::uint64_t flip = 0; flip < size; flip += 3) {
        for (std::uint64_t sign :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{6}, std::uint64_t{0x13}}) {
            for (size_t outside : {size_t{0}, size_t{1}}) {
                SCOPED_TRACE("flip " + std::to_string(flip) + ", sign " + std::to_string(sign) +
                             ", outside " + std::to_string(outside));
                const Tile state = test_support::to_std(test_support::random_state(qubits, rng));
                Tile out = test_support::to_std(test_support::random_state(qubits, rng));
                // The two factors are negatives of each other, so parity and outside only choose a
                // sign.
                const Amplitude factor[2] = {{0.7, -0.2}, {-0.7, 0.2}};
                Tile expected = out;
                for (std::uint64_t i = 0; i < size; ++i) {
                    expected[i] +=
                        factor[outside ^ static_cast<size_t>(std::popcount(i & sign) & 1)] * state[i ^ flip];
                }
                adjoint_kernels::add_term_on_tile_avx2(state.data(), out.data(), size, flip, sign, outside,
                                                       factor);
                EXPECT_LE(distance(out, expected), 1e-15);
            }
        }
    }
}

// Reference: for every term, each amplitude of out gains factor[parity(i & sign)] times the same
// amplitude of state. With no terms, out is unchanged, and the sign-0 term always picks factor[0].
TEST_F(AdjointTileKernelsAvx2, DiagonalTermsAddTheirSummedFactorTimesTheState) {
    std::mt19937_64 rng(13);
    constexpr size_t qubits = 5;
    const size_t size = size_t{1} << qubits;
    // No term, one, and many with sign masks on and off bit 0 (where a register's two amplitudes differ).
    const std::vector<std::vector<std::uint64_t>> sign_sets{
        {}, {0b1}, {0b00011, 0b00110, 0b01100, 0b11000, 0b10001, 0b0, 0b10101}};
    for (const std::vector<std::uint64_t>& signs : sign_sets) {
        SCOPED_TRACE(std::to_string(signs.size()) + " terms");
        std::vector<adjoint_kernels::DiagonalTerm> terms;
        std::uniform_real_distribution<double> part(-1.0, 1.0);
        for (std::uint64_t sign : signs) {
            const Amplitude f(part(rng), part(rng));
            // Each term's pair is {f, -f}, where f is a random complex number with both parts in
            // [-1, 1).
            terms.push_back({sign, {f, -f}});
        }
        const Tile state = test_support::to_std(test_support::random_state(qubits, rng));
        Tile out = test_support::to_std(test_support::random_state(qubits, rng));
        Tile expected = out;
        for (std::uint64_t i = 0; i < size; ++i) {
            for (const auto& term : terms) {
                expected[i] += term.factor[static_cast<size_t>(std::popcount(i & term.sign) & 1)] * state[i];
            }
        }
        adjoint_kernels::add_diagonal_terms_on_tile_avx2(state.data(), out.data(), size, terms);
        EXPECT_LE(distance(out, expected), 1e-15);
    }
}

}  // namespace
