// Compiled script files of any bytes: read (which validates), line lookups,
// and a run with calls off when the code cannot loop.
#include <vector>

#include "console/codeBlock.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(dso) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  (void)ready;
  Con::clearLog();
  if (size < 4) return 0;
  U32 version = U32(data[0]) | U32(data[1]) << 8 | U32(data[2]) << 16 | U32(data[3]) << 24;
  if (version != CodeBlock::Version) return 0;
  std::vector<U8> bytes(data + 4, data + size);
  MemStream st(U32(bytes.size()), bytes.data());
  CodeBlock* block = new CodeBlock;
  if (!block->read(StringTable->insert("fuzz.dso"), st)) {
    delete block;
    return 0;
  }
  corvex::fuzz::reached();
  U32 line, op;
  for (U32 ip = 0; ip < block->codeSize; ip += 7) block->findBreakLine(ip, line, op);
  block->getFileLine(block->codeSize - 1);
  block->setAllBreaks();
  block->clearAllBreaks();

  // Only forward targets: the run ends. Calls off: nothing outside is touched.
  bool forwardOnly = true;
  for (U32 ip = 0; ip < block->codeSize && forwardOnly;) {
    U64 op = block->code[ip];
    U32 at = ip + 1;
    if (op < Compiler::OP_Invalid) {
      for (const char* p = Compiler::gOpcodeInfo[op].operands; *p; ++p) {
        if (*p == 'N') {
          at += 2;
        } else if (*p == 'P') {
          at += 1 + 2 * U32(block->code[at]);
        } else {
          if (*p == 'T' && block->code[at] <= ip) forwardOnly = false;
          at++;
        }
      }
    }
    ip = at;
  }
  if (forwardOnly) {
    block->incRefCount();
    block->exec(0, "fuzz.dso", nullptr, 0, nullptr, true, nullptr, -1);
    block->decRefCount();
  } else {
    delete block;
  }
  return 0;
}
