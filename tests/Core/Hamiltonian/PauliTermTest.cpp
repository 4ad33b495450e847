/*
 * Checks PauliTerm, a product of Pauli letters on qubits with a complex coefficient and a key made
 * of size_t words. Text parsing is checked for letters, phase, key words and width. The tests then
 * cover the error message each bad input gives, the bound on qubit indices, width changes, qubit
 * lists and equality tolerance. Tensor and ordinary products are checked against dense matrices.
 * Error tests compare the message text that test_support::error_text returns for a failing lambda,
 * and several then check that the term is unchanged.
 */
#include <gtest/gtest.h>

#include "Core/Hamiltonian/PauliTerm.h"
#include "DensePauliOracle.h"
#include "Support/ErrorCapture.h"

using Vantor3::HamiltonianPauli::BasePauli;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;

namespace {

// paulis() does not list identity letters, so an all-identity term maps to an empty map.
std::map<size_t, char> letters_of(const PauliTerm& term) {
    std::map<size_t, char> letters;
    for (const auto& letter : term.paulis()) letters[letter.qbit()] = letter.pauli_char();
    return letters;
}

// This is the message for letters that lack a qubit index, and the thrown text must match its
// wording exactly.
const std::string missing_index_error =
    "\nError:\n\t<Code Pos>PauliOperator PauliTerm\n\t<Requstment>vantor2 style construst function request "
    "that "
    "there must be integer chars as pauli's qbit idx in input string.Like \"X0 Z1\" \n\t<Problem>Here,some "
    "pauli "
    "without their qbit idx.\n";

std::string letter_error(const std::string& text) {
    return "\nError.\n\t<Code Pos>BasePauli\n\t<Request>pauli char must be \"X\" or \"Y\" or \"Z\" or "
           "\"I\"\n\t<Problem>Here,the char is " +
           text + "\n";
}

}  // namespace

// words is the expected key and max_qbit_idx the expected width.
struct TermTextCase {
    std::string text;
    std::map<size_t, char> letters;
    Complex coef;
    std::vector<size_t> words;
    size_t max_qbit_idx;
};

TEST(PauliTermText, ParsesLettersQubitsAndPhases) {
    const Complex i(0.0, 1.0);
    // Each qubit q uses key bits 2q and 2q+1, with X as 1, Y as 2 and Z as 3, so one word holds 32
    // qubits. X0 Z1 gives 1 | 3<<2 = 13. Y15 X007 gives 2<<30 | 1<<14, with the leading zeros
    // read. Z63 falls in bits 126 and 127, which is 3<<62 of the second word, and I40 needs 82
    // bits, hence two zero words. X·Y = iZ and Y·X = -iZ set the phase, X·X cancels to identity,
    // and blank text yields one zero word.
    const std::vector<TermTextCase> cases = {
        {"X0 Z1", {{0, 'X'}, {1, 'Z'}}, 0.5, {13}, 1},
        {"  X0   Z1 ", {{0, 'X'}, {1, 'Z'}}, 0.5, {13}, 1},
        {"X", {{0, 'X'}}, 0.5, {1}, 0},
        {"X3", {{3, 'X'}}, 0.5, {1u << 6}, 3},
        {"X0 Y0", {{0, 'Z'}}, 0.5 * i, {3}, 0},
        {"Y0 X0", {{0, 'Z'}}, -0.5 * i, {3}, 0},
        {"X0 X0", {}, 0.5, {0}, 0},
        {"", {}, 0.5, {0}, 0},
        {"   ", {}, 0.5, {0}, 0},
        {"I5", {}, 0.5, {0}, 5},
        {"I40", {}, 0.5, {0, 0}, 40},
        {"Z63", {{63, 'Z'}}, 0.5, {0, size_t{3} << 62}, 63},
        {"Y15 X007", {{7, 'X'}, {15, 'Y'}}, 0.5, {(size_t{2} << 30) | (size_t{1} << 14)}, 15},
    };
    // Every case is built with coefficient 0.5, so c.coef shows the phase picked up by multiplying
    // letters.
    for (const TermTextCase& c : cases) {
        const PauliTerm term(c.text, 0.5);
        EXPECT_EQ(letters_of(term), c.letters) << c.text;
        EXPECT_EQ(term.coef(), c.coef) << c.text;
        EXPECT_EQ(term.key().words(), c.words) << c.text;
        EXPECT_EQ(term.get_max_qbit_idx(), c.max_qbit_idx) << c.text;
    }
}

