// Every file of the fuzz corpora through its target's entry function, as the fuzzers run them: each
// ends with a result or a documented error, and the round trips and oracles of the targets hold. The
// corpora hold the seeds and every input a fuzzer once found a fault with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "FuzzEntries.h"

namespace {

struct Target {
    const char* name;
    void (*entry)(std::string_view);
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class CorpusReplay : public testing::TestWithParam<Target> {};

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_P(CorpusReplay, EveryFileEndsWithAResultOrADocumentedError) {
    const std::filesystem::path directory = std::filesystem::path(VANTOR3_FUZZ_CORPUS_DIR) / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(directory)) << directory;
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(directory)) {
        const std::string text = contents(file.path());
        ++files;
        // The IR reader reports some refusals on the standard streams as well.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string finding;
        try {
            GetParam().entry(text);
        } catch (const fuzz_entries::Finding& error) {
            finding = error.what();
        }
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(finding, "") << file.path().filename();
    }
    EXPECT_GT(files, 0U);
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, CorpusReplay,
                         testing::Values(Target{"pauli_text", fuzz_entries::read_pauli_text},
                                         Target{"ir_text", fuzz_entries::read_ir_text},
                                         Target{"mps_index", fuzz_entries::read_mps_index_text},
                                         Target{"json_stream", fuzz_entries::read_json_stream}),
                         [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
