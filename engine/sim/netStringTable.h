#pragma once
// Strings shared between client and server by id (tagged strings).
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

class NetStringTable {
 public:
  // Library start-up and shutdown of the global table.
  static void create();
  static void destroy();

  // Case-sensitive: an existing text gets one more script reference, a new
  // one an id from 1 up.
  U32 addString(const char* text);
  // The text of an id; null when the id is unused.
  const char* lookupString(U32 id) const;
  U32 getScriptRefCount(U32 id) const;

 private:
  struct Entry {
    std::string text;
    U32 scriptRefCount = 0;
  };
  std::unordered_map<std::string, U32> mIds;
  std::vector<Entry> mEntries;  // index = id - 1
};

// Null outside create/destroy.
extern NetStringTable* gNetStringTable;
