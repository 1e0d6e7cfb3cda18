// Code blocks: making one (compile to a file, read a file, compile text to
// run at once), the compiled file format, the block list, lines and
// breakpoints.
#include "console/codeBlock.h"

#include <strings.h>
#include "console/telnetDebugger.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/ast.h"
#include "console/evalFused.h"
#include "console/scan.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "core/fileStream.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platformFile.h"

using Compiler::CodeWord;

namespace {
// Turns script text into code words: compileToFile writes them to a file whose contents read loads
// back, while compileText and compileExec fill a block straight from text. A loaded file is
// validated before its identifiers are patched in and its name is listed. A block joins the list
// of all blocks when constructed, and the list searched by name once it is named. Breakpoints need
// the break list, which packs line and instruction together; fusing rewrites instruction words in
// place without moving operands. The parser's statement list and scratch memory are shared, so
// compiles must not overlap.
CodeBlock* gCodeBlockList = nullptr;
CodeBlock* gAllBlocks = nullptr;

// Collects written bytes in memory, so that a failed compile leaves no file.
class VectorStream : public Stream {
 public:
  std::vector<U8> data;
  VectorStream() { setStatus(Ok); }
  bool hasCapability(Capability) const override { return false; }
  U32 getPosition() const override { return U32(data.size()); }
  bool setPosition(U32) override { return false; }
  U32 getStreamSize() override { return U32(data.size()); }

 protected:
  bool _read(U32, void*) override { return false; }
  bool _write(U32 numBytes, const void* buffer) override {
    if (!numBytes) return true;
    size_t at = data.size();
    data.resize(at + numBytes);
    std::memcpy(data.data() + at, buffer, numBytes);
    return true;
  }
};

// Registers the parsers on the first miss and asks again. Callers still test the result for null.
ConsoleParser* parserFor(const char* fileName) {
  ConsoleParser* parser = ConsoleParser::getParserForFile(fileName);
  if (!parser) {
    CSRegisterParser();
    parser = ConsoleParser::getParserForFile(fileName);
  }
  if (!parser) {
    char msg[1024];
    snprintf(msg, sizeof msg, "CodeBlock::compile - no parser available for '%s'!", fileName ? fileName : "");
    AssertFatal(false, msg);
  }
  return parser;
}

// Stores small words in one byte: 254 is written as a single byte, while 255 and above take the
// marker 0xFF and four more bytes. The word is cut to 32 bits; read decodes the same scheme.
bool writeCodeWord(Stream& st, CodeWord w) {
  U32 v = U32(w);
  if (v < 0xFF) return st.write(U8(v));
  return st.write(U8(0xFF)) && st.write(v);
}

// Every operand letter's size in words, from the instruction table.
U32 operandWords(const char* ops, const CodeWord* code, U32 ip, U32 codeSize, bool& ok) {
  // A P operand is a count followed by that many names, so its size must be read from the code
  // itself. Refusing a count above codeSize keeps the multiplication small; whether the whole
  // operand fits is left to the caller.
  U32 words = 0;
  for (const char* p = ops; *p; ++p) {
    if (*p == 'P') {
      U32 at = ip + words;
      if (at >= codeSize) {
        ok = false;
        return words;
      }
      U64 n = code[at];
      if (n > codeSize) {
        ok = false;
        return words;
      }
      words += Compiler::kParamNameWords * U32(n);
    }
    words += Compiler::operandLetterWords(*p);
  }
  return words;
}
// A fused shape's word as the instruction it stands for.
U32 originalOpcode(CodeWord w) {
  return Compiler::isFusedOpcode(w) ? Compiler::fusedOriginalOpcode(w) : U32(w);
}
}  // namespace

CodeBlock::CodeBlock() {
  mRoot = StringTable->insert("");
  allNext = gAllBlocks;
  if (gAllBlocks) gAllBlocks->allPrev = this;
  gAllBlocks = this;
}

// The order matters: removeFromCodeList restores the instructions under breakpoints, so it writes
// to code and reads lineBreakPairs, which must still be there. The debugger is also told before
// the arrays are freed.
CodeBlock::~CodeBlock() {
  if (allPrev)
    allPrev->allNext = allNext;
  else
    gAllBlocks = allNext;
  if (allNext) allNext->allPrev = allPrev;
  if (name) removeFromCodeList();
  if (TelDebugger) TelDebugger->noteCodeBlockRemoved(this);
  if (smCurrentBlock == this) smCurrentBlock = nullptr;
  keepGlobalTables = false;
  freeGlobalTables();
  delete[] functionStrings;
  delete[] functionFloats;
  delete[] code;
  delete[] lineBreakPairs;
  delete[] breakList;
}

// Releases the tables of the top-level code alone; the function tables stay until the destructor.
// The destructor clears keepGlobalTables first, or the kept tables would never be freed.
void CodeBlock::freeGlobalTables() {
  if (keepGlobalTables) return;
  delete[] globalStrings;
  delete[] globalFloats;
  globalStrings = nullptr;
  globalFloats = nullptr;
  globalStringsSize = 0;
  globalFloatsCount = 0;
}

// Compares pointers, so fileName must come from the string table, in the form setNames leaves in
// name: relative to the main or current directory where it lies inside one.
CodeBlock* CodeBlock::find(StringTableEntry fileName) {
  for (CodeBlock* walk = gCodeBlockList; walk; walk = walk->nextFile)
    if (walk->name == fileName) return walk;
  return nullptr;
}

