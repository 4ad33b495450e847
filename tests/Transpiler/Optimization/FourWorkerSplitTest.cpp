/*
 * Checks how for_each_index_on_four_workers splits indices 0..count-1 over four threads other than
 * the caller, and which exception it returns when several indices fail. The helper logs each
 * thread's indices under a mutex, because the callback runs on all four threads at once.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Transpiler/Optimization/FourWorkerSplit.h"

namespace {

// The indices each thread ran, in the order it ran them.
std::map<std::thread::id, std::vector<size_t>> indices_by_thread(size_t count) {
    std::mutex lock;
    std::map<std::thread::id, std::vector<size_t>> taken;
    Vantor3::for_each_index_on_four_workers(count, [&](size_t index) {
        const std::lock_guard<std::mutex> guard(lock);
        taken[std::this_thread::get_id()].push_back(index);
    });
    return taken;
}

std::vector<size_t> range(size_t first, size_t end) {
    std::vector<size_t> indices;
    for (size_t index = first; index < end; ++index) {
        indices.push_back(index);
    }
    return indices;
}

TEST(FourWorkerSplit, EqualSharesInOrderAndTheLeftOversOneEachToTheFirstWorkers) {
    // 1003 = 4 × 250 + 3. Each worker takes 250 consecutive indices in order, and the leftovers
    // 1000, 1001 and 1002 go one each to the first three workers; the set ignores which thread got
    // which share.
    const auto taken = indices_by_thread(1003);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken.count(std::this_thread::get_id()), 0u);
    std::set<std::vector<size_t>> shares;
    for (const auto& [thread, indices] : taken) {
        shares.insert(indices);
    }
    std::vector<size_t> first = range(0, 250);
    first.push_back(1000);
    std::vector<size_t> second = range(250, 500);
    second.push_back(1001);
    std::vector<size_t> third = range(500, 750);
    third.push_back(1002);
    EXPECT_EQ(shares, (std::set<std::vector<size_t>>{first, second, third, range(750, 1000)}));
}

TEST(FourWorkerSplit, TheFailureOfTheLowestIndexIsRethrownAfterEveryWorkerFinished) {
    std::mutex lock;
    std::set<size_t> done;
    const auto work = [&](size_t index) {
        // With 1002 indices the leftovers 1000 and 1001 end shares 0 and 1. So the failures fall
        // at 20 in share 0, at 610 in share 2, and at 1001 at the very end of share 1.
        if (index == 20 || index == 610 || index == 1001) {
            throw std::runtime_error("block " + std::to_string(index));
        }
        const std::lock_guard<std::mutex> guard(lock);
        done.insert(index);
    };
    try {
        Vantor3::for_each_index_on_four_workers(1002, work);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // Of the three failures, only the one at the lowest index, 20, comes back.
        EXPECT_EQ(std::string(error.what()), "block 20");
    }
    // Each worker stops at its first failure; the others run their whole share.
    EXPECT_EQ(done.count(19), 1u);
    EXPECT_EQ(done.count(21), 0u);
    EXPECT_EQ(done.count(609), 1u);
    EXPECT_EQ(done.count(611), 0u);
    EXPECT_EQ(done.count(1000), 0u);
    // Share 1 fails only at its leftover 1001, so 499 ran; share 3 has no failure and ran through
    // 999.
    EXPECT_EQ(done.count(499), 1u);
    EXPECT_EQ(done.count(999), 1u);
}

}  // namespace
