#pragma once
// One compiled script: code words, string and float tables, line
// information; listed by file name so that functions defined in it and the
// debugger can find it.
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/compiler.h"
#include "console/dictionary.h"
#include "core/tVector.h"
#include "platform/types.h"

class Stream;
class Namespace;
class StmtNode;

class CodeBlock {
 public:
  enum {
    Version = 43,
    // Nested runs allowed before a call is refused: well below what the
    // native stack holds, even in instrumented builds.
    MaxCallDepth = 900,
  };

  typedef Compiler::CodeWord CodeWord;

  StringTableEntry name = nullptr;
  StringTableEntry fullPath = nullptr;
  StringTableEntry modPath = nullptr;

  char* globalStrings = nullptr;
  char* functionStrings = nullptr;
  U32 globalStringsSize = 0;
  U32 functionStringsSize = 0;
  F64* globalFloats = nullptr;
  F64* functionFloats = nullptr;
  U32 globalFloatsCount = 0;
  U32 functionFloatsCount = 0;

  U32 codeSize = 0;
  CodeWord* code = nullptr;
  U32 refCount = 0;
  U32 lineBreakPairCount = 0;
  U32* lineBreakPairs = nullptr;  // line word, code position; per statement
  U32 breakListSize = 0;
  S32* breakList = nullptr;
  CodeBlock* nextFile = nullptr;
  StringTableEntry mRoot = nullptr;
  bool breakListComputed = false;
  // Every live block, listed or not (the namespaces' entries hold the only
  // other references).
  CodeBlock* allPrev = nullptr;
  CodeBlock* allNext = nullptr;
  // Variables created by this block's code since its previous run began
  // (removed entries stay alive in their dictionary, so these never dangle).
  Vector<Dictionary::Entry*> createdVariables;

  CodeBlock();
  ~CodeBlock();
  CodeBlock(const CodeBlock&) = delete;
  CodeBlock& operator=(const CodeBlock&) = delete;

  static CodeBlock* find(StringTableEntry name);
  static CodeBlock* getCodeBlockList();
  static CodeBlock* getCurrentBlock() { return smCurrentBlock; }
  static void setCurrentBlock(CodeBlock* cb) { smCurrentBlock = cb; }
  static StringTableEntry getCurrentCodeBlockName();
  static StringTableEntry getCurrentCodeBlockFullPath();
  static StringTableEntry getCurrentCodeBlockModName();

  void addToCodeList();
  void removeFromCodeList();
  void incRefCount() { refCount++; }
  // Every call holds its block: the common case stays inline.
  void decRefCount() {
    if (refCount > 1)
      refCount--;
    else
      releaseLast();
  }

  // Writes the version word and the compiled script; false when the file
  // cannot be written or the script does not compile (nothing is left on
  // disk then).
  static bool compileToFile(const char* dsoPath, const char* scriptName, const char* script);
  bool compile(Stream& st, const char* fileName, const char* script);
  // The statement tree of a script, for callers that check what a file holds
  // before running it; null on a syntax error. Valid until the next compile.
  static StmtNode* parseOnly(const char* fileName, const char* script);
  // Reads a compiled script positioned after the version word. The data is
  // checked before anything runs; false (with a console error) when it is
  // damaged, and the block is left unlisted.
  bool read(StringTableEntry fileName, Stream& st);
  // Compiles script text into this block without running it (the block
  // then runs any number of times through exec at offset 0); false, with
  // the console's error lines, when it does not compile.
  bool compileText(StringTableEntry fileName, const char* script);
  // runAsFile false runs the text with no function name, so that with a
  // frame setting it sees that frame's function locals.
  const char* compileExec(StringTableEntry fileName, const char* script, bool noCalls, S32 setFrame = -1,
                          bool runAsFile = true);
  const char* exec(U32 offset, const char* fnName, Namespace* ns, U32 argc, const char** argv, bool noCalls,
                   StringTableEntry packageName, S32 setFrame = -1);

  void findBreakLine(U32 ip, U32& line, U32& instruction);
  // The instruction at ip, or the one a breakpoint there replaced.
  U64 opBeneathBreakpoint(U32 ip);
  const char* getFileLine(U32 ip);
  void getFunctionArgs(char buffer[1024], U32 offset);

  bool setBreakpoint(U32 line);
  void clearBreakpoint(U32 line);
  void setAllBreaks();
  void clearAllBreaks();
  U32 findFirstBreakLine(U32 lineNumber);
  void calcBreakList();

  // Frees the top-level tables once the top-level code has run, unless the
  // block is kept to run its top-level code again.
  void freeGlobalTables();
  bool keepGlobalTables = false;

  // Replaces the first word of each common shape with its fused instruction
  // (evalFused.h); done once, when the block first runs.
  void fuseShapes();
  bool shapesFused = false;

  // Local slots, numbered when the block first runs: inside a function body,
  // each "%" name the code selects (parameters first) gets a slot number,
  // kept at the name word's position (slot + 1, 0 for none); a function's
  // own name position holds its slot count (kNoSlots when it names more
  // locals than a call keeps). Compiled files are unchanged.
  static constexpr U32 kMaxLocalSlots = 32;
  static constexpr U32 kNoSlots = 0xFF;
  std::unique_ptr<U8[]> localSlotMap;
  U32 slotAt(U32 nameIp) const { return localSlotMap[nameIp]; }

  // Calls whose arguments go in a typed window (evalFused.h), found when
  // the block first runs: 1 at the frame push of such a call, the argument
  // count + 1 at its call instruction, 0 elsewhere.
  static constexpr U32 kMaxTypedArgs = 16;
  std::unique_ptr<U8[]> typedCalls;
  // Makes the call at callIp an untyped one again (its callee takes the
  // string stack's frame). Only while no typed window is open: a call of
  // the same site in progress would otherwise lose its window.
  void untypeCall(U32 callIp);

 private:
  void numberLocalSlots();
  void pairTypedCalls(const std::vector<U8>& statementStart);
  struct TypedSite {
    U32 frame;
    std::vector<U32> pushes;
  };
  std::unordered_map<U32, TypedSite> typedSites;  // by call position
  void setNames(StringTableEntry fileName, bool fromFile);
  bool validate(std::vector<U8>* identStart);
  void adopt(Compiler::CompiledScript& script);

 private:
  static inline CodeBlock* smCurrentBlock = nullptr;
  void releaseLast();
};

namespace Con {
// Nested script runs right now (calls from script and from engine code).
U32 getExecDepth();
}  // namespace Con