CodeBlock* CodeBlock::getCodeBlockList() { return gCodeBlockList; }
StringTableEntry CodeBlock::getCurrentCodeBlockName() { return smCurrentBlock ? smCurrentBlock->name : nullptr; }
StringTableEntry CodeBlock::getCurrentCodeBlockFullPath() {
  return smCurrentBlock ? smCurrentBlock->fullPath : nullptr;
}
StringTableEntry CodeBlock::getCurrentCodeBlockModName() {
  return smCurrentBlock ? smCurrentBlock->modPath : nullptr;
}

void CodeBlock::addToCodeList() {
  // A newer block of the same name replaces the listed one, which lives on
  // for the functions that still use it.
  for (CodeBlock** walk = &gCodeBlockList; *walk;) {
    if (*walk != this && (*walk)->name == name) {
      CodeBlock* old = *walk;
      *walk = old->nextFile;
      old->nextFile = nullptr;
      continue;
    }
    if (*walk == this) {
      *walk = nextFile;
      continue;
    }
    walk = &(*walk)->nextFile;
  }
  nextFile = gCodeBlockList;
  gCodeBlockList = this;
}

void CodeBlock::removeFromCodeList() {
  for (CodeBlock** walk = &gCodeBlockList; *walk; walk = &(*walk)->nextFile) {
    if (*walk == this) {
      *walk = nextFile;
      break;
    }
  }
  nextFile = nullptr;
  clearAllBreaks();
}

// Drops one reference and deletes the block when none is left; a block whose count was already 0
// is deleted at once. The caller must not touch it after the last release.
void CodeBlock::releaseLast() {
  if (refCount) refCount--;
  if (!refCount) delete this;
}

// With the main directory /game, the file /game/ui/main.cs is listed as ui/main.cs, and when it
// comes from a compiled file its mRoot is ui. A null name leaves the block unlisted. Listing comes
// last because it compares the final name.
void CodeBlock::setNames(StringTableEntry fileName, bool fromFile) {
  name = fileName;
  fullPath = nullptr;
  modPath = nullptr;
  if (!fileName) return;
  if (!Platform::isFullPath(fileName)) {
    char buf[1024];
    Platform::makeFullPath(fileName, buf, sizeof buf);
    fullPath = StringTable->insert(buf);
  } else {
    fullPath = fileName;
  }
  const char* base = nullptr;
  const char* mainDir = Platform::getMainDirectory();
  const char* cwd = Platform::getCurrentDirectory();
  size_t mainLen = mainDir ? strlen(mainDir) : 0;
  size_t cwdLen = cwd ? strlen(cwd) : 0;
  // The slash test after the prefix keeps /game2/a.cs from counting as a path inside /game. Letter
  // case is ignored, and the main directory is tried before the current one.
  if (mainLen && strncasecmp(fullPath, mainDir, mainLen) == 0 && fullPath[mainLen] == '/')
    base = fullPath + mainLen + 1;
  else if (cwdLen && strncasecmp(fullPath, cwd, cwdLen) == 0 && fullPath[cwdLen] == '/')
    base = fullPath + cwdLen + 1;
  if (base) name = StringTable->insert(base);
  modPath = Con::getModNameFromPath(fileName);
  if (fromFile) {
    const char* slash = strchr(name, '/');
    if (slash) {
      size_t n = size_t(slash - name);
      if (n > 511) n = 511;
      mRoot = StringTable->insertn(name, S32(n));
    }
  }
  addToCodeList();
}

// ---------------------------------------------------------------------------
// Compiled files

bool CodeBlock::compileToFile(const char* dsoPath, const char* scriptName, const char* script) {
  if (!ResManager::checkWritePath("CodeBlock::compileToFile", dsoPath)) return false;
  VectorStream out;
  // The version stands ahead of what compile writes; read starts at the string table, so its
  // caller must have consumed this word.
  out.write(U32(Version));
  CodeBlock* block = new CodeBlock;
  bool ok = block->compile(out, scriptName, script);
  delete block;
  if (!ok) {
    // No stub: a half-written file would shadow the source next time.
    Platform::deleteFile(dsoPath);
    return false;
  }
  SafeFile file;
  if (!file.open(dsoPath, "CodeBlock::compileToFile")) return false;
  file.stream().write(U32(out.data.size()), out.data.data());
  if (file.commit()) return true;
  // The old file was compiled from an older script.
  if (Platform::isFile(dsoPath)) Platform::deleteFile(dsoPath);
  return false;
}

// Returns the tree without compiling it. Its string constants live in scratch memory, so it must
// be used before the next parse or compile resets that. Null means a syntax error, no parser or no
// statements.
StmtNode* CodeBlock::parseOnly(const char* fileName, const char* script) {
  CSClearErrorFlag();
  consoleAllocReset();
  gStatementList = nullptr;
  ConsoleParser* parser = parserFor(fileName);
  if (!parser) return nullptr;
  parser->setScanBuffer(script ? script : "", fileName);
  parser->restart();
  parser->parse();
  if (CSGetErrorFlag()) return nullptr;
  return gStatementList;
}

