#pragma once
// Scanner of the script language and the script error reporter. One scan
// at a time: the state is global and the parser pulls one token at a time.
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
// Registers the above as the parser for "cs" and the default parser.
void CSRegisterParser();

// Whether the text scans as one plain name (an IDENT token of the same
// text): no colon, no keyword and no word constant such as "true" or "SPC".
// Writers of script text put only such names where the grammar wants a name.
bool CSIsPlainName(const char* text);

// Next token kind (0 at the end of the text); its value goes to *value.
S32 CSNextToken(CS_STYPE* value);

// Error flag: set by the reporter, cleared when a compile begins.
bool CSGetErrorFlag();
void CSClearErrorFlag();

// Script error reporter: prints the message (with file, line and context
// when compiling a file), sets the error flag and updates $ScriptError and
// $ScriptErrorHash.
void CSError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Records an error found after parsing (the code generator's depth limit) the
// way CSError does: $ScriptError, $ScriptErrorHash and the flag.
void CSRecordError(const char* fileName, S32 line);

// Restarts the $ScriptErrorHash counter at 1000 (tests).
void CSResetErrorHash();

