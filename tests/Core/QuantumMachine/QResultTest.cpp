/*
 * Tests QResult's shot tallies and probability read-outs. store_measure_result adds the current
 * classical bits as one shot, keyed with the highest bit index first, and loses no shot across
 * threads. For a result holding only counts, get_prob_list and get_prob_dict turn them into
 * frequencies whatever qubits are asked for. For a result holding only a final state, they give
 * marginals with the first listed qubit on bit zero, and an empty list stands for the run's
 * qubits. Repeated qubits are refused by name and without a report. Qubits outside the state are
 * refused with one report line on stderr.
 */
#include <gtest/gtest.h>

#include <complex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Support/ErrorCapture.h"
#include "Support/RandomStates.h"
#include "Support/ThreadCountGuard.h"
#include "Core/QuantumMachine/QResult.h"

using namespace Vantor3;
using test_support::failure_of;
using test_support::is_one_report_line;
using Qubits = std::vector<size_t>;
using Probs = std::vector<double>;
using ProbDict = std::map<std::string, double>;

namespace {

QResult result_with_counts(const std::unordered_map<std::string, size_t>& counts) {
    QResult result;
    result.counts = counts;
    for (const auto& entry : counts) {
        // Shots are the sum of the counts, as storing each shot one at a time would make them.
        result.shots += entry.second;
    }
    return result;
}

QResult result_with_state(std::vector<std::complex<double>> state, size_t qubit_count) {
    QResult result;
    result.final_state = std::move(state);
    // The run's qubits are 0 .. qubit_count - 1, which is what an empty list stands for in the
    // dictionary form.
    for (size_t q = 0; q < qubit_count; ++q) {
        result.qubits.push_back(q);
    }
    return result;
}

void expect_probs_near(const Probs& actual, const Probs& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-15) << "entry " << i;
    }
}

void expect_dict_near(const ProbDict& actual, const ProbDict& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [key, prob] : expected) {
        ASSERT_EQ(actual.count(key), 1U) << key;
        EXPECT_NEAR(actual.at(key), prob, 1e-15) << key;
    }
}

}  // namespace

TEST(RunResultCounts, KeyHasHighestClassicalBitFirstAndOnlyStoredBits) {
    struct Case {
        std::map<size_t, bool> bits;
        std::string key;
    };
    // Only stored bits appear, highest index first: bits 3 and 0 give "10" with no characters for
    // bits 1 and 2, and no bits give the empty key.
    const Case cases[] = {{{{0, true}, {1, false}}, "01"},
                          {{{0, false}, {3, true}}, "10"},
                          {{{2, true}, {0, false}, {1, true}}, "110"},
                          {{}, ""}};
    for (const Case& c : cases) {
        QResult result;
        result.cbit_values = c.bits;
        result.store_measure_result();
        // Storing the same bits twice adds one key with a count of 2.
        result.store_measure_result();
        EXPECT_EQ(result.shots, 2U);
        ASSERT_EQ(result.counts.size(), 1U);
        EXPECT_EQ(result.counts.at(c.key), 2U) << c.key;
        EXPECT_EQ(result.cbit_values, c.bits) << "storing a shot keeps the bits";
    }
}

TEST(RunResultCounts, ProbabilitiesFromCountsIgnoreTheQubitList) {
    const QResult result = result_with_counts({{"00", 3}, {"11", 1}});
    for (const Qubits& qubits : {Qubits{}, Qubits{0}, Qubits{5, 1, 0}}) {
        // Key "11" read as binary is entry 3: 3 of 4 shots give 0.75 at entry 0, and 1 of 4 gives
        // 0.25 at entry 3.
        expect_probs_near(result.get_prob_list(qubits), {0.75, 0, 0, 0.25});
        EXPECT_EQ(result.get_prob_dict(qubits), (ProbDict{{"00", 0.75}, {"11", 0.25}}));
    }
}

