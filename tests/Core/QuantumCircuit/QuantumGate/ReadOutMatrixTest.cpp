/*
 * Table test for `read_out_fault`, which sorts a read-out matrix into one fault. It must have
 * exactly two rows (`row_count`), each row must hold two values (`row_size`), and each row must
 * hold probabilities summing to 1 (`row_probabilities`). Otherwise the result is `none`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Core/QuantumCircuit/QuantumGate/ReadOutMatrix.h"

using namespace Vantor3;

TEST(ReadOutMatrixRule, OnlyTwoRowsOfTwoProbabilitiesPass) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<std::vector<double>> matrix;
        ReadOutFault fault;
    };
    // The near-equal cases bound the row-sum tolerance: an excess of 9e-7 passes and 2e-6 fails. A
    // row summing to 1 still fails when one entry is negative (1.5, -0.5) or above 1 ({0, 3} sums
    // to 3). NaN and infinities fail, but -0.0 counts as a valid zero. An empty matrix, one row or
    // three rows are all `row_count`.
    const std::vector<Case> cases = {
        {{{1, 0}, {0, 1}}, ReadOutFault::none},
        {{{0.9, 0.1}, {0.2, 0.8}}, ReadOutFault::none},
        {{{0, 1}, {1, 0}}, ReadOutFault::none},
        {{{0.5, 0.5 + 9e-7}, {0.5, 0.5}}, ReadOutFault::none},
        {{{0.5, 0.5 + 2e-6}, {0.5, 0.5}}, ReadOutFault::row_probabilities},
        {{{0.5, 0.6}, {0, 1}}, ReadOutFault::row_probabilities},
        {{{1, 0}, {0.5, 0.6}}, ReadOutFault::row_probabilities},
        {{{1.5, -0.5}, {0, 1}}, ReadOutFault::row_probabilities},
        {{{1, 0}, {-0.0, 1}}, ReadOutFault::none},
        {{{nan, 1}, {0, 1}}, ReadOutFault::row_probabilities},
        {{{1, 0}, {1, nan}}, ReadOutFault::row_probabilities},
        {{{inf, -inf}, {0, 1}}, ReadOutFault::row_probabilities},
        {{{inf, 0}, {0, 1}}, ReadOutFault::row_probabilities},
        {{{0, 3}, {1, 1}}, ReadOutFault::row_probabilities},
        {{{1, 0, 0}, {0, 1}}, ReadOutFault::row_size},
        {{{1, 0}, {1}}, ReadOutFault::row_size},
        {{{1, 0}, {}}, ReadOutFault::row_size},
        {{}, ReadOutFault::row_count},
        {{{1, 0}}, ReadOutFault::row_count},
        {{{1, 0}, {0, 1}, {0.5, 0.5}}, ReadOutFault::row_count},
    };
    // The matrix is printed with each failure so the failing row of the table is visible.
    for (const Case& c : cases) {
        EXPECT_EQ(read_out_fault(c.matrix), c.fault) << ::testing::PrintToString(c.matrix);
    }
}