bool CodeBlock::compile(Stream& st, const char* fileName, const char* script) {
  CSClearErrorFlag();
  consoleAllocReset();
  gStatementList = nullptr;
  name = fileName ? StringTable->insert(fileName) : nullptr;

  ConsoleParser* parser = parserFor(fileName);
  if (!parser) return false;
  parser->setScanBuffer(script ? script : "", fileName);
  parser->restart();
  parser->parse();
  if (CSGetErrorFlag()) {
    consoleAllocReset();
    return false;
  }

  Compiler::CompiledScript out;
  bool ok = Compiler::compileStatements(gStatementList, out, true);
  // A failed compile that still produced code is written out all the same, but the final result
  // stays false.
  if (!ok && out.code.empty()) {
    consoleAllocReset();
    return false;
  }
  if (out.compiledSize != out.precompiledSize)
    Con::errorf(
        "CodeBlock::compile - precompile size mismatch, a precompile/compile function pair is probably mismatched.");

  // From here the order of the writes is the file format, and read must take the sections in the
  // same order. The counts of code words and line pairs both stand before the code.
  st.write(U32(out.globalStrings.size()));
  st.write(U32(out.globalStrings.size()), out.globalStrings.data());
  st.write(U32(out.functionStrings.size()));
  st.write(U32(out.functionStrings.size()), out.functionStrings.data());
  st.write(U32(out.globalFloats.size()));
  for (F64 f : out.globalFloats) st.write(f);
  st.write(U32(out.functionFloats.size()));
  for (F64 f : out.functionFloats) st.write(f);

  st.write(U32(out.code.size()));
  st.write(U32(out.breakPairCount));
  for (CodeWord w : out.code) writeCodeWord(st, w);
  for (U32 w : out.lineBreakPairs) st.write(w);

  // For each identifier: its offset in the top-level strings, then the positions of the code words
  // that must hold its string table pointer. Pointers differ from run to run, so the file holds
  // only the places.
  st.write(U32(out.identPatches.size()));
  for (const auto& ident : out.identPatches) {
    st.write(ident.offset);
    st.write(U32(ident.positions.size()));
    for (U32 pos : ident.positions) st.write(pos);
  }
  consoleAllocReset();
  return ok && st.getStatus() == Stream::Ok;
}

namespace {
// Reads a counted block without trusting the count beyond the stream size.
bool readCount(Stream& st, U32& count, U32 elementSize) {
  if (!st.read(&count)) return false;
  U32 left = st.getStreamSize() > st.getPosition() ? st.getStreamSize() - st.getPosition() : 0;
  // The product is taken in 64 bits so that a huge count cannot wrap round: 0x20000000 floats of 8
  // bytes would come to 0 in 32 bits and pass.
  return U64(count) * elementSize <= left;
}
}  // namespace

// Fills a freshly made block from a stream placed after the version word. Tables already read when
// a failure comes stay with the block until its destructor frees them; the block is not deleted
// here.
bool CodeBlock::read(StringTableEntry fileName, Stream& st) {
  auto fail = [&](const char* what) {
    Con::errorf("CodeBlock::read - %s is damaged (%s); not loaded.", fileName ? fileName : "compiled script", what);
    if (name) removeFromCodeList();
    name = nullptr;
    return false;
  };

  U32 size = 0;
  if (!readCount(st, size, 1)) return fail("top-level strings");
  if (size) {
    globalStrings = new char[size];
    if (!st.read(size, globalStrings)) return fail("top-level strings");
  }
  globalStringsSize = size;
  if (!readCount(st, size, 1)) return fail("function strings");
  if (size) {
    functionStrings = new char[size];
    if (!st.read(size, functionStrings)) return fail("function strings");
  }
  functionStringsSize = size;
  if (!readCount(st, size, 8)) return fail("top-level floats");
  if (size) {
    globalFloats = new F64[size];
    for (U32 i = 0; i < size; i++)
      if (!st.read(&globalFloats[i])) return fail("top-level floats");
  }
  globalFloatsCount = size;
  if (!readCount(st, size, 8)) return fail("function floats");
  if (size) {
    functionFloats = new F64[size];
    for (U32 i = 0; i < size; i++)
      if (!st.read(&functionFloats[i])) return fail("function floats");
  }
  functionFloatsCount = size;

  U32 pairCount = 0;
  // A word takes at least one byte in the stream, so the count is measured with size 1. Empty code
  // is refused, as validate needs a last instruction.
  if (!readCount(st, size, 1) || !size) return fail("code size");
  if (!readCount(st, pairCount, 8)) return fail("line pairs");
  codeSize = size;
  code = new CodeWord[codeSize];
  for (U32 i = 0; i < codeSize; i++) {
    U8 b = 0;
    if (!st.read(&b)) return fail("code");
    if (b == 0xFF) {
      U32 v = 0;
      if (!st.read(&v)) return fail("code");
      code[i] = v;
    } else {
      code[i] = b;
    }
  }
  lineBreakPairCount = pairCount;
  if (pairCount) {
    lineBreakPairs = new U32[size_t(pairCount) * 2];
    for (U32 i = 0; i < pairCount * 2; i++)
      if (!st.read(&lineBreakPairs[i])) return fail("line pairs");
  }

  // Identifier operands must be empty in the file; the patches fill them.
  std::vector<U8> identStart(codeSize, 0);
  // Must run before the patches, since it demands zero in the identifier words, and after the
  // tables are read, since it checks offsets against their sizes.
  if (!validate(&identStart)) return fail("code");

  U32 identCount = 0;
  if (!readCount(st, identCount, 8)) return fail("identifiers");
  StringTableEntry empty = StringTable->insert("");
  for (U32 i = 0; i < identCount; i++) {
    U32 offset = 0, count = 0;
    if (!st.read(&offset) || !readCount(st, count, 4)) return fail("identifiers");
    StringTableEntry ident = empty;
    // validate has made sure that the table ends in a zero, so the string cannot run past it. An
    // offset outside the table stands for the empty string.
    if (offset < globalStringsSize) ident = StringTable->insert(globalStrings + offset);
    for (U32 j = 0; j < count; j++) {
      U32 ip = 0;
      if (!st.read(&ip)) return fail("identifiers");
      // A patch may only land on the first word of a name that validate marked; elsewhere it would
      // overwrite an instruction or a checked operand.
      if (ip >= codeSize || !identStart[ip]) return fail("identifier position");
      code[ip] = CodeWord(reinterpret_cast<uintptr_t>(ident));
    }
  }

  // Names are set only now, so a damaged file never pushes a good block of the same name off the
  // list.
  setNames(fileName, true);
  if (lineBreakPairCount) calcBreakList();
  return true;
}

