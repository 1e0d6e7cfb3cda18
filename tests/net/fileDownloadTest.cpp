// The file names a peer may ask for or send: the one check both sides of a
// download apply before a file is read or written.
#include <gtest/gtest.h>

#include <string>

#include "sim/netConnection.h"

namespace fileDownloadTest {

TEST(FileDownloadNames, PeerFileNameCheck) {
  const std::string longPart = std::string(252, 'a') + ".png";  // 256 characters
  struct Case {
    std::string name;
    bool taken;
  } cases[] = {
      // Resource kinds, in folders, any letter case of the extension.
      {"data/images/kart.png", true},
      {"kart.PNG", true},
      {"a/b/c/d.jpg", true},
      {"x.jpeg", true},
      {"sounds/engine.wav", true},
      {"music/theme.ogg", true},
      {"fonts/Arial 14.uft", true},
      {"levels/one.chunk", true},
      {"data/.hidden.png", true},
      {std::string(251, 'a') + ".png", true},  // 255 characters
      // Leaving the folder or naming a full path.
      {"../x.png", false},
      {"data/../../x.png", false},
      {"data/..", false},
      {"./x.png", false},
      {"/etc/x.png", false},
      {"/x.png", false},
      // Empty parts, other separators, drive letters.
      {"", false},
      {"data//x.png", false},
      {"data/", false},
      {"data\\x.png", false},
      {"c:x.png", false},
      {"C:/x.png", false},
      // Scripts, compiled scripts, preferences and unknown kinds.
      {"main.cs", false},
      {"ui/menu.gui", false},
      {"a.dso", false},
      {"main.cs.dso", false},
      {"a.edso", false},
      {"prefs.cs", false},
      {"config.ini", false},
      {"x.png.cs", false},
      {"noextension", false},
      {"data.png/x", false},
      {"trailing.", false},
      // Longer than a request can carry.
      {longPart, false},
  };
  for (const Case& c : cases) EXPECT_EQ(NetConnection::isDownloadableName(c.name.c_str()), c.taken) << '"' << c.name << '"';
  EXPECT_FALSE(NetConnection::isDownloadableName(nullptr));
}

}  // namespace fileDownloadTest
