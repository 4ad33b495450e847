// The program constructor from TamrelIR text: the circuit model's one road into the reader, kept with the
// reader so that the circuit model needs nothing above it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <system_error>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

namespace {

// Programs hold about a statement a line, so room for one operation per line that holds more than blanks
// spares a typical list its first regrowths. Blank lines make nothing and so reserve nothing, and past a
// modest figure the list grows as it fills: a text cannot make the reader ask for more room than it
// can fill, however its lines are laid out.
constexpr size_t max_reserved_operations = size_t{1} << 16;

size_t operations_to_reserve(const std::string& text) {
    size_t lines = 0;
    bool holds_text = false;
    for (const char c : text) {
        if (c == '\n') {
            lines += holds_text ? 1 : 0;
            holds_text = false;
            // Counting on past the bound would change nothing but the time taken.
            if (lines == max_reserved_operations) {
                return lines;
            }
        } else if (c != ' ' && c != '\t' && c != '\r') {
            holds_text = true;
        }
    }
    return lines + (holds_text ? 1 : 0);
}

// The file's bytes, read whole. A file that cannot be opened gives none, which reads as an empty program;
// one that opens but fails while read (a directory, say) is refused with the system's reason. Only a
// regular file's size is trusted for the room asked for up front.
std::string file_text(const std::string& path) {
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
    std::ifstream file(path, std::ios::binary);
    try {
        return CompilerParser::Scanner::read_whole(file, error ? 0 : static_cast<size_t>(size));
    } catch (const std::ios_base::failure& failure) {
        throw CompilerParser::Errors::file_unreadable(path, failure.code().message());
    }
}

}  // namespace

QProg::QProg(std::string text, bool is_file) : QProg() {
    auto callTree = std::make_shared<DebugCallTree>("Vantor3::Compiler::construct qprog from ir");
    if (is_file) {
        text = file_text(text);
    }
    m_operations.reserve(operations_to_reserve(text));
    CompilerTamrelIR::IRQProgNodeCollector reader(std::move(text), callTree,
                                                  [this](std::vector<QProgNodeVariant>& nodes) {
                                                      from_qprog_nodes(nodes);
                                                      nodes.clear();
                                                  });
    if (operation_list().empty()) {
        throw CompilerParser::Errors::empty_program();
    }
}

}  // namespace Vantor3
