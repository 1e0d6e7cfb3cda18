// Exporting variables as a preferences script.
#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "console/consoleTestUtil.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/dictionary.h"
#include "core/stringTable.h"
#include "testUtil.h"

namespace {

// Its address is handed to Con::addVariable, so it needs to live longer than any single test body.
S32 gBound = 7;

class Export : public ::testing::Test {
 protected:
  corvex::test::ConsoleCapture console;
  // Runs once, before the first SetUp, because SetUp already registers a variable of type TypeS32.
  static void SetUpTestSuite() {
    Con::init();
    ConsoleBaseType::initialize();
  }
  void SetUp() override {
    dir = corvex::test::makeTempDir("export");
    mainDir.emplace(dir);
    Dictionary& g = gEvalState.globalVars;
    Con::setVariable("$exportTest::fullScreen", "1");
    // Stored as numbers and not as text, since the export writes the two differently: 42 and 0.5
    // appear without quotes.
    g.add(StringTable->insert("$exportTest::Count"), nullptr)->setIntValue(42);
    g.add(StringTable->insert("$exportTest::gamma"), nullptr)->setFloatValue(0.5f);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the "e" of "end" is one.
    Con::setVariable("$exportTest::name", "Tab\there \"quoted\" back\\slash\nline\x01" "end\x10");
    Con::setVariable("$exportTest::apostrophe", "it's");
    Con::addVariable("$exportTest::bound", TypeS32, &gBound);
    // No script can spell this name, so the file leaves it out.
    Con::setVariable("$exportTest::bad name", "x");
    // Drops whatever the setup printed, so the tests can count exactly the messages of their own
    // export.
    console.clear();
  }
  void TearDown() override {
    // The globals outlive the fixture, so they are removed by pattern; otherwise they would show
    // up in later tests.
    gEvalState.globalVars.deleteVariables("$exportTest::*");
    corvex::test::removeTree(dir);
  }
  static std::string golden() {
    return corvex::test::readFile(std::string(CORVEX_TEST_FIXTURES) + "/console/exportPrefs.cs");
  }
  // Puts the function name in front as argument 0, the form executeGlobal takes. The vector holds
  // bare pointers, so the strings passed in must live until the call returns.
  static void exportVia(std::vector<const char*> args) {
    args.insert(args.begin(), "export");
    Con::executeGlobal(S32(args.size()), args.data());
  }
  std::string dir;
  std::optional<corvex::test::MainDirScope> mainDir;
};

TEST_F(Export, WritesSortedEscapedLinesAndAppends) {
  std::string file = dir + "/prefs.cs";
  exportVia({"$exportTest::*", file.c_str()});
  // Without this check an empty fixture would match an export that wrote nothing.
  ASSERT_FALSE(golden().empty());
  EXPECT_EQ(corvex::test::readFile(file), golden());
  // The unusable name costs one warning and its own line, while the other variables are still
  // written.
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].level, 1);
  EXPECT_EQ(console.entries()[0].text, "export - skipped '$exportTest::bad name': not a script variable name");

  exportVia({"$exportTest::*", file.c_str(), "1"});
  EXPECT_EQ(corvex::test::readFile(file), golden() + golden());
  // Without the append argument the file starts again.
  exportVia({"$EXPORTTEST::*", file.c_str()});
  // The pattern is in capitals this time and still selects the same variables, so matching ignores
  // case.
  EXPECT_EQ(corvex::test::readFile(file), golden());
}

TEST_F(Export, QuotedValuesReadBackUnchanged) {
  std::string file = dir + "/prefs.cs";
  exportVia({"$exportTest::name", file.c_str()});
  std::string text = corvex::test::readFile(file);
  // The value itself contains escaped quotes, so the closing one is searched from the end.
  size_t open = text.find('"'), close = text.rfind('"');
  ASSERT_LT(open, close);
  std::string quoted = text.substr(open + 1, close - open - 1);
  ASSERT_TRUE(collapseEscape(quoted.data()));
  // collapseEscape shortens the text in place, but the std::string keeps its old size. Comparing
  // through c_str() stops at the new end.
  EXPECT_STREQ(quoted.c_str(), Con::getVariable("$exportTest::name"));
}

TEST_F(Export, FilesAndFolders) {
  struct stat st;
  // No match: no file at all.
  std::string none = dir + "/none.cs";
  exportVia({"$noSuchPrefix::*", none.c_str()});
  EXPECT_NE(stat(none.c_str(), &st), 0);

  // Missing folders are made.
  std::string nested = dir + "/a/b/prefs.cs";
  exportVia({"$exportTest::Count", nested.c_str()});
  // Pins the line format as well: a number without quotes, and CR LF at the end.
  EXPECT_EQ(corvex::test::readFile(nested), "$exportTest::Count = 42;\r\n");

  // A folder that is a file cannot hold the export.
  corvex::test::writeFile(dir + "/plain", "x");
  std::string blocked = dir + "/plain/prefs.cs";
  console.clear();
  exportVia({"$exportTest::Count", blocked.c_str()});
  // Refused either by the write rule or by the open: one error, nothing written.
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].level, 2);
  EXPECT_NE(console.entries()[0].text.find(blocked), std::string::npos) << console.entries()[0].text;
  EXPECT_EQ(corvex::test::readFile(dir + "/plain"), "x");
}

TEST_F(Export, WithoutFileNamePrintsLines) {
  exportVia({"$exportTest::g*"});
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].level, 0);
  // "g*" leaves gamma as the one match. On the console the line has no line ending of its own.
  EXPECT_EQ(console.entries()[0].text, "$exportTest::gamma = 0.5;");
}
}  // namespace
