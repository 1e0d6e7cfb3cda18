#pragma once
// A fixture for game objects and game connections in one process: process
// lists of its own in place of the global ones, the network string table,
// the virtual clock and the move manager reset, and the objects a test owns
// deleted after it.
#include <vector>

#include "console/simTestUtil.h"
#include "platform/platform.h"
#include "sim/gameConnection.h"
#include "sim/netStringTable.h"
#include "sim/processList.h"

namespace corvex::test {

class GameWorldTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!gNetStringTable) NetStringTable::create();
    Platform::resetVirtualMilliseconds();
    MoveManager::reset();
    gServerProcessList = &serverList;
    gClientProcessList = &clientList;
  }
  void TearDown() override {
    deleteOwned();
    NetConnection::setConnectionToServer(nullptr);
    MoveManager::reset();
    SimTest::TearDown();
    gServerProcessList = savedServer;
    gClientProcessList = savedClient;
  }
  void deleteOwned() {
    for (SimObjectPtr<SimObject>& p : owned)
      if (p) p->deleteObject();
    owned.clear();
  }
  // A registered object that the fixture deletes after the test.
  template <typename T>
  T* own() {
    T* object = make<T>();
    owned.emplace_back(object);
    return object;
  }

  std::vector<SimObjectPtr<SimObject>> owned;
  ProcessList serverList{true};
  ProcessList clientList{false};
  ProcessList* savedServer = gServerProcessList;
  ProcessList* savedClient = gClientProcessList;
};

}  // namespace corvex::test
