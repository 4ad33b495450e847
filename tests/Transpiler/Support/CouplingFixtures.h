#pragma once

// Coupling maps the transpiler tests route onto, beside the generated line and square grid.

#include <vector>

namespace transpiler_test {

// A 27-qubit heavy-hexagon lattice.
inline const std::vector<std::vector<int>> kHeavyHexagon = {
    {0, 1},   {1, 2},   {1, 4},   {2, 3},   {3, 5},   {4, 7},   {5, 8},   {6, 7},   {7, 10},  {8, 9},
    {8, 11},  {10, 12}, {11, 14}, {12, 13}, {12, 15}, {13, 14}, {14, 16}, {15, 18}, {16, 19}, {17, 18},
    {18, 21}, {19, 20}, {19, 22}, {21, 23}, {22, 25}, {23, 24}, {24, 25}, {25, 26}};

}  // namespace transpiler_test
