#include <optional>
#include <stdexcept>
#include <string>

#include "Core/Compiler/Parser.h"
#include "Core/QuantumCircuit/QProg.h"
#include "DocumentedErrors.h"

namespace fuzz_entries {

namespace {

using Vantor3::QProg;

// Enough digits that a written parameter reads back as the same double.
constexpr unsigned write_precision = 17;

// The program of the text, or nothing when the reader refused it with one of its errors: its compiler
// errors count as documented.
std::optional<QProg> read_program(const std::string& text) {
    std::optional<QProg> program;
    ends_documented("read", [&] {
        try {
            program.emplace(text, false);
        } catch (const CompilerParser::CompilerError& error) {
            throw std::runtime_error(error.what());
        }
    });
    return program;
}

// The writer leaves out what has no effect (empty circuits, barriers on no qubit), so a program of
// nothing else writes as its QINIT and CREG lines alone, which read as the empty program the reader
// refuses.
bool header_only(const std::string& written) {
    size_t lines = 0;
    for (const char c : written) lines += c == '\n' ? 1 : 0;
    return lines <= 2 && written.rfind("QINIT ", 0) == 0;
}

}  // namespace

void read_ir_text(std::string_view view) {
    const std::optional<QProg> program = read_program(std::string(view));
    if (!program) return;
    std::string written;
    // Non-finite parameters are refused by the writer; such a program has no text to compare.
    if (!ends_documented("write", [&] { written = program->tamrelir(write_precision); })) return;
    const std::optional<QProg> again = read_program(written);
    if (!again && header_only(written)) return;
    if (!again) throw Finding("the writer's text is refused by the reader:\n" + written);
    const std::string rewritten = again->tamrelir(write_precision);
    if (rewritten != written) {
        throw Finding("written text:\n" + written + "\nwritten again after reading:\n" + rewritten);
    }
}

}  // namespace fuzz_entries
