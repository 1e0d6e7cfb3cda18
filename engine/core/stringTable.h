#pragma once
// Interned strings: one shared copy of each text for the whole run, so equal
// texts compare by pointer. Case-insensitive unless asked otherwise.
#include "platform/types.h"

class _StringTable {
 public:
  static void create();
  static void destroy();
  static StringTableEntry EmptyString;

  StringTableEntry insert(const char* text, bool caseSensitive = false);
  StringTableEntry insertn(const char* text, S32 len, bool caseSensitive = false);
  StringTableEntry lookup(const char* text, bool caseSensitive = false);
  StringTableEntry lookupn(const char* text, S32 len, bool caseSensitive = false);
  static U32 hashString(const char* text);
  static U32 hashStringn(const char* text, S32 len);

  U32 getBucketCount() const;
  U32 getItemCount() const;

 private:
  struct Impl;
  Impl* mImpl = nullptr;
  _StringTable();
  ~_StringTable();
};

// The process-wide table: null before StringTable::create and after destroy.
extern _StringTable* StringTable;

U32 hashBytes(const void* data, U32 len, U32 seed = 0);
