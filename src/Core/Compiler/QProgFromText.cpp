// The program constructor from TamrelIR text: the circuit model's one road into the reader, kept with the
// reader so that the circuit model needs nothing above it.

#include <algorithm>
#include <fstream>
#include <sstream>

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
        } else if (c != ' ' && c != '\t' && c != '\r') {
            holds_text = true;
        }
    }
    lines += holds_text ? 1 : 0;
    return std::min(lines, max_reserved_operations);
}

}  // namespace

QProg::QProg(std::string text, bool is_file) : QProg() {
    auto callTree = std::make_shared<DebugCallTree>("Vantor3::Compiler::construct qprog from ir");
    std::shared_ptr<std::istream> stream;
    if (is_file) {
        stream = std::make_shared<std::ifstream>(text);
    } else {
        m_operations.reserve(operations_to_reserve(text));
        stream = std::make_shared<std::istringstream>(std::move(text));
    }
    CompilerTamrelIR::IRQProgNodeCollector reader(stream, callTree, [this](std::vector<QProgNodeVariant>& nodes) {
        from_qprog_nodes(nodes);
        nodes.clear();
    });
    if (operation_list().empty()) {
        throw CompilerParser::Errors::empty_program();
    }
}

}  // namespace Vantor3
