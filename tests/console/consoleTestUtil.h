#pragma once
// Shared console test helpers: a console line capture and a stand-in for the
// running script.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/codeBlock.h"
#include "console/console.h"
#include "core/stringTable.h"

namespace corvex::test {

// Collects console lines while alive; the console is initialised first.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    Con::init();
    current() = this;
    Con::addConsumer(&collect);
  }
  ~ConsoleCapture() {
    Con::removeConsumer(&collect);
    current() = nullptr;
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  struct Line {
    S32 level;  // 0 normal, 1 warning, 2 error
    std::string text;
  };
  // Every line with its level prefix: "0 text", "1 text", "2 text".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Line& l : mLines) out.push_back(std::to_string(l.level) + " " + l.text);
    return out;
  }
  const std::vector<Line>& entries() const { return mLines; }
  void clear() { mLines.clear(); }

 private:
  static ConsoleCapture*& current() {
    static ConsoleCapture* c = nullptr;
    return c;
  }
  static void collect(S32 level, const char* line) {
    if (current()) current()->mLines.push_back({level, line});
  }
  std::vector<Line> mLines;
};

// An empty code block of this name (and full and mod path) is the running
// script while alive, as when a script file executes.
class RunningBlock {
 public:
  explicit RunningBlock(const char* name, const char* full = nullptr, const char* mod = nullptr)
      : mSaved(CodeBlock::getCurrentBlock()), mBlock(std::make_unique<CodeBlock>()) {
    mBlock->name = name ? StringTable->insert(name) : nullptr;
    mBlock->fullPath = full ? StringTable->insert(full) : nullptr;
    mBlock->modPath = mod ? StringTable->insert(mod) : nullptr;
    CodeBlock::setCurrentBlock(mBlock.get());
  }
  ~RunningBlock() {
    // Never listed: the destructor must not look for it in the code list.
    mBlock->name = nullptr;
    CodeBlock::setCurrentBlock(mSaved);
  }
  RunningBlock(const RunningBlock&) = delete;
  RunningBlock& operator=(const RunningBlock&) = delete;

 private:
  CodeBlock* mSaved;
  std::unique_ptr<CodeBlock> mBlock;
};

}  // namespace corvex::test