TEST(RunResultCounts, KeysOfDifferentLengthsAreListedByTheLongest) {
    const QResult result = result_with_counts({{"1", 1}, {"101", 3}});
    // The longest key has 3 characters, so the list has 2^3 entries; "1" is entry 1 with 1 of 4
    // shots and "101" is entry 5 with 3 of 4.
    expect_probs_near(result.get_prob_list({}), {0, 0.25, 0, 0, 0, 0.75, 0, 0});
}

TEST(RunResultCounts, EmptyKeyCannotBeListedButIsADictionaryKey) {
    const QResult result = result_with_counts({{"", 5}});
    try {
        (void)result.get_prob_list({});
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& error) {
        // The list form reads each key as a binary number, which the empty key cannot be; the
        // error comes from std::stoull.
        EXPECT_STREQ(error.what(), "stoull");
    }
    EXPECT_EQ(result.get_prob_dict({}), (ProbDict{{"", 1.0}}));
}

TEST(RunResultCounts, KeysTooLongForAListAreRefused) {
    const QResult result = result_with_counts({{std::string(31, '0'), 1}});
    // A 31-character key would need 2^31 list entries; the dictionary form has no such limit.
    EXPECT_THROW((void)result.get_prob_list({}), std::length_error);
    EXPECT_EQ(result.get_prob_dict({}).size(), 1U);
}

