#pragma once
// Test helpers for the script front end: parse a text, dump the syntax tree.
#include <string>

class StmtNode;

namespace corvex::test {

struct ParsedScript {
  int result = 0;         // parser result: 0, 1 or 2
  bool errorFlag = false; // set by any reported error
  StmtNode* root = nullptr;
};

// Parses text as the named file (null: console input). The nodes stay valid
// until the next parse or consoleAllocReset.
ParsedScript parseScript(const char* text, const char* fileName = "test.cs");

// One line per statement ("[line] ..."), nested blocks indented, every
// expression as a bracketed prefix form.
std::string dumpTree(StmtNode* root);

}  // namespace corvex::test
