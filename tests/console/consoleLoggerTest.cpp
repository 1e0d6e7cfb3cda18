/*
 * Checks the object that copies console lines into a file of its own while it is attached. The
 * tests create it from script-style arguments, which leaves it attached, print some lines, then
 * detach or delete it before reading the file. The fixture makes a temporary folder the main
 * folder, so the log files lie inside the game folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <gtest/gtest.h>

#include "console/consoleLogger.h"
#include "console/simSet.h"
#include "simTestUtil.h"
#include "testUtil.h"

namespace corvex::test {

class ConsoleLoggerTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mDir = makeTempDir("consolelogger");
    mMainDir.emplace(mDir);
  }
  void TearDown() override {
    SimTest::TearDown();
    removeTree(mDir);
  }
  // Made as a script would: new ConsoleLogger(name, file [, append]).
  ConsoleLogger* create(std::vector<const char*> args) {
    // An object that rejects its arguments was never registered, so plain delete is right for it.
    // After registration the tests use deleteObject instead.
    ConsoleLogger* logger = new ConsoleLogger;
    if (!logger->processArguments(S32(args.size()), args.data())) {
      delete logger;
      return nullptr;
    }
    EXPECT_TRUE(logger->registerObject());
    Sim::getRootGroup()->addObject(logger);
    return logger;
  }
  std::string file(const char* name) const { return mDir + "/" + name; }
  std::string mDir;
  // Optional because the folder it needs is not known until SetUp has made it.
  std::optional<corvex::test::MainDirScope> mMainDir;
};

// The default level takes all three kinds of line, while "error" takes errors alone. Detaching one
// logger leaves the other running, so the last error reaches errors.log and not all.log.
TEST_F(ConsoleLoggerTest, LevelsDecideWhichLinesEachLoggerGets) {
  std::string all = file("all.log"), errors = file("errors.log");
  ConsoleLogger* a = create({all.c_str()});
  ConsoleLogger* e = create({errors.c_str()});
  ASSERT_TRUE(a && e);
  e->setDataField(StringTable->insert("level"), nullptr, "error");
  EXPECT_STREQ(e->getDataField(StringTable->insert("level"), nullptr), "error");
  Con::printf("plain\ttabbed");
  Con::warnf("careful");
  Con::errorf("broken");
  a->detach();
  Con::errorf("after detach");
  e->deleteObject();  // detaches and closes
  EXPECT_EQ(readFile(all), "plain\ttabbed\r\ncareful\r\nbroken\r\n");
  EXPECT_EQ(readFile(errors), "broken\r\nafter detach\r\n");
}

// Leaving out the third argument acts like "false": the old line is gone.
TEST_F(ConsoleLoggerTest, AppendKeepsEarlierContentAndWriteEmptiesIt) {
  struct Case {
    const char* append;
    const char* expected;
  } cases[] = {{"true", "old\r\nnew\r\n"}, {"false", "new\r\n"}, {nullptr, "new\r\n"}};
  for (const Case& c : cases) {
    std::string path = file("a.log");
    writeFile(path, "old\r\n");
    std::vector<const char*> args = {path.c_str()};
    if (c.append) args.push_back(c.append);
    ConsoleLogger* logger = create(args);
    ASSERT_TRUE(logger);
    Con::printf("new");
    logger->deleteObject();
    EXPECT_EQ(readFile(path), c.expected) << (c.append ? c.append : "(none)");
  }
}

TEST_F(ConsoleLoggerTest, AttachAndDetachResults) {
  EXPECT_EQ(create({}), nullptr);  // a file name is required

  std::string path = file("b.log");
  ConsoleLogger* logger = create({path.c_str()});
  Con::printf("first");
  EXPECT_EQ(call(logger, "attach"), "0");  // already attached: the file is not reopened
  Con::printf("second");
  EXPECT_EQ(call(logger, "detach"), "1");
  EXPECT_EQ(call(logger, "detach"), "0");
  EXPECT_EQ(readFile(path), "first\r\nsecond\r\n");

  // Built without processArguments, so it has no file name and attach must fail with one message.
  ConsoleLogger* unnamed = new ConsoleLogger;
  EXPECT_FALSE(unnamed->attach());
  EXPECT_EQ(linesWith("ConsoleLogger failed to attach: no filename supplied.").size(), 1u);
  delete unnamed;

  // A file that cannot be opened loses the lines quietly.
  std::string bad = file("missing/c.log");
  // The folder "missing" does not exist, so the open fails; the object is still created and can be
  // deleted as usual.
  ConsoleLogger* lost = create({bad.c_str()});
  Con::printf("nowhere");
  lost->deleteObject();
  EXPECT_FALSE(Platform::isFile(bad.c_str()));
}

// A log is made owner-only (what was typed at the console may be in it), and
// a link at its name is never written through, even one swapped in after the
// folder check.
TEST_F(ConsoleLoggerTest, NewLogIsPrivateAndALinkIsNotFollowed) {
  std::string path = file("private.log");
  ConsoleLogger* logger = create({path.c_str()});
  ASSERT_TRUE(logger);
  Con::printf("secret");
  logger->deleteObject();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Covers both ways of opening: one would empty the target, the other would add to it. Link and
  // target both lie in the main folder, so the folder rule alone would not refuse this.
  for (const char* append : {"false", "true"}) {
    std::string victim = file("victim.txt"), link = file("linked.log");
    writeFile(victim, "keep\n");
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ConsoleLogger* linked = create({link.c_str(), append});
    Con::printf("through the link");
    // Creation may fail or succeed here; what counts is the untouched target and the printed
    // message.
    if (linked) linked->deleteObject();
    EXPECT_EQ(readFile(victim), "keep\n") << append;
    EXPECT_FALSE(linesWith("ConsoleLogger::attach - cannot open").empty()) << append;
  }
}

}  // namespace corvex::test
