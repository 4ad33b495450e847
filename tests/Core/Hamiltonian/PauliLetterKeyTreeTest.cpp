/*
 * Tests three building blocks of Pauli strings. BasePauli is one letter, with type 0 to 3 for I,
 * X, Y and Z, and its products multiply a caller's coefficient by the phase. KeyType packs a
 * string into words at two bits per qubit, 32 qubits to a word. SequenceTree maps word sequences
 * to size_t values. find and related calls leave the last hit in get_result, and a find-or-insert
 * that misses leaves a pending slot that set_data must fill.
 */
#include <gtest/gtest.h>

#include "Core/Hamiltonian/BasePauli.h"
#include "Core/Hamiltonian/KeyType.h"
#include "Core/Hamiltonian/SequenceTree.h"
#include "DensePauliOracle.h"
#include "Support/DenseReference.h"

using Vantor3::HamiltonianPauli::BasePauli;
using Vantor3::HamiltonianPauli::KeyType;
using Vantor3::HamiltonianPauli::SequenceTree;

TEST(PauliLetterProduct, EveryPairMatchesTheMatrixProduct) {
    const std::string letters = "IXYZ";
    for (int left = 0; left < 4; ++left) {
        for (int right = 0; right < 4; ++right) {
            const std::complex<double> start(2.0, 1.0);
            std::complex<double> c = start;
            // c / start is the phase the product adds; that phase times the product letter's
            // matrix must equal the two letter matrices multiplied.
            const BasePauli product = BasePauli(left).multiply(BasePauli(right), c);
            const DensePauliOracle::Matrix expected = test_support::pauli(letters[left]) *
                                                      test_support::pauli(letters[right]);
            const DensePauliOracle::Matrix got =
                (c / start) * test_support::pauli(letters[product.type()]);
            EXPECT_TRUE(got.isApprox(expected, 1e-15)) << letters[left] << " * " << letters[right];
        }
    }
}

TEST(PauliLetterProduct, XYGivesIZAndYXGivesMinusIZ) {
    std::complex<double> c = 1.0;
    BasePauli x(BasePauli::X);
    // X times Y gives iZ, updated in place; the reverse order gives -iZ.
    x.update_by_multiply(BasePauli(BasePauli::Y), c);
    EXPECT_TRUE(x.is_Z());
    EXPECT_EQ(c, std::complex<double>(0.0, 1.0));

    c = 1.0;
    EXPECT_TRUE(BasePauli(BasePauli::Y).multiply(BasePauli(BasePauli::X), c).is_Z());
    EXPECT_EQ(c, std::complex<double>(0.0, -1.0));
}

TEST(PauliLetterText, NamesAndAcceptedTexts) {
    for (const std::string text : {"I", "X", "Y", "Z"}) EXPECT_EQ(BasePauli(text).to_string(), text);
}

TEST(PauliLetterText, RejectsAnythingButOneLetter) {
    // Lower case, two letters, empty text and an unknown letter all throw runtime_error with this
    // exact message.
    for (const std::string text : {"x", "XY", "", "A"}) {
        try {
            BasePauli letter(text);
            FAIL() << "accepted '" << text << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(
                std::string(e.what()),
                "\nError.\n\t<Code Pos>BasePauli\n\t<Request>pauli char must be \"X\" or \"Y\" or \"Z\" or "
                "\"I\"\n\t<Problem>Here,the char is " +
                    text + "\n");
        }
    }
}

TEST(PauliLetterText, RejectsTypesOutsideTheFourLetters) {
    // Integer types below 0 or above 3 throw invalid_argument instead.
    for (const int type : {-1, 4, 7}) {
        try {
            BasePauli letter(type);
            FAIL() << "accepted type " << type;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(
                std::string(e.what()),
                "\nError.\n\t<Code Pos>BasePauli\n\t<Request>pauli type must be 0 (I), 1 (X), 2 (Y) or 3 "
                "(Z)\n\t<Problem>Here,the type is " +
                    std::to_string(type) + "\n");
        }
    }
}