// Walks the code once, instruction by instruction, and checks that every
// operand stays inside the block: targets, string offsets, float indexes,
// parameter lists. Identifier words must be 0 (filled by patches later).
bool CodeBlock::validate(std::vector<U8>* identStart) {
  using namespace Compiler;
  if (globalStringsSize && globalStrings[globalStringsSize - 1] != 0) return false;
  if (functionStringsSize && functionStrings[functionStringsSize - 1] != 0) return false;

  std::vector<U8> opStart(codeSize + 1, 0);
  // Jumps may go forward to code not yet walked, so their targets are checked after the walk, when
  // opStart is complete.
  std::vector<std::pair<U32, U32>> targets;  // (position of operand, target)
  U32 functionEnd = 0;                        // inside a function body below this
  U32 ip = 0;
  U32 lastOp = 0;
  while (ip < codeSize) {
    opStart[ip] = 1;
    lastOp = ip;
    U64 op = code[ip++];
    // Words of 82 or more run as Return; a breakpoint saves only the low
    // byte of an instruction, so larger values would come back changed.
    if (op > 0xFF) return false;
    if (op >= OP_Invalid) continue;
    // A breakpoint word is made at run time, with the instruction it hides kept in the line pairs;
    // in a file there would be nothing to restore.
    if (op == OP_Breakpoint) return false;
    bool ok = true;
    const char* ops = gOpcodeInfo[op].operands;
    U32 words = operandWords(ops, code, ip, codeSize, ok);
    if (!ok || U64(ip) + words > codeSize) return false;
    bool inFunction = ip < functionEnd;
    U32 at = ip;
    for (const char* p = ops; *p; ++p) {
      U64 v = code[at];
      switch (*p) {
        case 'N':
          if (code[at] != 0 || code[at + 1] != 0) return false;
          if (identStart) (*identStart)[at] = 1;
          at += 2;
          continue;
        case 'P': {
          U32 n = U32(v);
          at++;
          for (U32 i = 0; i < n; i++, at += 2) {
            if (code[at] != 0 || code[at + 1] != 0) return false;
            if (identStart) (*identStart)[at] = 1;
          }
          continue;
        }
        case 'T':
          if (v > codeSize) return false;
          targets.emplace_back(at, U32(v));
          break;
        case 'S':
          // Code inside a function body reads the function tables and other code the top-level
          // ones, so the same offset can be good in one place and bad in the other.
          if (v >= (inFunction ? functionStringsSize : globalStringsSize)) return false;
          break;
        case 'F':
          if (v >= (inFunction ? functionFloatsCount : globalFloatsCount)) return false;
          break;
        case 'U':
          if (v > 0xFFFFFFFFull) return false;
          break;
        case 'K':
          if (v > 2) return false;
          break;
        default:
          break;
      }
      at++;
    }
    // Operand word 6 is nonzero when the function has a body, and word 7 is where that body ends.
    // Later instructions below that end are checked against the function tables.
    if (op == OP_DeclareFunction && code[ip + 6]) {
      U32 end = U32(code[ip + 7]);
      if (end <= ip) return false;
      functionEnd = end;
    }
    ip += words;
  }
  for (auto& [pos, target] : targets)
    if (target >= codeSize || !opStart[target]) return false;
  // Running straight on must end at a Return, not at an operand that
  // happens to hold its number.
  if (lastOp != codeSize - 1 || (code[lastOp] != OP_Return && code[lastOp] < OP_Invalid)) return false;
  // setBreakpoint overwrites the word at these positions, so each must be the start of an
  // instruction.
  for (U32 i = 0; i < lineBreakPairCount; i++)
    if (lineBreakPairs[i * 2 + 1] >= codeSize || !opStart[lineBreakPairs[i * 2 + 1]]) return false;
  return true;
}

// Compiles straight into this block, which is named, and so listed, before parsing. After a
// failure the block still exists and its owner has to delete it, as compileExec does.
bool CodeBlock::compileText(StringTableEntry fileName, const char* string) {
  consoleAllocReset();
  setNames(fileName, false);
  gStatementList = nullptr;
  CSClearErrorFlag();
  ConsoleParser* parser = parserFor(fileName);
  if (!parser) return false;
  parser->setScanBuffer(string ? string : "", fileName);
  parser->restart();
  parser->parse();

  if (!gStatementList) {
    Con::errorf("Con::Evaluate(%s) failed", string ? string : "");
    consoleAllocReset();
    return false;
  }

  Compiler::CompiledScript out;
  bool ok = Compiler::compileStatements(gStatementList, out, false);
  // The scratch memory goes before adopt reads out, so nothing in out may point into it.
  consoleAllocReset();
  if (!ok) {
    // Too deep or the passes disagree: code that may be incomplete is never
    // run.
    if (out.compiledSize != out.precompiledSize) Con::warnf("precompile size mismatch");
    return false;
  }
  adopt(out);
  // Without a file name no break list is made, and the breakpoint methods then do nothing.
  if (lineBreakPairCount && fileName) calcBreakList();
  return true;
}

