// Placeholder implementation; the core-utilities work replaces it.
#include "core/stringTable.h"

#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

_StringTable* StringTable = nullptr;
StringTableEntry _StringTable::EmptyString = "";

struct _StringTable::Impl {
  std::recursive_mutex lock;
  std::vector<char*> items;
};

_StringTable::_StringTable() : mImpl(new Impl) {}
_StringTable::~_StringTable() {
  for (char* s : mImpl->items) delete[] s;
  delete mImpl;
}

void _StringTable::create() {
  if (StringTable) return;
  StringTable = new _StringTable;
  EmptyString = StringTable->insert("");
}
void _StringTable::destroy() {
  delete StringTable;
  StringTable = nullptr;
}

StringTableEntry _StringTable::insert(const char* text, bool caseSensitive) {
  std::lock_guard<std::recursive_mutex> g(mImpl->lock);
  if (StringTableEntry e = lookup(text, caseSensitive)) return e;
  size_t n = strlen(text);
  char* copy = new char[n + 1];
  memcpy(copy, text, n + 1);
  mImpl->items.push_back(copy);
  return copy;
}
StringTableEntry _StringTable::insertn(const char* text, S32 len, bool caseSensitive) {
  return insert(std::string(text, strnlen(text, size_t(len))).c_str(), caseSensitive);
}
StringTableEntry _StringTable::lookup(const char* text, bool caseSensitive) {
  std::lock_guard<std::recursive_mutex> g(mImpl->lock);
  for (char* s : mImpl->items)
    if (caseSensitive ? strcmp(s, text) == 0 : strcasecmp(s, text) == 0) return s;
  return nullptr;
}
StringTableEntry _StringTable::lookupn(const char* text, S32 len, bool caseSensitive) {
  return lookup(std::string(text, strnlen(text, size_t(len))).c_str(), caseSensitive);
}
U32 _StringTable::hashString(const char* text) { return hashStringn(text, S32_MAX); }
U32 _StringTable::hashStringn(const char* text, S32 len) {
  U32 h = 0;
  for (S32 i = 0; i < len && text[i]; ++i) {
    U32 c = U8(text[i]);
    if (c >= 'A' && c <= 'Z') c += 32;
    h = (h << 1) ^ ((c * c) & 0xFF);
  }
  return h;
}
U32 _StringTable::getBucketCount() const { return 29; }
U32 _StringTable::getItemCount() const { return U32(mImpl->items.size()); }

U32 hashBytes(const void* data, U32 len, U32 seed) {
  U32 h = seed;
  const U8* p = static_cast<const U8*>(data);
  for (U32 i = 0; i < len; ++i) h = h * 31 + p[i];
  return h;
}
