#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace Vantor3::Python {

// Empty when the running interpreter's version string belongs to the version the module was built
// for ("3.11" accepts "3.11.7 ..." but not "3.110" or "3.12.0"), otherwise the ImportError text.
inline std::string interpreter_version_error(std::string_view compiled, std::string_view running) {
    const bool same_prefix = running.substr(0, compiled.size()) == compiled;
    const bool prefix_ends = running.size() == compiled.size() ||
                             !std::isdigit(static_cast<unsigned char>(running[compiled.size()]));
    if (same_prefix && prefix_ends) {
        return {};
    }
    return "Python version mismatch: module was compiled for Python " + std::string(compiled) +
           ", but the interpreter version is incompatible: " + std::string(running) + ".";
}

}  // namespace Vantor3::Python
