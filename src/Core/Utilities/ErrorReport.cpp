/*
 * Writes one error line to stderr as the source file's base name, line, function and message,
 * separated by spaces.
 */
#include "Core/Utilities/ErrorReport.h"

#include <cstdio>

namespace Vantor3 {

std::string_view source_base_name(std::string_view path) {
    auto separator = path.rfind('/');
    // A backslash is sought only when the path has no forward slash, so "a\\b/c.cpp" yields
    // "c.cpp".
    if (separator == std::string_view::npos) {
        separator = path.rfind('\\');
    }
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void report_error(std::string_view file, int line, std::string_view function, std::string_view message) {
    const auto base = source_base_name(file);
    // The precision form prints each string_view by its size, since its data need not end in a
    // null.
    std::fprintf(stderr, "%.*s %d %.*s %.*s\n", static_cast<int>(base.size()), base.data(), line,
                 static_cast<int>(function.size()), function.data(), static_cast<int>(message.size()),
                 message.data());
}

}  // namespace Vantor3
