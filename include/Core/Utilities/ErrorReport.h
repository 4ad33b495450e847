#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Vantor3 {

// The base name of a compile-time source path: after its last '/', or after its last '\' when it has none.
std::string_view source_base_name(std::string_view path);

// Writes "<file> <line> <function> <message>" to standard error, the line the library prints before it throws.
void report_error(std::string_view file, int line, std::string_view function, std::string_view message);

template <typename Exception = std::runtime_error>
[[noreturn]] void throw_reported(std::string_view file, int line, std::string_view function,
                                 const std::string& message) {
    report_error(file, line, function, message);
    throw Exception(message);
}

}  // namespace Vantor3

#define VANTOR3_THROW(message) ::Vantor3::throw_reported(__FILE__, __LINE__, __func__, (message))
#define VANTOR3_THROW_AS(exception, message) \
    ::Vantor3::throw_reported<exception>(__FILE__, __LINE__, __func__, (message))