TEST(PauliTermText, MalformedTextsGiveTheirErrors) {
    // Missing separators, a tab, a digit before its letter and a sign all yield the missing-index
    // message.
    for (const std::string text : {"X0Z1", "X0,Z1", "X0\tZ1", "0X", "X-1"}) {
        EXPECT_EQ(test_support::error_text([&] { PauliTerm term(text, 1.0); }), missing_index_error) << text;
    }
    EXPECT_EQ(test_support::error_text([] { PauliTerm term("A0", 1.0); }), letter_error("A"));
    // Lower-case letters are refused like any unknown letter.
    EXPECT_EQ(test_support::error_text([] { PauliTerm term("X0 x1", 1.0); }), letter_error("x"));
    // 18446744073709551616 is 2^64, one past what 64 bits hold, so this overflow has its own
    // message.
    EXPECT_EQ(
        test_support::error_text([] { PauliTerm term("X18446744073709551616", 1.0); }),
        "\nError:\n\t<Code Pos>PauliOperator PauliTerm\n\t<Requirement>a pauli's qbit idx must fit in 64 "
        "bits.\n\t<Problem>Here,the qbit idx 18446744073709551616 is too large.\n");
}

// A key grows with the highest qubit index, so a short text with a huge index would ask for gigabytes:
// indices above the bound are refused before the term changes.
TEST(PauliTermText, QubitIndicesBeyondTheKeyBoundAreRefused) {
    const auto beyond = [](const std::string& qubit) {
        return "\nError:\n\t<Code Pos>PauliOperator PauliTerm\n\t<Requirement>a pauli's qbit idx must be at most "
               "8388607.\n\t<Problem>Here,the qbit idx is " + qubit + ".\n";
    };
    // The bound itself is accepted.
    EXPECT_EQ(letters_of(PauliTerm("Z8388607", 1.0)), (std::map<size_t, char>{{8388607, 'Z'}}));
    // All three values exceed the bound. Even 18446744073709551615, which fits in 64 bits, gets
    // the bound message rather than the overflow one.
    for (const std::string qubit : {"8388608", "4294967296", "18446744073709551615"}) {
        EXPECT_EQ(test_support::error_text([&] { PauliTerm term("X0 Y" + qubit, 1.0); }), beyond(qubit)) << qubit;
    }
    PauliTerm term("X0", 1.0);
    // push_back checks the same bound, so 2^40 is refused. The term keeps its letters and
    // coefficient, and its key has not grown past one word.
    EXPECT_EQ(test_support::error_text([&] { term.push_back('Z', size_t{1} << 40); }), beyond("1099511627776"));
    EXPECT_TRUE(term.is_equal_with(PauliTerm("X0", 1.0)));
    EXPECT_EQ(term.key().word_count(), 1u);
}

TEST(PauliTermText, SingleLetterConstructor) {
    // Without a coefficient, the single-letter constructor uses 1 and puts the letter on qubit 0.
    const PauliTerm z("Z");
    EXPECT_EQ(letters_of(z), (std::map<size_t, char>{{0, 'Z'}}));
    EXPECT_EQ(z.coef(), Complex(1.0));
    EXPECT_TRUE(letters_of(PauliTerm("I")).empty());

    const std::string length_error =
        "\nError.\n\t<Code Pos>PauliTerm\n\t<Request>input must be \"X\" or \"Y\" or \"Z\" or "
        "\"I\"\n\t<Problem>Here,the input contains more than a char\n";
    // Empty text counts as a length error too, while a single bad character gets a separate
    // message.
    EXPECT_EQ(test_support::error_text([] { PauliTerm term(std::string("ZZ")); }), length_error);
    EXPECT_EQ(test_support::error_text([] { PauliTerm term(std::string("")); }), length_error);
    EXPECT_EQ(test_support::error_text([] { PauliTerm term(std::string("x")); }),
              "\nError.\n\t<Code Pos>PauliOperator\n\t<Request>input must be \"X\" or \"Y\" or \"Z\" or "
              "\"I\"\n\t<Problem>Here,the input contains the invalid char:x\n");
}

// Both identities have coefficient 2. The empty text matches the scalar term, but I40 differs
// because its width reaches qubit 40.
TEST(PauliTermText, IdentityTermsOfDifferentLengthDiffer) {
    EXPECT_TRUE(PauliTerm("", 2.0).is_equal_with(PauliTerm(Complex(2.0))));
    EXPECT_FALSE(PauliTerm("I40", 2.0).is_equal_with(PauliTerm(Complex(2.0))));
}

