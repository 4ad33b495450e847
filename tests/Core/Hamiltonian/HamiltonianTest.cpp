/*
 * Tests Hamiltonian as a wrapper around a PauliOperator returned by paulis(). Each Hamiltonian
 * holds its own copy, and its constructors yield the same operator as the matching PauliOperator
 * constructors. Its arithmetic is checked against dense matrices from DensePauliOracle. Its
 * failures and string forms are the operator's own.
 */
#include <gtest/gtest.h>

#include "Core/Hamiltonian/Hamiltonian.h"
#include "DensePauliOracle.h"

using Vantor3::Hamiltonian;
using Vantor3::PauliOperator;
using Complex = std::complex<double>;
using DensePauliOracle::dense;

TEST(HamiltonianWrapper, EmptyFormsAgree) {
    EXPECT_TRUE(Hamiltonian() == Hamiltonian(PauliOperator()));
    // An empty Hamiltonian reports max_qbit_idx 0 and no terms.
    EXPECT_EQ(Hamiltonian().paulis().max_qbit_idx(), 0u);
    EXPECT_TRUE(Hamiltonian().paulis().indexed_terms().empty());
}

TEST(HamiltonianWrapper, HoldsItsOwnCopy) {
    PauliOperator op(std::vector<std::string>{"X0"}, {1.0});
    const Hamiltonian h(op);
    op += op;
    // After op doubles itself, h's term still has coefficient 1, so constructing h copied op. The
    // same check after copy *= 3 shows that copying a Hamiltonian copies its terms too.
    EXPECT_EQ(h.paulis().indexed_terms().at(1).coef(), Complex(1.0));
    Hamiltonian copy = h;
    copy *= Complex(3.0);
    EXPECT_EQ(h.paulis().indexed_terms().at(1).coef(), Complex(1.0));
}

TEST(HamiltonianWrapper, ConstructorsForwardToTheOperator) {
    const std::unordered_map<std::string, Complex> map = {{"X0 Z1", 0.5}};
    EXPECT_TRUE(Hamiltonian(map).paulis() == PauliOperator(map));
    EXPECT_TRUE(Hamiltonian("Z").paulis() == PauliOperator("Z"));
    EXPECT_TRUE(Hamiltonian(std::vector<std::string>{"X0", "Y1"}, {1.0, 2.0}).paulis() ==
                PauliOperator(std::vector<std::string>{"X0", "Y1"}, {1.0, 2.0}));
    // With the third argument true, the letters of "XY" are read in reverse order, so Y lands on
    // qubit 0 and X on qubit 1.
    EXPECT_TRUE(Hamiltonian(std::vector<std::string>{"XY"}, {1.0}, true).paulis() ==
                PauliOperator(std::vector<std::string>{"Y0 X1"}, {1.0}));
    EXPECT_TRUE(Hamiltonian(std::vector<PauliOperator::TermTuple>{{"Z", {2}, 1.0}}).paulis() ==
                PauliOperator(std::vector<std::string>{"Z2"}, {1.0}));
    // Q is not a Pauli letter, and the operator's runtime_error reaches the caller.
    EXPECT_THROW(Hamiltonian("Q"), std::runtime_error);
}

TEST(HamiltonianWrapper, AlgebraMatchesDenseMatrices) {
    std::mt19937_64 rng(3);
    const auto spec_a = DensePauliOracle::random_terms(rng, 3, 4);
    const auto spec_b = DensePauliOracle::random_terms(rng, 3, 4);
    const Hamiltonian a(DensePauliOracle::build(spec_a, 3));
    const Hamiltonian b(DensePauliOracle::build(spec_b, 3));
    const auto da = dense(spec_a, 3);
    const auto db = dense(spec_b, 3);
    const auto identity = DensePauliOracle::Matrix::Identity(8, 8);
    const Complex c(0.5, 2.0);

    EXPECT_TRUE(dense((a + b).paulis(), 3).isApprox(da + db, 1e-12));
    EXPECT_TRUE(dense((a - b).paulis(), 3).isApprox(da - db, 1e-12));
    EXPECT_TRUE(dense((a * b).paulis(), 3).isApprox(da * db, 1e-12));
    EXPECT_TRUE(dense((a * c).paulis(), 3).isApprox(c * da, 1e-12));
    EXPECT_TRUE(dense((c * a).paulis(), 3).isApprox(c * da, 1e-12));
    EXPECT_TRUE(dense((a / c).paulis(), 3).isApprox(da / c, 1e-12));
    EXPECT_TRUE(dense((-a).paulis(), 3).isApprox(-da, 1e-12));
    // Adding or subtracting a scalar shifts by c times the 8 x 8 identity.
    EXPECT_TRUE(dense((a + c).paulis(), 3).isApprox(da + c * identity, 1e-12));
    EXPECT_TRUE(dense((a - c).paulis(), 3).isApprox(da - c * identity, 1e-12));
    // a ^ b over six qubits equals kron(db, da): a keeps qubits 0 to 2 and b moves to qubits 3 to
    // 5, the leftmost Kronecker factor.
    EXPECT_TRUE(dense((a ^ b).paulis(), 6).isApprox(Eigen::kroneckerProduct(db, da).eval(), 1e-12));
    EXPECT_TRUE((a ^ size_t{2}).paulis() == (a.paulis() ^ size_t{2}));

    Hamiltonian h = a;
    h += b;
    h -= a;
    EXPECT_TRUE(dense(h.paulis(), 3).isApprox(db, 1e-12));
    h = a;
    h *= b;
    h ^= a;
    h ^= size_t{1};
    EXPECT_TRUE(h.paulis() == ((a.paulis() * b.paulis()) ^ a.paulis()));
    h = a;
    // Each update_by_ call returns the Hamiltonian, which allows chaining. After add/sub b,
    // multiply/divide c and +=/-= c, h must compare equal to a again.
    h.update_by_add(b).update_by_sub(b).update_by_multiply(c).update_by_divide(c);
    h += c;
    h -= c;
    EXPECT_TRUE(h == a);
}

TEST(HamiltonianWrapper, FailuresAreTheOperators) {
    Hamiltonian h(std::vector<std::string>{"X0"}, {1.0});
    const Hamiltonian before = h;
    // Dividing by zero throws and leaves h exactly as it was.
    EXPECT_THROW(h.update_by_divide(Complex(0.0, 0.0)), std::runtime_error);
    EXPECT_TRUE(h == before);
    EXPECT_EQ(h.to_string_with_I(false), h.paulis().to_string_with_I(false));
    EXPECT_EQ(h.to_string_without_I(true), h.paulis().to_string_without_I(true));
    EXPECT_EQ(h.vantor2_QHamiltonian(), h.paulis().vantor2_QHamiltonian());
}