TEST(PauliKeyPacking, WordsFollowTheQubitLayout) {
    KeyType key;
    EXPECT_EQ(key.word_count(), 0u);
    // X has code 1 in the two lowest bits of word 0.
    key.insert(0, BasePauli::X);
    EXPECT_EQ(key.words(), std::vector<size_t>{1});
    KeyType one_word = key;
    key.insert(40, BasePauli::I);
    EXPECT_EQ(key.words(), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(key.max_qbit_idx(), 40u);
    EXPECT_EQ(key.word_count(), 2u);
    EXPECT_FALSE(key.is_equal_with(one_word));

    KeyType high;
    high.insert(31, BasePauli::Z);
    // Qubit 31 fills the top two bits of word 0 (Z = 3 gives 3 << 62), and qubit 32 starts word 1.
    EXPECT_EQ(high.words(), std::vector<size_t>{size_t{3} << 62});
    high.insert(32, BasePauli::Y);
    EXPECT_EQ(high.words(), (std::vector<size_t>{size_t{3} << 62, 2}));
    // Inserting again on qubit 31 overwrites the code, leaving X's 1 << 62.
    high.insert(31, BasePauli::X);
    EXPECT_EQ(high.words()[0], size_t{1} << 62);
}

TEST(PauliKeyPacking, CodesPerQubit) {
    KeyType key;
    key.insert(0, BasePauli::X);
    key.insert(2, BasePauli::I);
    // One code is given per qubit up to the top index; qubit 1 was never inserted and reads 0.
    EXPECT_EQ(key.to_pauli_strs(), (std::vector<std::string>{"1", "0", "0"}));
    EXPECT_TRUE(KeyType().to_pauli_strs().empty());
}

TEST(PauliKeyTree, FindInsertAndDeleteWholeWords) {
    SequenceTree tree;
    const std::vector<size_t> z63 = {0, size_t{3} << 62};  // Z on qubit 63
    const std::vector<size_t> y15 = {size_t{2} << 30};     // Y on qubit 15
    tree.insert(z63, 7);
    tree.insert(y15, 8);
    // A successful find stores the entry's value for get_result.
    ASSERT_TRUE(tree.find(z63));
    EXPECT_EQ(tree.get_result(), 7u);
    ASSERT_TRUE(tree.find(y15));
    EXPECT_EQ(tree.get_result(), 8u);
    EXPECT_FALSE(tree.find(std::vector<size_t>{0}));  // the path exists, but holds no entry
    EXPECT_FALSE(tree.find(std::vector<size_t>{}));
    // The empty sequence can hold an entry once it is inserted.
    tree.insert({}, 3);
    EXPECT_TRUE(tree.find(std::vector<size_t>{}));

    tree.delete_without_free_node(z63);
    EXPECT_FALSE(tree.find(z63));
    EXPECT_EQ(tree.get_result(), 3u);  // a failed find leaves the last result
    // Deleting an absent sequence leaves the tree as it was: y15 is still found.
    tree.delete_without_free_node({5, 5});
    EXPECT_TRUE(tree.find(y15));
}

TEST(PauliKeyTree, FindOrInsertHandsOutAPendingSlot) {
    SequenceTree tree;
    // No find-or-insert has missed yet, so there is no slot to fill.
    EXPECT_THROW(tree.set_data(1), std::logic_error);
    KeyType key;
    key.insert(3, BasePauli::Y);
    // A miss returns false and leaves the slot that set_data fills; the second call hits and
    // returns true.
    EXPECT_FALSE(tree.find_or_insert_hash_key_without_val(key));
    tree.set_data(11);
    EXPECT_TRUE(tree.find_or_insert_hash_key_without_val(key));
    EXPECT_EQ(tree.get_result(), 11u);
    EXPECT_EQ(tree.lookup(key), std::optional<size_t>(11));

    tree.delete_hash_key_without_free_node(key);
    EXPECT_EQ(tree.lookup(key), std::nullopt);
    EXPECT_THROW(tree.set_data(13), std::logic_error);  // the slot went with the next find-or-insert
    // The word-sequence form also leaves a slot on a miss.
    EXPECT_FALSE(tree.find_or_insert_without_data(key.words()));
    tree.set_data(12);
    ASSERT_TRUE(tree.find(key));
    EXPECT_EQ(tree.get_result(), 12u);
}

TEST(PauliKeyTree, IsEqualAsksOnlyForPresenceAndLength) {
    SequenceTree tree;
    tree.insert({1}, 5);
    tree.insert({2}, 6);
    tree.insert({1, 0}, 7);
    // isEqual holds when both sequences are present and have the same length, and it leaves the
    // second one's value (6) in get_result. Different lengths or an absent sequence give false.
    EXPECT_TRUE(tree.isEqual({1}, {2}));
    EXPECT_EQ(tree.get_result(), 6u);
    EXPECT_FALSE(tree.isEqual({1}, {1, 0}));
    EXPECT_FALSE(tree.isEqual({1}, {3}));
}

TEST(PauliKeyTree, CopiesAreDeepAndIndependent) {
    SequenceTree tree;
    tree.insert({1, 2}, 5);
    ASSERT_TRUE(tree.find({1, 2}));
    // This miss leaves a pending slot in tree, which the copy does not inherit.
    EXPECT_FALSE(tree.find_or_insert_without_data({7}));
    SequenceTree copy = tree;
    // The copy carries the last result too.
    EXPECT_EQ(copy.get_result(), 5u);
    EXPECT_THROW(copy.set_data(1), std::logic_error);  // a copy has no pending slot
    // Deleting from the original does not reach the copy.
    tree.delete_without_free_node({1, 2});
    ASSERT_TRUE(copy.find({1, 2}));
    EXPECT_EQ(copy.get_result(), 5u);

    SequenceTree assigned;
    assigned.insert({9}, 1);
    // Assignment replaces the old entries rather than merging with them.
    assigned = copy;
    EXPECT_FALSE(assigned.find({9}));
    EXPECT_TRUE(assigned.find({1, 2}));

    SequenceTree moved = std::move(copy);
    EXPECT_TRUE(moved.find({1, 2}));
    EXPECT_FALSE(copy.find({1, 2}));  // NOLINT(bugprone-use-after-move): a moved-from tree stays usable
    copy.insert({4}, 4);
    EXPECT_TRUE(copy.find({4}));
}

TEST(PauliKeyTree, PrintsEveryEntry) {
    SequenceTree tree;
    tree.insert({}, 1);
    tree.insert({13, 2}, 4);
    tree.insert({13}, 9);
    tree.delete_without_free_node({13});
    testing::internal::CaptureStdout();
    // Printing lists each entry's key and value, with the empty key first; the deleted {13} does
    // not appear, though {13, 2} does.
    tree.printTree();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "seq(key):\ndata(val):1\nseq(key):13,2\ndata(val):4\n");
    EXPECT_EQ(tree.sequenceToString({}), "");
    // Keys are joined with commas, and the largest size_t is written in full.
    EXPECT_EQ(tree.sequenceToString({18446744073709551615u, 0}), "18446744073709551615,0");
}
