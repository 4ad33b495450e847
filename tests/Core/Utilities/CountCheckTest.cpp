/*
 * Tests checked_count, which takes a calling function's name, an argument's name and a signed or
 * unsigned count. It returns the count as size_t when the count lies between zero and
 * largest_count. Otherwise it throws std::invalid_argument naming the function, the argument and
 * the value, with one message for negative signed values and another for unsigned values above
 * largest_count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "Core/Utilities/CountCheck.h"
#include "Support/ErrorCapture.h"

namespace {

using Vantor3::checked_count;
using Vantor3::largest_count;

TEST(CountCheck, AcceptsEveryCountFromZeroToTheLargest) {
    EXPECT_EQ(checked_count("f", "shots", 0), 0u);
    EXPECT_EQ(checked_count("f", "shots", std::numeric_limits<int>::max()),
              static_cast<size_t>(std::numeric_limits<int>::max()));
    EXPECT_EQ(checked_count("f", "shots", size_t{0}), 0u);
    EXPECT_EQ(checked_count("f", "shots", static_cast<size_t>(largest_count)), largest_count);
    // The largest int64_t comes back equal to largest_count, so the top of the signed 64-bit range
    // is the top count, as the messages below print.
    EXPECT_EQ(checked_count("f", "shots", std::numeric_limits<std::int64_t>::max()), largest_count);
}

TEST(CountCheck, RefusesNegativeAndWrappedCountsNamingFunctionArgumentAndValue) {
    EXPECT_THROW_WITH(checked_count("QStateMPS::measure_all_noncollapsing", "shots", -1),
                      std::invalid_argument,
                      "QStateMPS::measure_all_noncollapsing: shots is -1; a count cannot be negative.");
    EXPECT_THROW_WITH(checked_count("f", "n", std::numeric_limits<std::int64_t>::min()),
                      std::invalid_argument, "f: n is -9223372036854775808; a count cannot be negative.");
    const char* wrapped_text =
        "CPUQVM::run: shots is 18446744073709551615, above the largest count 9223372036854775807: a negative "
        "number wrapped through an unsigned type.";
    // Casting -1 to size_t gives 18446744073709551615, which lies above largest_count and is
    // reported as a wrapped negative.
    EXPECT_THROW_WITH(checked_count("CPUQVM::run", "shots", static_cast<size_t>(-1)), std::invalid_argument,
                      wrapped_text);
    // largest_count + 1 is the first refused unsigned value.
    EXPECT_THROW_WITH(checked_count("f", "n", static_cast<size_t>(largest_count) + 1), std::invalid_argument,
                      "f: n is 9223372036854775808, above the largest count 9223372036854775807: a negative "
                      "number wrapped through an unsigned type.");
}

}  // namespace