// The block must come from new, since a failed compile deletes it here and returns an empty
// string. The caller cannot tell from that result whether the block still exists, and must not use
// it again.
const char* CodeBlock::compileExec(StringTableEntry fileName, const char* string, bool noCalls, S32 setFrame,
                                   bool runAsFile) {
  if (!compileText(fileName, string)) {
    delete this;
    return "";
  }
  return exec(0, runAsFile ? fileName : nullptr, nullptr, 0, nullptr, noCalls, nullptr, setFrame);
}

// Copies the vectors into plain arrays, the form the destructor frees with delete[]. The block
// must still be empty, as old arrays are not freed here.
void CodeBlock::adopt(Compiler::CompiledScript& out) {
  globalStringsSize = U32(out.globalStrings.size());
  if (globalStringsSize) {
    globalStrings = new char[globalStringsSize];
    memcpy(globalStrings, out.globalStrings.data(), globalStringsSize);
  }
  functionStringsSize = U32(out.functionStrings.size());
  if (functionStringsSize) {
    functionStrings = new char[functionStringsSize];
    memcpy(functionStrings, out.functionStrings.data(), functionStringsSize);
  }
  globalFloatsCount = U32(out.globalFloats.size());
  if (globalFloatsCount) {
    globalFloats = new F64[globalFloatsCount];
    memcpy(globalFloats, out.globalFloats.data(), globalFloatsCount * sizeof(F64));
  }
  functionFloatsCount = U32(out.functionFloats.size());
  if (functionFloatsCount) {
    functionFloats = new F64[functionFloatsCount];
    memcpy(functionFloats, out.functionFloats.data(), functionFloatsCount * sizeof(F64));
  }
  codeSize = U32(out.code.size());
  code = new CodeWord[codeSize];
  memcpy(code, out.code.data(), codeSize * sizeof(CodeWord));
  lineBreakPairCount = out.breakPairCount;
  if (lineBreakPairCount) {
    lineBreakPairs = new U32[size_t(lineBreakPairCount) * 2];
    memcpy(lineBreakPairs, out.lineBreakPairs.data(), size_t(lineBreakPairCount) * 2 * sizeof(U32));
  }
}

// ---------------------------------------------------------------------------
// Lines and breakpoints

void CodeBlock::calcBreakList() {
  std::vector<S32> list;
  // Wide arithmetic: a damaged file may hold any line number.
  S64 line = -1;
  S32 seqCount = 0;
  for (U32 i = 0; i < lineBreakPairCount; i++) {
    S64 lineNumber = S32(lineBreakPairs[i * 2]);
    if (lineNumber == line + 1) {
      seqCount++;
    } else {
      if (seqCount) list.push_back(seqCount);
      list.push_back(S32(U32(U64(lineNumber - (line < 0 ? 0 : line) - 1))));
      seqCount = 1;
    }
    line = lineNumber;
  }
  if (seqCount) list.push_back(seqCount);
  delete[] breakList;
  breakListSize = U32(list.size());
  breakList = new S32[breakListSize ? breakListSize : 1];
  if (breakListSize) memcpy(breakList, list.data(), breakListSize * sizeof(S32));

  for (U32 i = 0; i < lineBreakPairCount; i++) {
    U32* p = lineBreakPairs + i * 2;
    U32 op = p[1] < codeSize ? originalOpcode(code[p[1]]) & 0xFF : U32(Compiler::OP_Invalid);
    p[0] = (p[0] << 8) | op;
  }
  breakListComputed = true;
  if (name && TelDebugger) TelDebugger->noteCodeBlockAdded(this);
}

void CodeBlock::findBreakLine(U32 ip, U32& line, U32& instruction) {
  U32 min = 0;
  U32 max = lineBreakPairCount;
  // Positions after the last pair belong to the last statement.
  if (!max || ip < lineBreakPairs[1] || ip >= codeSize) {
    line = 0;
    instruction = Compiler::OP_Invalid;
    return;
  }
  // Last pair whose position is not after ip.
  while (max - min > 1) {
    // With positions 0, 10, 25 and ip 12, the range 0 to 3 narrows to 1 to 3 and then 1 to 2,
    // which leaves pair 1.
    U32 mid = (min + max) / 2;
    if (lineBreakPairs[mid * 2 + 1] <= ip)
      min = mid;
    else
      max = mid;
  }
  U32 word = lineBreakPairs[min * 2];
  // Until calcBreakList has packed the words they are bare line numbers, and the instruction has
  // to be read from the code.
  if (breakListComputed) {
    line = word >> 8;
    instruction = word & 0xFF;
  } else {
    line = word;
    instruction = lineBreakPairs[min * 2 + 1] < codeSize ? originalOpcode(code[lineBreakPairs[min * 2 + 1]])
                                                          : U32(Compiler::OP_Invalid);
  }
}

const char* CodeBlock::getFileLine(U32 ip) {
  // Shared by all calls: the next call overwrites the text, so copy it to keep it.
  static char nameBuffer[256];
  U32 line, inst;
  findBreakLine(ip, line, inst);
  snprintf(nameBuffer, sizeof nameBuffer, "%s (%d)", name ? name : "<input>", S32(line));
  return nameBuffer;
}

