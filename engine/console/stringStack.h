#pragma once
// The string stack: one growable byte buffer holding every text value the
// evaluator works on, the argument frames of calls, and the buffers engine
// functions return their results in.
#include <cstdint>
#include <vector>

#include "platform/types.h"

class StringStack {
 public:
  enum {
    MinArgLimit = 20,        // arguments a call passes beyond the name, at least
    ArgFrameGap = 512,       // a frame's arguments start this far above its saved start
    InitialSize = 10240,
    InitialReturnSize = 4096,
    GrowSlack = 2048,
  };
  // Address space set aside for the text area, and the room always kept
  // free above the top text for number texts and frame gaps.
  static constexpr U64 MaxReservedSize = 1ull << 30;
  U64 ReservedSize = 0;
  static constexpr U32 MaxTopMargin = 4096;

  char* mBuffer = nullptr;
  U32 mBufferSize = 0;
  // The argument vector getArgcArgv hands out, reused by the next read.
  const char** mArgV = nullptr;
  U32 mArgVCapacity = 0;
  // Vectors outgrown by a later registration, kept until exit: an engine
  // function may still hold one while a script it runs makes a call.
  std::vector<const char**> mRetiredArgV;
  // Arguments a call passes beyond its name: the largest maximum any
  // registered engine function or method declares (see raiseArgLimit), so
  // none of theirs is ever cut off.
  static inline U32 sArgLimit = MinArgLimit;
  static void raiseArgLimit(S32 maxArgsWithName) {
    if (maxArgsWithName > 1 && U32(maxArgsWithName - 1) > sArgLimit) sArgLimit = U32(maxArgsWithName - 1);
  }
  static U32 argLimit() { return sArgLimit; }
  // Frame offsets and saved starts grow on demand; the call-depth limit of
  // the evaluator keeps them bounded.
  U32* mFrameOffsets = nullptr;
  U32 mFrameCapacity = 0;
  U32* mStartOffsets = nullptr;
  U32 mStartCapacity = 0;
  U32 mNumFrames = 0;
  U32 mStart = 0;
  U32 mLen = 0;
  U32 mStartStackSize = 0;
  U32 mFunctionOffset = 0;
  U32 mArgBufferSize = 0;
  char* mArgBuffer = nullptr;  // the separate buffer for large results

  StringStack();
  ~StringStack();
  StringStack(const StringStack&) = delete;
  StringStack& operator=(const StringStack&) = delete;

  // Makes sure the buffer holds at least size bytes.
  void validateBufferSize(U32 size) {
    if (size > mBufferSize) grow(size);
  }
  void validateArgBufferSize(U32 size);

  // A number set as the top text is kept as the number and written out
  // only when the text is asked for (the same "%d" / "%g" text), so a
  // number passed on as a number is never formatted and read back.
  enum NumberKind : U8 { NoNumber = 0, IntNumber = 1, FloatNumber = 2 };
  struct Number {
    NumberKind kind = NoNumber;
    S32 i = 0;
    F64 f = 0;
  };
  void setIntValue(S32 i) {
    mPending.kind = IntNumber;
    mPending.i = i;
  }
  void setFloatValue(F64 v) {
    mPending.kind = FloatNumber;
    mPending.f = v;
  }
  void setNumber(const Number& n) { mPending = n; }
  // The top as TerminateRewindString leaves it when the number n was
  // advanced over with room to spare: n, not yet written out.
  void setNumberTop(const Number& n) {
    mPending = n;
    mBuffer[mStart] = 0;
    mLen = 0;
  }
  // True when advancing over the pending number would keep it unwritten
  // (advance's first case).
  bool canAdvanceNumber() const {
    return mPending.kind && U64(mStart) + kLazyArgRoom + MaxTopMargin <= ReservedSize;
  }
  // The top as a number when it is one not yet written out.
  const Number& pendingNumber() const { return mPending; }
  // The pending number, which is no longer the top.
  Number takePending() {
    const Number n = mPending;
    mPending.kind = NoNumber;
    return n;
  }
  // Whether numbers lie in this stack's argument frames (not a window
  // kept elsewhere).
  bool holdsArgNumbers(const Number* numbers) const {
    return uintptr_t(numbers) >= uintptr_t(mStartNumbers) &&
           uintptr_t(numbers) < uintptr_t(mStartNumbers + mStartCapacity);
  }
  // Right after a rewind: the number the top text was written from when it
  // was advanced over (kind NoNumber when it was a text or is not known).
  Number rewoundNumber() const {
    if (mStartStackSize < mStartCapacity && mStartOffsets[mStartStackSize] == mStart)
      return mStartNumbers[mStartStackSize];
    return Number();
  }
  // Null sets the empty text.
  void setStringValue(const char* s);
  void setStringValue(const char* s, U32 len);
  const char* getStringValue() {
    if (mPending.kind) writePending();
    return mBuffer + mStart;
  }
  U32 getLength() {
    if (mPending.kind) writePending();
    return mLen;
  }
  // The numbers of the innermost frame's arguments, parallel to the texts
  // getArgcArgv gives (kind NoNumber where the argument was a text).
  const Number* frameArgNumbers() const {
    return mNumFrames ? mStartNumbers + mFrameOffsets[mNumFrames - 1] + 1 : nullptr;
  }

