#pragma once
// Code generation: the string, float and identifier tables that travel with
// compiled code, the compiler's global state, and the two-pass driver.
#include <string>
#include <unordered_map>
#include <vector>

#include "console/opcodes.h"
#include "platform/types.h"

class StmtNode;

// Scratch memory for syntax-tree nodes and table entries; released as a
// whole at the start and end of every compile.
void* consoleAlloc(U32 size);
void consoleAllocReset();

// Text to number for constants: "true" (any case) is 1; any other text
// that is not a number warns (when a file is given) and gives 0.
F64 consoleStringToNumber(const char* str, StringTableEntry file = nullptr, U32 line = 0);

namespace Compiler {

// Code words are 64 bits wide in memory so that an identifier operand can
// hold the interned pointer itself.
typedef U64 CodeWord;

// Destination of the second pass: writes past the size the first pass
// counted go nowhere and are flagged instead of corrupting memory.
struct CodeWriter {
  CodeWord* words = nullptr;
  U32 size = 0;
  bool overflow = false;
  CodeWord sink = 0;
  CodeWord& operator[](U32 i) {
    if (i < size) return words[i];
    overflow = true;
    return sink;
  }
};

enum TypeReq : U32 {
  TypeReqNone = 0,
  TypeReqUInt = 1,
  TypeReqFloat = 2,
  TypeReqString = 3,
};

// The conversion opcode from one type to another, or OP_Invalid when the
// types are equal.
U32 conversionOp(TypeReq src, TypeReq dst);

struct CompilerStringTable {
  struct Entry {
    char* string;
    U32 start;
    U32 len;
    bool tag;
    Entry* next;
  };
  U32 totalLen = 0;
  Entry* list = nullptr;
  Entry* tail = nullptr;
  char buf[256];
  // First entry of each text, exact and folded, so adds stay cheap.
  std::unordered_map<std::string, U32> exact[2], folded[2];

  U32 add(const char* str, bool caseSens = true, bool tag = false);
  U32 addIntString(U32 value);
  U32 addFloatString(F64 value);
  void reset();
  // One block of totalLen bytes with each entry at its offset.
  std::string build() const;
};

struct CompilerFloatTable {
  struct Entry {
    F64 val;
    Entry* next;
  };
  U32 count = 0;
  Entry* list = nullptr;
  Entry* tail = nullptr;
  std::unordered_map<F64, U32> index;

  U32 add(F64 value);
  void reset();
  std::vector<F64> build() const;
};

struct CompilerIdentTable {
  struct Entry {
    StringTableEntry name;
    U32 offset;
    std::vector<U32> positions;
  };
  std::vector<Entry> list;
  std::unordered_map<U32, size_t> byOffset;

  void add(StringTableEntry name, U32 ip);
  void reset() {
    list.clear();
    byOffset.clear();
  }
};

CompilerStringTable& getGlobalStringTable();
CompilerStringTable& getFunctionStringTable();
CompilerStringTable* getCurrentStringTable();
void setCurrentStringTable(CompilerStringTable* table);

CompilerFloatTable& getGlobalFloatTable();
CompilerFloatTable& getFunctionFloatTable();
CompilerFloatTable* getCurrentFloatTable();
void setCurrentFloatTable(CompilerFloatTable* table);

CompilerIdentTable& getIdentTable();

// Identifier operands: written as the interned pointer for code that runs
// at once, or as 0 with the position recorded when compiling to a file.
void setPatchedIdents(bool patched);
void precompileIdent(StringTableEntry name);
// Writes the two words of an identifier operand at ip; returns ip + 2.
U32 compileIdent(StringTableEntry name, CodeWriter& code, U32 ip);

// Line-break pairs: counted in the first pass, written in the second.
extern U32 gBreakLineCount;
extern U32* gBreakLines;     // 2 words per pair: line, code position
extern U32 gBreakLineLimit;  // pairs gBreakLines has room for
void addBreakCount();
void addBreakLine(U32 line, U32 ip);

// Resets the four tables, the patch list and the line-break count, and
// makes the top-level tables current.
void resetTables();

U32 precompileBlock(StmtNode* block, U32 loopCount);
U32 compileBlock(StmtNode* block, CodeWriter& code, U32 ip, U32 continuePoint, U32 breakPoint);

// Recursion guard for both passes: input can nest expressions without
// bound (a + a + a ...), so past the limit the compile is abandoned.
constexpr U32 kMaxCompileDepth = 1500;
struct DepthGuard {
  DepthGuard();
  ~DepthGuard();
  bool tooDeep() const;
};

// Everything a compile of one statement chain produces.
struct CompiledScript {
  std::vector<CodeWord> code;      // ends with the final Return
  std::vector<U32> lineBreakPairs; // line, position, line, position ...
  std::string globalStrings;       // tables as they stood after the first pass
  std::string functionStrings;
  std::vector<F64> globalFloats;
  std::vector<F64> functionFloats;
  std::vector<CompilerIdentTable::Entry> identPatches;
  U32 precompiledSize = 0;  // first pass total, final Return included
  U32 compiledSize = 0;     // second pass end, final Return included
  U32 breakPairCount = 0;
};

// Runs both passes over a statement chain (which must live in the scratch
// memory until this returns). False when the tree nests too deeply or the
// passes disagree; the reason is printed.
bool compileStatements(StmtNode* root, CompiledScript& out, bool patchedIdents);

}  // namespace Compiler
