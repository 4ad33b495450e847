#pragma once

// The body every fuzz target shares: a finding is printed and ends the process, so that libFuzzer keeps
// the input as a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzEntries.h"

inline int run_entry(void (*entry)(std::string_view), const std::uint8_t* data, std::size_t size) {
    try {
        entry(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const fuzz_entries::Finding& finding) {
        std::fprintf(stderr, "FINDING: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
