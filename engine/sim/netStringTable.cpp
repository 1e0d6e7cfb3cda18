#include "sim/netStringTable.h"

NetStringTable* gNetStringTable = nullptr;

void NetStringTable::create() {
  if (!gNetStringTable) gNetStringTable = new NetStringTable;
}

void NetStringTable::destroy() {
  delete gNetStringTable;
  gNetStringTable = nullptr;
}

U32 NetStringTable::addString(const char* text) {
  if (!text) text = "";
  auto it = mIds.find(text);
  if (it != mIds.end()) {
    ++mEntries[it->second - 1].scriptRefCount;
    return it->second;
  }
  mEntries.push_back(Entry{text, 1});
  U32 id = U32(mEntries.size());
  mIds.emplace(text, id);
  return id;
}

const char* NetStringTable::lookupString(U32 id) const {
  if (id == 0 || id > mEntries.size()) return nullptr;
  return mEntries[id - 1].text.c_str();
}

U32 NetStringTable::getScriptRefCount(U32 id) const {
  if (id == 0 || id > mEntries.size()) return 0;
  return mEntries[id - 1].scriptRefCount;
}
