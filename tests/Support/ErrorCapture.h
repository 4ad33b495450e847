#pragma once

// What a failing call reports: the text of the exception it throws and what it writes to standard error.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// The text of the Exception that call throws, "no error" when it throws none; other exceptions pass.
template <typename Exception = std::runtime_error, typename Call>
std::string error_text(Call&& call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

struct Failure {
    bool thrown = false;
    std::string message;  // "no error" when nothing was thrown
    std::string stderr_text;
};

// What call threw and wrote to standard error. Standard error is released whatever escapes, so that a
// later capture in the same test binary still works.
template <typename Exception = std::runtime_error, typename Call>
Failure failure_of(Call&& call) {
    Failure failure;
    testing::internal::CaptureStderr();
    try {
        failure.message = error_text<Exception>(call);
    } catch (...) {
        testing::internal::GetCapturedStderr();
        throw;
    }
    failure.thrown = failure.message != "no error";
    failure.stderr_text = testing::internal::GetCapturedStderr();
    return failure;
}

// One report line "<file> <line> <function> <message>", whatever the file and line.
inline bool is_one_report_line(const std::string& text, const std::string& function, const std::string& message) {
    const std::string tail = " " + function + " " + message + "\n";
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0 &&
           text.find('\n') == text.size() - 1;
}

}  // namespace test_support

// Expects `statement` to throw exactly the exception type E with exactly the text `message`.
#define EXPECT_THROW_WITH(statement, E, message)                                      \
    do {                                                                              \
        try {                                                                         \
            statement;                                                                \
            ADD_FAILURE() << "no exception from " #statement;                         \
        } catch (const E& error) {                                                    \
            EXPECT_EQ(std::string(error.what()), std::string(message)) << #statement; \
        } catch (...) {                                                               \
            ADD_FAILURE() << "wrong exception type from " #statement;                 \
        }                                                                             \
    } while (false)
