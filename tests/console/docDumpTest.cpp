// The documentation dump of a small registry made for the test, compared
// with a golden transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "consoleTestUtil.h"
#include "core/stringTable.h"
#include "stdlibTestUtil.h"
#include "testUtil.h"

// Gives the dump one field with a description, one without, a named group around both and a
// deprecated field. Its methods are not declared here; buildFixture adds them by class name.
class DocDumpThing : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  S32 mCount = 0;
  const char* mLabel = nullptr;
  static void initPersistFields() {
    // The parent's fields are registered first, so the group below holds only this class's own.
    Parent::initPersistFields();
    addGroup("Looks", "How it looks");
    addField("count", TypeS32, Offset(mCount, DocDumpThing), "How many there are.");
    addField("label", TypeString, Offset(mLabel, DocDumpThing));
    endGroup("Looks");
    addDeprecatedField("oldCount");
  }
  DECLARE_CONOBJECT(DocDumpThing);
};
IMPLEMENT_CONOBJECT(DocDumpThing);

// A class with fields but no methods of its own.
class DocDumpPlain : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  S32 mValue = 0;
  static void initPersistFields() {
    Parent::initPersistFields();
    addField("value", TypeS32, Offset(mValue, DocDumpPlain));
  }
  DECLARE_CONOBJECT(DocDumpPlain);
};
IMPLEMENT_CONOBJECT(DocDumpPlain);

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;

// The three callbacks differ in return type, and that type is what the dump prints: a command
// added with addFn is listed as "virtual int", one with voidFn as "virtual void". Their bodies do
// not matter, since the tests only list them.
S32 addFn(SimObject*, S32, const char**) { return 0; }
void voidFn(SimObject*, S32, const char**) {}
const char* textFn(SimObject*, S32, const char**) { return ""; }

// Registers usage texts of different shapes: an argument list first, a call written out in front,
// no list at all, a leading semicolon, and an empty text. Con::init comes first because the
// registrations need the console.
void buildFixture() {
  Con::init();
  // The limits count the function name and the object as well, so two arguments make 4. The global
  // docDumpAdd below has no object and uses 3 for the same two arguments.
  Con::addCommand("DocDumpThing", "add", addFn, "(a, b) Adds two numbers.", 4, 4);
  Con::addCommand("DocDumpThing", "describe", textFn, "obj.describe(verbose) Says what it is.", 2, 3);
  Con::addCommand("DocDumpThing", "reset", voidFn, "Puts it back; no arguments.", 2, 2);
  Con::addCommand("DocDumpThing", "hidden", voidFn, "; not for the manual", 2, 2);
  Con::addOverload("DocDumpThing", "add", "(a, b, c) Adds three numbers.");
  // No command called "missing" is added to the class here, so this overload text has no method to
  // go with.
  Con::addOverload("DocDumpThing", "missing", "(x)");

  // A script namespace below the class, documented with members.
  Con::linkNamespaces("DocDumpThing", "DocDumpScripted");
  Namespace* scripted = Namespace::find(StringTable->insert("DocDumpScripted"));
  // Mixes plain text with tags, continues the field description on an indented second line, and
  // ends without a newline. The "int speed;" line expected by the flags test comes from the field
  // tag.
  scripted->setUsage(
      "A thing made by scripts.\n@field int speed How fast it goes.\n  more about speed\n@see DocDumpThing\n"
      "Last line.");
  // A null pointer and a zero stand where a script function would have its code, so this entry can
  // be listed but must not be called.
  scripted->addFunction(StringTable->insert("onAdd"), nullptr, 0, "(%this) Called when added.");

  // Made only by script code: a stub.
  Con::linkNamespaces("DocDumpScripted", "DocDumpStub");
  Namespace::find(StringTable->insert("DocDumpStub"));

  Con::addCommand("docDumpQuit", voidFn, "", 1, 1);
  Con::addCommand("docDumpAdd", addFn, "(a, b) Adds two numbers.", 3, 3);
}

// Script usage texts are the namespace's own copies.
struct Fixture {
  Fixture() { buildFixture(); }
  // Each test builds the fixture again, so the script namespace's entries are cleared to let the
  // next one start afresh.
  ~Fixture() { Namespace::find(StringTable->insert("DocDumpScripted"))->clearEntries(); }
};

