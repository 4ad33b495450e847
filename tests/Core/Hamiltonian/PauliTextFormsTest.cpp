/*
 * Checks the text and data forms of PauliTerm and PauliOperator: coefficient and letter printing,
 * dictionary, tuple and legacy container forms, and from_dict_str, which reads the dictionary text
 * back into an operator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Hamiltonian/PauliOperator.h"

using Vantor3::PauliOperator;
using Vantor3::HamiltonianPauli::PauliTerm;
using Complex = std::complex<double>;
using Dict = std::unordered_map<std::string, Complex>;

// A zero or positive imaginary part, -0 included, follows ' + ', while a negative or NaN part
// follows a single space. Numbers use six significant digits and switch to exponent form for 1e-7
// and 123456789.
TEST(PauliTermPrinting, CoefficientText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<Complex, std::string>> cases = {
        {{1.0, 0.0}, "1 + 0j"},
        {{0.5, -0.25}, "0.5 -0.25j"},
        {{0.0, -0.0}, "0 + -0j"},
        {{1e-7, 2.0}, "1e-07 + 2j"},
        {{123456789.0, 0.0}, "1.23457e+08 + 0j"},
        {{1.0, nan}, "1 nanj"},
    };
    for (const auto& [coef, text] : cases) EXPECT_EQ(PauliTerm(coef).coef_str(""), text);
    // The argument is a prefix placed in front of the number.
    EXPECT_EQ(PauliTerm(Complex(1.0, 0.0)).coef_str("c="), "c=1 + 0j");
}

TEST(PauliTermPrinting, LetterText) {
    EXPECT_EQ(PauliTerm().paulis_str("", true, false), "I");
    EXPECT_EQ(PauliTerm().paulis_str("", false, false), "");
    EXPECT_EQ(PauliTerm("I2", 1.0).paulis_str("", true, false), "III");

    PauliTerm term("X0 Z2", 0.5);
    EXPECT_EQ(term.paulis_str("", true, false), "XIZ");
    EXPECT_EQ(term.paulis_str("", true, true), "ZIX");
    EXPECT_EQ(term.paulis_str("p=", false, false), "p=X0 Z2 ");
    EXPECT_EQ(term.paulis_str("", false, true), "Z2 X0 ");

    // The order label names which end of the letter string holds qubit 0.
    EXPECT_EQ(term.to_string_with_I(false), "coef = 0.5 + 0j, order = AB_is_A0_B1,  paulis = XIZ\n");
    EXPECT_EQ(term.to_string_with_I(true), "coef = 0.5 + 0j, order = AB_is_A1_B0,  paulis = ZIX\n");
    EXPECT_EQ(term.to_string_without_I(false), "coef = 0.5 + 0j,  paulis = X0 Z2 \n");
}

TEST(PauliTermPrinting, DataForms) {
    // Letters are written in qubit order whatever the input order, and the float forms keep only
    // the real part. An identity term gives empty text and no qubits.
    const PauliTerm term("Z2 X0", Complex(0.5, 1.0));
    EXPECT_EQ(term.data_2tuple_complex_coeff(),
              (std::pair<std::string, Complex>{"X0 Z2", Complex(0.5, 1.0)}));
    EXPECT_EQ(term.data_2tuple_float_coeff(), (std::pair<std::string, double>{"X0 Z2", 0.5}));
    EXPECT_EQ(term.data_3tuple_complex_coeff(), (PauliOperator::TermTuple{"XZ", {0, 2}, Complex(0.5, 1.0)}));
    EXPECT_EQ(term.data_3tuple_float_coeff(),
              (std::tuple<std::string, std::vector<size_t>, double>{"XZ", {0, 2}, 0.5}));

    const PauliTerm identity("I3", 2.0);
    EXPECT_EQ(identity.data_2tuple_complex_coeff().first, "");
    EXPECT_EQ(identity.data_3tuple_complex_coeff(), (PauliOperator::TermTuple{"", {}, 2.0}));
}

TEST(PauliOperatorPrinting, OperatorTexts) {
    // qubit_total is the max qubit index plus one, and each term is printed at the operator's full
    // width. An empty operator still reports one qubit.
    const PauliOperator op(std::vector<std::string>{"X0", "Z1"}, {1.0, 0.5});
    EXPECT_EQ(op.to_string_with_I(false),
              "{ qubit_total = 2, paulis = [ 'XI', 'IZ', ], coefs = [ 1 + 0j, 0.5 + 0j, ] }");
    EXPECT_EQ(op.to_string_with_I(true),
              "{ qubit_total = 2, paulis = [ 'IX', 'ZI', ], coefs = [ 1 + 0j, 0.5 + 0j, ] }");
    EXPECT_EQ(op.to_string_without_I(false),
              "{ qubit_total = 2, pauli_with_coef_s = { 'X0 ':1 + 0j, 'Z1 ':0.5 + 0j, } }");
    EXPECT_EQ(PauliOperator().to_string_with_I(false), "{ qubit_total = 1, paulis = [ ], coefs = [ ] }");
    EXPECT_EQ(PauliOperator().to_string_without_I(true), "{ qubit_total = 1, pauli_with_coef_s = { } }");
}

// The 41-qubit identity and the scalar identity have different keys, so two indexed terms remain,
// both printed at width 41. They share the empty text, though, so the dictionary keeps a single
// entry whose value is the scalar's 2 rather than the sum 3.
TEST(PauliOperatorPrinting, IdentityTermsOfDifferentKeysShareOneDictionaryEntry) {
    PauliOperator op(std::vector<std::string>{"I40"}, {1.0});  // two key words
    op += Complex(2.0, 0.0);                                   // one key word
    EXPECT_EQ(op.indexed_terms().size(), 2u);
    EXPECT_EQ(op.data_dict_complex_coeff(), (Dict{{"", 2.0}}));
    const std::string identity(41, 'I');
    EXPECT_EQ(op.to_string_with_I(false), "{ qubit_total = 41, paulis = [ '" + identity + "', '" + identity +
                                              "', ], coefs = [ 1 + 0j, 2 + 0j, ] }");
}

// The flags choose complex output and double quotes. Values get 18 decimal places, so 4e-19 rounds
// to zero but keeps its minus sign, and an empty operator prints nothing.
TEST(PauliOperatorPrinting, DictionaryText) {
    EXPECT_EQ(PauliOperator(PauliTerm("X0", -1.0)).data_dict_str(false, true),
              "\"X0\":-1.000000000000000000");
    const PauliOperator op(std::vector<std::string>{"X0 Z1", "Y2"}, {0.5, Complex(-2.0, -0.25)});
    EXPECT_EQ(op.data_dict_str(false, false), "'X0 Z1':0.500000000000000000,'Y2':-2.000000000000000000");
    EXPECT_EQ(
        op.data_dict_str(true, false),
        "'X0 "
        "Z1':0.500000000000000000+0.000000000000000000j,'Y2':-2.000000000000000000-0.250000000000000000j");
    EXPECT_EQ(PauliOperator().data_dict_str(true, true), "");
    EXPECT_EQ(PauliOperator(PauliTerm("Z0", Complex(4e-19, -4e-19))).data_dict_str(true, false),
              "'Z0':0.000000000000000000-0.000000000000000000j");
}

TEST(PauliOperatorPrinting, ContainersAndQubits) {
    PauliOperator op(std::vector<std::string>{"X0", "Z2"}, {1.0, Complex(0.0, 3.0)});
    // A qubit counts as identity only when no term acts on it, so only qubit 1 is listed, and an
    // empty operator lists qubit 0.
    EXPECT_EQ(op.qubits(), (std::pair<std::vector<size_t>, std::vector<size_t>>{{1}, {0, 2}}));
    EXPECT_EQ(PauliOperator().qubits(), (std::pair<std::vector<size_t>, std::vector<size_t>>{{0}, {}}));
    // Float forms take the real part, so 3i becomes 0.
    EXPECT_EQ(op.data_dict_float_coeff(),
              (std::unordered_map<std::string, double>{{"X0", 1.0}, {"Z2", 0.0}}));
    EXPECT_EQ(op.data_3tuple_list_float_coeff(),
              (std::vector<std::tuple<std::string, std::vector<size_t>, double>>{{"X", {0}, 1.0},
                                                                                 {"Z", {2}, 0.0}}));
    const auto terms = op.terms();
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_TRUE(terms[1].is_equal_with(PauliTerm("Z2", Complex(0.0, 3.0))));
    // terms returns terms widened to the operator's max index 2.
    EXPECT_EQ(terms[0].get_max_qbit_idx(), 2u);

    using Old = std::vector<std::pair<std::map<size_t, char>, Complex>>;
    // The legacy form writes every qubit up to the max index and fills in I.
    EXPECT_EQ(op.vantor2_QHamiltonian(), (Old{{{{0, 'X'}, {1, 'I'}, {2, 'I'}}, 1.0},
                                              {{{0, 'I'}, {1, 'I'}, {2, 'Z'}}, Complex(0.0, 3.0)}}));
    EXPECT_TRUE(PauliOperator().vantor2_QHamiltonian().empty());
}

// Reading stops at the first entry it cannot use and keeps the entries before it. Braces, unquoted
// keys, unknown letters, unparsable or overflowing values, a missing value or closing quote, a
// quote inside a key and a space before the comma all stop it. Whitespace around keys and colons
// and after commas is skipped, and hex floats are read. Any imaginary part is dropped, repeated
// keys add up, and values or sums of zero are not stored.
TEST(PauliOperatorDictReader, ReadsEntriesUntilTheFirstItCannotUse) {
    const std::vector<std::pair<std::string, Dict>> cases = {
        {"'X0 Z1':0.5,'Y2':-1", {{"X0 Z1", 0.5}, {"Y2", -1.0}}},
        {"'X0':5", {{"X0", 5.0}}},
        {"'':2", {{"", 2.0}}},
        {"{'X0': 1}", {}},
        {"X0:1", {}},
        {"'X0':1,'Q1':2,'Z2':3", {{"X0", 1.0}}},
        {"'X0':abc", {}},
        {"'X0':1,'X0':2", {{"X0", 3.0}}},
        {"'X0':1,'X0':-1", {}},
        {"'X0':1 ,'Z1':2", {{"X0", 1.0}}},
        {" \"X0\" :\t0.5+0.25j, 'Z1':\n2", {{"X0", 0.5}, {"Z1", 2.0}}},
        {"'X0':0x1p1,\"Y'1\":1", {{"X0", 2.0}}},
        {"'X0':1e999", {}},
        {"'X0':0.0", {}},
        {"'X0':", {}},
        {"'X0", {}},
        {"'X0':1,", {{"X0", 1.0}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(PauliOperator::from_dict_str(text).data_dict_complex_coeff(), expected) << text;
    }
}

TEST(PauliOperatorDictReader, ReadsBackWhatTheWriterWrites) {
    const PauliOperator op(std::vector<std::string>{"X0 Z1", "Y2", "", "Z1"},
                           {0.5, Complex(-2.0, -0.25), 3.0, Complex(1e-19, 1.0)});
    const Dict real_parts = {{"X0 Z1", 0.5}, {"Y2", -2.0}, {"", 3.0}};  // the tiny real part prints as zero
    // Each writer setting is read back. The imaginary part of the complex form is not read, so all
    // three settings give only real parts, and Z1, whose real part prints as zero, is dropped.
    for (const auto& [complex_coef, double_quotes] : {std::pair{false, false}, {true, true}, {true, false}}) {
        const PauliOperator read =
            PauliOperator::from_dict_str(op.data_dict_str(complex_coef, double_quotes));
        EXPECT_EQ(read.data_dict_complex_coeff(), real_parts);
    }
}
