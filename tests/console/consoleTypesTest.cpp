// Console types: text to value and back, and the lines printed for bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/tVector.h"

namespace {

// The capture is a member, so each test starts with an empty list of lines. The types themselves
// are set up once for the whole suite.
class ConsoleTypes : public ::testing::Test {
 protected:
  corvex::test::ConsoleCapture console;
  static void SetUpTestSuite() {
    Con::init();
    ConsoleBaseType::initialize();
  }
};

// Storage big enough for any core type; list types get a real Vector.
struct Storage {
  // Zeroed, so a type that holds a pointer reads back as null when a case never sets it; "object
  // wrong count" relies on that to get an empty text.
  alignas(16) U8 raw[32] = {};
  Vector<S32> ints;
  Vector<F32> floats;
  Vector<bool> bools;
  // A list type needs a constructed Vector, which zero bytes are not, so the three list ids get
  // real ones and the other types share the raw bytes.
  void* slot(S32 type) {
    if (type == TypeS32Vector) return &ints;
    if (type == TypeF32Vector) return &floats;
    if (type == TypeBoolVector) return &bools;
    return raw;
  }
};

// The label is matched without regard to case, and an unknown label gives value 0, here "normal".
const EnumTable::Enums gLevelEnums[] = {{0, "normal"}, {1, "warning"}, {2, "error"}};
const EnumTable gLevelTable(gLevelEnums);

// The messages are compared in full, so changing the wording in the console types means changing
// it here too.
const char* kS32Msg = "(TypeS32) Cannot set multiple args to a single S32.";
const char* kListMsgS32 = "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"";
const char* kListMsgF32 = "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"";
const char* kListMsgBool = "Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"";
const char* kColorMsg = "Color must be set as { r, g, b [,a] }";

struct Case {
  const char* what;
  // The id is read through the pointer when the row runs, not when the table is built.
  const S32* type;
  const char* initial;  // set first (one text), or null
  std::vector<const char*> args;
  const char* expect;  // text read back
  const char* line;    // line printed at the normal level, or null
  const EnumTable* table = nullptr;
  // The bit mask for TypeFlag; the flag rows use 4, the other types leave it 0.
  U32 flag = 0;
};

// Rows cover good text, odd text and a wrong number of texts. Numbers keep their low bits: 300
// becomes 44 in a byte (300 - 256), and 99999999999 becomes 1215752191 (less 23 times 2^32). A
// wrong count usually leaves the old value, but a list given no text is emptied and a flag given
// none is set.
TEST_F(ConsoleTypes, ConversionTable) {
  const Case cases[] = {
      {"S8 wraps negative", &TypeS8, nullptr, {"-1"}, "255", nullptr},
      {"S8 keeps low byte", &TypeS8, nullptr, {"300"}, "44", nullptr},
      {"S8 wrong count", &TypeS8, "7", {"1", "2"}, "7", "(TypeU8) Cannot set multiple args to a single S32."},
      {"S32 decimal", &TypeS32, nullptr, {"-42"}, "-42", nullptr},
      {"S32 stops at junk", &TypeS32, nullptr, {"12abc"}, "12", nullptr},
      {"S32 not a number", &TypeS32, "5", {"abc"}, "0", nullptr},
      {"S32 wrong count", &TypeS32, "7", {"1", "2"}, "7", kS32Msg},
      {"S32 no text", &TypeS32, "7", {}, "7", kS32Msg},
      {"S32 keeps low 32 bits", &TypeS32, nullptr, {"99999999999"}, "1215752191", nullptr},
      {"S32 sign alone", &TypeS32, "5", {"-"}, "0", nullptr},
      {"F32", &TypeF32, nullptr, {"1.5"}, "1.5", nullptr},
      {"F32 overflow", &TypeF32, nullptr, {"1e999"}, "inf", nullptr},
      {"F32 wrong count", &TypeF32, "2", {"1", "2"}, "2", "(TypeF32) Cannot set multiple args to a single F32."},
      {"bool true any case", &TypeBool, nullptr, {"TRUE"}, "1", nullptr},
      {"bool non-zero number", &TypeBool, nullptr, {"0.5"}, "1", nullptr},
      {"bool word", &TypeBool, "1", {"abc"}, "0", nullptr},
      {"bool wrong count", &TypeBool, "1", {"0", "0"}, "1", "(TypeBool) Cannot set multiple args to a single bool."},
      {"string", &TypeString, nullptr, {"Hello World"}, "Hello World", nullptr},
      {"string wrong count", &TypeString, "a", {"b", "c"}, "a", "(TypeString) Cannot set multiple args to a single string."},
      {"case string", &TypeCaseString, nullptr, {"MiXeD"}, "MiXeD", nullptr},
      {"case string wrong count", &TypeCaseString, "a", {"b", "c"}, "a", "(TypeCaseString) Cannot set multiple args to a single string."},
      {"filename", &TypeFilename, nullptr, {"data/x.png"}, "data/x.png", nullptr},
      {"filename wrong count", &TypeFilename, "a", {"b", "c"}, "a", "(TypeFilename) Cannot set multiple args to a single filename."},
      {"int list text", &TypeS32Vector, nullptr, {"1 2 3"}, "1 2 3", nullptr},
      {"int list stops at junk", &TypeS32Vector, nullptr, {"1 x 3"}, "1", nullptr},
      {"int list trailing blank", &TypeS32Vector, nullptr, {"4 5 "}, "4 5", nullptr},
      {"int list texts", &TypeS32Vector, "9 9 9", {"4", "5"}, "4 5", nullptr},
      {"int list no text empties", &TypeS32Vector, "9 9", {}, "", kListMsgS32},
      {"float list", &TypeF32Vector, nullptr, {"0.5 2 -1.25"}, "0.5 2 -1.25", nullptr},
      {"float list no text", &TypeF32Vector, "1", {}, "", kListMsgF32},
      {"bool list text", &TypeBoolVector, nullptr, {"1 0 5"}, "1 0 1", nullptr},
      {"bool list texts", &TypeBoolVector, nullptr, {"true", "false", "2"}, "1 0 1", nullptr},
      {"bool list no text", &TypeBoolVector, "1", {}, "", kListMsgBool},
      {"ColorI rgb text", &TypeColorI, nullptr, {"10 20 30"}, "10 20 30 255", nullptr},
      {"ColorI low bits", &TypeColorI, nullptr, {"300 -1 0 7"}, "44 255 0 7", nullptr},
      {"ColorI empty text", &TypeColorI, "1 2 3 4", {""}, "0 0 0 255", nullptr},
      {"ColorI three texts", &TypeColorI, nullptr, {"1", "2", "3"}, "1 2 3 255", nullptr},
      {"ColorI four texts", &TypeColorI, nullptr, {"1", "2", "3", "4"}, "1 2 3 4", nullptr},
      {"ColorI two texts", &TypeColorI, "1 2 3 4", {"5", "6"}, "1 2 3 4", kColorMsg},
      {"ColorI five texts", &TypeColorI, "1 2 3 4", {"5", "6", "7", "8", "9"}, "1 2 3 4", kColorMsg},
      {"ColorF one number", &TypeColorF, nullptr, {"0.5"}, "0.5 0 0 1", nullptr},
      {"ColorF three texts", &TypeColorF, nullptr, {"0.25", "0.5", "1"}, "0.25 0.5 1 1", nullptr},
      {"ColorF two texts", &TypeColorF, "1 1 1 1", {"0", "0"}, "1 1 1 1", kColorMsg},
      {"enum label without case", &TypeEnum, nullptr, {"Warning"}, "warning", nullptr, &gLevelTable},
      {"enum unknown label is 0", &TypeEnum, "error", {"loud"}, "normal", nullptr, &gLevelTable},
      {"enum wrong count is silent", &TypeEnum, "error", {"normal", "x"}, "error", nullptr, &gLevelTable},
      {"enum without table is neutral", &TypeEnum, nullptr, {"warning"}, "", nullptr},
      {"flag set", &TypeFlag, nullptr, {"true"}, "true", nullptr, nullptr, 4},
      {"flag clear", &TypeFlag, "true", {"0"}, "false", nullptr, nullptr, 4},
      {"flag wrong count sets", &TypeFlag, "false", {}, "true", "flag must be true or false", nullptr, 4},
      {"object not found", &TypeSimObjectPtr, nullptr, {"NoSuchObject"}, "", nullptr},
      {"object wrong count", &TypeSimObjectPtr, nullptr, {"a", "b"}, "", "(TypeSimObjectPtr) Cannot set multiple args to a single S32."},
      {"object name wrong count", &TypeSimObjectName, nullptr, {"a", "b"}, "", "(TypeSimObjectName) Cannot set multiple args to a single S32."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Storage s;
    void* slot = s.slot(*c.type);
    // The starting value goes in through setData as well, so a row can tell "left alone" from
    // "reset".
    if (c.initial) {
      const char* argv[1] = {c.initial};
      Con::setData(*c.type, slot, 0, 1, argv, c.table, c.flag);
    }
    // Drops anything printed for the starting value; just the call under test and the read back
    // are judged.
    console.clear();
    // The cast is needed because data() of a const vector gives pointers to const, while setData
    // takes a plain const char**. A row without texts passes a count of 0.
    Con::setData(*c.type, slot, 0, S32(c.args.size()), const_cast<const char**>(c.args.data()), c.table,
                 c.flag);
    EXPECT_STREQ(Con::getData(*c.type, slot, 0, c.table, c.flag), c.expect);
    if (c.line) {
      ASSERT_EQ(console.entries().size(), 1u);
      EXPECT_EQ(console.entries()[0].text, c.line);
      // Wrong input is reported at the normal level, not as a warning or an error.
      EXPECT_EQ(console.entries()[0].level, 0);
    } else {
      // The text after << is evaluated only when the check fails, so entries()[0] is never read
      // from an empty list.
      EXPECT_TRUE(console.entries().empty()) << console.entries()[0].text;
    }
  }
}

// Looks at the stored values directly, because the text form hides some of them: a flag reads as
// true or false whatever the other bits hold.
TEST_F(ConsoleTypes, RawValuesBehindTheText) {
  S32 flags = 1;
  const char* on[1] = {"true"};
  Con::setData(TypeFlag, &flags, 0, 1, on, nullptr, 4);
  // 1 with bit 4 added is 5; clearing bit 1 below leaves 4. The other bits must survive both
  // calls.
  EXPECT_EQ(flags, 5);
  const char* off[1] = {"false"};
  Con::setData(TypeFlag, &flags, 0, 1, off, nullptr, 1);
  EXPECT_EQ(flags, 4);

  // A value with no entry in the table reads as empty text, unlike an unknown label, which is
  // stored as 0.
  S32 level = 7;
  EXPECT_STREQ(Con::getData(TypeEnum, &level, 0, &gLevelTable), "");

  ColorI colour(9, 9, 9, 9);
  const char* text[1] = {"1 2"};
  Con::setData(TypeColorI, &colour, 0, 1, text);
  // Missing numbers are filled in: blue becomes 0 and alpha becomes 255, so nothing of the old 9s
  // remains.
  EXPECT_EQ(colour, ColorI(1, 2, 0, 255));
  ColorF colourF;
  const char* three[3] = {"0.5", "0.25", "1"};
  Con::setData(TypeColorF, &colourF, 0, 3, three);
  EXPECT_EQ(colourF, ColorF(0.5f, 0.25f, 1.f, 1.f));

  // Elements of an array field are reached by index.
  S32 values[3] = {};
  const char* nine[1] = {"9"};
  // The call gets the start of the array and the index; the type works out the address of the
  // element.
  Con::setData(TypeS32, values, 2, 1, nine);
  EXPECT_EQ(values[2], 9);
  EXPECT_STREQ(Con::getData(TypeS32, values, 2), "9");
}

TEST_F(ConsoleTypes, ReadBackSurvivesLongLists) {
  Vector<S32> list;
  // Each number takes 11 characters, so with the blanks between them the text is 5999 characters
  // long, and a cut anywhere would lose elements.
  for (S32 i = 0; i < 500; ++i) list.push_back(-2000000000 + i);
  const char* text = Con::getData(TypeS32Vector, &list, 0);
  Vector<S32> copy;
  // The text from getData goes straight in as input, so it must stay valid while setData fills the
  // other list.
  Con::setData(TypeS32Vector, &copy, 0, 1, &text);
  ASSERT_EQ(copy.size(), 500u);
  EXPECT_EQ(copy[499], -2000000000 + 499);

  Vector<bool> bools;
  for (S32 i = 0; i < 2000; ++i) bools.push_back(i % 3 == 0);
  text = Con::getData(TypeBoolVector, &bools, 0);
  Vector<bool> boolCopy;
  Con::setData(TypeBoolVector, &boolCopy, 0, 1, &text);
  ASSERT_EQ(boolCopy.size(), 2000u);
  // 1998 is divisible by 3 and 1999 is not, so the last two elements differ and show that the end
  // of the list arrived in order.
  EXPECT_TRUE(boolCopy[1998]);
  EXPECT_FALSE(boolCopy[1999]);
}

// Tries an id far above the known ones and a negative one. Writing leaves the value at 3, and
// reading gives an empty text, not null; both calls print an error, whereas getType returns null
// for such an id.
TEST_F(ConsoleTypes, UnknownTypeIdsAreReportedAndNeutral) {
  S32 value = 3;
  const char* argv[1] = {"4"};
  Con::setData(100000, &value, 0, 1, argv);
  EXPECT_EQ(value, 3);
  EXPECT_STREQ(Con::getData(-5, &value, 0), "");
  ASSERT_EQ(console.entries().size(), 2u);
  EXPECT_EQ(console.entries()[0].level, 2);
  EXPECT_EQ(console.entries()[0].text, "Con::setData - unknown console type 100000");
  EXPECT_EQ(console.entries()[1].text, "Con::getData - unknown console type -5");
  EXPECT_EQ(ConsoleBaseType::getType(100000), nullptr);
}

TEST_F(ConsoleTypes, RegistryKnowsTypesByIdAndName) {
  ConsoleBaseType* b = ConsoleBaseType::getType(TypeBool);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->getTypeName(), "TypeBool");
  EXPECT_STREQ(b->getTypeClassName(), "bool");
  EXPECT_EQ(b->getTypeSize(), S32(sizeof(bool)));
  EXPECT_FALSE(b->isDatablock());
  // The lookup takes the same spelling that getTypeName returns, such as "TypeBool", not the class
  // name "bool".
  EXPECT_EQ(ConsoleBaseType::getTypeByName("TypeColorF"), ConsoleBaseType::getType(TypeColorF));
  // Ids are distinct and each maps back to its own type.
  for (ConsoleBaseType* t = ConsoleBaseType::getListHead(); t; t = t->getListNext())
    EXPECT_EQ(ConsoleBaseType::getType(t->getTypeID()), t) << t->getTypeName();
}

TEST_F(ConsoleTypes, ObjectReferencesAndFilenames) {
  // Restarts the object system, so objects left by earlier tests cannot answer to these names.
  Sim::shutdown();
  Sim::init();
  SimObject* named = new SimObject;
  ASSERT_TRUE(named->registerObjectNamed("Player"));
  SimObject* unnamed = new SimObject;
  ASSERT_TRUE(unnamed->registerObject());
  std::string unnamedId = std::to_string(unnamed->getId());

  SimObject* ptr = nullptr;
  const char* player[1] = {"Player"};
  const char* byId[1] = {unnamedId.c_str()};
  Con::setData(TypeSimObjectPtr, &ptr, 0, 1, player);
  EXPECT_STREQ(Con::getData(TypeSimObjectPtr, &ptr, 0), "Player");
  Con::setData(TypeSimObjectPtr, &ptr, 0, 1, byId);
  // An object without a name reads back as its id, so the text can find it again. The name type
  // has no such fallback and gives an empty text for the same pointer.
  EXPECT_EQ(Con::getData(TypeSimObjectPtr, &ptr, 0), unnamedId);
  EXPECT_STREQ(Con::getData(TypeSimObjectName, &ptr, 0), "");
  const char* missing[1] = {"Nobody"};
  Con::setData(TypeSimObjectName, &ptr, 0, 1, missing);
  // A failed lookup stores null; the pointer to the earlier object does not stay behind.
  EXPECT_EQ(ptr, nullptr);
  named->deleteObject();
  unnamed->deleteObject();
  Sim::shutdown();

  // File names expand against the running script; "~/" needs a mod folder
  // (the game folder for a script in it).
  const char* file = nullptr;
  const char* ok[1] = {"./a.png"};
  const char* bad[1] = {"~/x"};
  {
    // "./" stands for the folder of the running script, so with game/main.cs running, ./a.png
    // becomes game/a.png. The inner braces end this block before the next one starts.
    corvex::test::RunningBlock block("game/main.cs");
    Con::setData(TypeFilename, &file, 0, 1, ok);
    EXPECT_STREQ(file, "game/a.png");
  }
  // Outside the game folder ("main.cs" in it is its own mod folder).
  corvex::test::RunningBlock noMod("/main.cs");
  console.clear();
  Con::setData(TypeFilename, &file, 0, 1, bad);
  // A name that cannot be expanded leaves the field as it was.
  EXPECT_STREQ(file, "game/a.png");
  // The failure prints two lines; the type's own warning is the second.
  ASSERT_EQ(console.entries().size(), 2u);
  EXPECT_EQ(console.entries()[1].level, 1);
  EXPECT_EQ(console.entries()[1].text, "(TypeFilename) illegal filename detected: ~/x");

  char buffer[64];
  ConsoleBaseType* fn = ConsoleBaseType::getType(TypeFilename);
  EXPECT_STREQ(fn->prepData("b.png", buffer, sizeof(buffer)), "b.png");
  // When expansion fails, prepData hands back the text it was given.
  EXPECT_STREQ(fn->prepData("~/y", buffer, sizeof(buffer)), "~/y");
  // The plain string type does not expand paths, so "~/" has no special meaning to it.
  EXPECT_STREQ(ConsoleBaseType::getType(TypeString)->prepData("~/y", buffer, sizeof(buffer)), "~/y");
}
}  // namespace
