// The file names a peer may ask for or send: the one check both sides of a
// download apply before a file is read or written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"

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

// What a server may send the client: sizes and chunks only for a request
// outstanding, within the announced size and 64 MiB.
class FileDownloadClient : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!gNetStringTable) NetStringTable::create();
  }
};

TEST_F(FileDownloadClient, ServerSizesAndChunks) {
  const U8 bytes[63] = {};
  struct Step {
    const char* what;
    bool request;  // a request for one file is outstanding first
    std::function<void(NetConnection*)> act;
    const char* error;
  } steps[] = {
      {"a size with no request", false, [](NetConnection* c) { c->handleGhostMessage(5, 10, 0); }, "Invalid file chunk from server."},
      {"a chunk with no request", false, [&](NetConnection* c) { c->storeChunk(bytes, 10); }, "Invalid file chunk from server."},
      {"an empty chunk with no request", false, [](NetConnection* c) { c->storeChunk(nullptr, 0); }, "Invalid file chunk from server."},
      {"4 GiB", true, [](NetConnection* c) { c->handleGhostMessage(5, 0xFFFFFFFFu, 0); }, "Invalid file chunk from server."},
      {"64 MiB and one byte", true, [](NetConnection* c) { c->handleGhostMessage(5, (64u << 20) + 1, 0); }, "Invalid file chunk from server."},
      {"64 MiB", true, [](NetConnection* c) { c->handleGhostMessage(5, 64u << 20, 0); }, ""},
      {"a chunk before the size", true, [&](NetConnection* c) { c->storeChunk(bytes, 10); }, "Invalid file chunk from server."},
      {"a chunk past the size", true,
       [&](NetConnection* c) {
         c->handleGhostMessage(5, 70, 0);
         c->storeChunk(bytes, 63);
         c->storeChunk(bytes, 8);
       },
       "Invalid file chunk from server."},
      {"a second size while receiving", true,
       [](NetConnection* c) {
         c->handleGhostMessage(5, 70, 0);
         c->handleGhostMessage(5, 70, 0);
       },
       "Invalid file chunk from server."},
      {"an empty chunk for the file asked", true, [](NetConnection* c) { c->storeChunk(nullptr, 0); }, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    NetConnection* c = make<NetConnection>();
    c->setIsConnectionToServer();
    c->setGhostTo(true);
    if (step.request) {
      c->addMissingFile("data/a.png");
      c->requestMissingFiles();
    }
    c->setLastError("%s", "");
    step.act(c);
    EXPECT_STREQ(NetConnection::getLastError(), step.error);
    c->deleteObject();
  }
}

// A server whose answer cannot be queued (sending off, or the queue full)
// is not left waiting for a chunk that never left: the next request is taken.
TEST_F(FileDownloadClient, RefusedAnswerLeavesTheServerFree) {
  NetConnection* c = make<NetConnection>();
  c->setGhostFrom(true);
  c->setSendingEvents(false);
  EXPECT_FALSE(c->beginFileUpload("data/none.png"));
  EXPECT_FALSE(c->isUploadBusy());
  c->setSendingEvents(true);
  EXPECT_FALSE(c->beginFileUpload("data/none.png"));
  EXPECT_TRUE(c->isUploadBusy());  // the empty chunk is on its way
  c->uploadChunkSettled();
  EXPECT_FALSE(c->isUploadBusy());
  c->deleteObject();
}

}  // namespace fileDownloadTest
