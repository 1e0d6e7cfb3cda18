/*
 * Keeps one counted reference to a CodeBlock, which compile replaces, run executes and release
 * gives back.
 */
#include "console/rerunnableCode.h"

#include "console/codeBlock.h"

bool RerunnableCode::compile(const char* text) {
  release();
  CodeBlock* block = new CodeBlock;
  if (!block->compileText(nullptr, text ? text : "")) {
    // No reference was taken yet, so the failed block is deleted directly.
    delete block;
    return false;
  }
  block->keepGlobalTables = true;
  block->incRefCount();  // this holder's reference; each run takes its own
  mBlock = block;
  return true;
}

const char* RerunnableCode::run() {
  if (!mBlock) return "";
  const char* ret = mBlock->exec(0, nullptr, nullptr, 0, nullptr, false, nullptr, 0);
  return ret ? ret : "";
}

void RerunnableCode::release() {
  CodeBlock* block = mBlock;
  // Cleared first, so anything decRefCount sets off finds the holder already empty.
  mBlock = nullptr;
  if (block) block->decRefCount();
}
