/*
 * Tests for register and condition bookkeeping. A `QuantumRegister` takes a numbered default name,
 * the first qubits by default, and refuses a qubit list of the wrong length or a negative size.
 * `ClassicalRegister::update_from_remap` rewrites both bit lists and the cache flags.
 * `CBitConditionExpression` prints its bits sorted but keeps the order it was given, and hashes
 * the same set of bits the same way whatever their order.
 */
#include <gtest/gtest.h>

#include "Support/ErrorCapture.h"
#include "Support/ProgramBuilders.h"
#include "Core/QuantumCircuit/CBitConditionExpression.h"
#include "Core/QuantumCircuit/ClassicalRegister.h"
#include "Core/QuantumCircuit/QuantumRegister.h"

using namespace Vantor3;
using test_support::describe;
using test_support::error_text;
using test_support::Qubits;

// With an empty list, a register of size 3 holds qubits 0..2, starts with no cached qubits and no
// scanned operations, and is named "QuantumRegister" followed by a counter.
TEST(QuantumRegisterConstruction, EmptyListMeansTheFirstQubitsAndTakesANumberedName) {
    const QuantumRegister first(3, "", {});
    const QuantumRegister second(3, "", {});
    EXPECT_EQ(first.qubits, (Qubits{0, 1, 2}));
    EXPECT_EQ(first.size, 3u);
    EXPECT_FALSE(first.qubits_cached);
    EXPECT_EQ(first.scanned_ops, 0u);
    ASSERT_EQ(first.name.rfind("QuantumRegister", 0), 0u);
    // 15 is the length of "QuantumRegister", so the rest of the name is parsed as its number. Two
    // registers built in a row take consecutive numbers.
    const auto number = [](const QuantumRegister& reg) { return std::stoull(reg.name.substr(15)); };
    EXPECT_EQ(number(second), number(first) + 1);
    // A given name is kept and uses up no number.
    EXPECT_EQ(QuantumRegister(1, "ancilla", {}).name, "ancilla");
    // A register of size 0 with no name still takes the next number, one past `second`, since the
    // named "ancilla" did not use one.
    EXPECT_EQ(number(QuantumRegister(0, "", {})), number(second) + 1);
}

TEST(QuantumRegisterConstruction, GivenQubitsMustMatchTheSize) {
    // A given list is kept as given when its length matches the size, including 0 with an empty
    // list.
    EXPECT_EQ(QuantumRegister(2, "", {4, 7}).qubits, (Qubits{4, 7}));
    EXPECT_TRUE(QuantumRegister(0, "", {}).qubits.empty());
    testing::internal::CaptureStderr();
    // Two qubits for a size of 3 throw. The stderr line carries the same text after
    // "QuantumRegister ", so both channels are checked.
    EXPECT_EQ(error_text([] { QuantumRegister(3, "", {4, 7}); }), "error number of qubits provided.");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("QuantumRegister error number of qubits provided.\n"), std::string::npos) << line;
    // A negative size is refused with `invalid_argument` and its own message.
    EXPECT_EQ(error_text<std::invalid_argument>([] { QuantumRegister(-1, "", {}); }),
              "QuantumRegister: negative size.");
}

// `update_from_remap` sends each bit through the map (bits without an entry stay as they are),
// then sorts and drops repeats in both `cbits` and `cbits_aux`. It clears `cbits_cached` and sets
// `aux_flag`.
TEST(ClassicalRegisterRemap, MapsSortsAndDropsRepeatsInBothLists) {
    struct Case {
        Qubits bits;
        std::map<size_t, size_t> map;
        Qubits expected;
    };
    // Worked cases: {3,0,1} with 0↔3 gives {0,1,3} once sorted. {0,1} with 0→1 gives {1,1}, which
    // becomes {1}. The map entry 9→10 matches nothing, so {5,2,5} only loses its repeat. An empty
    // list stays empty.
    const std::vector<Case> cases = {
        {{3, 0, 1}, {{0, 3}, {3, 0}}, {0, 1, 3}},
        {{0, 1}, {{0, 1}}, {1}},
        {{5, 2, 5}, {{9, 10}}, {2, 5}},
        {{}, {{0, 1}}, {}},
    };
    for (const auto& c : cases) {
        ClassicalRegister reg;
        reg.cbits = c.bits;
        // Both lists are set to the same bits and the cache flag is set, so the test can see that
        // the remap rewrites both lists and clears the flag.
        reg.cbits_aux = c.bits;
        reg.cbits_cached = true;
        reg.update_from_remap(c.map);
        EXPECT_EQ(reg.cbits, c.expected);
        EXPECT_EQ(reg.cbits_aux, c.expected);
        EXPECT_FALSE(reg.cbits_cached);
        EXPECT_TRUE(reg.aux_flag);
    }
}

TEST(CBitConditionText, SortedBitsWithOrWithoutPrefix) {
    // The text is sorted and each bit is written as prefix[index]; an empty prefix gives bare
    // numbers. Repeats are kept ("c[1],c[1]"), and no bits give an empty string.
    EXPECT_EQ(CBitConditionExpression({3, 1}).to_string("c"), "c[1],c[3]");
    EXPECT_EQ(CBitConditionExpression({3, 1}).to_string(""), "1,3");
    EXPECT_EQ(CBitConditionExpression({1, 1}).to_string("c"), "c[1],c[1]");
    EXPECT_EQ(CBitConditionExpression({12}).to_string("c"), "c[12]");
    EXPECT_EQ(CBitConditionExpression().to_string("c"), "");
    EXPECT_EQ(CBitConditionExpression(Qubits{}).to_string("c"), "");
    const CBitConditionExpression condition({5, 0, 2});
    // `cbits()` returns the bits in the order given, unsorted; only the text is sorted. A
    // condition is unconditional exactly when it has no bits.
    EXPECT_EQ(condition.cbits(), (Qubits{5, 0, 2}));
    EXPECT_FALSE(condition.unconditional());
    EXPECT_TRUE(CBitConditionExpression().unconditional());
}

TEST(CBitConditionIdentity, SameBitsInAnyOrderShareAHash) {
    // {2,0} and {0,2} hash alike, but a repeated bit changes the hash. {1,2} and {12} differ, so
    // the hash is not taken from digits written side by side. A default condition and an empty
    // list hash alike.
    EXPECT_EQ(CBitConditionExpression({2, 0}).hash(), CBitConditionExpression({0, 2}).hash());
    EXPECT_NE(CBitConditionExpression({0, 2}).hash(), CBitConditionExpression({0, 2, 2}).hash());
    EXPECT_NE(CBitConditionExpression({1, 2}).hash(), CBitConditionExpression({12}).hash());
    EXPECT_EQ(CBitConditionExpression(Qubits{}).hash(), CBitConditionExpression().hash());
}
