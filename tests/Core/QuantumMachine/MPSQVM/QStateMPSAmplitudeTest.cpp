/*
 * Reads amplitudes of MPS states by bit string and by decimal index, checks input validation, and
 * checks agreement with the CPU state vector after multi-qubit gates on unordered qubits. It also
 * tests the integer and string conversions in BitString.
 */
#include "Core/QuantumMachine/MPSQVM/MPSTestSupport.h"
#include "Core/Utilities/BitString.h"

namespace mps_test {
namespace {

using Vantor3::QStateMPS;

// For one qubit, "2" fails on the character and "01" fails on the length. For three qubits only
// "000" has amplitude 1.
TEST(QStateMPSAmplitudes, BitStringsOfFreshStates) {
    const QStateMPS one = zero_state(1);
    EXPECT_EQ(one.pmeasure_bin_index("0"), Complex(1));
    EXPECT_EQ(one.pmeasure_bin_index("1"), Complex(0));
    EXPECT_EQ(error_text([&] { one.pmeasure_bin_index("2"); }), "pmeasure_bin_index str error");
    EXPECT_EQ(error_text([&] { one.pmeasure_bin_index("01"); }), "pmeasure_bin_index str size error");
    const QStateMPS three = zero_state(3);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(three.pmeasure_bin_index(Vantor3::convert_integer_to_binary(i, 3)),
                  Complex(i == 0 ? 1 : 0));
    }
}

// The leftmost character is the highest qubit: Y sets qubit 1, so only strings starting with "1"
// are nonzero. Decimal indices wrap modulo 4, so "6" gives 2, octal "010" gives 8 and then 0,
// "abc" parses to all ones and gives 3, "1'0" gives 10 and then 2, and "+7" gives 3.
TEST(QStateMPSAmplitudes, DecimalIndicesAreTakenModuloTheStateSize) {
    QStateMPS state = zero_state(2);
    state.apply_single_gate(0, {M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2}, false, GateType::H);
    state.apply_single_gate(1, {0, Complex(0, -1), Complex(0, 1), 0}, false, GateType::Y);
    // Amplitudes: "10" and "11" are i/sqrt(2); "00" and "01" are 0.
    EXPECT_NEAR(std::abs(state.pmeasure_bin_index("11") - Complex(0, M_SQRT1_2)), 0.0, 1e-15);
    EXPECT_EQ(state.pmeasure_dec_index("3"), state.pmeasure_bin_index("11"));
    EXPECT_EQ(state.pmeasure_dec_index("6"), state.pmeasure_bin_index("10"));
    EXPECT_EQ(state.pmeasure_dec_index("0x3"), state.pmeasure_bin_index("11"));
    EXPECT_EQ(state.pmeasure_dec_index("010"), state.pmeasure_bin_index("00"));
    EXPECT_EQ(state.pmeasure_dec_index("abc"), state.pmeasure_bin_index("11"));
    EXPECT_EQ(state.pmeasure_dec_index("1'0"), state.pmeasure_bin_index("10"));
    EXPECT_EQ(state.pmeasure_dec_subset({"2", "+7"}), state.pmeasure_bin_subset({"10", "11"}));
}

// An empty list returns an empty result. A bad string later in the list throws even when earlier
// strings are valid.
TEST(QStateMPSAmplitudes, ListsAreCheckedBeforeAnyAmplitude) {
    const QStateMPS state = zero_state(2);
    EXPECT_TRUE(state.pmeasure_bin_subset({}).empty());
    EXPECT_EQ(error_text([&] {
                  state.pmeasure_bin_subset({"00", "111"});
              }),
              "pmeasure_bin_index str size error");
    EXPECT_EQ(error_text([&] { state.pmeasure_bin_subset({"00", "0x"}); }), "pmeasure_bin_index str error");
}

// A CNOT to qubit 4 and a three-qubit unitary on unordered, non-adjacent targets {3,0,2} are
// applied. Then every one of the 32 amplitudes must match the CPU state within 1e-12.
TEST(QStateMPSAmplitudes, MovedQubitsReadTheirOwnBits) {
    std::mt19937_64 rng(31);
    for (unsigned trial = 0; trial < 4; ++trial) {
        BackendPair pair(5, random_amplitudes(5, rng));
        pair.apply(Vantor3::QGate(GateType::CNOT, {trial, size_t{4}}, {}));
        pair.apply(Vantor3::QGate(random_unitary(8, rng), {3, 0, 2}));
        const Amplitudes expected = pair.cpu_state();
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_LT(
                std::abs(pair.mps.pmeasure_bin_index(Vantor3::convert_integer_to_binary(i, 5)) - expected[i]),
                1e-12)
                << "trial " << trial << " index " << i;
        }
    }
}

// Width 0 gives an empty string, and a width beyond the type pads with leading zeros. The parser
// accepts a sign, hex and octal prefixes and digit separators, and gives all ones for a bad digit.
// A decimal one past 2^128 wraps around to 1.
TEST(BitString, IntegersAndTheirTexts) {
    EXPECT_EQ(Vantor3::convert_integer_to_binary(6, 4), "0110");
    EXPECT_EQ(Vantor3::convert_integer_to_binary(6, 0), "");
    EXPECT_EQ(Vantor3::convert_integer_to_binary(std::uint8_t{255}, 10), "0011111111");
    const Vantor3::uint128_t all = ~Vantor3::uint128_t{0};
    struct Case {
        const char* text;
        Vantor3::uint128_t value;
    };
    for (const Case& c : {Case{"", 0}, Case{"+", 0}, Case{"0", 0}, Case{"42", 42}, Case{"+0X1f", 31},
                          Case{"017", 15}, Case{"08", all}, Case{"12a", all}, Case{"1'000", 1000},
                          Case{"340282366920938463463374607431768211457", 1}}) {
        EXPECT_TRUE(Vantor3::parse_unsigned128(c.text) == c.value) << c.text;
    }
}

}  // namespace
}  // namespace mps_test
