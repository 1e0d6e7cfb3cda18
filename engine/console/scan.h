#pragma once
// Scanner of the script language and the script error reporter. One scan
// at a time: the state is global and the parser pulls one token at a time.
#include <string>

#include "platform/types.h"

union CS_STYPE;

// The front end as the parser registry wants it (for the "cs" extension,
// also the default parser): current file, current line, parse, restart,
// set scan buffer.
StringTableEntry CSGetCurrentFile();
S32 CSGetCurrentLine();
S32 CSParse();  // 0 success, 1 syntax error, 2 parser stack overflow
void CSRestart();
void CSSetScanBuffer(const char* text, const char* fileName);

// Next token kind (0 at the end of the text); its value goes to *value.
S32 CSNextToken(CS_STYPE* value);

// Error flag: set by the reporter, cleared when a compile begins.
bool CSGetErrorFlag();
void CSClearErrorFlag();

// Script error reporter: prints the message (with file, line and context
// when compiling a file), sets the error flag and updates $ScriptError and
// $ScriptErrorHash.
void CSError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// How the reporter reads and sets console variables. Until the console's
// variable store is wired in, the values are kept here.
struct ScriptVariableHooks {
  const char* (*get)(const char* name) = nullptr;
  void (*set)(const char* name, const char* value) = nullptr;
};
void CSSetVariableHooks(const ScriptVariableHooks& hooks);
// Reads a variable through the hooks (for tests and the built-in store).
std::string CSGetVariable(const char* name);
void CSSetVariable(const char* name, const char* value);
// Restarts the $ScriptErrorHash counter at 1000 (tests).
void CSResetErrorHash();

// Escape routines used by the scanner. They belong to the console's text
// helpers; these are the scanner's own copies until those land.
bool scanCollapseEscape(char* buf);
