/*
 * Keeps editable text as UTF-16 units in mBuffer and derives the UTF-8 form in mBuffer8 only when
 * getPtr8 asks for it. Edits change the units and set mDirty8, which makes the next getPtr8
 * convert again. The closing 0 unit counts in the vector's size, so length is size minus one and
 * mBuffer may never be left empty. Text that points into the buffer's own storage is copied before
 * that storage changes.
 */
#include "core/stringBuffer.h"

#include <cstring>

#include "core/frameAllocator.h"
#include "core/unicode.h"

// Without this terminator length() would compute 0 - 1 and wrap.
StringBuffer::StringBuffer() { mBuffer.push_back(0); }

StringBuffer::StringBuffer(const UTF8* text) { set(text); }

StringBuffer::StringBuffer(const UTF16* text) { set(text); }

// Only the units are copied; mDirty8 starts true, so the copy builds its own UTF-8 form on demand.
StringBuffer::StringBuffer(const StringBuffer& other) : mBuffer(other.mBuffer) {}

StringBuffer& StringBuffer::operator=(const StringBuffer& other) {
  set(&other);
  return *this;
}

StringBuffer StringBuffer::fromBytes(const char* text) {
  StringBuffer b;
  const U32 n = U32(text ? strlen(text) : 0);
  b.mBuffer.setSize(n + 1);
  // The cast through S8 extends the sign: byte 0xE9 is -23 and becomes unit 0xFFE9.
  for (U32 i = 0; i < n; ++i) b.mBuffer[i] = UTF16(S16(S8(text[i])));
  b.mBuffer[n] = 0;
  return b;
}

// units must not point into mBuffer, since setSize may move or overwrite that storage before the
// copy.
void StringBuffer::setUnits(const UTF16* units, U32 count) {
  mBuffer.setSize(count + 1);
  if (count) memcpy(mBuffer.address(), units, size_t(count) * sizeof(UTF16));
  mBuffer[count] = 0;
  mDirty8 = true;
}

void StringBuffer::set(const UTF8* text) {
  const U32 len = U32(text ? strlen(text) : 0);
  if (!len) {
    setUnits(nullptr, 0);
    return;
  }
  // One unit per byte is enough room, because a UTF-8 sequence never yields more units than it has
  // bytes: four bytes give two units at most. Converting into scratch also keeps the source apart
  // from mBuffer.
  FrameTemp<UTF16> scratch(len + 1);
  const U32 n = convertUTF8toUTF16(text, scratch, len + 1);
  setUnits(scratch, n);
}

void StringBuffer::set(const UTF16* text) {
  const U32 len = strlenUTF16(text);
  if (text && text >= mBuffer.address() && text < mBuffer.address() + mBuffer.size()) {
    StringBuffer copy(text);  // a piece of our own text
    set(&copy);
    return;
  }
  setUnits(text, len);
}

void StringBuffer::set(const StringBuffer* other) {
  if (!other) {
    setUnits(nullptr, 0);
  } else if (other != this) {
    mBuffer = other->mBuffer;
    mDirty8 = true;
  }
}

void StringBuffer::append(const UTF8* text) { insert(length(), StringBuffer(text)); }

void StringBuffer::append(const UTF16* text) { append(text, strlenUTF16(text)); }

void StringBuffer::append(const StringBuffer& other) { insert(length(), other); }

void StringBuffer::append(const UTF16* units, U32 count) { insert(length(), units, count); }

void StringBuffer::insert(U32 index, const UTF8* text) { insert(index, StringBuffer(text)); }

void StringBuffer::insert(U32 index, const UTF16* text) { insert(index, text, strlenUTF16(text)); }

void StringBuffer::insert(U32 index, const StringBuffer& other) {
  if (&other == this) {
    StringBuffer copy(other);
    insert(index, copy.getPtr(), copy.length());
  } else {
    insert(index, other.getPtr(), other.length());
  }
}

void StringBuffer::insert(U32 index, const UTF16* units, U32 count) {
  if (!units || !count) return;
  if (units >= mBuffer.address() && units < mBuffer.address() + mBuffer.size()) {
    // The source lives in our storage, which the growth below may move.
    Vector<UTF16> copy;
    copy.setSize(count);
    memcpy(copy.address(), units, size_t(count) * sizeof(UTF16));
    insert(index, copy.address(), count);
    return;
  }
  const U32 len = length();
  // Clamping makes a too-large index an append and keeps the tail length below from wrapping.
  if (index > len) index = len;
  mBuffer.increment(count);
  // The address is taken after the growth, as an earlier one could be stale. Inserting 3 units at
  // index 2 of "abcd" moves c, d and the terminator from 2 to 5, then fills 2 to 4.
  UTF16* base = mBuffer.address();
  // Move the tail (terminator included) up, then copy the new units in.
  memmove(base + index + count, base + index, size_t(len + 1 - index) * sizeof(UTF16));
  memcpy(base + index, units, size_t(count) * sizeof(UTF16));
  mDirty8 = true;
}

void StringBuffer::cut(U32 start, U32 count) {
  const U32 len = length();
  if (start >= len || !count) return;
  // Comparing with len - start avoids the overflow that start + count could have. Cutting 2 units
  // at 1 from "abcdef" then moves four units, "def" and the terminator, down from 3 to 1.
  if (count > len - start) count = len - start;
  UTF16* base = mBuffer.address();
  memmove(base + start, base + start + count, size_t(len + 1 - start - count) * sizeof(UTF16));
  mBuffer.setSize(len + 1 - count);
  mBuffer.compact();
  mDirty8 = true;
}

StringBuffer StringBuffer::substring(U32 start, U32 count) const {
  StringBuffer result;
  const U32 len = length();
  if (start >= len || !count) return result;
  if (count > len - start) count = len - start;
  result.setUnits(getPtr() + start, count);
  return result;
}

// The range goes through a temporary buffer because createCopy8 passes on only a pointer, so the
// piece needs its own terminator.
UTF8* StringBuffer::createSubstring8(U32 start, U32 count) const { return substring(start, count).createCopy8(); }

UTF8* StringBuffer::createCopy8() const { return createUTF8String(getPtr()); }

UTF16 StringBuffer::getChar(U32 index) const { return index < length() ? mBuffer[index] : UTF16(0); }

// The returned pointer belongs to this object. Edits leave mBuffer8 alone, so it shows the old
// text until the next call here, which may move the storage.
const UTF8* StringBuffer::getPtr8() {
  if (mDirty8) {
    // A unit needs at most 3 bytes, and a surrogate pair takes 4 for two units. For "ab" the size
    // is 3, so cap is 10, and the result shrinks to 3 bytes.
    const U32 cap = 3 * mBuffer.size() + 1;
    mBuffer8.setSize(cap);
    const U32 n = convertUTF16toUTF8(getPtr(), mBuffer8.address(), cap);
    mBuffer8.setSize(n + 1);
    mBuffer8.compact();
    mDirty8 = false;
  }
  return mBuffer8.address();
}

void StringBuffer::getCopy8(UTF8* buffer, U32 size) const { convertUTF16toUTF8(getPtr(), buffer, size); }

void StringBuffer::getCopy(UTF16* buffer, U32 size) const {
  if (!buffer || !size) return;
  // The count includes the terminator when it fits. With size 4, "hello" copies "hell" and the
  // last unit is then zeroed, leaving "hel".
  const U32 n = mBuffer.size() < size ? mBuffer.size() : size;
  memcpy(buffer, getPtr(), size_t(n) * sizeof(UTF16));
  buffer[size - 1] = 0;
}
