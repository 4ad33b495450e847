// Vantor3.h is the one include a user writes: it must compile on its own and name every public header.
#include "Vantor3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(UmbrellaHeader, IncludesEveryPublicHeader) {
    const std::filesystem::path include_dir{VANTOR3_PUBLIC_INCLUDE_DIR};
    std::ifstream umbrella_file(include_dir / "Vantor3.h");
    ASSERT_TRUE(umbrella_file);
    std::stringstream umbrella;
    umbrella << umbrella_file.rdbuf();

    for (const auto& entry : std::filesystem::recursive_directory_iterator(include_dir)) {
        if (entry.path().extension() != ".h" || entry.path().filename() == "Vantor3.h") continue;
        const auto relative = entry.path().lexically_relative(include_dir).generic_string();
        EXPECT_NE(umbrella.str().find("#include \"" + relative + "\""), std::string::npos) << relative;
    }
}

}  // namespace
