/*
 * Checks expval_pauli, the expectation of one Pauli term on a state vector, against hand-worked
 * states and against DensePauliOracle's Kronecker reference on random normalized states. The value
 * the tests expect is Re(phase · <psi|P|psi>) · Re(coef), and a term without letters gives
 * Re(coef) without reading the state. Results must be bit-identical for 1, 8 and 1000 threads.
 * Letters past the state's qubits, and state lengths that are not a power of two, throw
 * std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/Hamiltonian/Expval.h"
#include "DensePauliOracle.h"
#include "Support/ThreadCountGuard.h"

using Vantor3::expval_pauli;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;
using State = std::vector<Complex>;

namespace {

// Each of the 2^qubits amplitudes gets Gaussian real and imaginary parts, then all are divided by
// the square root of the summed squared magnitudes, so the state has norm 1.
State random_unit_state(std::mt19937_64& rng, size_t qubits) {
    std::normal_distribution<double> part(0.0, 1.0);
    State state(size_t{1} << qubits);
    double norm = 0.0;
    for (Complex& amplitude : state) {
        amplitude = Complex(part(rng), part(rng));
        norm += std::norm(amplitude);
    }
    for (Complex& amplitude : state) amplitude /= std::sqrt(norm);
    return state;
}

// <state|M|state> from the dense matrix.
Complex dense_expectation(const Eigen::MatrixXcd& matrix, const State& state) {
    // The map views the vector's storage in place; Eigen's dot conjugates its left operand, so the
    // result is <psi|M psi>.
    const Eigen::Map<const Eigen::VectorXcd> psi(state.data(), static_cast<Eigen::Index>(state.size()));
    return psi.dot(matrix * psi);
}

}  // namespace

TEST(PauliTermExpectation, KnownStates) {
    const double h = 1.0 / std::sqrt(2.0);
    const Complex i(0.0, 1.0);
    struct Case {
        const char* text;
        State state;
        double expected;
    };
    // Worked cases: Y0 on (|0> + i|1>)/√2 gives +1. Index 1 of a two-qubit state has qubit 0 set,
    // so Z0 Z1 reads -1 · +1 = -1.
    const std::vector<Case> cases = {
        {"X0", {h, h}, 1.0},
        {"Y0", {h, h * i}, 1.0},
        {"Y0", {h, -h * i}, -1.0},
        {"Z0 Z1", {1.0, 0.0, 0.0, 0.0}, 1.0},
        {"Z0 Z1", {0.0, 1.0, 0.0, 0.0}, -1.0},
        {"Z0 Z4", {0.0, 1.0}, -1.0},  // qubit 4 is missing from the state: |0>, so Z4 reads +1
    };
    for (const Case& c : cases) {
        // The same answer is required on one thread and on four, to 1e-15.
        for (const size_t threads : {1, 4}) {
            EXPECT_NEAR(expval_pauli(c.state, PauliTerm(c.text, 1.0), threads, 1.0), c.expected, 1e-15)
                << c.text << ", threads = " << threads;
        }
    }
}

TEST(PauliTermExpectation, RandomTermsMatchTheDenseExpectation) {
    const test_support::ThreadCountGuard team(8);
    std::mt19937_64 rng(404);
    for (const size_t n : {1, 3, 6, 9}) {
        const State state = random_unit_state(rng, n);
        for (const auto& spec : DensePauliOracle::random_terms(rng, n, 6)) {
            const PauliTerm term(DensePauliOracle::term_text(spec, n), spec.coef);
            // The dense reference uses a unit coefficient, so that the phase and the real part of
            // the coefficient can be applied separately, exactly as in the expected formula.
            DensePauliOracle::TermSpec unit = spec;
            unit.coef = 1.0;
            const Complex value = dense_expectation(DensePauliOracle::dense({unit}, n), state);
            // A Pauli string is Hermitian, so value is real; with phase i the expected result,
            // Re(i · value), is therefore about 0. This checks that the phase is applied before
            // the real part is taken.
            for (const Complex phase : {Complex(1.0, 0.0), Complex(0.0, 1.0)}) {
                // A term without letters ignores the state and the phase.
                const double expected =
                    spec.letters.empty() ? spec.coef.real() : (phase * value).real() * spec.coef.real();
                const double one = expval_pauli(state, term, 1, phase);
                const double many = expval_pauli(state, term, 8, phase);
                EXPECT_NEAR(one, expected, 1e-12) << term.compact_str();
                // Exact equality, not a tolerance: the thread count must not change a single bit
                // of the result.
                EXPECT_EQ(many, one) << term.compact_str();
                EXPECT_EQ(expval_pauli(state, term, 1000, phase), one) << term.compact_str();
            }
        }
    }
}

TEST(PauliTermExpectation, IdentityTermGivesTheRealPartOfItsCoefficient) {
    // The states are empty, normalized, and eight zeros; none of them is read. Coefficient (1.5,
    // 0.7) with phase i still gives exactly 1.5.
    for (const State& state : {State{}, State{0.6, 0.8}, State(8, 0.0)}) {
        EXPECT_EQ(expval_pauli(state, PauliTerm(Complex(1.5, 0.7)), 2, Complex(0.0, 1.0)), 1.5);
    }
}

TEST(PauliTermExpectation, LettersThatLeaveTheStateAndBadStatesAreRefused) {
    const State state = {1.0, 0.0, 0.0, 0.0};
    // The state has four amplitudes, so only qubits 0 and 1 exist; X2, Y3 and Y64 all fall outside
    // them.
    for (const char* text : {"X2", "Z0 Y3", "Y64"}) {
        EXPECT_THROW(expval_pauli(state, PauliTerm(text, 1.0), 1, 1.0), std::invalid_argument) << text;
    }
    // Six amplitudes is not a power of two, so the state itself is refused.
    EXPECT_THROW(expval_pauli(State(6, 0.5), PauliTerm("Z0", 1.0), 1, 1.0), std::invalid_argument);
}