// offset is the function's first operand word; the count is 8 words on and the names start at 9,
// two words apart. The first character of a name is dropped, so %a and %b come out as var a, var
// b. A name that does not fit is cut short and ends the list.
void CodeBlock::getFunctionArgs(char buffer[1024], U32 offset) {
  buffer[0] = 0;
  if (U64(offset) + 9 > codeSize) return;
  U32 fnArgc = U32(code[offset + 8]);
  size_t len = 0;
  for (U32 i = 0; i < fnArgc && U64(offset) + 9 + 2 * i < codeSize; i++) {
    StringTableEntry var = reinterpret_cast<StringTableEntry>(uintptr_t(code[offset + 9 + 2 * i]));
    const char* shown = var && var[0] ? var + 1 : "JUNK";
    int n = snprintf(buffer + len, 1024 - len, "%svar %s", i ? ", " : "", shown);
    if (n < 0 || size_t(n) >= 1024 - len) break;
    len += size_t(n);
  }
}

// Only the first pair on the line gets the breakpoint. False means that no pair has this line or
// that there is no break list yet.
bool CodeBlock::setBreakpoint(U32 lineNumber) {
  if (!breakListComputed) return false;
  for (U32 i = 0; i < lineBreakPairCount; i++) {
    if ((lineBreakPairs[i * 2] >> 8) == lineNumber) {
      code[lineBreakPairs[i * 2 + 1]] = Compiler::OP_Breakpoint;
      return true;
    }
  }
  return false;
}

void CodeBlock::clearBreakpoint(U32 lineNumber) {
  if (!breakListComputed) return;
  for (U32 i = 0; i < lineBreakPairCount; i++) {
    if ((lineBreakPairs[i * 2] >> 8) == lineNumber) {
      // Brings back the plain instruction even where a fused one stood; the shape's other words
      // were left in place, so they run one instruction at a time.
      code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & 0xFF;
      return;
    }
  }
}

void CodeBlock::setAllBreaks() {
  if (!breakListComputed) return;
  for (U32 i = 0; i < lineBreakPairCount; i++) code[lineBreakPairs[i * 2 + 1]] = Compiler::OP_Breakpoint;
}

void CodeBlock::clearAllBreaks() {
  if (!breakListComputed) return;
  for (U32 i = 0; i < lineBreakPairCount; i++) code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & 0xFF;
}

