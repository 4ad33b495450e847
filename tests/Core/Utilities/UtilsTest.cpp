/*
 * Tests digit-string helpers and the error-report line. number_to_base_string writes a value in
 * bases 2 to 36 with capital letters, gives an empty string for zero and "Invalid base" outside
 * that range. convert_uinteger_to_binary writes a fixed number of low bits, highest first.
 * convert_int_to_str accepts bases 2 to 10 only and writes "0" for zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/Utils.h"

using namespace Vantor3;

TEST(UtilsNumberToBaseString, DigitsAcrossBases) {
    struct Case {
        std::uint64_t value, base;
        const char* text;
    };
    // 35 in base 36 is the single digit Z and 36 rolls over to 10, so digits run 0 to 9 then A to
    // Z.
    const Case cases[] = {
        {255, 16, "FF"}, {255, 2, "11111111"}, {35, 36, "Z"}, {36, 36, "10"}, {0, 10, ""}, {0, 2, ""},
        {123456789, 10, "123456789"}, {3, 3, "10"}, {5, 0, "Invalid base"}, {5, 1, "Invalid base"},
        {5, 37, "Invalid base"}, {std::numeric_limits<std::uint64_t>::max(), 16, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::number_to_base_string(c.value, c.base), c.text) << c.value << " base " << c.base;
    }
    // The largest 64-bit value in base 2 is 64 ones, the longest output.
    EXPECT_EQ(Utils::number_to_base_string(std::numeric_limits<std::uint64_t>::max(), 2), std::string(64, '1'));
}

TEST(UtilsConvertUintegerToBinary, FixedWidthLowBits) {
    EXPECT_EQ(Utils::convert_uinteger_to_binary(5, 3), "101");
    EXPECT_EQ(Utils::convert_uinteger_to_binary(5, 5), "00101");
    // Width 2 keeps only the low two bits of 101, giving 01.
    EXPECT_EQ(Utils::convert_uinteger_to_binary(5, 2), "01");
    EXPECT_EQ(Utils::convert_uinteger_to_binary(0, 3), "000");
    EXPECT_EQ(Utils::convert_uinteger_to_binary(77, 0), "");
    // A width past 64 pads on the left: 69 zeros, then the 1.
    EXPECT_EQ(Utils::convert_uinteger_to_binary(1, 70), std::string(69, '0') + "1");
    const std::uint64_t value = 0b1101'0010;
    const auto bits = Utils::convert_uinteger_to_binary(value, 8);
    for (std::uint64_t k = 0; k < 8; ++k) {
        // Character 8 - 1 - k holds bit k, so the first character is the highest bit.
        EXPECT_EQ(bits[8 - 1 - k] == '1', ((value >> k) & 1U) == 1U) << k;
    }
}

TEST(UtilsConvertIntToStr, DigitsAndBaseRange) {
    EXPECT_EQ(Utils::convert_int_to_str(0, 2), "0");
    EXPECT_EQ(Utils::convert_int_to_str(5, 2), "101");
    EXPECT_EQ(Utils::convert_int_to_str(8, 8), "10");
    EXPECT_EQ(Utils::convert_int_to_str(10, 10), "10");
    // Bases 11 and 16 are refused here, though number_to_base_string accepts them.
    for (std::uint64_t base : {0, 1, 11, 16}) {
        try {
            (void)Utils::convert_int_to_str(7, base);
            // Reached only when no exception was thrown.
            FAIL() << base;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Utils::convert_int_to_str base must be between 2 and 10.");
        }
    }
    for (std::uint64_t base = 2; base <= 10; ++base) {
        for (std::uint64_t value : {1ULL, 9ULL, 1000ULL, 18446744073709551615ULL}) {
            // For these values, both functions give the same digits in each base from 2 to 10.
            EXPECT_EQ(Utils::convert_int_to_str(value, base), Utils::number_to_base_string(value, base));
        }
    }
}

TEST(ErrorReportLine, NamesBaseFileFunctionAndMessage) {
    EXPECT_EQ(source_base_name("/a/b/QGate.cpp"), "QGate.cpp");
    EXPECT_EQ(source_base_name("C:\\src\\QGate.cpp"), "QGate.cpp");
    // When the path has a forward slash, the cut follows the last one and a later backslash stays
    // in the name; with backslashes only, the last backslash is the cut.
    EXPECT_EQ(source_base_name("a/b\\c.cpp"), "b\\c.cpp");
    EXPECT_EQ(source_base_name("plain.cpp"), "plain.cpp");
    testing::internal::CaptureStderr();
    report_error("/x/y/Thing.cpp", 12, "run", "went wrong");
    // The line is base name, line number, function and message, separated by spaces and ended by a
    // newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Thing.cpp 12 run went wrong\n");
}
