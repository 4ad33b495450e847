/*
 * Hands each libFuzzer input to read_json_stream through run_entry.
 */
#include "RunEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return run_entry(fuzz_entries::read_json_stream, data, size);
}
