/*
 * Checks the string table's id allocation, growth, reference counting and placeholder expansion
 * through the global instance. The fixture rebuilds the table around every test, so ids restart at
 * 1 and tests can assert exact ids and sizes. Handle and script references are counted separately,
 * and a text is freed only when both counts reach zero.
 */
#include "sim/netStringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"

namespace {

class NetStringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetStringTable::destroy();
    NetStringTable::create();
    t = gNetStringTable;
  }
  void TearDown() override { NetStringTable::destroy(); }

  // The '#' fill leaves no zero byte in the buffer beforehand, so the returned string ends where
  // expandTaggedString put its terminator.
  std::string expand(U32 id, std::vector<const char*> args, U32 size = 256) {
    std::vector<char> buf(size, '#');
    t->expandTaggedString(id, buf.data(), size, S32(args.size()), args.data());
    return buf.data();
  }

  NetStringTable* t = nullptr;
};

TEST_F(NetStringTableTest, IdsStartAtOneAndTheTableDoublesWhenTheLastFreeIdIsTaken) {
  EXPECT_EQ(t->getTableSize(), 16u);
  std::vector<U32> ids;
  for (int i = 1; i <= 15; ++i) ids.push_back(t->addString(("s" + std::to_string(i)).c_str()));
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(ids[i - 1], U32(i));
  // Id 0 is never handed out, so 15 strings use up 16 slots and growth has already happened before
  // s16 is added.
  EXPECT_EQ(t->getTableSize(), 32u);
  EXPECT_EQ(t->addString("s16"), 16u);
  for (int i = 1; i <= 16; ++i) EXPECT_STREQ(t->lookupString(i), ("s" + std::to_string(i)).c_str());
  for (int i = 17; i <= 31; ++i) EXPECT_EQ(t->addString(("s" + std::to_string(i)).c_str()), U32(i));
  EXPECT_EQ(t->getTableSize(), 64u);
  EXPECT_STREQ(t->lookupString(3), "s3");
  EXPECT_EQ(t->lookupString(0), nullptr);
  // Id 32 lies inside the grown table but is unassigned, while 100000 is beyond its end; both give
  // null.
  EXPECT_EQ(t->lookupString(32), nullptr);
  EXPECT_EQ(t->lookupString(100000), nullptr);
}

TEST_F(NetStringTableTest, TextsAreMatchedWithTheirCaseAndCountedPerHolder) {
  U32 a = t->addString("Hello");
  EXPECT_EQ(t->addString("Hello"), a);
  EXPECT_NE(t->addString("hello"), a);
  EXPECT_EQ(t->getRefCount(a), 2u);
  t->removeString(a);
  EXPECT_STREQ(t->lookupString(a), "Hello");

  // A script reference keeps the text after the last handle goes.
  t->incStringRefScript(a);
  t->removeString(a);
  EXPECT_STREQ(t->lookupString(a), "Hello");
  EXPECT_EQ(t->getScriptRefCount(a), 1u);
  t->incStringRef(a);
  // The reverse of the step above: the script reference goes while a handle reference still holds
  // the text.
  t->removeString(a, true);
  EXPECT_STREQ(t->lookupString(a), "Hello");
  t->removeString(a);
  EXPECT_EQ(t->lookupString(a), nullptr);

  // The freed id is the next one handed out; a new text reuses it.
  U32 b = t->addString("World");
  EXPECT_EQ(b, a);
  EXPECT_STREQ(t->lookupString(b), "World");
  EXPECT_NE(t->addString("Hello"), b);
}

TEST_F(NetStringTableTest, RemovingAReferenceThatIsNotThereChangesNothing) {
  U32 a = t->addString("tag");
  corvex::test::ConsoleCapture capture;
  // The true flag selects the script count, which is 0 here even though one handle reference
  // exists.
  t->removeString(a, true);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"2 removeTaggedString failed!  Ref count is already 0 for string: tag"});
  EXPECT_EQ(t->getRefCount(a), 1u);
  EXPECT_STREQ(t->lookupString(a), "tag");

  // Held by a script only: an unmatched handle drop must not free it.
  t->incStringRefScript(a);
  t->removeString(a);
  capture.clear();
  t->removeString(a);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_STREQ(t->lookupString(a), "tag");
  EXPECT_EQ(t->getScriptRefCount(a), 1u);
  t->removeString(a, true);
  EXPECT_EQ(t->lookupString(a), nullptr);

  // Freed and unknown ids are left alone.
  capture.clear();
  t->removeString(a, true);
  t->removeString(0);
  t->incStringRef(999);
  EXPECT_EQ(t->lookupString(a), nullptr);
  // The freed id is still the next one given out, so the repeated removal did not disturb reuse.
  EXPECT_EQ(t->addString("next"), a);
}

TEST_F(NetStringTableTest, LongTextsAndManyTextsStayIntact) {
  // Longer than a 16-bit length could express.
  std::string big(70000, 'x');
  U32 id = t->addString(big.c_str());
  std::vector<U32> ids;
  for (int i = 0; i < 3000; ++i) ids.push_back(t->addString(("text number " + std::to_string(i)).c_str()));
  EXPECT_EQ(t->lookupString(id), big);
  for (int i = 0; i < 3000; ++i) EXPECT_STREQ(t->lookupString(ids[i]), ("text number " + std::to_string(i)).c_str());
  // Adding the same texts again must find the existing entries, so matching by text has to survive
  // the table's growth.
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(t->addString(("text number " + std::to_string(i)).c_str()), ids[i]);
}

TEST_F(NetStringTableTest, ExpandingInsertsArgumentsAndTaggedArgumentsByName) {
  // Output is the tag byte, the id, a space, then the text. A missing argument expands to nothing,
  // "%%" gives "%", and "%x" loses its percent sign. A tagged argument contributes what follows
  // its first space, so one without a space adds nothing.
  U32 id = t->addString("%1 hit %2 for %3%% %x");
  U32 plain = t->addString("100%");
  struct Case {
    U32 id;
    std::vector<const char*> args;
    std::string expected;
  } cases[] = {
      {id, {"Ann", "Bob"}, "\x01" "1 Ann hit Bob for % x"},
      {id, {"\x01" "12 Ann", "\x01" "7"}, "\x01" "1 Ann hit  for % x"},
      {id, {}, "\x01" "1  hit  for % x"},
      {plain, {}, "\x01" "2 100"},
      {0, {"a"}, "\x01" "0 <NULL>"},
      {999, {}, "\x01" "999 <NULL>"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.id, c.args), c.expected) << c.expected.substr(1);

  // A result that does not fit is cut and still terminated.
  EXPECT_EQ(expand(id, {"Annabelle", "Bob"}, 10), "\x01" "1 Annabe");
  EXPECT_EQ(expand(id, {"A"}, 3), "\x01" "1");
  EXPECT_EQ(expand(0, {}, 5), "\x01" "0 <");
  EXPECT_EQ(expand(id, {}, 1), "");
}

}  // namespace
