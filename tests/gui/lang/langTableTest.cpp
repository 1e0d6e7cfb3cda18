// Language files and tables over a small game folder made for each test:
// the file format, damaged files, activation and fallback, module lookup
// and the script methods.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/simSet.h"
#include "core/memStream.h"
#include "gui/core/lang.h"
#include "platform/platformFile.h"
#include "console/gameFolderTestUtil.h"
#include "console/simTestUtil.h"
#include "testUtil.h"

namespace corvex::test {
namespace {

using Strings = std::vector<std::string>;

// A language file's bytes: each string as its length byte and its bytes.
std::string langBytes(const Strings& strings) {
  // The format has no count and no terminator, only lengths. One byte holds the length, so strings
  // passed here must stay within 255 bytes; 300 would wrap to 44 and spoil the records after it.
  std::string out;
  for (const std::string& s : strings) out += char(s.size()) + s;
  return out;
}

Strings stringsOf(const LangFile& f) {
  Strings out;
  // Strings are taken as C strings, so one with a zero byte inside is compared only up to that
  // byte.
  for (U32 i = 0; i < f.getNumStrings(); ++i) out.push_back(f.getString(S32(i)));
  return out;
}

// The three filled files get shorter from English to German to French: id 2 exists only in English
// and id 1 is missing in French. Which language answered a lookup can therefore be told from the
// text alone.
class LangTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mFolder.emplace("lang");
    mRoot = mFolder->root();
    Platform::createPath((mRoot + "/game/lang/").c_str());
    writeFile(mRoot + "/game/lang/en.lng", langBytes({"Hello", "Goodbye", "Only in English"}));
    writeFile(mRoot + "/game/lang/de.lng", langBytes({"Hallo", "Auf Wiedersehen"}));
    writeFile(mRoot + "/game/lang/fr.lng", langBytes({"Bonjour"}));
    writeFile(mRoot + "/game/lang/empty.lng", "");
    mFolder->mount();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the folder goes before the sim that was started ahead
    // of it.
    mFolder.reset();
    SimTest::TearDown();
  }
  LangTable* table() {
    LangTable* t = make<LangTable>();
    Sim::getRootGroup()->addObject(t);
    return t;
  }
  bool loaded(LangTable* t, S32 index) { return t->getLangFile(index)->isLoaded(); }
  std::string str(LangTable* t, S32 id) {
    const char* s = t->getString(id);
    // A std::string must not be built from a null pointer, and the marker also keeps a missing id
    // apart from an empty string.
    return s ? s : "(null)";
  }

  // Optional so that the folder can be created after the sim has started and dropped before it
  // stops, rather than living as long as the fixture.
  std::optional<GameFolder> mFolder;
  std::string mRoot;
};

TEST_F(LangTest, FileFormatRoundTripAndLongStringsCut) {
  LangFile f;
  EXPECT_EQ(f.addString("Hi"), 0);
  EXPECT_EQ(f.addString(""), 1);
  f.setString(3, std::string(300, 'x').c_str());  // grows with an empty id 2
  EXPECT_EQ(stringsOf(f), (Strings{"Hi", "", "", std::string(300, 'x')}));
  EXPECT_EQ(f.getString(-1), nullptr);
  EXPECT_EQ(f.getString(4), nullptr);

  U8 buffer[1024];
  MemStream out(sizeof(buffer), buffer);
  ASSERT_TRUE(f.write(out));
  const std::string bytes(reinterpret_cast<char*>(buffer), out.getPosition());
  // The explicit length 6 is needed because the literal contains zero bytes. The bytes are 2, H,
  // i, then two zero lengths for ids 1 and 2, then 255 as the length of the string that was cut
  // from 300.
  EXPECT_EQ(bytes, std::string("\x02Hi\x00\x00\xFF", 6) + std::string(255, 'x'));

  ASSERT_TRUE(f.save("game/lang/out.lng"));
  EXPECT_EQ(readFile(mRoot + "/game/lang/out.lng"), bytes);
  LangFile back;
  ASSERT_TRUE(back.load("game/lang/out.lng"));
  // Only the written form is cut: f itself still held all 300 characters above.
  EXPECT_EQ(stringsOf(back), (Strings{"Hi", "", "", std::string(255, 'x')}));

  LangFile none;
  // The buffer has room left, 261 of 1024 bytes being used, so the refusal comes from having no
  // strings. Reading an empty file is not an error, as the next test shows.
  EXPECT_FALSE(none.write(out));
  EXPECT_FALSE(none.save("game/lang/none.lng"));
  EXPECT_FALSE(none.load("game/lang/missing.lng"));
  EXPECT_FALSE(f.save("../outside.lng"));  // outside the game and user folders
}

