/*
 * Checks format_vector_for_message, which writes a list in brackets, comma separated, followed by
 * ", size=" and the full count. Numbers stop after eight entries, strings after sixteen and
 * integer pairs, written as (a,b), after four, with "..." as the last entry.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Transpiler/Driver/MessageFormat.h"

namespace {

using Vantor3::format_vector_for_message;

// Qubit numbers 0 to n-1.
std::vector<size_t> qubits_below(size_t n) {
    std::vector<size_t> qubits;
    for (size_t q = 0; q < n; ++q) {
        qubits.push_back(q);
    }
    return qubits;
}

// Distinct names G0, G1, ..., one per index.
std::vector<std::string> names(size_t n) {
    std::vector<std::string> list;
    for (size_t i = 0; i < n; ++i) {
        list.push_back(fmt::format("G{}", i));
    }
    return list;
}

TEST(TranspilerMessageLists, EachFormCutsShortAtItsOwnLength) {
    struct Case {
        std::string formatted;
        std::string expected;
    };
    // Cases sit on both sides of each limit: 8 and 10 numbers, 16 and 17 names, 2 and 5 pairs,
    // plus empty lists of numbers and of pairs.
    const std::vector<Case> cases = {
        {format_vector_for_message(qubits_below(0)), "[], size=0"},
        {format_vector_for_message(qubits_below(8)), "[0,1,2,3,4,5,6,7], size=8"},
        {format_vector_for_message(qubits_below(10)), "[0,1,2,3,4,5,6,7,...], size=10"},
        {format_vector_for_message(std::vector<std::string>{"CNOT", "U3"}), "[CNOT,U3], size=2"},
        {format_vector_for_message(names(16)),
         "[G0,G1,G2,G3,G4,G5,G6,G7,G8,G9,G10,G11,G12,G13,G14,G15], size=16"},
        {format_vector_for_message(names(17)),
         "[G0,G1,G2,G3,G4,G5,G6,G7,G8,G9,G10,G11,G12,G13,G14,G15,...], size=17"},
        {format_vector_for_message(std::vector<std::vector<int>>{}), "[], size=0"},
        {format_vector_for_message(std::vector<std::vector<int>>{{0, 1}, {1, 2}}), "[(0,1),(1,2)], size=2"},
        {format_vector_for_message(std::vector<std::vector<int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}),
         "[(0,1),(1,2),(2,3),(3,4),...], size=5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.formatted, c.expected);
    }
}

}  // namespace