U32 CodeBlock::findFirstBreakLine(U32 lineNumber) {
  if (!breakListComputed) return 0;
  for (U32 i = 0; i < lineBreakPairCount; i++) {
    U32 line = lineBreakPairs[i * 2] >> 8;
    if (line >= lineNumber) return line;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Fused shapes

void CodeBlock::numberLocalSlots() {
  using namespace Compiler;
  // A function body being walked. Bodies can nest, so they are kept as a stack and a name gets its
  // slot from the innermost one.
  struct Body {
    U32 declIp;  // the function's offset: its name word
    U32 end;
    std::vector<StringTableEntry> names;
    bool overflow;
  };
  std::vector<Body> bodies;  // innermost last
  // Slots count from 1, since 0 stands for no slot: a name without %, or a body that has run out.
  // Names match without regard to case: after arguments %a and %b, a new %c gets 3 and %A gets 1
  // again.
  auto slotFor = [](Body& body, StringTableEntry name) -> U32 {
    if (!name || name[0] != '%') return 0;
    for (U32 k = 0; k < body.names.size(); k++)
      if (body.names[k] == name || strcasecmp(body.names[k], name) == 0) return k + 1;
    if (body.names.size() >= kMaxLocalSlots) {
      body.overflow = true;
      return 0;
    }
    body.names.push_back(name);
    return U32(body.names.size());
  };
  // Indexed by code position and zero at first: a variable's name word has its slot here, and a
  // function's own name word the number of slots in its body.
  localSlotMap = std::make_unique<U8[]>(codeSize);
  auto setSlot = [this](U32 nameAt, U32 slot) { localSlotMap[nameAt] = U8(slot); };
  auto closeBody = [&]() {
    Body& body = bodies.back();
    // After an overflow some names have no slot, so the count is replaced by kNoSlots for the
    // whole body.
    setSlot(body.declIp, body.overflow ? kNoSlots : U32(body.names.size()));
    bodies.pop_back();
  };
  U32 ip = 0;
  while (ip < codeSize) {
    while (!bodies.empty() && ip >= bodies.back().end) closeBody();
    U64 op = opBeneathBreakpoint(ip);
    if (op >= OP_Invalid) {
      ip++;
      continue;
    }
    bool ok = true;
    U32 words = operandWords(gOpcodeInfo[op].operands, code, ip + 1, codeSize, ok);
    if (!ok) break;
    if (op == OP_DeclareFunction && ip + 9 < codeSize) {
      // Operands from the word after the instruction, as a call's offset.
      U32 fn = ip + 1;
      U32 end = U32(code[fn + 7]);
      if (code[fn + 6] && end > ip && end <= codeSize) {
        bodies.push_back({fn, end, {}, false});
        U32 argc = U32(code[fn + 8]);
        for (U32 i = 0; i < argc; i++) {
          if (fn + 10 + i * 2 >= codeSize) {
            bodies.back().overflow = true;
            break;
          }
          StringTableEntry name = reinterpret_cast<StringTableEntry>(uintptr_t(code[fn + 9 + i * 2]));
          setSlot(fn + 9 + i * 2, slotFor(bodies.back(), name));
        }
      }
    } else if ((op == OP_SelectVariable || op == OP_SelectVariableCreate) && !bodies.empty() && ip + 2 < codeSize) {
      StringTableEntry name = reinterpret_cast<StringTableEntry>(uintptr_t(code[ip + 1]));
      setSlot(ip + 1, slotFor(bodies.back(), name));
    }
    ip += 1 + words;
  }
  while (!bodies.empty()) closeBody();
}

// Lets a walk find the right operand count where a breakpoint covers the instruction. Other words
// come back as they stand, fused ones included.
U64 CodeBlock::opBeneathBreakpoint(U32 ip) {
  U64 op = code[ip];
  if (op == Compiler::OP_Breakpoint) {
    U32 line, saved;
    findBreakLine(ip, line, saved);
    op = saved;
  }
  return op;
}

void CodeBlock::pairTypedCalls(const std::vector<U8>& statementStart) {
  using namespace Compiler;
  typedCalls = std::make_unique<U8[]>(codeSize);
  std::vector<U8> jumpedTo(codeSize, 0);
  // Used twice: first to find jump targets and check that the whole code can be walked, then to
  // pair frames with calls. Nothing is rewritten before the first pass has succeeded.
  auto walk = [&](auto&& visit) {
    U32 ip = 0;
    while (ip < codeSize) {
      // A fused shape keeps its operand words where they were.
      U64 op = opBeneathBreakpoint(ip);
      if (isFusedOpcode(op)) op = fusedOriginalOpcode(op);
      if (op >= OP_Invalid) {
        visit(ip, U32(OP_Invalid));
        ip++;
        continue;
      }
      bool ok = true;
      U32 words = operandWords(gOpcodeInfo[op].operands, code, ip + 1, codeSize, ok);
      if (!ok || U64(ip) + 1 + words > codeSize) return false;
      visit(ip, U32(op));
      ip += 1 + words;
    }
    return true;
  };
  bool whole = walk([&](U32 ip, U32 op) {
    if (op >= OP_Invalid) return;
    U32 at = ip + 1;
    for (const char* p = gOpcodeInfo[op].operands; *p; ++p) {
      if (*p == 'P') {
        at += 1 + kParamNameWords * U32(code[at]);
        continue;
      }
      if (*p == 'T' && code[at] < codeSize) jumpedTo[U32(code[at])] = 1;
      at += operandLetterWords(*p);
    }
  });
  if (!whole) return;
  // Open frames, innermost last: the frame push and its argument pushes
  // (none when one of them does not take a number made just before it).
  struct Open {
    U32 frame;
    bool typed;
    std::vector<U32> pushes;
  };
  std::vector<Open> open;
  U32 prevOp = OP_Invalid;
  walk([&](U32 ip, U32 op) {
    // False where a breakpoint or fused word stands, a statement starts or a jump lands. A jump to
    // a push could arrive without running the conversion that stands before it.
    const bool plain = code[ip] == op && !statementStart[ip] && !jumpedTo[ip];
    if (op == OP_PushFrame) {
      open.push_back({ip, true, {}});
    } else if (op == OP_PushArgument && !open.empty()) {
      Open& top = open.back();
      // A push counts as typed only when the instruction before it turned a number into a string.
      // One push that fails, or one beyond kMaxTypedArgs, leaves the whole call untyped.
      if (plain && (prevOp == OP_FloatToString || prevOp == OP_IntToString) && top.pushes.size() < kMaxTypedArgs)
        top.pushes.push_back(ip);
      else
        top.typed = false;
    } else if ((op == OP_CallFunction || op == OP_CallFunctionResolve || op == OP_CreateObject) && !open.empty()) {
      // The innermost open frame belongs to this call, so a call used as an argument pairs with
      // its own frame. Creating an object closes a frame too but is never typed.
      Open top = std::move(open.back());
      open.pop_back();
      if (op != OP_CreateObject && top.typed && plain) {
        typedCalls[top.frame] = 1;
        // One more than the argument count, so a call without arguments still differs from 0; two
        // arguments give 3.
        typedCalls[ip] = U8(top.pushes.size() + 1);
        for (U32 p : top.pushes) code[p] = OP_TypedPushArgument;
        code[ip] = op == OP_CallFunction ? OP_TypedCall : OP_TypedCallResolve;
        typedSites[ip] = {top.frame, std::move(top.pushes)};
      }
    }
    prevOp = op;
  });
}

// Undoes what pairTypedCalls did for one call, using the positions recorded in typedSites: the
// marks, the pushes and the call itself go back together. A call not recorded there is left alone.
void CodeBlock::untypeCall(U32 callIp) {
  using namespace Compiler;
  auto it = typedSites.find(callIp);
  if (it == typedSites.end()) return;
  typedCalls[it->second.frame] = 0;
  typedCalls[callIp] = 0;
  for (U32 p : it->second.pushes) code[p] = OP_PushArgument;
  code[callIp] = code[callIp] == OP_TypedCallResolve ? OP_CallFunctionResolve : OP_CallFunction;
  typedSites.erase(it);
}

// Replaces the first word of known instruction runs by one fused instruction. The words after it
// keep their places, so jump targets, line pairs and slot positions stay right.
void CodeBlock::fuseShapes() {
  using namespace Compiler;
  shapesFused = true;
  if (!code) return;
  // Goes first, because its walk does not translate fused words back and so needs plain code.
  numberLocalSlots();
  std::vector<U8> statementStart(codeSize, 0);
  for (U32 i = 0; i < lineBreakPairCount; i++)
    if (lineBreakPairs[i * 2 + 1] < codeSize) statementStart[lineBreakPairs[i * 2 + 1]] = 1;
  // An instruction of the shape that no statement starts at (and so no
  // breakpoint can replace).
  auto isOp = [&](U32 at, U32 op) { return at < codeSize && code[at] == op && !statementStart[at]; };
  // Gives the operator's place in the table, which is added to the first fused opcode of a group;
  // table and fused opcodes must keep the same order. Divide gives 3, anything else -1.
  auto arithIndex = [&](U32 at) -> S32 {
    if (at >= codeSize || statementStart[at]) return -1;
    static const U32 kArith[] = {OP_Add, OP_Subtract, OP_Multiply, OP_Divide};
    for (U32 k = 0; k < 4; k++)
      if (code[at] == kArith[k]) return S32(k);
    return -1;
  };
  auto compareIndex = [&](U32 at) -> S32 {
    if (at >= codeSize || statementStart[at]) return -1;
    static const U32 kCompare[] = {OP_CompareEqual, OP_CompareGreater, OP_CompareGreaterEqual,
                                   OP_CompareLess, OP_CompareLessEqual, OP_CompareNotEqual};
    for (U32 k = 0; k < 6; k++)
      if (code[at] == kCompare[k]) return S32(k);
    return -1;
  };
  std::vector<U32> steps;  // fused statement shapes, for the step-and-test pass
  U32 ip = 0;
  while (ip < codeSize) {
    U64 op = opBeneathBreakpoint(ip);
    if (op >= OP_Invalid) {
      ip++;
      continue;
    }
    U32 p = ip;
    // The number is at p + 1, the variable select at p + 2 with its name at p + 3, the load at p +
    // 5, the operator at p + 6, then perhaps a save or jump at p + 7. Checking code[p] against op
    // leaves an instruction hidden by a breakpoint unfused.
    if (op == OP_LoadImmediateFloat && code[p] == op &&
        (isOp(p + 2, OP_SelectVariable) || isOp(p + 2, OP_SelectVariableCreate)) &&
        isOp(p + 5, OP_LoadVariableFloat)) {
      S32 arith = arithIndex(p + 6);
      S32 compare = compareIndex(p + 6);
      if (arith >= 0 && isOp(p + 7, OP_SaveVariableFloat) && isOp(p + 8, OP_FloatToNone)) {
        code[p] = OP_FusedVarAdd + U32(arith);
        steps.push_back(p);
        ip = p + kFusedStatementWords;
        continue;
      }
      if (compare >= 0 && p + 8 < codeSize && (isOp(p + 7, OP_JumpIfTrue) || isOp(p + 7, OP_JumpIfFalse))) {
        // Six opcodes for each jump direction, in the order of kCompare: CompareLess with
        // JumpIfTrue is the first of its group plus 3.
        code[p] = (code[p + 7] == OP_JumpIfTrue ? OP_FusedVarEqualJumpTrue : OP_FusedVarEqualJumpFalse) + U32(compare);
        ip = p + kFusedStatementWords;
        continue;
      }
      // Tried after the two longer shapes, which start with the same words.
      if (arith >= 0) {
        code[p] = OP_FusedVarAddValue + U32(arith);
        ip = p + kFusedValueWords;
        continue;
      }
    }
    // Tested before the plain string load below, which is the beginning of this shape and would
    // otherwise take its first two instructions.
    if (op == OP_SelectVariable && code[p] == op && isOp(p + 3, OP_LoadVariableString) &&
        isOp(p + 4, OP_SelectObject) && isOp(p + 5, OP_SelectField) &&
        (isOp(p + 8, OP_LoadFieldInt) || isOp(p + 8, OP_LoadFieldFloat) || isOp(p + 8, OP_LoadFieldString))) {
      code[p] = OP_FusedVarFieldLoad;
      ip = p + kFusedFieldLoadWords;
      continue;
    }
    if (op == OP_AdvanceString && code[p] == op && isOp(p + 1, OP_SelectVariable) &&
        isOp(p + 4, OP_LoadVariableString) && isOp(p + 5, OP_SelectObject) && isOp(p + 6, OP_SelectField) &&
        isOp(p + 9, OP_TerminateRewindString) && isOp(p + 10, OP_SaveFieldString)) {
      code[p] = OP_FusedVarFieldSave;
      ip = p + kFusedFieldSaveWords;
      continue;
    }
    if (op == OP_SelectVariable && code[p] == op && isOp(p + 3, OP_LoadVariableString)) {
      code[p] = OP_FusedVarLoadString;
      ip = p + kFusedLoadStringWords;
      continue;
    }
    bool ok = true;
    U32 words = operandWords(gOpcodeInfo[op].operands, code, ip + 1, codeSize, ok);
    if (!ok) break;
    ip += 1 + words;
  }
  // A step of a variable right before a test that reads the same name (a
  // loop's increment and condition).
  for (U32 p : steps) {
    U32 q = p + kFusedStatementWords;
    // Only adding and subtracting qualify, and only tests with JumpIfTrue. The test keeps its own
    // fused word, so a jump straight to it still works.
    if (code[p] > OP_FusedVarSubtract || q + kFusedStatementWords > codeSize || code[q + 3] != code[p + 3] ||
        code[q] < OP_FusedVarEqualJumpTrue || code[q] > OP_FusedVarNotEqualJumpTrue ||
        code[q + 2] != OP_SelectVariable)
      continue;
    // Six tests for each operator: a subtraction followed by CompareLess is 1 * 6 + 3 = 9 past the
    // first opcode.
    code[p] = OP_FusedVarAddThenEqual + U32(code[p] - OP_FusedVarAdd) * 6 + U32(code[q] - OP_FusedVarEqualJumpTrue);
  }
  // Last: the passes above read every word but a shape's first as itself.
  pairTypedCalls(statementStart);
}
