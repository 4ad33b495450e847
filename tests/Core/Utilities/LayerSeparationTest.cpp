#include <gtest/gtest.h>

#include <random>

#include "Core/Utilities/LayerSeparation.h"

using namespace Vantor3;
using Lists = std::vector<std::vector<size_t>>;

namespace {
// The rule as repeated passes: an item is placed in a pass unless an earlier item still waiting or
// placed in the same pass shares a qubit with it.
Lists layers_by_passes(Lists items) {
    Lists layers;
    while (true) {
        std::vector<size_t> busy;
        std::vector<size_t> placed;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].empty()) {
                continue;
            }
            bool blocked = false;
            for (size_t qubit : items[i]) {
                blocked = blocked || std::find(busy.begin(), busy.end(), qubit) != busy.end();
            }
            busy.insert(busy.end(), items[i].begin(), items[i].end());
            if (!blocked) {
                placed.push_back(i);
            }
        }
        if (placed.empty()) {
            return layers;
        }
        for (size_t i : placed) {
            items[i].clear();
        }
        layers.push_back(placed);
    }
}
}  // namespace

TEST(LayerSeparationRule, WorkedExamples) {
    struct Case {
        Lists items;
        Lists layers;
    };
    const std::vector<Case> cases = {
        // H(0), CNOT(0,1), X(2), Z(1), Y(2), H(3): Z waits for the waiting CNOT on qubit 1.
        {{{0}, {0, 1}, {2}, {1}, {2}, {3}}, {{0, 2, 5}, {1, 4}, {3}}},
        {{{0, 1}, {1}, {0}}, {{0}, {1, 2}}},
        {{{0}, {0, 1}, {1}}, {{0}, {1}, {2}}},
        {{{0}, {}, {0}}, {{0}, {2}}},
        {{}, {}},
        {{{}, {}}, {}},
        // Repeated qubits in one item change nothing.
        {{{3, 3}, {3}}, {{0}, {1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::seperate_into_different_layers(c.items), c.layers);
    }
}

TEST(LayerSeparationRule, SparseHugeQubitIndicesNeedNoTable) {
    const size_t far = size_t{1} << 62;
    const Lists items = {{far}, {far, 1}, {(size_t{1} << 31) + 5}};
    EXPECT_EQ(Utils::seperate_into_different_layers(items), (Lists{{0, 2}, {1}}));
}

TEST(LayerSeparationRule, AgreesWithRepeatedPassesOnRandomItems) {
    std::mt19937 engine(20240611);
    for (int trial = 0; trial < 300; ++trial) {
        Lists items(std::uniform_int_distribution<size_t>(0, 12)(engine));
        for (auto& item : items) {
            const size_t width = std::uniform_int_distribution<size_t>(0, 3)(engine);
            for (size_t k = 0; k < width; ++k) {
                item.push_back(std::uniform_int_distribution<size_t>(0, 5)(engine));
            }
        }
        EXPECT_EQ(Utils::seperate_into_different_layers(items), layers_by_passes(items));
    }
}
