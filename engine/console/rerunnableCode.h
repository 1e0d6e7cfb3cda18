#pragma once
// Script text compiled once and run any number of times, for texts that run
// every frame: the compile (and any report of a text that does not compile)
// happens once per text, not once per run.
#include "platform/types.h"

class CodeBlock;

class RerunnableCode {
 public:
  RerunnableCode() = default;
  ~RerunnableCode() { release(); }
  RerunnableCode(const RerunnableCode&) = delete;
  RerunnableCode& operator=(const RerunnableCode&) = delete;

  // Compiles the text, dropping the code held before; false, with the
  // console's error lines, when it does not compile (nothing is held then).
  bool compile(const char* text);
  // Runs the held top-level code as the console's evaluate does; "" when
  // nothing is held. The code may drop or replace this holder's block while
  // it runs (the run keeps its own reference).
  const char* run();
  void release();
  bool isCompiled() const { return mBlock != nullptr; }

 private:
  CodeBlock* mBlock = nullptr;
};
