#pragma once

// Drawing many shots from one distribution with work proportional to the shots and the outcomes once
// each, rather than to the shots times their sorting.

#include <cstddef>
#include <vector>

namespace Vantor3::executor {

struct OutcomeCount {
    size_t outcome = 0;
    size_t count = 0;
};

// `shots` outcomes drawn from the distribution of the weights (taken relative to the sum of the positive
// ones), tallied: every outcome drawn at least once, ascending. One draw u of the calling thread's engine
// per shot picks the first entry of positive weight whose running sum exceeds u times the total, or the
// last entry of positive weight when rounding leaves none; an entry of weight 0 is never picked. The
// weights are taken by value because they become the running sums in place.
std::vector<OutcomeCount> sample_outcome_counts(std::vector<double> weights, size_t shots);

}  // namespace Vantor3::executor
