#pragma once
// The master servers configured in "Pref::Master%d" (0 to 9), each "region
// number:address". The list is kept and built again only when one of the
// ten texts changed, so that a datagram asking for it never waits on a name
// lookup; the build prints its messages then.
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/types.h"

struct MasterServerEntry {
  NetAddress address;
  U32 region;
};

class MasterServerList {
 public:
  static constexpr U32 MaxMasters = 10;

  // The list for the current texts.
  const std::vector<MasterServerEntry>& get();
  // True when the IPv4 address (port not compared) is a master's.
  bool isMasterAddress(const NetAddress* address);
  // Builds the list from the texts again on the next use.
  void invalidate() { mBuilt = false; }

 private:
  void rebuild();

  std::vector<MasterServerEntry> mEntries;
  std::string mTexts[MaxMasters];
  bool mBuilt = false;
};

extern MasterServerList gMasterServerList;
