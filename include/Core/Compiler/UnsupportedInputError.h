#pragma once

#include <stdexcept>

namespace CompilerParser {

// What the reader throws where its text asks for something it cannot do: a name that has no value, a
// RESET. Its message is the text the reader has always given for these; a `std::exception` so that a slip
// in a user's text reaches the caller as an error it can catch, never ends the process.
class UnsupportedInputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace CompilerParser
