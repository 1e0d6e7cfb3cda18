#pragma once
// Listing of compiled script code, driven by the instruction table.
#include <string>

#include "console/compiler.h"

namespace corvex::test {

// One instruction per line: position, name, operands. Strings and floats
// are shown from the table in force at that position (function tables
// inside a function's code), identifiers by name (code compiled for
// immediate execution), targets as @position. The line-break pairs follow.
std::string disassemble(const Compiler::CompiledScript& script);

}  // namespace corvex::test
