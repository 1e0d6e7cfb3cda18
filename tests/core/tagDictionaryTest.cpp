/*
 * Checks a dictionary that ties ids to names and optional defines, with lookups in both
 * directions, range and wildcard searches, and a header written to a stream. Names are interned in
 * the global string table and looked up without regard to case, while wildcard searches do regard
 * it. The searches fill a caller's vector with ids in ascending order. The header test also moves
 * the shared virtual clock and has to reset it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memStream.h"
#include "core/stringTable.h"
#include "core/tagDictionary.h"
#include "platform/platform.h"
#include "testUtil.h"

namespace {

std::vector<S32> toStd(const Vector<S32>& v) { return std::vector<S32>(v.begin(), v.end()); }

TEST(TagDictionary, AddAndLookUpBothWays) {
  TagDictionary dict;
  EXPECT_TRUE(dict.addEntry(5, "TagFive", "DEF_FIVE"));
  EXPECT_TRUE(dict.addEntry(12, "TagTwelve"));
  EXPECT_STREQ(dict.idToString(5), "TagFive");
  // Compares addresses, not characters, so this holds because both sides are the table's one entry
  // for the name.
  EXPECT_EQ(dict.idToString(5), StringTable->insert("TagFive"));  // interned
  EXPECT_STREQ(dict.idToDefine(5), "DEF_FIVE");
  EXPECT_EQ(dict.idToDefine(12), nullptr);
  EXPECT_EQ(dict.stringToId("TagTwelve"), 12);
  EXPECT_EQ(dict.stringToId("tagtwelve"), 12);  // names ignore case
  EXPECT_STREQ(dict.defineOf("TagFive"), "DEF_FIVE");

  EXPECT_EQ(dict.idToString(6), nullptr);
  EXPECT_EQ(dict.stringToId("NeverInternedAnywhere_q81"), 0);
  EXPECT_EQ(dict.defineOf("TagMissing"), nullptr);
}

TEST(TagDictionary, RefusesZeroDuplicateIdsAndNames) {
  TagDictionary dict;
  // stringToId answers 0 for an unknown name, so 0 cannot serve as an id.
  EXPECT_FALSE(dict.addEntry(0, "Zero"));
  EXPECT_TRUE(dict.addEntry(1, "One"));
  EXPECT_FALSE(dict.addEntry(1, "Another"));
  // Refused although the id is free: names ignore case, and One is taken.
  EXPECT_FALSE(dict.addEntry(2, "ONE"));
  EXPECT_FALSE(dict.addEntry(3, nullptr));
  EXPECT_EQ(dict.getEntryCount(), 1u);
  EXPECT_STREQ(dict.idToString(1), "One");
  EXPECT_EQ(dict.stringToId("Another"), 0);
}

TEST(TagDictionary, NegativeIdsAreKeptButNeverFoundById) {
  TagDictionary dict;
  EXPECT_TRUE(dict.addEntry(-3, "Minus"));
  EXPECT_EQ(dict.idToString(-3), nullptr);
  EXPECT_EQ(dict.stringToId("Minus"), -3);
  Vector<S32> ids;
  dict.findIDs(ids, -10, 10);
  EXPECT_EQ(toStd(ids), (std::vector<S32>{-3}));
}

TEST(TagDictionary, GrowsAndKeepsEveryEntry) {
  TagDictionary dict;
  EXPECT_EQ(dict.getBucketCount(), 29u);
  for (S32 id = 1; id <= 500; ++id)
    ASSERT_TRUE(dict.addEntry(id * 7, ("grow_" + std::to_string(id)).c_str()));
  EXPECT_GT(dict.getBucketCount(), 500u);
  for (S32 id = 1; id <= 500; ++id) {
    std::string name = "grow_" + std::to_string(id);
    ASSERT_STREQ(dict.idToString(id * 7), name.c_str());
    ASSERT_EQ(dict.stringToId(name.c_str()), id * 7);
  }
}

TEST(TagDictionary, FindIdsStringsAndDefinesAscending) {
  TagDictionary dict;
  // Added out of order, so the ascending results below cannot come from the order of insertion.
  dict.addEntry(30, "WeaponSword", "W_SWORD");
  dict.addEntry(10, "WeaponBow", "W_BOW");
  dict.addEntry(20, "ArmorPlate", "A_PLATE");
  dict.addEntry(40, "Weapon", "w_none");
  dict.addEntry(50, "NoDefine");

  Vector<S32> ids;
  dict.findIDs(ids, 10, 40);  // strictly between
  EXPECT_EQ(toStd(ids), (std::vector<S32>{20, 30}));
  // The vector still holds 20 and 30 here; the result shows that a search replaces old content
  // instead of adding to it.
  dict.findIDs(ids, 0, 1000);
  EXPECT_EQ(toStd(ids), (std::vector<S32>{10, 20, 30, 40, 50}));

  struct Case { const char* pattern; bool defines; std::vector<S32> expected; };
  const Case cases[] = {
      {"Weapon*", false, {10, 30, 40}},  // '*' takes the empty run at the end
      {"weapon*", false, {}},            // case-sensitive
      {"*o*", false, {10, 20, 30, 40, 50}},
      {"Weapon???", false, {10}},
      {"*Plate", false, {20}},
      {"W_*", true, {10, 30}},
      {"?_*", true, {10, 20, 30, 40}},
      {"*", true, {10, 20, 30, 40}},  // entries without a define are skipped
      {"", false, {}},
  };
  for (const Case& c : cases) {
    if (c.defines) dict.findDefines(ids, c.pattern);
    else dict.findStrings(ids, c.pattern);
    EXPECT_EQ(toStd(ids), c.expected) << c.pattern;
  }
}


TEST(TagDictionary, WritesHeaderOfDefines) {
  TagDictionary dict;
  dict.addEntry(30, "TagC");
  dict.addEntry(1, "TagA", "ignored");
  dict.addEntry(-4, "TagNeg");
  dict.addEntry(2, "TagB");

  std::string expected =
      corvex::test::readFile(std::string(CORVEX_TEST_FIXTURES) + "/tagDictionary/header.h");
  ASSERT_FALSE(expected.empty());
  std::string buffer(1024, '\0');
  // The stream writes straight into the buffer, so its position afterwards is the number of header
  // bytes.
  MemStream out(U32(buffer.size()), buffer.data());
  EXPECT_TRUE(dict.writeHeader(out, 4003));  // the guard takes the clock / 4
  EXPECT_EQ(buffer.substr(0, out.getPosition()), expected);

  // Without a clock value the guard comes from the virtual clock.
  Platform::resetVirtualMilliseconds();
  // Starting from the reset clock, this gives the same 4003 as the argument above, so both headers
  // must be equal.
  Platform::advanceTime(4003);
  std::string again(1024, '\0');
  MemStream out2(U32(again.size()), again.data());
  EXPECT_TRUE(dict.writeHeader(out2));
  EXPECT_EQ(again.substr(0, out2.getPosition()), expected);
  Platform::resetVirtualMilliseconds();

  // A stream too small for the header reports failure without overrunning.
  std::string small(40, '\0');
  MemStream tight(U32(small.size()), small.data());
  EXPECT_FALSE(dict.writeHeader(tight, 4003));
  // The stream took the first 40 bytes of the header before the write failed.
  EXPECT_EQ(small, expected.substr(0, 40));
}

}  // namespace
