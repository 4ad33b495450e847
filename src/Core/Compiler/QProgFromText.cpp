// The program constructor from TamrelIR text: the circuit model's one road into the reader, kept with the
// reader so that the circuit model needs nothing above it.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/IRQProgNodeCollector.h"
#include "Core/QuantumCircuit/QProg.h"

namespace Vantor3 {

QProg::QProg(std::string text, bool is_file) : QProg() {
    auto callTree = std::make_shared<DebugCallTree>("Vantor3::Compiler::construct qprog from ir");
    std::shared_ptr<std::istream> stream;
    if (is_file) {
        stream = std::make_shared<std::ifstream>(text);
    } else {
        // Programs hold about a statement a line: room for that many operations spares the list its
        // regrowths, and room never filled is address space, not memory.
        const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        m_operations.reserve(std::min(lines, CompilerParser::Errors::max_nodes));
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