TEST_F(LangTest, DamagedFilesKeepTheirCompleteRecords) {
  struct Case {
    std::string bytes;
    Strings strings;
    bool error;
  };
  // The literals are split after \x03 and \x05 because a hex escape takes in every hex digit that
  // follows, and a, b and c are hex digits. Cases with zero bytes pass their length explicitly for
  // the same reason as above.
  const Case cases[] = {
      {"", {}, false},
      {std::string("\0\0", 2), {"", ""}, false},
      {"\x03" "ab", {}, true},                       // the only record cut short
      {"\x02hi\x05" "abc", {"hi"}, true},            // the last record cut short
      {"\x02hi\xFF", {"hi"}, true},                  // a length with no bytes at all
      {std::string("\x03" "a\0b", 4), {"a"}, false},  // bytes kept as they are
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the count of error lines below belongs to this case alone.
    capture.clear();
    MemStream in(U32(c.bytes.size()), const_cast<char*>(c.bytes.data()), true, false);
    LangFile f;
    // Must be gone afterwards: read replaces the strings, it does not append to them.
    f.addString("stale");
    // A record cut short does not make read fail. The damage shows only in the console line, and
    // the strings before it are kept.
    EXPECT_TRUE(f.read(in));
    EXPECT_EQ(stringsOf(f), c.strings) << testing::PrintToString(c.bytes);
    EXPECT_EQ(linesWith("LangFile::read - record").size(), c.error ? 1u : 0u) << testing::PrintToString(c.bytes);
  }
}

TEST_F(LangTest, CurrentLanguageFallsBackToTheDefault) {
  LangTable* t = table();
  EXPECT_EQ(t->addLanguage("game/lang/en.lng", "English"), 0);
  EXPECT_EQ(t->addLanguage("game/lang/de.lng", "German"), 1);
  EXPECT_EQ(t->getDefaultLanguage(), 0);
  EXPECT_EQ(t->getCurrentLanguage(), 0);
  EXPECT_FALSE(loaded(t, 1)) << "read only when it becomes default or current";
  // The first language added becomes both default and current, yet it is announced once.
  EXPECT_EQ(capture.lines(), Strings{"0 Language English [game/lang/en.lng] activated."});

  capture.clear();
  t->setCurrentLanguage(1);
  EXPECT_EQ(capture.lines(), Strings{"0 Language German [game/lang/de.lng] activated."});
  EXPECT_EQ(str(t, 0), "Hallo");
  EXPECT_EQ(str(t, 2), "Only in English");  // missing in German
  EXPECT_EQ(str(t, 3), "(null)");
  EXPECT_EQ(str(t, -1), "(null)");
  // The length follows the same lookup as the text: "Auf Wiedersehen" has 15 characters, and an id
  // found nowhere counts as 0.
  EXPECT_EQ(t->getStringLength(1), 15u);
  EXPECT_EQ(t->getStringLength(9), 0u);

  capture.clear();
  t->setCurrentLanguage(0);
  // The new language is activated before the old one is released. German is unloaded because it is
  // now neither current nor default, while English stayed loaded throughout as the default.
  EXPECT_EQ(capture.lines(), (Strings{"0 Language English [game/lang/en.lng] activated.",
                                      "0 Language German [game/lang/de.lng] deactivated."}));
  EXPECT_FALSE(loaded(t, 1));
  EXPECT_EQ(str(t, 0), "Hello");
  EXPECT_EQ(str(t, 5), "(null)");  // current is the default: nothing to fall back on

  capture.clear();
  t->setCurrentLanguage(0);  // again: announced, strings kept
  EXPECT_EQ(capture.lines(), Strings{"0 Language English [game/lang/en.lng] activated."});
  EXPECT_TRUE(loaded(t, 0));
}