TEST(RunResultCounts, ConcurrentStoresAreAllCounted) {
    QResult result;
    result.cbit_values = {{0, true}};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Eight threads store 10000 shots each, 80000 in all; a lost update would show as a
        // smaller total.
        threads.emplace_back([&result] {
            for (int i = 0; i < 10000; ++i) {
                result.store_measure_result();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(result.shots, 80000U);
    EXPECT_EQ(result.counts.at("1"), 80000U);
}

TEST(RunResultState, MarginalsPutTheFirstListedQubitOnBitZero) {
    const QResult two = result_with_state({0.6, 0, 0, 0.8}, 2);
    // Amplitudes 0.6 at |00> and 0.8 at |11>: qubit 0 is 1 only at index 3, so its marginal is
    // 0.36, 0.64; both qubits agree in every term, so either order gives the full table.
    expect_probs_near(two.get_prob_list({0}), {0.36, 0.64});
    expect_probs_near(two.get_prob_list({1, 0}), {0.36, 0, 0, 0.64});
    expect_probs_near(two.get_prob_list({}), {0.36, 0, 0, 0.64});
    expect_dict_near(two.get_prob_dict({0}), {{"0", 0.36}, {"1", 0.64}});

    // Only qubit 0 is set: listed second, it is bit 1 of the entry and the first character of the key.
    std::vector<std::complex<double>> basis(8, 0.0);
    basis[1] = std::complex<double>(0, 1);
    const QResult three = result_with_state(basis, 3);
    // Qubit 0, second in {2, 0}, is bit 1, so the outcome is entry 2.
    expect_probs_near(three.get_prob_list({2, 0}), {0, 0, 1, 0});
    // The dictionary lists every outcome, zero ones included.
    EXPECT_EQ(three.get_prob_dict({2, 0}), (ProbDict{{"00", 0}, {"01", 0}, {"10", 1}, {"11", 0}}));
    // With no list the key covers the run's qubits, with qubit 0 as the last character.
    EXPECT_EQ(
        three.get_prob_dict({}),
        (ProbDict{
            {"000", 0}, {"001", 1}, {"010", 0}, {"011", 0}, {"100", 0}, {"101", 0}, {"110", 0}, {"111", 0}}));
}

// A qubit listed twice would give outcomes that no amplitude reaches, entries of 0 beside the real ones.
TEST(RunResultState, RepeatedQubitIsRefusedByBothForms) {
    const QResult two = result_with_state({0.6, 0, 0, 0.8}, 2);
    struct Case {
        Qubits qubits;
        size_t repeated;
    };
    // The message names the first qubit met a second time in list order, so in {0, 1, 1, 0} that
    // is 1; thirty-one copies of 0 are refused as a repeat, not for size.
    for (const Case& c :
         {Case{{0, 0}, 0}, Case{{1, 0, 1}, 1}, Case{{0, 1, 1, 0}, 1}, Case{Qubits(31, 0), 0}}) {
        const auto list = failure_of<std::runtime_error>([&] { (void)two.get_prob_list(c.qubits); });
        EXPECT_EQ(list.message, "get_prob_list: qubit " + std::to_string(c.repeated) + " is listed twice.");
        // A repeat throws without writing a report to stderr.
        EXPECT_EQ(list.stderr_text, "");
        const auto dict = failure_of<std::runtime_error>([&] { (void)two.get_prob_dict(c.qubits); });
        EXPECT_EQ(dict.message, "get_prob_dict: qubit " + std::to_string(c.repeated) + " is listed twice.");
        EXPECT_EQ(dict.stderr_text, "");
    }
    // The run's qubits stand for an empty list in the dictionary form, and are checked the same way.
    QResult listed_twice = result_with_state({0.6, 0, 0, 0.8}, 2);
    listed_twice.qubits = {1, 1};
    EXPECT_EQ(test_support::error_text([&] { (void)listed_twice.get_prob_dict({}); }),
              "get_prob_dict: qubit 1 is listed twice.");
}

// Listing every qubit in order gives each amplitude's squared magnitude, exactly, however many threads
// share the state.
TEST(RunResultState, EveryQubitInOrderListsEachAmplitudesProbability) {
    const QResult result = result_with_state(test_support::random_amplitudes(12, 4302), 12);
    Probs expected;
    for (const auto& amplitude : result.final_state) {
        expected.push_back(amplitude.real() * amplitude.real() + amplitude.imag() * amplitude.imag());
    }
    Qubits in_order(12);
    std::iota(in_order.begin(), in_order.end(), size_t{0});
    // Exact equality: with one thread and with eight, the probabilities must equal the squared
    // magnitudes bit for bit.
    for (const int threads : {1, 8}) {
        const test_support::ThreadCountGuard team(threads);
        EXPECT_EQ(result.get_prob_list({}), expected) << threads << " threads";
        EXPECT_EQ(result.get_prob_list(in_order), expected) << threads << " threads";
    }
}

TEST(RunResultState, StateProbabilitiesAreNotNormalised) {
    const QResult result = result_with_state({1.0, 1.0}, 1);
    // A state of norm 2 gives its squares as they are, summing to 2.
    expect_probs_near(result.get_prob_list({0}), {1.0, 1.0});
}

TEST(RunResultState, QubitOutsideTheStateIsAnArgumentError) {
    const QResult two = result_with_state({0.6, 0, 0, 0.8}, 2);
    const QResult empty;
    struct Case {
        const QResult* result;
        Qubits qubits;
    };
    // {0, 0, 7} holds both a repeat and an out-of-range qubit and gets the range error, so that
    // check comes first; a result with no state refuses even the empty list.
    for (const Case& c : {Case{&two, {2}}, Case{&two, {0, 7}}, Case{&two, {0, 0, 7}}, Case{&empty, {}}}) {
        const auto list = failure_of<std::runtime_error>([&] { (void)c.result->get_prob_list(c.qubits); });
        EXPECT_TRUE(list.thrown);
        EXPECT_EQ(list.message, "qubits_list arg error.");
        // Each form prints one report line naming itself and the message.
        EXPECT_TRUE(is_one_report_line(list.stderr_text, "get_prob_list", "qubits_list arg error."))
            << list.stderr_text;
        const auto dict = failure_of<std::runtime_error>([&] { (void)c.result->get_prob_dict(c.qubits); });
        EXPECT_TRUE(dict.thrown);
        EXPECT_TRUE(is_one_report_line(dict.stderr_text, "get_prob_dict", "qubits_list arg error."))
            << dict.stderr_text;
    }
}
