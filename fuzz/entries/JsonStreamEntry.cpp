/*
 * Checks the two JSON instruction-stream readers against each other, once with barriers off and
 * once on. It reads the text as a list of programs and as a single program, passing over the
 * errors the readers document. It throws a Finding when the single reader's acceptance differs
 * from the list reader giving exactly one program, or when both accept but the programs write
 * different TamrelIR text.
 */
#include <string>
#include <vector>

#include "Core/QuantumCircuit/QProg.h"
#include "DocumentedErrors.h"
#include "Transpiler/InstructionStreamReader.h"

namespace fuzz_entries {

namespace {

using Vantor3::QProg;

// Programs compared by their text, parameters to the last bit.
std::string text_of(const QProg& program) {
    std::string text;
    // If writing fails with a documented error, the text stays empty, so two unwritable programs
    // compare equal.
    ends_documented("write", [&] { text = program.tamrelir(17); });
    return text;
}

}  // namespace

void read_json_stream(std::string_view view) {
    const std::string text(view);
    for (const bool barriers : {false, true}) {
        std::vector<QProg> programs;
        const bool many = ends_documented("instructions_to_qprogs",
                                          [&] { programs = Vantor3::instructions_to_qprogs(text, 0, barriers); });
        QProg program;
        const bool one =
            ends_documented("instruction_to_qprog", [&] { program = Vantor3::instruction_to_qprog(text, 0, barriers); });
        // The single-stream reader accepts exactly the texts the general one reads as one stream.
        if (one != (many && programs.size() == 1)) {
            throw Finding(std::string("the single-stream reader ") + (one ? "accepted" : "refused") +
                          " a text the general reader read as " + std::to_string(programs.size()) + " streams");
        }
        if (one && text_of(program) != text_of(programs.front())) {
            throw Finding("the two readers made different programs of one stream");
        }
    }
}

}  // namespace fuzz_entries