// A language keeps its strings as long as it is default or current. Written as default/current,
// the steps below go 0/0, 1/0, 1/2, 1/2 again and 0/2, and each one checks which files are loaded.
TEST_F(LangTest, DefaultLanguageSwitches) {
  LangTable* t = table();
  t->addLanguage("game/lang/en.lng", "English");
  t->addLanguage("game/lang/de.lng", "German");
  t->addLanguage("game/lang/fr.lng", "French");

  t->setDefaultLanguage(1);  // the old default is current: it stays loaded
  EXPECT_EQ(t->getDefaultLanguage(), 1);
  EXPECT_TRUE(loaded(t, 0));
  EXPECT_TRUE(loaded(t, 1));
  // The current language is asked first, so English answers although German is now the default.
  EXPECT_EQ(str(t, 1), "Goodbye");

  t->setCurrentLanguage(2);  // English was neither default nor new: unloaded
  EXPECT_FALSE(loaded(t, 0));
  EXPECT_EQ(str(t, 0), "Bonjour");
  EXPECT_EQ(str(t, 1), "Auf Wiedersehen");

  t->setDefaultLanguage(1);  // the same default again keeps its strings
  EXPECT_TRUE(loaded(t, 1));
  EXPECT_EQ(str(t, 1), "Auf Wiedersehen");

  t->setDefaultLanguage(0);  // German was default, not current: unloaded
  EXPECT_FALSE(loaded(t, 1));
  EXPECT_TRUE(loaded(t, 0));
  // French has only id 0, so this text comes from English, which setDefaultLanguage had to load
  // again.
  EXPECT_EQ(str(t, 2), "Only in English");

  // With three languages 3 is the first index past the end. Bad indices change neither setting.
  for (S32 bad : {-1, 3, 1000}) {
    t->setDefaultLanguage(bad);
    t->setCurrentLanguage(bad);
  }
  EXPECT_EQ(t->getDefaultLanguage(), 0);
  EXPECT_EQ(t->getCurrentLanguage(), 2);
}

TEST_F(LangTest, LanguagesThatCannotLoad) {
  LangTable* t = table();
  capture.clear();
  EXPECT_EQ(t->addLanguage("game/lang/missing.lng", "Nothing"), -1);
  EXPECT_EQ(t->getNumLang(), 0);
  EXPECT_EQ(linesWith("LangTable::addLanguage - no language file game/lang/missing.lng").size(), 1u);

  // A file gone between adding and activating: never default nor current.
  writeFile(mRoot + "/game/lang/gone.lng", langBytes({"x"}));
  // Added first so that it takes both roles. The second file is then only checked for existence,
  // and its loss is noticed when it is activated.
  ASSERT_EQ(t->addLanguage("game/lang/en.lng"), 0);
  ASSERT_EQ(t->addLanguage("game/lang/gone.lng", "Gone"), 1);
  ASSERT_EQ(Platform::deleteFile((mRoot + "/game/lang/gone.lng").c_str()), true);
  t->setCurrentLanguage(1);
  t->setDefaultLanguage(1);
  EXPECT_EQ(t->getCurrentLanguage(), 0);
  EXPECT_EQ(t->getDefaultLanguage(), 0);
  // A null name means either an unnamed language or an index out of range; the index has to be
  // checked to tell them apart.
  EXPECT_EQ(t->getLangName(0), nullptr);
  EXPECT_STREQ(t->getLangName(1), "Gone");
  EXPECT_EQ(t->getLangName(2), nullptr);
}

TEST_F(LangTest, EmptyFileActivatesAndIsReadAgainEachTime) {
  LangTable* t = table();
  ASSERT_EQ(t->addLanguage("game/lang/empty.lng", "Empty"), 0);
  EXPECT_EQ(t->getDefaultLanguage(), 0);
  EXPECT_EQ(t->getCurrentLanguage(), 0);
  EXPECT_EQ(str(t, 0), "(null)");
  writeFile(mRoot + "/game/lang/empty.lng", langBytes({"late"}));
  // A file that gave no strings does not count as loaded, so choosing it again reads it again. A
  // language that has strings keeps them in the same situation.
  t->setCurrentLanguage(0);
  EXPECT_EQ(str(t, 0), "late");

  // Built in memory: never unloaded.
  LangFile* mem = new LangFile("Memory");
  mem->addString("kept");
  ASSERT_EQ(t->addLanguage(mem), 1);
  t->setCurrentLanguage(1);
  // There is no file to read the strings back from, so deactivate must leave them in place.
  mem->deactivate();
  EXPECT_EQ(str(t, 0), "kept");
}