  // Returns a size-byte area at the top position (or the separate buffer
  // when size is above the argument frame gap).
  char* getReturnBuffer(U32 size);
  char* getArgBuffer(U32 size);
  void clearFunctionOffset() { mFunctionOffset = 0; }

  void advance();
  void advanceChar(char c);
  void push() { advanceChar(0); }
  // A call's argument: as push, but a number's text is written only when
  // read (getArgcArgv, frameArgText, writeFrameArgs). Inline, as are the
  // frame's push and pop: every script call runs them.
  void pushArgument() {
    // An empty text in its room marks the number unwritten (a number's
    // text is never empty). Fields are read once into locals: the buffer's
    // byte stores could otherwise alias them.
    const U32 start = mStart;
    if (mPending.kind && U64(start) + kLazyArgRoom + MaxTopMargin <= ReservedSize) {
      const U32 n = mStartStackSize;
      if (__builtin_expect(n == mStartCapacity, 0)) growStarts();
      mStartNumbers[n] = mPending;
      mStartOffsets[n] = start;
      mStartStackSize = n + 1;
      dropPending();
      const U32 top = start + kLazyArgRoom + 1;
      validateBufferSize(top + 1);
      char* buffer = mBuffer;
      buffer[start] = 0;
      buffer[top - 1] = 0;
      buffer[top] = 0;
      mStart = top;
      mLen = 0;
      return;
    }
    advanceChar(0);
  }
  void rewind();
  void rewindTerminate();
  // Compares the two top texts without case; leaves the older position with
  // the empty text. 1 when equal.
  U32 compare();

