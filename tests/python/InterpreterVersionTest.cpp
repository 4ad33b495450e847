/*
 * Checks that interpreter_version_error accepts a running-version string only when its major.minor
 * matches the compiled "3.11", and that on a mismatch it returns a full message quoting the
 * running text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "Python/vqcircuit/InterpreterVersion.h"

using Vantor3::Python::interpreter_version_error;

TEST(VqcircuitInterpreterVersion, AcceptsOnlyTheCompiledMinorVersion) {
    struct Case {
        const char* running;
        bool accepted;
    };
    // The match must end at a non-digit: "3.11" and "3.11+" pass, while "3.110.1" begins with
    // "3.11" yet is rejected, as are shorter or empty strings.
    const Case cases[] = {
        {"3.11.7 (main, Dec 12 2026) [GCC 12.2.0]", true},
        {"3.11", true},
        {"3.11+", true},
        {"3.110.1", false},
        {"3.12.0 (main) [GCC]", false},
        {"3.1", false},
        {"3", false},
        {"2.7.18", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A copy of exactly the running text's length, so that a sanitizer build catches any read past it.
        const std::string running(c.running);
        const std::unique_ptr<char[]> exact(new char[running.size()]);
        std::copy(running.begin(), running.end(), exact.get());
        // An empty result means accepted; streaming c.running labels whichever case fails.
        EXPECT_EQ(interpreter_version_error("3.11", std::string_view(exact.get(), running.size())).empty(),
                  c.accepted)
            << c.running;
    }
    EXPECT_EQ(interpreter_version_error("3.11", "3.12.1 (main)"),
              "Python version mismatch: module was compiled for Python 3.11, but the interpreter version is "
              "incompatible: 3.12.1 (main).");
}