TEST_F(LangTest, ModuleNamesFindTheirTable) {
  const std::string longName(300, 'm');
  // Letters and digits are kept, and a run of other bytes becomes a single underscore. The last
  // but one name shows that this works on bytes: each accented letter is two bytes but gives one
  // underscore.
  const struct {
    const char* module;
    std::string variable;
  } names[] = {
      {"my mod-2", "$I18N::my_mod_2"},
      {"a--b", "$I18N::a_b"},
      {"-x", "$I18N::_x"},
      {"Game9", "$I18N::Game9"},
      {"", "$I18N::"},
      {"\xC3\xA9t\xC3\xA9", "$I18N::_t_"},
      {longName.c_str(), "$I18N::" + std::string(249, 'm')},  // 255 characters in all
  };
  for (const auto& n : names) EXPECT_EQ(langTableVariableName(n.module), n.variable) << n.module;

  LangTable* t = table();
  EXPECT_EQ(getLangTable("my mod-2"), nullptr);  // unset
  Con::setIntVariable("$I18N::my_mod_2", S32(t->getId()));
  EXPECT_EQ(getLangTable("my mod-2"), t);
  SimObject* other = make<SimObject>();
  Sim::getRootGroup()->addObject(other);
  // The id is valid but belongs to a plain SimObject, so the lookup has to check the class and not
  // just that the object exists.
  Con::setIntVariable("$I18N::my_mod_2", S32(other->getId()));
  EXPECT_EQ(getLangTable("my mod-2"), nullptr);  // not a table

  Con::setIntVariable("$I18N::game", S32(t->getId()));
  {
    // The module is the first directory of the running script's path, here game, which leads to
    // the variable $I18N::game set above.
    RunningBlock block("game/ui/menu.cs");
    EXPECT_EQ(getModLangTable(), t);
  }
  {
    // A path without a directory names no module: the result is null and the console gets a
    // message.
    RunningBlock block("main.cs");
    capture.clear();
    EXPECT_EQ(getModLangTable(), nullptr);
    EXPECT_EQ(capture.lines(),
              Strings{"2 Illegal CodeBlock path detected in sanitiseVarName() (no mod directory): main.cs"});
  }
}

TEST_F(LangTest, ScriptMethods) {
  LangTable* t = table();
  RunningBlock block("game/main.cs");
  EXPECT_EQ(call(t, "getNumLang"), "0");
  // An empty table has no current language, which scripts see as -1.
  EXPECT_EQ(call(t, "getCurrentLanguage"), "-1");
  // Scripts have no null, so a missing string or name reaches them as an empty string.
  EXPECT_EQ(call(t, "getString", "0"), "");
  // The leading dot stands for the directory of game/main.cs, so the path becomes
  // game/lang/en.lng.
  EXPECT_EQ(call(t, "addLanguage", "./lang/en.lng", "English"), "0");  // beside the running script
  EXPECT_EQ(call(t, "addLanguage", "game/lang/de.lng"), "1");
  EXPECT_EQ(call(t, "addLanguage", "./lang/nope.lng"), "-1");
  EXPECT_EQ(call(t, "getNumLang"), "2");
  call(t, "setCurrentLanguage", "1");
  EXPECT_EQ(call(t, "getCurrentLanguage"), "1");
  EXPECT_EQ(call(t, "getString", "0"), "Hallo");
  EXPECT_EQ(call(t, "getString", "2"), "Only in English");
  EXPECT_EQ(call(t, "getString", "7"), "");
  EXPECT_EQ(call(t, "getLangName", "0"), "English");
  EXPECT_EQ(call(t, "getLangName", "1"), "");  // unnamed
  EXPECT_EQ(call(t, "getLangName", "9"), "");
  call(t, "setDefaultLanguage", "1");
  call(t, "setCurrentLanguage", "0");
  // German is the default and English current at this point, so the answer must come from English.
  EXPECT_EQ(call(t, "getString", "1"), "Goodbye");
  EXPECT_EQ(t->getDefaultLanguage(), 1);
}

}  // namespace
}  // namespace corvex::test
