#pragma once
// A temporary folder as the main and current folder, with a resource manager
// over it once mounted; the folders are restored and the tree removed when it
// goes.
#include <gtest/gtest.h>

#include <string>

#include "core/resManager.h"
#include "platform/platformFile.h"
#include "testUtil.h"

namespace corvex::test {

class GameFolder {
 public:
  explicit GameFolder(const char* tag)
      : mOldMain(Platform::getMainDirectory()), mOldCwd(Platform::getCurrentDirectory()), mRoot(makeTempDir(tag)) {
    Platform::setMainDirectory(mRoot.c_str());
    EXPECT_TRUE(Platform::setCurrentDirectory(mRoot.c_str()));
  }
  ~GameFolder() {
    if (mMounted) ResManager::destroy();
    Platform::setCurrentDirectory(mOldCwd.c_str());
    Platform::setMainDirectory(mOldMain.c_str());
    removeTree(mRoot);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Starts the resource manager over the folder, once its files are written.
  void mount() {
    ResManager::create();
    ResourceManager->addPath(mRoot.c_str());
    mMounted = true;
  }
  const std::string& root() const { return mRoot; }

 private:
  std::string mOldMain, mOldCwd, mRoot;
  bool mMounted = false;
};

}  // namespace corvex::test
