// Script text of any bytes: tokens and a parse, then both code-generation
// passes over whatever was parsed.
#include <string>

#include "console/ast.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/scan.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(parse) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  consoleAllocReset();
  CSClearErrorFlag();
  CSSetScanBuffer(text.c_str(), "fuzz.cs");
  CSRestart();
  CSParse();
  if (gStatementList) {
    Compiler::CompiledScript script;
    Compiler::compileStatements(gStatementList, script, (size & 1) != 0);
    corvex::fuzz::reached();
  }
  consoleAllocReset();
  return 0;
}
