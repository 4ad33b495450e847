#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Core/Hamiltonian/PauliKernels.h"
#include "Core/Hamiltonian/PauliMasks.h"
#include "Core/Hamiltonian/PauliTerm.h"
#include "Core/Kernels/KernelTestSupport.h"

using namespace Vantor3;
using namespace Vantor3::HamiltonianPauli;

namespace {

using Complex = std::complex<double>;
using State = std::vector<Complex>;
using Kernels::KernelChoice;

using PauliKernelsAvx2 = KernelTestSupport::Avx2KernelTest;
using KernelTestSupport::same_bits;

// The string whose letter on qubit q is digit q of code in base 4 (I, X, Y, Z), e.g. "X0 Z2".
std::string letters_of(std::uint64_t code, size_t qubits) {
    std::string text;
    for (size_t q = 0; q < qubits; ++q, code /= 4) {
        const char letter = "IXYZ"[code % 4];
        if (letter != 'I') {
            if (!text.empty()) text.push_back(' ');
            text.push_back(letter);
            text.append(std::to_string(q));
        }
    }
    return text;
}

PauliMasks masks_of(const std::string& letters, size_t qubits) {
    return pauli_masks(PauliTerm(letters, 1.0), qubits, "test");
}

// Every mix of letters on the first four qubits, where the walks regroup, beside random strings over the
// whole state and strings on its top qubit.
std::vector<std::string> letter_mixes(size_t qubits, std::mt19937_64& rng) {
    std::vector<std::string> mixes;
    const size_t low = std::min<size_t>(qubits, 4);
    for (std::uint64_t code = 1; code < (std::uint64_t{1} << (2 * low)); ++code) {
        mixes.push_back(letters_of(code, low));
    }
    std::uniform_int_distribution<std::uint64_t> any_code;
    for (int k = 0; k < 40; ++k) {
        mixes.push_back(letters_of(any_code(rng), qubits));
    }
    const std::string top = std::to_string(qubits - 1);
    mixes.push_back(std::string("X").append(top));
    mixes.push_back(std::string("Z0 Y").append(top));
    return mixes;
}

// |sigma(j) Re(conj(a_j) phase a_(j XOR flip))| summed over j is at most |phase| for a unit state: the scale
// against which the two orders of summation are compared.
constexpr double kReorderedSumTolerance = 1e-15;

}  // namespace

// A power of i as every operator term has, and a general phase (a caller's scale), on 8 amplitudes (the
// least the walk takes) and on 2^10.
TEST_F(PauliKernelsAvx2, AddedTermEqualsPortableLoopBitForBitForEveryLetterMix) {
    std::mt19937_64 rng(43);
    for (const size_t qubits : {3, 10}) {
        const State state = test_support::to_std(test_support::random_state(qubits, rng));
        const State out = test_support::to_std(test_support::random_state(qubits, rng));
        for (const std::string& letters : letter_mixes(qubits, rng)) {
            const PauliMasks masks = masks_of(letters, qubits);
            if (masks.is_identity()) continue;
            for (const Complex phase : {Complex(0.0, -1.0), std::polar(0.9, 0.7)}) {
                State portable = out, avx2 = out;
                const Complex coef(0.3, -1.1);
                add_pauli_term(state.data(), portable.data(), state.size(), masks, coef, phase, 1,
                               KernelChoice::force_scalar);
                add_pauli_term(state.data(), avx2.data(), state.size(), masks, coef, phase, 1);
                ASSERT_TRUE(same_bits(portable, avx2)) << letters << " on " << qubits << " qubits";
            }
        }
    }
}

TEST_F(PauliKernelsAvx2, ExpectationAgreesWithPortableLoopForEveryLetterMix) {
    std::mt19937_64 rng(7);
    for (const size_t qubits : {3, 12}) {
        const State state = test_support::to_std(test_support::random_state(qubits, rng));
        for (const std::string& letters : letter_mixes(qubits, rng)) {
            const PauliMasks masks = masks_of(letters, qubits);
            if (masks.is_identity()) continue;
            for (const Complex phase : {Complex(1.0, 0.0), Complex(0.0, -1.0), std::polar(1.0, 2.1)}) {
                const double portable = pauli_term_expectation(state.data(), state.size(), masks, phase, 1,
                                                               KernelChoice::force_scalar);
                const double avx2 = pauli_term_expectation(state.data(), state.size(), masks, phase, 1);
                ASSERT_NEAR(avx2, portable, kReorderedSumTolerance)
                    << letters << " on " << qubits << " qubits";
            }
        }
    }
}

// 2^16 amplitudes make many chunks of the sum and many blocks of the walk: one thread and four must give
// the same bits.
TEST_F(PauliKernelsAvx2, TeamOfThreadsGivesTheSameBits) {
    const test_support::ThreadCountGuard threads(4);
    std::mt19937_64 rng(5);
    const size_t qubits = 16;
    const State state = test_support::to_std(test_support::random_state(qubits, rng));
    for (const std::string letters : {"X0 Y3 Z9 X15", "Y0", "Z1 Z14", "X2 Y5"}) {
        const PauliMasks masks = masks_of(letters, qubits);
        const Complex phase(0.0, -1.0);
        EXPECT_EQ(pauli_term_expectation(state.data(), state.size(), masks, phase, 1),
                  pauli_term_expectation(state.data(), state.size(), masks, phase, 4))
            << letters;
        State alone(state.size()), team(state.size());
        add_pauli_term(state.data(), alone.data(), state.size(), masks, 0.5, phase, 1);
        add_pauli_term(state.data(), team.data(), state.size(), masks, 0.5, phase, 4);
        EXPECT_TRUE(same_bits(alone, team)) << letters;
    }
}
