/*
 * Keeps the master servers parsed from the numbered preference variables. Each get compares the
 * variables with the texts last parsed and rebuilds only on a change, so edits take effect at the
 * next call and a bad entry is reported once per rebuild.
 */
#include "game/net/masterServerList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/platformNet.h"

MasterServerList gMasterServerList;

namespace {
const char* masterText(U32 i) {
  char name[32];
  snprintf(name, sizeof name, "$Pref::Master%u", i);
  return Con::getVariable(name);
}
}  // namespace

const std::vector<MasterServerEntry>& MasterServerList::get() {
  bool changed = !mBuilt;
  for (U32 i = 0; i < MaxMasters && !changed; ++i) changed = mTexts[i] != masterText(i);
  if (changed) rebuild();
  return mEntries;
}

void MasterServerList::rebuild() {
  mEntries.clear();
  for (U32 i = 0; i < MaxMasters; ++i) {
    const char* text = masterText(i);
    mTexts[i] = text;
    if (!*text) continue;
    // The leading decimal region number, 1 when there is none.
    char* end = nullptr;
    long region = strtol(text, &end, 10);
    if (end == text) region = 1;
    const char* colon = strchr(text, ':');
    MasterServerEntry entry{};
    if (region != 0 && colon && Net::stringToAddress(colon + 1, &entry.address, false)) {
      entry.region = U32(region);
      mEntries.push_back(entry);
    } else {
      Con::errorf("Bad master server address: %s", text);
    }
  }
  if (mEntries.empty()) Con::errorf("No master servers found");
  mBuilt = true;
}

bool MasterServerList::isMasterAddress(const NetAddress* address) {
  // The port is not compared, so a master may send from any port.
  for (const MasterServerEntry& e : get())
    if (e.address.type == address->type && memcmp(e.address.netNum, address->netNum, 4) == 0) return true;
  return false;
}