// push_back skips ',' and ' ' without widening the term. An invalid letter throws and leaves the
// term as it was, and 'I' widens the term to qubit 4 without storing a letter.
TEST(PauliTermLetters, PushBackOfCharacters) {
    PauliTerm term("X0", 1.0);
    const PauliTerm before = term;
    term.push_back(',', 3);
    term.push_back(' ', 3);
    EXPECT_TRUE(term.is_equal_with(before));
    EXPECT_EQ(term.get_max_qbit_idx(), 0u);
    EXPECT_EQ(
        test_support::error_text([&] { term.push_back('x', 3); }),
        "\nError: \t<Code Pos> : PauliOperator PauliOperator\n\t<Requirement>:Valid pauli char are 'X' 'Y' "
        "'Z' 'I',and the char ' 'and ',' will ignore.\n\t<Problem>:Here, exist invalid char:x\n");
    EXPECT_TRUE(term.is_equal_with(before));
    term.push_back('I', 4);
    EXPECT_EQ(term.get_max_qbit_idx(), 4u);
    EXPECT_EQ(letters_of(term), (std::map<size_t, char>{{0, 'X'}}));
}

// The enum constructor gives the same key as the text X5. An enum value outside the four letters
// throws std::invalid_argument.
TEST(PauliTermLetters, LetterTypeConstructorMatchesText) {
    const PauliTerm term(BasePauli::X, 5, 2.0);
    EXPECT_EQ(letters_of(term), (std::map<size_t, char>{{5, 'X'}}));
    EXPECT_EQ(term.get_max_qbit_idx(), 5u);
    EXPECT_EQ(term.key().words(), PauliTerm("X5", 2.0).key().words());
    EXPECT_TRUE(letters_of(PauliTerm(BasePauli::I, 5, 2.0)).empty());
    EXPECT_THROW(PauliTerm(static_cast<BasePauli::Type>(4), 0, 1.0), std::invalid_argument);
}

// Setting the current width again is allowed, and growing to 4 leaves X2's key word at 1<<4. A
// smaller value throws and keeps 4.
TEST(PauliTermLetters, MaxQubitIndexOnlyGrows) {
    PauliTerm term("X2", 1.0);
    term.set_max_qbit_idx(2);
    term.set_max_qbit_idx(4);
    EXPECT_EQ(term.get_max_qbit_idx(), 4u);
    EXPECT_EQ(term.key().words(), std::vector<size_t>{1u << 4});
    EXPECT_EQ(
        test_support::error_text([&] { term.set_max_qbit_idx(3); }),
        "\nError: \t<Code Pos> PauliOperator PauliTerm::set_max_qbit_idx\n\t<Requestment>new max_qbit_idx "
        "must larger than old.\n\t<Problem> Here new max_qbit_idx small than old.\n");
    EXPECT_EQ(term.get_max_qbit_idx(), 4u);
}

