#pragma once
// Editable UTF-16 text with a UTF-8 form rebuilt on demand. Indexes and counts
// are in UTF-16 units. The units always end with one 0 unit.
#include "core/tVector.h"
#include "platform/types.h"

class StringBuffer {
 public:
  StringBuffer();
  explicit StringBuffer(const UTF8* text);
  explicit StringBuffer(const UTF16* text);
  StringBuffer(const StringBuffer& other);
  StringBuffer& operator=(const StringBuffer& other);

  // Each byte becomes one unit by signed widening (0x80-0xFF become
  // 0xFF80-0xFFFF); no UTF-8 decoding.
  static StringBuffer fromBytes(const char* text);

  void set(const UTF8* text);
  void set(const UTF16* text);
  void set(const StringBuffer* other);

  void append(const UTF8* text);
  void append(const UTF16* text);
  void append(const StringBuffer& other);
  void append(const UTF16* units, U32 count);

  // Inserts at index, or appends when index is not below the length.
  void insert(U32 index, const UTF8* text);
  void insert(U32 index, const UTF16* text);
  void insert(U32 index, const StringBuffer& other);
  void insert(U32 index, const UTF16* units, U32 count);

  // Removes count units from start; a range past the end is cut short.
  void cut(U32 start, U32 count);
  StringBuffer substring(U32 start, U32 count) const;
  // Heap UTF-8 copies; free with delete[].
  UTF8* createSubstring8(U32 start, U32 count) const;
  UTF8* createCopy8() const;

  // The unit at index, or 0 when index is not below the length.
  UTF16 getChar(U32 index) const;
  const UTF16* getPtr() const { return mBuffer.address(); }
  const UTF8* getPtr8();
  // UTF-8 into a caller buffer of size bytes (terminated).
  void getCopy8(UTF8* buffer, U32 size) const;
  // At most size units into a caller buffer; unit size - 1 is always 0.
  void getCopy(UTF16* buffer, U32 size) const;

  U32 length() const { return mBuffer.size() - 1; }

 private:
  void setUnits(const UTF16* units, U32 count);
  Vector<UTF16> mBuffer;
  Vector<UTF8> mBuffer8;
  bool mDirty8 = true;
};
