// The qubit lists of circuits and programs: each qubit once, in the order first met, on both sides of
// the length where the list switches from searching in place to a hash set.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/QuantumCircuit/FirstSeenIndices.h"

namespace {

using Vantor3::FirstSeenIndices;

TEST(FirstSeenIndices, ListsEachIndexOnceInTheOrderFirstMet) {
    for (const size_t width : {3, 64, 65, 300}) {
        std::vector<size_t> list = {7};
        FirstSeenIndices listing(list);
        std::vector<size_t> expected = {7};
        for (size_t pass = 0; pass < 3; ++pass) {
            for (size_t i = 0; i < width; ++i) {
                const size_t index = (i * 37) % (width + 5);
                const bool fresh = std::find(expected.begin(), expected.end(), index) == expected.end();
                if (fresh) {
                    expected.push_back(index);
                }
                EXPECT_EQ(listing.add(index), fresh) << width << " " << index;
            }
        }
        EXPECT_EQ(list, expected) << width;
    }
}

}  // namespace
