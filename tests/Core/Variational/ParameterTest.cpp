/*
 * Exercises Parameter, a shaped block of elements: how set_dims_info sets extents and dimension
 * labels, how positions map to row-major indices and back, and how position lookup rejects indices
 * that are out of range or that wrap. It also covers how element labels are given and found, how
 * bind_data copies values, and how gradients and the expectation value accumulate. Most tests put
 * one block through a sequence of calls and read it back, so order matters: a shape comes before
 * binding, binding clears what was accumulated, and a labelled reshape drops the binding. Several
 * tests check that a call which throws leaves the earlier shape, labels, values and gradients as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "Core/Variational/IndexOutOfBoundsException.h"
#include "Core/Variational/Parameter.h"
#include "Support/ErrorCapture.h"

using Vantor3::IndexOutOfBoundsException;
using Vantor3::Parameter;

namespace {

// The largest size_t, used to build indices whose products or sums would wrap.
constexpr size_t kMax = std::numeric_limits<size_t>::max();

// Shapes a fresh block without labels; LabelledShapingUnbinds shows that labelled shaping treats a
// binding differently.
Parameter shaped(const std::vector<size_t>& dims) {
    Parameter p;
    p.set_dims_info(dims);
    return p;
}

// Row-major enumeration by an odometer whose last digit turns fastest, independent of any strides.
std::vector<std::vector<size_t>> row_major_indices(const std::vector<size_t>& dims) {
    std::vector<std::vector<size_t>> all;
    std::vector<size_t> idx(dims.size(), 0);
    while (true) {
        all.push_back(idx);
        // d walks leftward from the last digit: each digit that reaches its extent is reset to
        // zero and carries into the one before it.
        size_t d = dims.size();
        while (d > 0 && ++idx[d - 1] == dims[d - 1]) idx[--d] = 0;
        // d reaching 0 means the first digit also wrapped, so every index has been pushed; for
        // dims {2, 3} that happens after [1, 2], giving [0,0], [0,1], [0,2], [1,0], [1,1], [1,2].
        if (d == 0) return all;
    }
}

TEST(VariationalParameter, NewBlockIsEmptyAndCannotBind) {
    Parameter p;
    EXPECT_EQ(p.size(), 0u);
    EXPECT_TRUE(p.dims().empty());
    EXPECT_EQ(p.dims_total(), 0u);
    EXPECT_TRUE(p.gradients().empty());
    EXPECT_EQ(p.expectation_val(), 0.0);
    const double values[] = {1.0};
    // Binding is refused until a shape is set, even with a valid pointer.
    EXPECT_THROW_WITH(p.bind_data(values), std::runtime_error,
                      "NdArray: Before bind data,should set dims first");
    // The block has no element 0 to read.
    EXPECT_THROW(p.val_at(0), IndexOutOfBoundsException);
}

TEST(VariationalParameter, ShapeGivesRankSizeAndZeroedSlots) {
    Parameter p = shaped({2, 3});
    EXPECT_EQ(p.size(), 6u);
    EXPECT_EQ(p.dims(), (std::vector<size_t>{2, 3}));
    // dims_total counts dimensions, not elements: it is 2 for a [2, 3] block whose size is 6.
    EXPECT_EQ(p.dims_total(), 2u);
    EXPECT_EQ(p.gradients(), std::vector<double>(6, 0.0));
    EXPECT_EQ(p.dim_size_of(1), 3u);
    // Shaping without labels leaves each dimension's label empty.
    EXPECT_EQ(p.label_of_dim(1), "");
    EXPECT_THROW_WITH(p.dim_size_of(2), std::runtime_error, "Parameter: Error dim out range");
    EXPECT_THROW_WITH(p.label_of_dim(2), std::runtime_error, "Parameter: Error dim out range");
}

TEST(VariationalParameter, PositionsAndIndicesFollowRowMajorEnumeration) {
    for (const std::vector<size_t>& dims :
         std::vector<std::vector<size_t>>{{5}, {2, 3}, {3, 1, 4}, {2, 2, 2, 3}}) {
        const Parameter p = shaped(dims);
        const auto indices = row_major_indices(dims);
        ASSERT_EQ(indices.size(), p.size());
        // pos_at and operator() must both give the enumeration's position k, and Nd_idx must map k
        // back to the same index.
        for (size_t k = 0; k < indices.size(); ++k) {
            EXPECT_EQ(p.pos_at(indices[k]), k);
            EXPECT_EQ(p(indices[k]), k);
            EXPECT_EQ(p.Nd_idx(k), indices[k]);
        }
        // A position one past the end yields an empty index rather than throwing.
        EXPECT_TRUE(p.Nd_idx(p.size()).empty());
    }
}

TEST(VariationalParameter, PositionLookupBoundsOnlyTheRunningPosition) {
    const Parameter p = shaped({2, 3});
    using Idx = std::vector<size_t>;
    // A [2, 3] block has strides 3 and 1, and missing trailing digits count as zero, so {} gives 0
    // and {1} gives 3.
    EXPECT_EQ(p.pos_at(Idx{}), 0u);
    EXPECT_EQ(p.pos_at(Idx{1}), 3u);
    // A digit is not bounded by its own extent: {0, 5} gives 0 * 3 + 5 = 5, still below the size
    // 6, so it is accepted.
    EXPECT_EQ(p.pos_at(Idx{0, 5}), 5u);
    // {2, 0} gives 6 and {1, 3} gives 3 + 3 = 6, both equal to the size, so both throw.
    EXPECT_THROW(p.pos_at(Idx{2, 0}), IndexOutOfBoundsException);
    EXPECT_THROW(p.pos_at(Idx{1, 3}), IndexOutOfBoundsException);
    // A third digit on a rank-two shape throws std::out_of_range, not the block's own exception.
    EXPECT_THROW(p.pos_at(Idx{0, 0, 0}), std::out_of_range);
    // Indices so large that index times stride, or the running sum, would wrap around into the block.
    EXPECT_THROW(p.pos_at(Idx{0, kMax}), IndexOutOfBoundsException);
    // 3 + (kMax - 2) wraps to 0, a valid position, yet the lookup must still throw.
    EXPECT_THROW(p.pos_at(Idx{1, kMax - 2}), IndexOutOfBoundsException);
    // With a 64-bit size_t, kMax is divisible by 3, so (kMax / 3 + 1) * 3 wraps to 2, again inside
    // the block, and must still throw.
    EXPECT_THROW(p.pos_at(Idx{(kMax / 3) + 1, 0}), IndexOutOfBoundsException);
    // A zero extent leaves no elements, so even the first index is outside the block.
    EXPECT_THROW(shaped({3, 0}).pos_at(Idx{0}), IndexOutOfBoundsException);
}

TEST(VariationalParameter, EmptyShapeKeepsExtentsButDropsDimensionLabels) {
    Parameter p;
    p.set_dims_info({2, 3}, {"rows", "cols"});
    p.collect_gradient(4, 1.5);
    // An empty extent list does not make a new shape: the extents and gradient slots stay, and
    // only the dimension labels go.
    p.set_dims_info({});
    EXPECT_EQ(p.dims(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(p.size(), 6u);
    EXPECT_EQ(p.gradient_at(4), 1.5);
    EXPECT_THROW_WITH(p.label_of_dim(0), std::runtime_error, "Parameter: Error dim out range");
}

TEST(VariationalParameter, ReshapingKeepsSurvivingSlots) {
    Parameter p = shaped({4});
    p.collect_gradient(1, 2.0);
    p.collect_gradient(3, 5.0);
    // Shrinking to two elements keeps slots 0 and 1 and drops slot 3 along with its 5.0.
    p.set_dims_info({2});
    EXPECT_EQ(p.gradients(), (std::vector<double>{0.0, 2.0}));
    // A zero in a later dimension is accepted and leaves no elements, whereas a zero leading
    // extent is rejected in FailedShapingChangesNothing.
    p.set_dims_info({3, 0});
    EXPECT_EQ(p.size(), 0u);
    EXPECT_TRUE(p.gradients().empty());
}

TEST(VariationalParameter, FailedShapingChangesNothing) {
    Parameter p;
    p.set_dims_info({2, 3}, {"rows", "cols"});
    const double values[] = {1, 2, 3, 4, 5, 6};
    p.bind_data(values);
    p.collect_gradient(2, 0.5);

    // A zero leading extent is rejected, although {3, 0} is accepted in
    // ReshapingKeepsSurvivingSlots.
    EXPECT_THROW_WITH(p.set_dims_info({0, 3}), std::runtime_error,
                      "NdArrayBase : failed to set dim_size_s\n");
    // Two extents of 2^32 have a product that does not fit in a 64-bit size_t.
    EXPECT_THROW_WITH(p.set_dims_info({4294967296, 4294967296}, {"a", "b"}), std::runtime_error,
                      "NdArrayBase : failed to set dim_size_s\n");
    EXPECT_THROW_WITH(p.set_dims_info({2, 2}, {"a", "a"}), std::runtime_error,
                      "Parameter: Error, set_dims_info, can't use same labels");
    // Two empty labels count as the same label.
    EXPECT_THROW_WITH(p.set_dims_info({3, 3}, {"", ""}), std::runtime_error,
                      "Parameter: Error, set_dims_info, can't use same labels");
    EXPECT_THROW_WITH(
        p.set_dims_info({2, 3}, {"a"}), std::runtime_error,
        "Parameter: Error, set_dims_info, dim_size_s.size() should be same with dim_label_s.size()");

    // After all five failures the block still has its first shape, its labels, its bound values
    // and its gradient.
    EXPECT_EQ(p.dims(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(p.label_of_dim(0), "rows");
    EXPECT_EQ(p.val_at(5), 6.0);
    EXPECT_EQ(p.gradient_at(2), 0.5);
    EXPECT_EQ(p.gradients().size(), 6u);
}

TEST(VariationalParameter, ShapeTooLargeToAllocateChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process on an impossible allocation instead of throwing bad_alloc";
#endif
    Parameter p;
    p.set_dims_info({2, 3}, {"rows", "cols"});
    p.collect_gradient(2, 0.5);
    // 2^50 elements cannot be allocated, so both calls below fail with std::bad_alloc, labelled or
    // not.
    const size_t too_many = size_t{1} << 50;

    EXPECT_THROW(p.set_dims_info({too_many}), std::bad_alloc);
    EXPECT_THROW(p.set_dims_info({too_many}, {"x"}), std::bad_alloc);

    // The failed allocations left the extents, gradient slots and both dimension labels unchanged.
    EXPECT_EQ(p.dims(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(p.size(), 6u);
    EXPECT_EQ(p.gradients().size(), 6u);
    EXPECT_EQ(p.gradient_at(2), 0.5);
    EXPECT_EQ(p.label_of_dim(1), "cols");
    EXPECT_EQ(p.dim_size_of("rows"), 2u);
    EXPECT_THROW(p.dim_size_of("x"), std::runtime_error);
}

TEST(VariationalParameter, DimensionLabels) {
    Parameter p;
    p.set_dims_info({2, 3}, {"rows", "cols"});
    EXPECT_EQ(p.label_of_dim(1), "cols");
    EXPECT_EQ(p.dim_size_of("rows"), 2u);
    EXPECT_EQ(p.dim_size_of(std::string("cols")), 3u);
    EXPECT_THROW_WITH(p.dim_size_of("nope"), std::runtime_error, "Parameter: no dim_label(nope)");
    // A label of an earlier, higher-ranked shape points past the current rank.
    p.set_dims_info({4});
    EXPECT_THROW(p.dim_size_of("cols"), std::out_of_range);
}

TEST(VariationalParameter, BindingCopiesTheValues) {
    Parameter p = shaped({2, 2});
    auto values = std::make_unique<double[]>(4);
    for (int i = 0; i < 4; ++i) values[i] = 0.25 * (i + 1);
    // The values are copied: changing and freeing the source afterwards does not change what the
    // block reads.
    p.bind_data(values.get());
    values[1] = 99.0;
    values.reset();
    EXPECT_EQ(p.val_at(0), 0.25);
    EXPECT_EQ(p.val_at(1), 0.5);
    EXPECT_EQ(p.val_at(3), 1.0);
}

TEST(VariationalParameter, UnboundBlockReadsZero) {
    Parameter p = shaped({3});
    // A shaped but unbound block reads 0.0 at any in-range position.
    EXPECT_EQ(p.val_at(2), 0.0);
    EXPECT_THROW_WITH(p.bind_data(nullptr), std::runtime_error, "NdArray: No data to bind");
    // A failed binding leaves the block unbound.
    EXPECT_EQ(p.val_at(2), 0.0);
}

TEST(VariationalParameter, FailedBindingKeepsTheEarlierValues) {
    Parameter p = shaped({2});
    const double values[] = {3.0, 4.0};
    p.bind_data(values);
    p.collect_gradient(0, 1.0);
    // A null pointer is refused without disturbing the earlier values or the gradient.
    EXPECT_THROW(p.bind_data(nullptr), std::runtime_error);
    EXPECT_EQ(p.val_at(1), 4.0);
    EXPECT_EQ(p.gradient_at(0), 1.0);
}

TEST(VariationalParameter, BindingRestartsAccumulation) {
    Parameter p = shaped({3});
    const double first[] = {1, 2, 3};
    p.bind_data(first);
    p.collect_gradient(2, 0.5);
    p.collect_gradient(2, 0.5);
    p.collect_expectation_val(0.75);
    p.collect_expectation_val(0.5);
    // Gradients and the expectation value add up across calls: 0.5 + 0.5 = 1.0 and 0.75 + 0.5 =
    // 1.25.
    EXPECT_EQ(p.gradient_at(2), 1.0);
    EXPECT_EQ(p.expectation_val(), 1.25);
    p.set_gradient_zero(2);
    EXPECT_EQ(p.gradient_at(2), 0.0);

    p.collect_gradient(1, 7.0);
    const double second[] = {4, 5, 6};
    // Rebinding zeroes every gradient slot, including the 7.0 just collected, and the expectation
    // value, while taking the new values.
    p.bind_data(second);
    EXPECT_EQ(p.gradients(), std::vector<double>(3, 0.0));
    EXPECT_EQ(p.expectation_val(), 0.0);
    EXPECT_EQ(p.val_at(1), 5.0);
}

TEST(VariationalParameter, LabelledShapingUnbinds) {
    Parameter p = shaped({2});
    const double values[] = {3.0, 4.0};
    p.bind_data(values);
    // A labelled reshape drops the binding even when the extent is unchanged, so reads fall back
    // to 0.0.
    p.set_dims_info({2}, {"x"});
    EXPECT_EQ(p.val_at(1), 0.0);
    // The unlabelled form keeps the binding.
    p.bind_data(values);
    p.set_dims_info({2});
    EXPECT_EQ(p.val_at(1), 4.0);
}

TEST(VariationalParameter, ElementAccessIsCheckedAgainstTheCurrentShape) {
    Parameter p = shaped({4});
    const double values[] = {1, 2, 3, 4};
    p.bind_data(values);
    // The bound data still holds four values, but every accessor below checks against the new size
    // of 2.
    p.set_dims_info({2});
    EXPECT_THROW(p.val_at(3), IndexOutOfBoundsException);
    EXPECT_THROW(p.gradient_at(2), IndexOutOfBoundsException);
    EXPECT_THROW(p.collect_gradient(3, 1.0), IndexOutOfBoundsException);
    EXPECT_THROW(p.set_gradient_zero(2), IndexOutOfBoundsException);
    EXPECT_EQ(p.gradients(), std::vector<double>(2, 0.0));
    EXPECT_EQ(p.val_at(1), 2.0);
}

TEST(VariationalParameter, GrownShapeHasNoValuesForNewElements) {
    Parameter p = shaped({2});
    const double values[] = {1.5, 2.5};
    p.bind_data(values);
    // Growing keeps the first two bound values; position 2 has none and throws, whereas an unbound
    // block reads 0.0.
    p.set_dims_info({3});
    EXPECT_EQ(p.val_at(1), 2.5);
    EXPECT_THROW_WITH(p.val_at(2), std::runtime_error, "NdArray: No data is bound");
}

TEST(VariationalParameter, ElementLabels) {
    Parameter p = shaped({3});
    using Idx = std::vector<size_t>;
    // Passing a label together with an index assigns the label to that element and returns its
    // position.
    EXPECT_EQ(p.pos_at(Idx{1}, "w"), 1u);
    // Reusing a label throws, even for the element that already carries it.
    EXPECT_THROW_WITH(p.pos_at(Idx{1}, "w"), std::runtime_error,
                      "Can't set same label to different data element of the parameter");
    EXPECT_THROW_WITH(p(Idx{0}, "w"), std::runtime_error,
                      "Can't set same label to different data element of the parameter");
    // The label check comes before the index check.
    EXPECT_THROW_WITH(p.pos_at(Idx{7}, "w"), std::runtime_error,
                      "Can't set same label to different data element of the parameter");
    // Once given, the label alone finds the position, through pos_at or operator().
    EXPECT_EQ(p.pos_at("w"), 1u);
    EXPECT_EQ(p(std::string("w")), 1u);
    EXPECT_EQ(p.label_of_element_at(1), "w");
    EXPECT_EQ(p.label_of_element_at(0), "");
    EXPECT_THROW_WITH(p.pos_at("x"), std::runtime_error,
                      "Parameter: Error, pos_at, no element with label(x)");

    // A failed labelling leaves no trace of the label.
    EXPECT_THROW(p.pos_at(Idx{3}, "z"), IndexOutOfBoundsException);
    EXPECT_THROW(p.pos_at("z"), std::runtime_error);
    EXPECT_EQ(p.label_of_element_at(0), "");
}

TEST(VariationalParameter, RelabellingKeepsTheOldLabelFindingTheElement) {
    Parameter p = shaped({3});
    p.set_label_of_element({2}, "a");
    p.set_label_of_element({2}, "b");
    EXPECT_EQ(p.label_of_element_at(2), "b");
    // The element reports only its newest label, but the old label still leads to it.
    EXPECT_EQ(p.pos_at("a"), 2u);
    EXPECT_EQ(p.pos_at("b"), 2u);
}

TEST(VariationalParameter, LabelOutsideANewShapeYieldsNoPosition) {
    Parameter p = shaped({4});
    p.pos_at(std::vector<size_t>{3}, "last");
    p.set_dims_info({2});
    // After shrinking to two elements, the label's position 3 is out of range, so lookup by the
    // label throws, while the element still reports the label.
    EXPECT_THROW(p.pos_at("last"), IndexOutOfBoundsException);
    EXPECT_EQ(p.label_of_element_at(3), "last");
}

}  // namespace
