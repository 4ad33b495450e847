#pragma once

// The entry functions of the fuzz targets, shared with the corpus replay in the test suite: each takes
// one text, hands it to the library's readers, and returns when every reader ended with a result or
// with one of its documented errors. Anything else is a finding.

#include <exception>
#include <string>
#include <string_view>

namespace fuzz_entries {

// A fault an input has shown: an error no reader documents, or a broken round trip or oracle.
class Finding : public std::exception {
  public:
    explicit Finding(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

  private:
    std::string m_message;
};

// Pauli dictionary texts, term texts, single letters and letter strings, one line each.
void read_pauli_text(std::string_view text);
// A TamrelIR program; an accepted, writable program is written, read and written again.
void read_ir_text(std::string_view text);
// Outcome-amplitude indices of a fixed five-qubit state, binary and decimal, one per line.
void read_mps_index_text(std::string_view text);
// Hardware instruction streams in JSON, read as one stream and as a list of streams.
void read_json_stream(std::string_view text);

}  // namespace fuzz_entries