// qubits_I lists every identity qubit from 0 to the max index and qubits_XYZ lists the others;
// qubits returns both. A default term still owns qubit 0 as identity.
TEST(PauliTermLetters, QubitLists) {
    const PauliTerm term("X3", 1.0);
    EXPECT_EQ(term.qubits_I(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(term.qubits_XYZ(), (std::vector<size_t>{3}));
    PauliTerm wide("Z1 Y4", 1.0);
    wide.set_max_qbit_idx(5);
    EXPECT_EQ(wide.qubits(), (std::pair<std::vector<size_t>, std::vector<size_t>>{{0, 2, 3, 5}, {1, 4}}));
    EXPECT_EQ(PauliTerm().qubits_I(), std::vector<size_t>{0});
}

// A difference of 5e-5 in both parts still counts as equal, while 1e-4 in one part already does
// not.
TEST(PauliTermEquality, CoefficientToleranceIsStrict) {
    EXPECT_TRUE(PauliTerm("X0", 0.0).is_equal_with(PauliTerm("X0", Complex(5e-5, -5e-5))));
    EXPECT_FALSE(PauliTerm("X0", 0.0).is_equal_with(PauliTerm("X0", Complex(1e-4, 0.0))));
    EXPECT_FALSE(PauliTerm("X0", 1.0).is_equal_with(PauliTerm("Z0", 1.0)));
}

// The right term is shifted up by the left term's width. X0 ^ Z0 puts Z on qubit 1, and a left
// width of 3 puts it on qubit 3. A right width of 41 makes the result 42 qubits wide, with max
// index 41 and two key words.
TEST(PauliTermTensor, ShiftsTheRightTermAboveTheLeft) {
    const PauliTerm xz = PauliTerm("X0", 1.0) ^ PauliTerm("Z0", 1.0);
    EXPECT_EQ(letters_of(xz), (std::map<size_t, char>{{0, 'X'}, {1, 'Z'}}));

    PauliTerm wide_left("X0", 1.0);
    wide_left.set_max_qbit_idx(2);
    const PauliTerm shifted = wide_left ^ PauliTerm("Z0", 1.0);
    EXPECT_EQ(letters_of(shifted), (std::map<size_t, char>{{0, 'X'}, {3, 'Z'}}));
    EXPECT_EQ(shifted.get_max_qbit_idx(), 3u);

    PauliTerm wide_right("Z0", 1.0);
    wide_right.set_max_qbit_idx(40);
    const PauliTerm long_key = PauliTerm("X0", 1.0) ^ wide_right;
    EXPECT_EQ(letters_of(long_key), (std::map<size_t, char>{{0, 'X'}, {1, 'Z'}}));
    EXPECT_EQ(long_key.get_max_qbit_idx(), 41u);
    EXPECT_EQ(long_key.key().word_count(), 2u);
}

// update_by_tensor(1) tensors the term with itself once, doubling the letters and squaring the
// coefficient: 2 -> 4 -> 16. ^ 2 on a term gives the same four letters, and ^ 0 leaves the term
// unchanged.
TEST(PauliTermTensor, RepeatedSelfTensorDoublesTheString) {
    PauliTerm term("X0", 2.0);
    term.update_by_tensor(1);
    EXPECT_EQ(letters_of(term), (std::map<size_t, char>{{0, 'X'}, {1, 'X'}}));
    EXPECT_EQ(term.coef(), Complex(4.0));
    term.update_by_tensor(1);
    EXPECT_EQ(letters_of(term), (std::map<size_t, char>{{0, 'X'}, {1, 'X'}, {2, 'X'}, {3, 'X'}}));
    EXPECT_EQ(term.coef(), Complex(16.0));
    EXPECT_TRUE((PauliTerm("X0", 2.0) ^ size_t{2}).is_equal_with(term));
    EXPECT_TRUE((term ^ size_t{0}).is_equal_with(term));
}

// Every letter squares to identity, so the letters vanish and the coefficient becomes (1+2i)^2 = 1
// + 4i - 4 = -3 + 4i. The key collapses to one zero word.
TEST(PauliTermProduct, SelfProductIsTheSquaredCoefficientTimesIdentity) {
    PauliTerm term("X0 Y1 Z2", Complex(1.0, 2.0));
    term.update_by_multiply(term);
    EXPECT_TRUE(letters_of(term).empty());
    EXPECT_EQ(term.coef(), Complex(-3.0, 4.0));
    EXPECT_EQ(term.key().words(), std::vector<size_t>{0});
}

TEST(PauliTermProduct, RandomTermsAgreeWithDenseMatrices) {
    // The fixed seed gives 40 repeatable rounds of single random terms on 1 to 3 qubits.
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 40; ++round) {
        const size_t left_qubits = 1 + rng() % 3;
        const size_t right_qubits = 1 + rng() % 3;
        const auto left_spec = DensePauliOracle::random_terms(rng, left_qubits, 1)[0];
        const auto right_spec = DensePauliOracle::random_terms(rng, right_qubits, 1)[0];
        const PauliTerm left(DensePauliOracle::term_text(left_spec, left_qubits), left_spec.coef);
        const PauliTerm right(DensePauliOracle::term_text(right_spec, right_qubits), right_spec.coef);
        // This rebuilds a dense matrix from the term's own letters and coefficient, so the check
        // goes through what the term actually stores.
        const auto dense_term = [](const PauliTerm& t, size_t n) {
            return DensePauliOracle::dense(std::vector<DensePauliOracle::TermSpec>{{letters_of(t), t.coef()}},
                                           n);
        };

        const size_t n = std::max(left_qubits, right_qubits);
        const DensePauliOracle::Matrix product =
            DensePauliOracle::dense({left_spec}, n) * DensePauliOracle::dense({right_spec}, n);
        EXPECT_TRUE(dense_term(left * right, n).isApprox(product, 1e-12));

        // Bits of the left term come first, so the right term is the leftmost Kronecker factor.
        const DensePauliOracle::Matrix tensor =
            Eigen::kroneckerProduct(DensePauliOracle::dense({right_spec}, right_qubits),
                                    DensePauliOracle::dense({left_spec}, left_qubits));
        const PauliTerm tensored = left ^ right;
        // The right term starts just above the left one's width, so the result spans left_qubits +
        // right_qubits qubits.
        EXPECT_EQ(tensored.get_max_qbit_idx(), left_qubits + right_qubits - 1);
        EXPECT_TRUE(dense_term(tensored, left_qubits + right_qubits).isApprox(tensor, 1e-12));
    }
}
