// Test entry: every test runs with its own HOME and XDG_DATA_HOME in a
// temporary folder and in batch mode, so nothing reaches the user's files or
// waits for a person.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "testUtil.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Every temporary folder lies under one root that is the game folder, so
  // files the tests write are inside what scripts may write.
  std::string root = corvex::test::makeTempDir("root");
  setenv("TMPDIR", root.c_str(), 1);
  std::string home = corvex::test::makeTempDir("home");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("CORVEX_BATCH", "1", 1);
  // Most of the engine expects the string table to exist, as after start-up.
  _StringTable::create();
  Platform::setMainDirectory(root.c_str());
  int rc = RUN_ALL_TESTS();
  _StringTable::destroy();
  corvex::test::removeTree(root);
  return rc;
}
