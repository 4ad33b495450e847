/*
 * Checks how NdArrayBase records a shape: set_dim_size_s derives row-major strides and the element
 * total, or refuses the shape and keeps the old one, and fold_index turns a prefix of indexes into
 * a flat position bounded by a caller-given last position, without wrapping on overflow.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "Core/Variational/NdArrayBase.h"
#include "Support/ErrorCapture.h"

using Vantor3::NdArrayBase;

namespace {

constexpr size_t kMax = std::numeric_limits<size_t>::max();

struct ShapeCase {
    std::vector<size_t> dims;
    std::vector<size_t> strides;
    size_t total;
};

// Each stride is the product of the later extents, {2, 3, 4} giving 12, 4, 1; a trailing zero
// extent zeroes the earlier strides and the total, and 2^32 x (2^32 - 2), just under 2^64, still
// fits.
TEST(VariationalNdArrayBase, StridesAndTotalFollowRowMajorOrder) {
    const std::vector<ShapeCase> cases = {
        {{4}, {1}, 4},
        {{2, 3}, {3, 1}, 6},
        {{2, 3, 4}, {12, 4, 1}, 24},
        {{3, 0}, {0, 1}, 0},
        {{0}, {1}, 0},
        {{4294967296, 4294967294}, {4294967294, 1}, 4294967296ULL * 4294967294ULL},
    };
    for (const ShapeCase& c : cases) {
        NdArrayBase<double> shape;
        shape.set_dim_size_s(c.dims);
        EXPECT_EQ(shape.dim_size_s(), c.dims);
        EXPECT_EQ(shape.stride_s(), c.strides);
        EXPECT_EQ(shape.total(), c.total);
    }
}

// {0, 3} and {0, 0} are refused although {3, 0} and {0} were accepted above; the 5 by 7 shape
// survives every refusal.
TEST(VariationalNdArrayBase, RejectedShapesLeaveTheOldShape) {
    const std::vector<std::vector<size_t>> rejected = {
        {0, 3},
        {0, 0},
        {4294967296, 4294967296},
        // The product would fit, but the extent reaches the bound of the overflow check.
        {2, 9223372036854775807ULL},
        {1, 18446744073709551615ULL},
    };
    for (const auto& dims : rejected) {
        NdArrayBase<double> shape;
        shape.set_dim_size_s({5, 7});
        EXPECT_THROW_WITH(shape.set_dim_size_s(dims), std::runtime_error,
                          "NdArrayBase : failed to set dim_size_s\n");
        EXPECT_EQ(shape.dim_size_s(), (std::vector<size_t>{5, 7}));
        EXPECT_EQ(shape.stride_s(), (std::vector<size_t>{7, 1}));
        EXPECT_EQ(shape.total(), 35u);
    }
}

TEST(VariationalNdArrayBase, EmptyListChangesNothing) {
    NdArrayBase<double> fresh;
    fresh.set_dim_size_s({});
    EXPECT_TRUE(fresh.dim_size_s().empty());
    EXPECT_EQ(fresh.total(), 0u);

    NdArrayBase<double> shaped;
    shaped.set_dim_size_s({2, 3});
    shaped.set_dim_size_s({});
    EXPECT_EQ(shaped.dim_size_s(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(shaped.total(), 6u);
}


// The position is the sum of index times stride, accepted up to last inclusive; single indexes are
// not checked against their extents, so {0, 5} folds to 5, while {1, 3} gives 6 and fails against
// 5.
TEST(VariationalNdArrayBase, FoldingBoundsTheRunningPositionWithoutWrapping) {
    NdArrayBase<double> shape;
    shape.set_dim_size_s({2, 3});
    // (2^64 + 2) / 3: times the stride 3 it wraps to 2, which must not be taken for a position in the block.
    const size_t wraps_to_two = 6148914691236517206u;
    struct Case {
        std::vector<size_t> idxs;
        size_t last;
        bool in_range;
        size_t pos;
    };
    const Case cases[] = {
        {{}, 5, true, 0},          {{1, 2}, 5, true, 5},      {{1}, 5, true, 3},
        {{0, 5}, 5, true, 5},      {{2, 0}, 5, false, 0},     {{2, 0}, 6, true, 6},
        {{1, 3}, 5, false, 0},     {{wraps_to_two, 0}, 5, false, 0},
        {{0, kMax}, 6, false, 0},  {{kMax, kMax}, kMax, false, 0},
    };
    for (const Case& c : cases) {
        if (c.in_range) {
            EXPECT_EQ(shape.fold_index(c.idxs, c.last), c.pos);
        } else {
            EXPECT_THROW(shape.fold_index(c.idxs, c.last), Vantor3::IndexOutOfBoundsException);
        }
    }
    // More indexes than dimensions is a different error, out_of_range.
    EXPECT_THROW(shape.fold_index({0, 0, 0}, 5), std::out_of_range);
}

// Stride 0 makes any first index fold to 0, within last 0, while 1 in the last dimension exceeds
// it.
TEST(VariationalNdArrayBase, DimensionsAfterAnEmptyOneTakeAnyIndex) {
    NdArrayBase<double> shape;
    shape.set_dim_size_s({3, 0});
    EXPECT_EQ(shape.fold_index({7, 0}, 0), 0u);
    EXPECT_THROW(shape.fold_index({0, 1}, 0), Vantor3::IndexOutOfBoundsException);
}

}  // namespace
