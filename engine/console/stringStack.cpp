/*
 * Keeps the evaluator's texts end to end in one reserved buffer, where mStart marks the top text
 * and a stack of saved starts remembers the ones below. Advancing saves a start and moves the top
 * up; rewinding takes the start back and either joins the newer text to the older or drops it. A
 * number set as the top waits in mPending until its text is needed, so code that reads or reuses
 * the top first writes it out or drops it. Call frames index into the same saved starts.
 */
#include "console/stringStack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/numberText.h"
#include "platform/platformMemory.h"


StringStack STR;

namespace {
void* growArray(void* ptr, U32 bytes) {
  void* p = realloc(ptr, bytes);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

StringStack::StringStack() {
  // The text area is reserved once and committed by the kernel as it is
  // touched, so it never moves: argument pointers handed to engine code stay
  // valid whatever a nested evaluation does.
  // Systems that refuse a large reservation get a smaller one.
  void* area = nullptr;
  // Tries 1 GiB, then 256, 64, 16, 4 and 1 MiB, and gives up below that.
  for (U64 size = MaxReservedSize; !area && size >= (1u << 20); size /= 4) {
    area = Platform::memReserve(size);
    if (area) ReservedSize = size;
  }
  if (!area) throw std::bad_alloc();
  mBuffer = static_cast<char*>(area);
  mBufferSize = InitialSize;
  mBuffer[0] = 0;
  mArgBufferSize = InitialReturnSize;
  mArgBuffer = static_cast<char*>(growArray(nullptr, mArgBufferSize));
  mFrameCapacity = mStartCapacity = 1024;
  mFrameOffsets = static_cast<U32*>(growArray(nullptr, mFrameCapacity * sizeof(U32)));
  mFrameNumbers = static_cast<Number*>(growArray(nullptr, mFrameCapacity * sizeof(Number)));
  mStartOffsets = static_cast<U32*>(growArray(nullptr, mStartCapacity * sizeof(U32)));
  mStartNumbers = static_cast<Number*>(growArray(nullptr, mStartCapacity * sizeof(Number)));
  growArgV(MinArgLimit + 1);
}

StringStack::~StringStack() {
  Platform::memRelease(mBuffer, ReservedSize);
  free(mArgBuffer);
  free(mFrameOffsets);
  free(mStartOffsets);
  free(mStartNumbers);
  free(mFrameNumbers);
  free(mArgV);
  for (const char** old : mRetiredArgV) free(old);
}

void StringStack::growArgV(U32 capacity) {
  auto* grown = static_cast<const char**>(growArray(nullptr, capacity * sizeof(const char*)));
  for (U32 i = 0; i < capacity; i++) grown[i] = i < mArgVCapacity ? mArgV[i] : "";
  if (mArgV) mRetiredArgV.push_back(mArgV);
  mArgV = grown;
  mArgVCapacity = capacity;
}

// Nothing is allocated or moved here: only the usable bound within the reservation rises. A
// request for 11000 bytes sets it to 13048. The 64-bit sum cannot wrap, and the bound stops at
// ReservedSize, so callers check for room first.
void StringStack::grow(U32 size) {
  U64 want = U64(size) + GrowSlack;
  mBufferSize = want > ReservedSize ? U32(ReservedSize) : U32(want);
}

U32 StringStack::clampLength(U32 len) {
  U64 limit = ReservedSize - MaxTopMargin;
  if (U64(mStart) + len <= limit) return len;
  Con::errorf("String stack: a %u-byte text does not fit; it is cut short.", len);
  // With 1 GiB reserved the limit is 1073737728, so 1000 bytes at start 1073737000 are cut to 728.
  return mStart >= limit ? 0 : U32(limit - mStart);
}

void StringStack::validateArgBufferSize(U32 size) {
  if (size <= mArgBufferSize) return;
  mArgBufferSize = size + GrowSlack;
  mArgBuffer = static_cast<char*>(growArray(mArgBuffer, mArgBufferSize));
}

void StringStack::writePending() {
  validateBufferSize(mStart + 32);
  if (mPending.kind == IntNumber)
    mLen = Con::formatIntText(mBuffer + mStart, mPending.i);
  else
    mLen = Con::formatFloatText(mBuffer + mStart, 32, mPending.f);
  mPending.kind = NoNumber;
}

void StringStack::setStringValue(const char* s) {
  dropPending();
  if (!s) {
    mLen = 0;
    mBuffer[mStart] = 0;
    return;
  }
  setStringValue(s, U32(strlen(s)));
}

void StringStack::setStringValue(const char* s, U32 len) {
  // A number left pending would be written over the new text at the next read.
  dropPending();
  len = clampLength(len);
  // The text may already lie in the buffer (a result built at the top):
  // keep an offset across a possible growth.
  if (s >= mBuffer && s < mBuffer + mBufferSize) {
    size_t off = size_t(s - mBuffer);
    validateBufferSize(mStart + len + 2);
    memmove(mBuffer + mStart, mBuffer + off, len);
  } else {
    validateBufferSize(mStart + len + 2);
    memcpy(mBuffer + mStart, s, len);
  }
  mLen = len;
  mBuffer[mStart + len] = 0;
}

char* StringStack::getReturnBuffer(U32 size) {
  if (mPending.kind) writePending();
  // A popped frame puts the top back at its saved start, while its argument texts begin 512 bytes
  // higher where pushFrame left the gap. A result of up to 512 bytes therefore does not overwrite
  // arguments the callee is still reading; 513 bytes go to the separate buffer.
  if (size > ArgFrameGap || U64(mStart) + size + MaxTopMargin > ReservedSize) {
    validateArgBufferSize(size);
    return mArgBuffer;
  }
  validateBufferSize(mStart + size);
  return mBuffer + mStart;
}

char* StringStack::getArgBuffer(U32 size) {
  if (mPending.kind) writePending();
  if (U64(mStart) + mFunctionOffset + size + MaxTopMargin > ReservedSize) {
    // Out of room at the top: hand out the separate buffer instead.
    validateArgBufferSize(size);
    return mArgBuffer;
  }
  validateBufferSize(mStart + mFunctionOffset + size);
  char* ret = mBuffer + mStart + mFunctionOffset;
  // Successive requests lie side by side: two of 32 bytes start 0 and 32 bytes above the top,
  // until clearFunctionOffset starts over.
  mFunctionOffset += size;
  return ret;
}

// Both arrays share one index, so they grow together. Pointers from frameArgNumbers or frameWindow
// go stale when the block moves.
void StringStack::growStarts() {
  mStartCapacity *= 2;
  mStartOffsets = static_cast<U32*>(growArray(mStartOffsets, mStartCapacity * sizeof(U32)));
  mStartNumbers = static_cast<Number*>(growArray(mStartNumbers, mStartCapacity * sizeof(Number)));
}

void StringStack::growFrames() {
  mFrameCapacity *= 2;
  mFrameOffsets = static_cast<U32*>(growArray(mFrameOffsets, mFrameCapacity * sizeof(U32)));
  mFrameNumbers = static_cast<Number*>(growArray(mFrameNumbers, mFrameCapacity * sizeof(Number)));
}

void StringStack::advance() {
  // A number advanced over keeps its text unwritten in a room of its own
  // (empty, as a number's text never is): a field assignment takes the
  // number back after the rewind and never needs the text; a concatenation
  // writes it when it rewinds and moves the newer text down to join it.
  Number number = mPending;
  if (number.kind && U64(mStart) + kLazyArgRoom + MaxTopMargin <= ReservedSize) {
    // A number at 100 saves start 100 and puts the new top at 132.
    pushStart(mStart, &number);
    dropPending();
    validateBufferSize(mStart + kLazyArgRoom + 1);
    mBuffer[mStart] = 0;
    mStart += kLazyArgRoom;
    mBuffer[mStart] = 0;
    mLen = 0;
    return;
  }
  if (mPending.kind) writePending();
  if (U64(mStart) + mLen + MaxTopMargin > ReservedSize) {
    pushStart(mStart);
    mLen = 0;
  } else {
    pushStart(mStart, number.kind ? &number : nullptr);
  }
  // No zero stays between the texts: after "abc" at 100 the new top is 103, on the old terminator,
  // which lets rewind join both with one strlen.
  mStart += mLen;
  mLen = 0;
}

void StringStack::advanceChar(char c) {
  // An argument made from a number keeps it beside its text.
  Number number = mPending;
  if (mPending.kind) writePending();
  // With any other character the text at this start is longer than the number's, so the number no
  // longer stands for it.
  pushStart(mStart, number.kind && c == 0 ? &number : nullptr);
  if (U64(mStart) + mLen + MaxTopMargin > ReservedSize) mLen = 0;
  mStart += mLen;
  validateBufferSize(mStart + 2);
  mBuffer[mStart] = c;
  mBuffer[mStart + 1] = 0;
  mStart += 1;
  mLen = 0;
}

void StringStack::rewind() {
  if (mPending.kind) writePending();
  if (!mStartStackSize) return;  // unbalanced code: stay put
  U32 k = --mStartStackSize;
  U32 older = mStartOffsets[k];
  if (isUnwritten(k)) {
    // The number's text, then the newer text moved down to follow it.
    U32 newer = mStart, newerLen = U32(strlen(mBuffer + newer));
    writeArgText(k);
    U32 len = U32(strlen(mBuffer + older));
    // With 5 at 100 and "abc" at 132, "5" is written at 100 and "abc" moves to 101, giving "5abc"
    // with length 4. The extra byte moved is the closing zero.
    memmove(mBuffer + older + len, mBuffer + newer, newerLen + 1);
    mStart = older;
    mLen = len + newerLen;
    return;
  }
  mStart = older;
  mLen = U32(strlen(mBuffer + mStart));
}

void StringStack::rewindTerminate() {
  dropPending();
  // Cutting the newer text here makes the strlen in rewind stop at the end of the older one.
  mBuffer[mStart] = 0;
  if (mStartStackSize && isUnwritten(mStartStackSize - 1)) {
    // The number advanced over is the top again, still unwritten.
    U32 k = --mStartStackSize;
    mStart = mStartOffsets[k];
    mLen = 0;
    mPending = mStartNumbers[k];
    return;
  }
  rewind();
}

U32 StringStack::compare() {
  if (mPending.kind) writePending();
  if (!mStartStackSize) return 0;
  // An older number may still have an empty text in its room; left unwritten, 5 would not equal
  // "5".
  writeArgText(mStartStackSize - 1);
  U32 oldStart = mStart;
  mStart = mStartOffsets[--mStartStackSize];
  U32 ret = strcasecmp(mBuffer + mStart, mBuffer + oldStart) == 0;
  mLen = 0;
  mBuffer[mStart] = 0;
  return ret;
}

void StringStack::writeArgText(U32 k) {
  const Number& n = mStartNumbers[k];
  char* text = mBuffer + mStartOffsets[k];
  if (!n.kind || text[0]) return;
  if (n.kind == IntNumber)
    Con::formatIntText(text, n.i);
  else
    Con::formatFloatText(text, kLazyArgRoom, n.f);
}

void StringStack::writeFrameArgs() {
  if (!mNumFrames) return;
  // The entry at the frame's offset is the start of the text below the frame: with offset 7 the
  // arguments begin at index 8.
  U32 startStack = mFrameOffsets[mNumFrames - 1] + 1;
  for (U32 k = startStack; k < mStartStackSize; k++) writeArgText(k);
}

// Index 0 is the first argument, not the name. The caller makes sure that a frame is open and that
// i is below its argument count.
const char* StringStack::frameArgText(U32 i) {
  U32 k = mFrameOffsets[mNumFrames - 1] + 1 + i;
  writeArgText(k);
  return mBuffer + mStartOffsets[k];
}

U32 StringStack::frameArgcSlow(StringTableEntry name) {
  if (mPending.kind) writePending();
  if (!mNumFrames) return 1;
  U32 startStack = mFrameOffsets[mNumFrames - 1] + 1;
  U32 argCount = mStartStackSize > startStack ? mStartStackSize - startStack : 0;
  if (__builtin_expect(argCount > sArgLimit, 0)) {
    Con::warnf("%s: %u arguments given; only the first %u are passed.", name ? name : "", argCount, sArgLimit);
    argCount = sArgLimit;
  }
  return argCount + 1;
}

const char** StringStack::frameArgv(StringTableEntry name, U32 argc) {
  mArgV[0] = name ? name : "";
  if (mNumFrames) {
    U32 startStack = mFrameOffsets[mNumFrames - 1] + 1;
    if (__builtin_expect(argc > mArgVCapacity, 0)) growArgV(sArgLimit + 1);
    // These point at each argument's place in the buffer, so a text written later by writeArgText
    // shows through the same pointer.
    for (U32 i = 1; i < argc; i++) mArgV[i] = mBuffer + mStartOffsets[startStack + i - 1];
  }
  return mArgV;
}

void StringStack::getArgcArgvLazy(StringTableEntry name, U32* argc, const char*** in_argv) {
  *argc = frameArgc(name);
  *in_argv = frameArgv(name, *argc);
}

void StringStack::getArgcArgv(StringTableEntry name, U32* argc, const char*** in_argv, bool popStackFrame) {
  writeFrameArgs();
  getArgcArgvLazy(name, argc, in_argv);
  // Popping moves indexes only; the argument bytes stay readable until something is written over
  // them.
  if (popStackFrame) popFrame();
}

// Depths are only lowered, while mStart is set as given, so the three values have to come from the
// same moment. A pending number is dropped, not restored.
void StringStack::restoreDepth(U32 frames, U32 starts, U32 start) {
  dropPending();
  if (frames < mNumFrames) mNumFrames = frames;
  if (starts < mStartStackSize) mStartStackSize = starts;
  mStart = start;
  mLen = U32(strlen(mBuffer + mStart));
}

namespace Con {

char* getReturnBuffer(U32 bufferSize) { return STR.getReturnBuffer(bufferSize); }

char* getReturnBuffer(const char* stringToCopy) {
  if (!stringToCopy) stringToCopy = "";
  U32 len = U32(strlen(stringToCopy));
  // The text may live in the string stack itself.
  if (stringToCopy >= STR.mBuffer && stringToCopy < STR.mBuffer + STR.mBufferSize) {
    size_t off = size_t(stringToCopy - STR.mBuffer);
    char* ret = STR.getReturnBuffer(len + 1);
    memmove(ret, STR.mBuffer + off, len);
    ret[len] = 0;
    return ret;
  }
  char* ret = STR.getReturnBuffer(len + 1);
  memcpy(ret, stringToCopy, len + 1);
  return ret;
}

char* getArgBuffer(U32 bufferSize) { return STR.getArgBuffer(bufferSize); }

char* getIntArg(S32 arg) {
  char* ret = STR.getArgBuffer(32);
  formatIntText(ret, arg);
  return ret;
}

char* getFloatArg(F64 arg) {
  char* ret = STR.getArgBuffer(32);
  formatFloatText(ret, 32, arg);
  return ret;
}

}  // namespace Con
