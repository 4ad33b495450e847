#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace Vantor3::Python {

// Empty when the running interpreter's version string belongs to the version the module was built
// for ("3.11" accepts "3.11.7 ..." but not "3.110" or "3.12.0"), otherwise the ImportError text.
inline std::string interpreter_version_error(std::string_view compiled, std::string_view running) {
    // The character after the prefix is read only once the prefix is known to fit in `running`.
    const bool same_prefix = running.substr(0, compiled.size()) == compiled;
    if (same_prefix && (running.size() == compiled.size() ||
                        !std::isdigit(static_cast<unsigned char>(running[compiled.size()])))) {
        return {};
    }
    return "Python version mismatch: module was compiled for Python " + std::string(compiled) +
           ", but the interpreter version is incompatible: " + std::string(running) + ".";
}

}  // namespace Vantor3::Python
