#pragma once

#include <string>

#include "Core/Compiler/Token.h"

namespace CompilerParser {

// The written text of a keyword of kind Tamrelir .. Reset, as the kind-text map prints it.
std::string keyword_text(Token::Kind kind);

}  // namespace CompilerParser
