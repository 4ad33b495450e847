/*
 * Tests applying a Pauli operator, a coefficient-weighted sum of Pauli strings, to a state vector,
 * measured against dense matrices from DensePauliOracle. evolve_state_by_pauli_operator resizes
 * out to the state's length and adds the operator times the state into it. evolve_state adds scale
 * times one term times the state into an out of the right size, with an explicit thread count. The
 * tests compare results across thread counts bit for bit, pin down letter and phase conventions on
 * small states, and check which states, outputs and letters are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Core/Hamiltonian/PauliEvolve.h"
#include "DensePauliOracle.h"
#include "Support/ThreadCountGuard.h"

using Vantor3::add_y_phase;
using Vantor3::evolve_state;
using Vantor3::evolve_state_by_pauli_operator;
using Vantor3::PauliOperator;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;
using State = std::vector<Complex>;

namespace {

// Real and imaginary parts are normally distributed and the state is not normalised; its length is
// 2^qubits.
State random_state(std::mt19937_64& rng, size_t qubits) {
    std::normal_distribution<double> part(0.0, 1.0);
    State state(size_t{1} << qubits);
    for (Complex& amplitude : state) amplitude = Complex(part(rng), part(rng));
    return state;
}

State dense_product(const Eigen::MatrixXcd& matrix, const State& state) {
    // Reads matrix.cols() entries from the state, so the state must be at least that long.
    const Eigen::VectorXcd product = matrix * Eigen::Map<const Eigen::VectorXcd>(state.data(), matrix.cols());
    return State(product.data(), product.data() + product.size());
}

double max_distance(const State& a, const State& b) {
    // States of different lengths get an infinite distance, so any tolerance check on them fails.
    double distance = a.size() == b.size() ? 0.0 : INFINITY;
    for (size_t j = 0; j < std::min(a.size(), b.size()); ++j)
        distance = std::max(distance, std::abs(a[j] - b[j]));
    return distance;
}

}  // namespace

TEST(PauliEvolveThreads, EvolutionEqualsTheDenseProductOnEveryThreadCount) {
    std::mt19937_64 rng(31);
    for (const size_t n : {1, 2, 3, 5, 9, 10}) {
        const auto specs = DensePauliOracle::random_terms(rng, n, 8);
        const PauliOperator op = DensePauliOracle::build(specs, n);
        const State state = random_state(rng, n);
        const State expected = dense_product(DensePauliOracle::dense(specs, n), state);

        std::vector<State> results;
        for (const int threads : {1, 2, 8}) {
            // The guard holds this thread count for one pass of the loop, since
            // evolve_state_by_pauli_operator takes no thread argument.
            const test_support::ThreadCountGuard team(threads);
            State out;
            evolve_state_by_pauli_operator(state, op, out);
            EXPECT_LT(max_distance(out, expected), 1e-12) << "n = " << n << ", threads = " << threads;
            results.push_back(out);
        }
        // Every entry receives the same additions in the same order, so threads change no bit.
        EXPECT_EQ(results[0], results[1]) << "n = " << n;
        EXPECT_EQ(results[0], results[2]) << "n = " << n;
    }
}

TEST(PauliEvolveThreads, SingleTermsAgreeWithTheDenseProductWhateverTheThreadArgument) {
    std::mt19937_64 rng(8);
    const test_support::ThreadCountGuard team(8);
    const size_t n = 10;
    const State state = random_state(rng, n);
    for (const auto& spec : DensePauliOracle::random_terms(rng, n, 4)) {
        const PauliTerm term(DensePauliOracle::term_text(spec, n), spec.coef);
        const Complex scale(0.5, -2.0);
        State expected = dense_product(DensePauliOracle::dense({spec}, n), state);
        for (Complex& amplitude : expected) amplitude *= scale;
        // A thread count of 0 is passed as well as positive counts. Out starts zeroed, so it ends
        // as scale times the term applied to the state, which is what expected holds.
        for (const size_t threads : {0, 1, 2, 16}) {
            State out(state.size());
            evolve_state(state, term, out, threads, scale);
            EXPECT_LT(max_distance(out, expected), 1e-12) << term.compact_str() << ", threads = " << threads;
        }
    }
}

TEST(PauliEvolve, LettersOnSmallStates) {
    const Complex a0(0.1, 0.2), a1(0.3, -0.4), a2(-0.5, 0.6), a3(0.7, 0.8);
    const Complex i(0.0, 1.0);
    struct Case {
        const char* text;
        State state;
        State expected;
    };
    // Qubit 0 is the lowest index bit, so X1 swaps the pair (a0, a1) with (a2, a3). Y maps (a0,
    // a1) to (-i a1, i a0), the matrix [[0, -i], [i, 0]].
    const std::vector<Case> cases = {
        {"Y0", {a0, a1}, {-i * a1, i * a0}},
        {"X0", {a0, a1}, {a1, a0}},
        {"Z0", {a0, a1}, {a0, -a1}},
        {"Z0 Z1", {a0, a1, a2, a3}, {a0, -a1, -a2, a3}},
        {"X1", {a0, a1, a2, a3}, {a2, a3, a0, a1}},
        {"Y0 Y1", {a0, a1, a2, a3}, {-a3, a2, a1, -a0}},
        {"", {a0, a1}, {2.0 * a0, 2.0 * a1}},
    };
    for (const Case& c : cases) {
        // The empty text is the identity, so it gets coefficient 2 to show the coefficient is
        // applied: 2 a0, 2 a1.
        const Complex coef = std::string(c.text).empty() ? 2.0 : 1.0;
        State out;
        evolve_state_by_pauli_operator(c.state, PauliOperator(PauliTerm(c.text, coef)), out);
        EXPECT_LT(max_distance(out, c.expected), 1e-15) << c.text;
    }
}

TEST(PauliEvolve, OutIsResizedAndAddedTo) {
    const State state = {1.0, 2.0, 3.0, 4.0};
    State out;
    // An empty operator still resizes out, here to four zeros.
    evolve_state_by_pauli_operator(state, PauliOperator(), out);
    EXPECT_EQ(out, State(4, 0.0));

    out = {10.0, 20.0, 30.0, 40.0};
    // The result is added, not overwritten: X0 maps {1, 2, 3, 4} to {2, 1, 4, 3}, and 10 + 2 = 12,
    // 20 + 1 = 21, and so on.
    evolve_state_by_pauli_operator(state, PauliOperator(PauliTerm("X0", 1.0)), out);
    EXPECT_EQ(out, (State{12.0, 21.0, 34.0, 43.0}));

    out = State(7, 1.0);
    // An out of length 7 is cut to 4 and keeps its leading ones: Z1 gives {1, 2, -3, -4}, and
    // adding 1 to each gives {2, 3, -2, -3}.
    evolve_state_by_pauli_operator(state, PauliOperator(PauliTerm("Z1", 1.0)), out);
    EXPECT_EQ(out, (State{2.0, 3.0, -2.0, -3.0}));

    State identity_out(2);
    // An identity term with coefficient 1 and scale i gives i times {1, i} = {i, -1}, added to
    // zeros.
    evolve_state({1.0, Complex(0.0, 1.0)}, PauliTerm(1.0), identity_out, 1, Complex(0.0, 1.0));
    EXPECT_EQ(identity_out, (State{Complex(0.0, 1.0), Complex(-1.0, 0.0)}));
}

TEST(PauliEvolve, YPhaseIsExact) {
    const Complex value(0.25, -3.5);
    const std::vector<Complex> expected = {value, Complex(-3.5, -0.25), -value, Complex(3.5, 0.25)};
    // The expected values show add_y_phase multiplying by (-i)^y_count. For a count of 1, -i(0.25
    // - 3.5i) = -3.5 - 0.25i, and the pattern repeats every four counts. EXPECT_EQ allows no
    // rounding.
    for (size_t y_count = 0; y_count < 8; ++y_count) {
        Complex c = value;
        add_y_phase(y_count, c);
        EXPECT_EQ(c, expected[y_count % 4]) << y_count;
    }
    Complex one(1.0, 0.0);
    // The sign of the zero imaginary part is pinned as well: two Y letters turn 1 + 0i into -1
    // with an imaginary part of negative zero.
    add_y_phase(2, one);
    EXPECT_EQ(one.real(), -1.0);
    EXPECT_TRUE(std::signbit(one.imag()));
}

// The state's missing qubits are |0>: Z there is +1, while X or Y there is refused without touching out.
TEST(PauliEvolve, LettersBeyondTheStateQubits) {
    const State state = {1.0, 2.0, 3.0, 4.0};
    State out;
    // Z5 lies past the state's two qubits and contributes +1, which leaves only Z1's sign flip on
    // indices 2 and 3.
    evolve_state_by_pauli_operator(state, PauliOperator(PauliTerm("Z1 Z5", 1.0)), out);
    EXPECT_EQ(out, (State{1.0, 2.0, -3.0, -4.0}));

    // X just past the top qubit, Y7 beside an in-range Z0, and a letter on qubit 70 all throw from
    // both entry points.
    for (const char* text : {"X2", "Z0 Y7", "X70"}) {
        State untouched = {5.0, 6.0};
        EXPECT_THROW(evolve_state_by_pauli_operator(state, PauliOperator(PauliTerm(text, 1.0)), untouched),
                     std::invalid_argument)
            << text;
        EXPECT_EQ(untouched, (State{5.0, 6.0})) << text;
        State term_out(4);
        EXPECT_THROW(evolve_state(state, PauliTerm(text, 1.0), term_out, 1, 1.0), std::invalid_argument)
            << text;
    }
}

TEST(PauliEvolve, BadStatesAndOutputsAreRefused) {
    const PauliOperator op(PauliTerm("X0", 1.0));
    State out;
    // Three amplitudes is not a power of two; out stays empty and is not resized.
    EXPECT_THROW(evolve_state_by_pauli_operator(State(3, 1.0), op, out), std::invalid_argument);
    EXPECT_TRUE(out.empty());

    State state = {1.0, 2.0};
    // Passing the state as its own out is refused by both entry points, as is an out shorter than
    // the state; the state keeps its values.
    EXPECT_THROW(evolve_state_by_pauli_operator(state, op, state), std::invalid_argument);
    EXPECT_THROW(evolve_state(state, PauliTerm("X0", 1.0), state, 1, 1.0), std::invalid_argument);
    State short_out(1);
    EXPECT_THROW(evolve_state(state, PauliTerm("X0", 1.0), short_out, 1, 1.0), std::invalid_argument);
    EXPECT_EQ(state, (State{1.0, 2.0}));
}

// Qubits 0 and 1 lie inside a register's block of amplitudes, 2 just above it and 4 well above.
TEST(PauliEvolve, SingleLetterKernelsMatchTheDenseLetters) {
    std::mt19937_64 rng(12);
    const size_t n = 5;
    const State state = random_state(rng, n);
    // Each kernel applies one letter in place to a state, given the qubit count and the target
    // qubit.
    const std::vector<std::pair<char, void (*)(State&, const size_t&, size_t)>> kernels = {
        {'X', X_evolove}, {'Y', Y_evolove}, {'Z', Z_evolove}};
    for (const auto& [letter, kernel] : kernels) {
        for (size_t q = 0; q < n; ++q) {
            State evolved = state;
            kernel(evolved, n, q);
            const DensePauliOracle::TermSpec spec{{{q, letter}}, 1.0};
            EXPECT_LT(max_distance(evolved, dense_product(DensePauliOracle::dense({spec}, n), state)), 1e-15)
                << letter << q;
        }
        State evolved = state;
        // Target qubit n is out of range, and a count of n + 1 does not match 32 amplitudes. Both
        // throw, and the state stays unchanged.
        EXPECT_THROW(kernel(evolved, n, n), std::invalid_argument) << letter;
        EXPECT_THROW(kernel(evolved, n + 1, 0), std::invalid_argument) << letter;
        EXPECT_EQ(evolved, state);
    }
}

TEST(PauliEvolve, DenseDiagnosticVariantPrintsAndAgrees) {
    std::mt19937_64 rng(3);
    const size_t n = 2;
    const auto specs = DensePauliOracle::random_terms(rng, n, 3);
    const PauliOperator op = DensePauliOracle::build(specs, n);
    const State state = random_state(rng, n);

    testing::internal::CaptureStdout();
    // This variant returns a new state and prints its working to stdout, so the output is
    // captured.
    const State result = Vantor3::evolve_state_by_pauli_operator_v1(state, op);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_LT(max_distance(result, dense_product(DensePauliOracle::dense(specs, n), state)), 1e-12);
    // rfind at position 0 returning 0 means the printed text starts with the operator and state
    // headers.
    EXPECT_EQ(printed.rfind("pauli_operator:\n" + op.to_string_without_I(false) + "\nstate:\n", 0), 0u);
    for (const char* section : {"\nmat:\n", "\nmat.T:\n", "\nvec:"})
        EXPECT_NE(printed.find(section), std::string::npos);

    // Eight amplitudes make a three-qubit state, against an operator built for two qubits.
    EXPECT_THROW(Vantor3::evolve_state_by_pauli_operator_v1(State(8, 1.0), op), std::invalid_argument);
}
