/*
 * Checks the text form of variational results and the gradient lookup. Flat gradient positions are
 * turned back into indices through the shape's strides before they are printed or looked up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/Variational/VQCircuitResultText.h"

using namespace Vantor3::VQCircuitResult;

namespace {

// A 2x2 shape has strides {2, 1}, so flat position p becomes [p / 2, p % 2].
ResGradients two_by_two(std::vector<double> gradients) {
    ResGradients record{std::move(gradients), {}};
    record.shape.set_dim_size_s({2, 2});
    return record;
}

}  // namespace

// Flat positions fold into indices by the shape's strides; numbers print with six significant digits.
TEST(VQCircuitResultText, GradientsAreKeyedByTheirFoldedIndex) {
    // Position 2 holds 1/3, which folds to [1,0] and prints as 0.333333.
    EXPECT_EQ(to_text(two_by_two({0.5, -1.0, 1.0 / 3.0, 2e-7})),
              "{gradient(double):{Parameter.at([0,0]):0.5,Parameter.at([0,1]):-1,Parameter.at([1,0]):0.333333,"
              "Parameter.at([1,1]):2e-07}}");
}

TEST(VQCircuitResultText, BatchesListTheirRecordsInOrder) {
    ResN<ResGradientsAndExpectation> batch;
    for (const double expectation : {0.25, -0.75}) {
        // The fields are gradients, shape and expectation, in that order.
        ResGradientsAndExpectation record{{1.5}, {}, expectation};
        record.shape.set_dim_size_s({1});
        batch.data.push_back(record);
    }
    // The expectation is printed before the gradients, and records keep their push order.
    EXPECT_EQ(to_text(batch),
              "((gradient and expectation)):[{\"expectation\":0.25,\"gradients\":{Parameter.at([0]):1.5}},"
              "{\"expectation\":-0.75,\"gradients\":{Parameter.at([0]):1.5}}]");
}

TEST(VQCircuitResultText, GradientLookupFoldsIndicesAndRefusesPositionsPastTheEnd) {
    const ResGradients record = two_by_two({1, 2, 3, 4});
    // Index {1, 0} gives flat 1 * 2 + 0 = 2, which holds 3.
    EXPECT_EQ(gradient_at(record.gradients, record.shape, {1, 0}), 3);
    EXPECT_EQ(gradient_at(record.gradients, 3), 4);
    // Position 4 equals the number of gradients.
    EXPECT_THROW(gradient_at(record.gradients, 4), std::out_of_range);
}
