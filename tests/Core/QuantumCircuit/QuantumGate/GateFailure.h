#pragma once

#include <gtest/gtest.h>

#include <string>

// What a failing call threw and wrote to standard error.
struct GateFailure {
    bool thrown = false;
    std::string message;
    std::string stderr_text;
};

template <typename Exception, typename Call>
GateFailure failure_of(Call call) {
    GateFailure failure;
    testing::internal::CaptureStderr();
    try {
        call();
    } catch (const Exception& error) {
        failure.thrown = true;
        failure.message = error.what();
    }
    failure.stderr_text = testing::internal::GetCapturedStderr();
    return failure;
}

// One report line "<file> <line> <function> <message>", whatever the file and line.
inline bool is_one_report_line(const std::string& text, const std::string& function,
                               const std::string& message) {
    const std::string tail = " " + function + " " + message + "\n";
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0 &&
           text.find('\n') == text.size() - 1;
}
