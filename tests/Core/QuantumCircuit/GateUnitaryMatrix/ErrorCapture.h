#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace test_support {

// Runs call and returns the text of the std::runtime_error it throws ("no error" when it throws none)
// together with what it wrote to standard error.
template <typename Call>
std::pair<std::string, std::string> error_and_stderr(Call call) {
    testing::internal::CaptureStderr();
    std::string error = "no error";
    try {
        call();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    return {error, testing::internal::GetCapturedStderr()};
}

}  // namespace test_support