  void pushFrame() {
    const U32 f = mNumFrames;
    if (__builtin_expect(f == mFrameCapacity, 0)) growFrames();
    // The text below the frame is its top again when the frame is popped
    // without a result: a number there stays unwritten while the arguments
    // are built above the gap, and is written out when there is no gap.
    U32 start = mStart;
    const bool gap = U64(start) + ArgFrameGap + MaxTopMargin <= ReservedSize;
    if (mPending.kind && !gap) writePending();
    mFrameNumbers[f] = mPending;
    dropPending();
    const U32 n = mStartStackSize;
    mFrameOffsets[f] = n;
    mNumFrames = f + 1;
    if (__builtin_expect(n == mStartCapacity, 0)) growStarts();
    mStartNumbers[n].kind = NoNumber;
    mStartOffsets[n] = start;
    mStartStackSize = n + 1;
    if (gap) start += ArgFrameGap;
    validateBufferSize(start + 1);
    mBuffer[start] = 0;
    mStart = start;
    mLen = 0;
  }
  // popFrame with a number not yet written out as the result: it stays the
  // top instead of the text below the frame.
  void popFrameKeepTop() {
    const U32 f = mNumFrames;
    if (!f) return;
    const U32 n = mFrameOffsets[f - 1];
    mNumFrames = f - 1;
    mStartStackSize = n;
    mStart = mStartOffsets[n];
    mLen = 0;
  }
  void popFrame() {
    if (!mNumFrames) return;
    popFrameKeepTop();
    mPending = mFrameNumbers[mNumFrames];
  }
  // argv[0] is name, then the texts pushed since the innermost frame began
  // (at most argLimit(); a call with more is told so on the console). With
  // pop the frame is popped afterwards.
  void getArgcArgv(StringTableEntry name, U32* argc, const char*** in_argv, bool popStackFrame = false);
  // As getArgcArgv, leaving the texts of arguments made from numbers
  // unwritten (empty) until frameArgText or writeFrameArgs makes them: a
  // script callee binds such arguments from their numbers.
  void getArgcArgvLazy(StringTableEntry name, U32* argc, const char*** in_argv);
  // getArgcArgvLazy in two steps, for a caller that may not need the
  // vector: the count (with the warning when over the limit), then the
  // vector for that count.
  U32 frameArgc(StringTableEntry name) {
    if (mPending.kind || !mNumFrames) return frameArgcSlow(name);
    U32 startStack = mFrameOffsets[mNumFrames - 1] + 1;
    U32 argCount = mStartStackSize > startStack ? mStartStackSize - startStack : 0;
    if (__builtin_expect(argCount > sArgLimit, 0)) return frameArgcSlow(name);
    return argCount + 1;
  }
  U32 frameArgcSlow(StringTableEntry name);
  // The innermost frame's argument numbers and frameArgc's count, where it
  // has nothing to write or warn of; else null.
  const Number* frameWindow(U32& argc) const {
    if (mPending.kind || !mNumFrames) return nullptr;
    U32 startStack = mFrameOffsets[mNumFrames - 1] + 1;
    U32 argCount = mStartStackSize > startStack ? mStartStackSize - startStack : 0;
    if (argCount > sArgLimit) return nullptr;
    argc = argCount + 1;
    return mStartNumbers + startStack;
  }
  const char** frameArgv(StringTableEntry name, U32 argc);
  // Argument i of the innermost frame as text, written now if it was not.
  const char* frameArgText(U32 i);
  void writeFrameArgs();

  U32 frameCount() const { return mNumFrames; }
  U32 startDepth() const { return mStartStackSize; }
  // Back to a depth recorded earlier (a run that stops early).
  void restoreDepth(U32 frames, U32 starts, U32 start);

 private:
  Number mPending;
  // Parallel to mStartOffsets: the number an argument text was made from.
  Number* mStartNumbers = nullptr;
  // Parallel to mFrameOffsets: a number top kept unwritten below the frame.
  Number* mFrameNumbers = nullptr;
  void writePending();
  void dropPending() { mPending.kind = NoNumber; }
  void grow(U32 size);
  // The part of a len-byte text that fits at the top.
  U32 clampLength(U32 len);
  void pushStart(U32 start, const Number* number = nullptr) {
    if (__builtin_expect(mStartStackSize == mStartCapacity, 0)) growStarts();
    if (number)
      mStartNumbers[mStartStackSize] = *number;
    else
      mStartNumbers[mStartStackSize].kind = NoNumber;
    mStartOffsets[mStartStackSize++] = start;
  }
  void growStarts();
  void growFrames();
  // Room kept for an argument's number text until it is written.
  static constexpr U32 kLazyArgRoom = 32;
  void writeArgText(U32 startIndex);
  // Start k holds a number whose text is not written yet.
  bool isUnwritten(U32 k) const { return mStartNumbers[k].kind && !mBuffer[mStartOffsets[k]]; }
  void growArgV(U32 capacity);
};

extern StringStack STR;

namespace Con {
// Space for a text result: up to 512 bytes at the top of the string stack,
// larger sizes in a separate buffer. The evaluator copies either into place.
char* getReturnBuffer(U32 bufferSize);
char* getReturnBuffer(const char* stringToCopy);
// Space for argument texts of a call made from engine code.
char* getArgBuffer(U32 bufferSize);
char* getIntArg(S32 arg);
char* getFloatArg(F64 arg);
}  // namespace Con
