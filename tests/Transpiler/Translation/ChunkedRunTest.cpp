/*
 * Tests chunk_plan, which splits a gate count into consecutive half-open ranges of ceil(n /
 * max_chunks) gates, and run_chunks, which calls a function for each range with its chunk index.
 * run_chunks returns the results in chunk order and rethrows the failure of the lowest failing
 * index.
 */
#include "Transpiler/Translation/ChunkedRun.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Vantor3::translation::chunk_plan;
using Vantor3::translation::GateRange;
using Vantor3::translation::run_chunks;

// Length of each range, second minus first.
std::vector<size_t> sizes(const std::vector<GateRange>& ranges) {
    std::vector<size_t> out;
    for (const GateRange& range : ranges) {
        out.push_back(range.second - range.first);
    }
    return out;
}

TEST(ChunkRangesTest, CoverTheListInOrder) {
    struct Case {
        size_t n;
        size_t max_chunks;
        std::vector<size_t> sizes;
    };
    const std::vector<Case> cases = {
        {2001, 10, {201, 201, 201, 201, 201, 201, 201, 201, 201, 192}},
        {5, 20, {1, 1, 1, 1, 1}},
        {0, 10, {0}},
        // Chunks that would start beyond the list are empty rather than reversed.
        {21, 20, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto ranges = chunk_plan(c.n, c.max_chunks);
        EXPECT_EQ(sizes(ranges), c.sizes) << c.n;
        size_t next = 0;
        for (const GateRange& range : ranges) {
            // Each range starts where the previous one ended, clamped to n once the list is used
            // up.
            EXPECT_EQ(range.first, std::min(next, c.n));
            EXPECT_LE(range.first, range.second);
            next = range.second;
        }
        EXPECT_EQ(next, c.n);
    }
    const auto twenty = sizes(chunk_plan(20001, 20));
    EXPECT_EQ(twenty.size(), 20u);
    EXPECT_EQ(twenty.front(), 1001u);
    // 20001 over 20: ceil gives 1001, and 19 × 1001 = 19019 leaves 982 for the last range.
    EXPECT_EQ(twenty.back(), 982u);
}

TEST(RunChunksTest, JoinsInChunkOrderAndReportsTheFirstFailure) {
    const auto ranges = chunk_plan(40, 10);
    const auto results = run_chunks(ranges, [](GateRange range, size_t k) { return range.first * 100 + k; });
    for (size_t k = 0; k < ranges.size(); ++k) {
        EXPECT_EQ(results[k], ranges[k].first * 100 + k);
    }
    const auto failing = [](GateRange, size_t k) -> int {
        if (k == 3 || k == 7) {
            // Chunks 3 and 7 both fail; only chunk 3's error may reach the caller.
            throw std::runtime_error("chunk " + std::to_string(k));
        }
        return 0;
    };
    EXPECT_THROW(
        {
            try {
                run_chunks(ranges, failing);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "chunk 3");
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
