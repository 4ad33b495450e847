// What the fuzz entries count as a finding: every exception their readers do not document, and every
// thrown value that is no std::exception at all.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "DocumentedErrors.h"

namespace {

// "returned", "documented", or the finding's text.
std::string verdict(const std::function<void()>& call) {
    try {
        return fuzz_entries::ends_documented("stage", call) ? "returned" : "documented";
    } catch (const fuzz_entries::Finding& finding) {
        return finding.what();
    }
}

TEST(FuzzDocumentedErrors, OnlyTheReadersErrorsPass) {
    EXPECT_EQ(verdict([] {}), "returned");
    EXPECT_EQ(verdict([] { throw std::runtime_error("x"); }), "documented");
    EXPECT_EQ(verdict([] { throw std::out_of_range("x"); }), "documented");
    EXPECT_EQ(verdict([] { throw std::logic_error("x"); }), "stage: undocumented exception: x");
    EXPECT_EQ(verdict([] { throw std::bad_alloc(); }), "stage: memory exhausted");
    EXPECT_EQ(verdict([] { throw "text"; }), "stage: an exception that is no std::exception");
    EXPECT_EQ(verdict([] { throw 42; }), "stage: an exception that is no std::exception");
}

}  // namespace
