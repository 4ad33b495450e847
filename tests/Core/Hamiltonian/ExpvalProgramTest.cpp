/*
 * Tests the noiseless path of expval_pauli_operator and expval_hamiltonian, using one shot and an
 * empty NoiseModel, against a state rebuilt by multiplying dense gate matrices. Only the real
 * parts of coefficients count, and identity terms add Re(coef). Z on a qubit the program never
 * touches reads +1, while X there throws. Backend strings other than exactly "CPU" fall back to
 * CPU, with a stderr line whose text depends on whether the string was "GPU" or something invalid.
 * The value is unchanged after a fallback.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Hamiltonian/Expval.h"
#include "Core/QuantumCircuit/QProg.h"
#include "Core/QuantumMachine/CPUQVM/MachineReference.h"
#include "DensePauliOracle.h"

using namespace Vantor3;
using DensePauliOracle::TermSpec;

namespace {

// Three qubits, so every dense matrix here is 8 x 8.
constexpr size_t kQubits = 3;

// A random program whose state the dense reference rebuilds gate by gate; it ends in measurements, which
// the exact path leaves out.
struct ProgramFixture {
    QProg prog;
    Eigen::VectorXcd psi;
};

// Each new gate matrix is multiplied on the left, because it acts after the earlier ones. Column 0
// of the product is U|000>, the state the program prepares.
ProgramFixture random_program(std::mt19937_64& rng) {
    ProgramFixture f;
    machine_test::Mat unitary = machine_test::identity(kQubits);
    QCircuit circuit;
    for (int g = 0; g < 14; ++g) {
        const QGate gate = machine_test::random_gate(rng, kQubits);
        circuit << gate;
        unitary = machine_test::gate_operator(gate, kQubits) * unitary;
    }
    f.prog << circuit;
    for (size_t q = 0; q < kQubits; ++q) f.prog << QMeasure(Qubit(q), CBit(q));
    f.psi = unitary.col(0);
    return f;
}

// Sum of Re(c_k) <psi|P_k|psi>: only the real parts of the coefficients count.
double dense_value(std::vector<TermSpec> terms, const Eigen::VectorXcd& psi) {
    // The terms are taken by value so that the imaginary parts can be dropped here; for example,
    // (1.5, 0.7) becomes 1.5 before the dense sum.
    for (TermSpec& term : terms) term.coef = term.coef.real();
    return psi.dot(DensePauliOracle::dense(terms, kQubits) * psi).real();
}

// Shots is 1 and the noise model is empty. The tests also pass 0 and 1000 for used_threads; both
// must give the exact value.
double expval_on_cpu(const QProg& prog, const PauliOperator& op, size_t used_threads = 1) {
    return expval_pauli_operator<double>(prog, op, 1, NoiseModel(), used_threads, "CPU");
}

}  // namespace

TEST(ExpvalProgramExact, MatchesDenseExpectationOnRandomPrograms) {
    std::mt19937_64 rng(20260601);
    for (int trial = 0; trial < 6; ++trial) {
        const ProgramFixture f = random_program(rng);
        std::vector<TermSpec> terms = DensePauliOracle::random_terms(rng, kQubits, 7);
        // An identity term with a nonzero imaginary part checks that only its real part, 1.5, is
        // added.
        terms.push_back({{}, {1.5, 0.7}});
        const PauliOperator op = DensePauliOracle::build(terms, kQubits);
        const double expected = dense_value(terms, f.psi);
        EXPECT_NEAR(expval_on_cpu(f.prog, op, 0), expected, 1e-12) << "trial " << trial;
        EXPECT_NEAR(expval_hamiltonian<double>(f.prog, Hamiltonian(op), 1, NoiseModel(), 1, "CPU"), expected,
                    1e-12)
            << "trial " << trial;
        if (trial == 0) {
            // More threads than the machine has are capped, not refused.
            EXPECT_NEAR(expval_on_cpu(f.prog, op, 1000), expected, 1e-12);
        }
    }
}

// X(0) leaves qubit 0 in |1>, so Z0 reads -1, and H(1) leaves qubit 1 in |+>, so X1 reads +1.
// Traced: 1.5 + 0.5 · (-1) = 1.0, and Re(-2 + 9i) · 1 = -2.
TEST(ExpvalProgramExact, IdentityTermsAddTheRealPartOfTheirCoefficient) {
    QProg flipped;
    flipped << X(0) << H(1);
    struct Case {
        const char* what;
        PauliOperator op;
        double expected;
    };
    PauliOperator identity_and_z;
    identity_and_z.push_back(HamiltonianPauli::PauliTerm(std::complex<double>(1.5, 0.7)));
    identity_and_z.push_back(HamiltonianPauli::PauliTerm("Z0", {0.5, 0.3}));
    const std::vector<Case> cases = {
        {"no terms", PauliOperator(), 0.0},
        {"identity alone", PauliOperator(HamiltonianPauli::PauliTerm(std::complex<double>(1.5, 0.7))), 1.5},
        {"identity and Z0 on |1> of qubit 0", identity_and_z, 1.5 - 0.5},
        {"X1 on |+>", PauliOperator(HamiltonianPauli::PauliTerm("X1", {-2.0, 9.0})), -2.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(expval_on_cpu(flipped, c.op), c.expected, 1e-12) << c.what;
    }
}

TEST(ExpvalProgramExact, ZBeyondTheProgramReadsPlusOneAndXThereIsRefused) {
    QProg prog;
    prog << X(0);
    // Z0 reads -1 after X(0), and Z5, on a qubit the program never touches, reads +1, giving -1
    // overall.
    EXPECT_NEAR(expval_on_cpu(prog, PauliOperator(HamiltonianPauli::PauliTerm("Z0 Z5", 1.0))), -1.0, 1e-12);
    EXPECT_THROW(expval_on_cpu(prog, PauliOperator(HamiltonianPauli::PauliTerm("X5", 1.0))),
                 std::invalid_argument);
}

TEST(ExpvalProgramBackend, ChoosesTheMachineAndReportsFallbacks) {
    std::mt19937_64 rng(77);
    const ProgramFixture f = random_program(rng);
    const std::vector<TermSpec> terms = DensePauliOracle::random_terms(rng, kQubits, 5);
    const PauliOperator op = DensePauliOracle::build(terms, kQubits);
    const double expected = dense_value(terms, f.psi);
    const std::string gpu_fallback =
        "GPU not supported by software package or machine; falling back to CPU.\n";
    // Backend names are case-sensitive: "cpu", "gpu" and the empty string each print this line and
    // still return the CPU value.
    const std::string invalid = "The backend is invalid. It should be 'CPU' or 'GPU',falling back to CPU.\n";
    struct Case {
        std::string backend;
        std::string stderr_text;
    };
    const std::vector<Case> cases = {
        {"CPU", ""}, {"GPU", gpu_fallback}, {"cpu", invalid}, {"gpu", invalid}, {"", invalid}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const double value = expval_pauli_operator<double>(f.prog, op, 1, NoiseModel(), 2, c.backend);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_text) << "backend '" << c.backend << "'";
        EXPECT_NEAR(value, expected, 1e-12) << "backend '" << c.backend << "'";
    }
    testing::internal::CaptureStderr();
    // expval_hamiltonian takes the same GPU fallback and prints the same line.
    EXPECT_NEAR(expval_hamiltonian<double>(f.prog, Hamiltonian(op), 1, NoiseModel(), 2, "GPU"), expected,
                1e-12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), gpu_fallback);
}