// The sections of the classes whose names begin with DocDump.
std::string fixtureSections(const std::vector<std::string>& lines) {
  std::string out, section;
  bool keep = false, open = false;
  for (const std::string& withLevel : lines) {
    // Captured lines start with a level digit and a space, as in "0 };", and the comparisons below
    // need the bare text.
    std::string line = withLevel.substr(2);
    // A section may start with its comment, before the class name is known. It is therefore
    // buffered until "};" and only then kept or dropped.
    if (!open && (line == "/*!" || line == "/// Stub class" || line.rfind("class  ", 0) == 0)) open = true;
    if (!open) continue;
    section += line + "\n";
    if (line.rfind("class  DocDump", 0) == 0) keep = true;
    if (line == "};") {
      if (keep) out += section + "\n";
      section.clear();
      keep = open = false;
    }
  }
  return out;
}

// With CORVEX_UPDATE_GOLDEN=1 the file is rewritten instead (review the diff).
void checkGolden(const char* name, const std::string& actual) {
  std::string path = std::string(CORVEX_TEST_FIXTURES) + "/stdlib/" + name;
  const char* update = getenv("CORVEX_UPDATE_GOLDEN");
  // A variable that is set but empty counts as not set. When rewriting, nothing is compared, so
  // the test cannot fail on a difference.
  if (update && *update) {
    corvex::test::writeFile(path, actual);
    return;
  }
  EXPECT_EQ(actual, corvex::test::readFile(path));
}

TEST(DocDump, ClassesMatchTheGoldenTranscript) {
  ConsoleCapture capture;
  Fixture fixture;
  // Drops whatever the set-up printed, so only the dump's own lines are searched.
  capture.clear();
  callGlobal({"dumpConsoleClasses"});
  checkGolden("docDumpClasses.txt", fixtureSections(capture.lines()));
}

TEST(DocDump, FlagsSelectScriptOrEngineNamespaces) {
  ConsoleCapture capture;
  Fixture fixture;
  capture.clear();
  // The first flag selects script namespaces and the second engine ones, so this call asks for the
  // engine only.
  callGlobal({"dumpConsoleClasses", "false", "true"});
  std::string engineOnly = fixtureSections(capture.lines());
  EXPECT_NE(engineOnly.find("class  DocDumpThing {"), std::string::npos);
  EXPECT_EQ(engineOnly.find("DocDumpPlain"), std::string::npos);     // fields, no methods of its own
  EXPECT_EQ(engineOnly.find("DocDumpScripted"), std::string::npos);  // script functions only
  EXPECT_EQ(engineOnly.find("Stub"), std::string::npos);

  capture.clear();
  callGlobal({"dumpConsoleClasses", "true", "false"});
  std::string scriptOnly = fixtureSections(capture.lines());
  EXPECT_EQ(scriptOnly.find("class  DocDumpThing {"), std::string::npos);
  EXPECT_NE(scriptOnly.find("   virtual Script onAdd(%this) {}"), std::string::npos);
  EXPECT_NE(scriptOnly.find("   int speed;"), std::string::npos);
}

TEST(DocDump, GlobalFunctions) {
  ConsoleCapture capture;
  Fixture fixture;
  capture.clear();
  callGlobal({"dumpConsoleFunctions"});
  auto lines = capture.lines();
  // Guards the access to the last two lines below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "0 namespace Global {");
  EXPECT_EQ(lines[lines.size() - 2], "0 };");
  EXPECT_EQ(lines.back(), "0 ");
  // Holds lines by reference, so after the reassignment further down it searches the new dump.
  // Iterators from the first dump are no longer valid by then.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), "0 " + line); };
  auto quit = at("   virtual void docDumpQuit() {}");
  ASSERT_NE(quit, lines.end());
  EXPECT_EQ((quit - 1)->find("/*!"), std::string::npos);  // an empty usage prints no comment
  auto add = at("   virtual int docDumpAdd(a, b) {}");
  ASSERT_NE(add, lines.end());
  // The list "(a, b)" appears in the signature only; the comment keeps the text after it.
  EXPECT_EQ(*(add - 1), "0    /*!  Adds two numbers. */");

  capture.clear();
  callGlobal({"dumpConsoleFunctions", "true", "false"});
  lines = capture.lines();
  EXPECT_EQ(at("   virtual void docDumpQuit() {}"), lines.end());
}

}  // namespace
