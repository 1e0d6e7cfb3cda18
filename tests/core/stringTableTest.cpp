/*
 * Checks the global string table, which hands out one shared pointer per distinct text, and the
 * hash functions tested with it. EXPECT_EQ on entries compares addresses, EXPECT_STREQ compares
 * characters. The table outlives a single test, so tests that expect exact item or bucket counts
 * rebuild it first, and the others do without such counts. The last test compares hashBytes with
 * values printed by a Python script, so python3 must be on the path.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/stringTable.h"
#include "testUtil.h"

namespace {
// A fresh table, as right after start-up.
struct FreshTable {
  // There is no destructor, so the rebuilt table stays in place for the tests that follow.
  // Pointers taken before this point belong to the old table.
  FreshTable() {
    _StringTable::destroy();
    _StringTable::create();
  }
};
}  // namespace

TEST(StringTable, CaseRulesOfInsertAndLookup) {
  StringTableEntry lower = StringTable->insert("abcQ");
  EXPECT_EQ(StringTable->insert("ABCq"), lower);
  // With the case flag set, the existing abcQ is no match, so a second entry is made. It joins the
  // same chain, because the hash folds ASCII case and sends both spellings to one bucket.
  StringTableEntry upper = StringTable->insert("ABCQ", true);
  EXPECT_NE(upper, lower);
  EXPECT_STREQ(upper, "ABCQ");
  EXPECT_EQ(StringTable->lookup("abcQ", true), lower);
  EXPECT_EQ(StringTable->lookup("ABCQ", true), upper);
  // Without regard to case, the first of the two in the chain wins.
  EXPECT_EQ(StringTable->lookup("AbCq"), lower);
  EXPECT_EQ(StringTable->insert("aBcQ"), lower);
  // Only ASCII letters fold: Latin-1 e-acute and E-acute stay apart.
  EXPECT_NE(StringTable->insert("caf\xE9"), StringTable->insert("CAF\xC9"));
}

TEST(StringTable, EmptyTextAndLookupOfUnknownText) {
  EXPECT_EQ(StringTable->insert(""), _StringTable::EmptyString);
  EXPECT_EQ(StringTable->lookup(""), _StringTable::EmptyString);
  const U32 items = StringTable->getItemCount();
  EXPECT_EQ(StringTable->lookup("never interned anywhere"), nullptr);
  EXPECT_EQ(StringTable->getItemCount(), items);
}

TEST(StringTable, LengthLimitedForms) {
  StringTableEntry abc = StringTable->insert("xyzabc");
  StringTableEntry abcd = StringTable->insert("xyzabcd");
  struct Case {
    const char* text;
    S32 n;
    bool caseSensitive;
    StringTableEntry expect;
  };
  // A hit needs an entry of exactly n characters. With n = 6, xyzabcdef is cut to xyzabc and finds
  // abc; with n = 8 it is cut to xyzabcde, which was not interned, so the result is null.
  const Case cases[] = {
      {"xyzabcdef", 6, false, abc},
      {"xyzabcdef", 7, false, abcd},
      {"XYZABCdef", 6, false, abc},
      {"XYZABCdef", 6, true, nullptr},
      {"xyzab", 6, false, nullptr},     // text shorter than n
      {"xyzabc", 9, false, nullptr},    // entry shorter than n
      {"xyzabcdef", 8, false, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringTable->lookupn(c.text, c.n, c.caseSensitive), c.expect) << c.text << " n=" << c.n;

  EXPECT_EQ(StringTable->insertn("xyzabcdef", 6), abc);
  EXPECT_EQ(StringTable->insertn("xyzabc", 100), abc);  // stops at the terminator
  EXPECT_EQ(StringTable->insertn("anything", 0), _StringTable::EmptyString);
  EXPECT_EQ(StringTable->insertn(nullptr, 4), _StringTable::EmptyString);
}

TEST(StringTable, LongTextsAreInterned) {
  // Longer than a storage block and than the scratch buffer of insertn.
  const std::string huge(20000, 'q');
  StringTableEntry a = StringTable->insert(huge.c_str());
  EXPECT_EQ(a, StringTable->insert(huge.c_str()));
  EXPECT_EQ(std::string(a), huge);
  const std::string longer = huge + "tail";
  StringTableEntry b = StringTable->insertn(longer.c_str(), 5000);
  EXPECT_EQ(std::string(b), huge.substr(0, 5000));
  EXPECT_EQ(StringTable->lookupn(longer.c_str(), 5000), b);
  EXPECT_EQ(StringTable->lookupn(longer.c_str(), 20000), a);
  // Small entries still work after the oversized ones.
  EXPECT_STREQ(StringTable->insert("after"), "after");
}

TEST(StringTable, GrowsFourfoldWhenItemsExceedTwiceTheBuckets) {
  FreshTable fresh;
  EXPECT_EQ(StringTable->getItemCount(), 1u);  // the empty text
  EXPECT_EQ(StringTable->getBucketCount(), 29u);
  struct Step {
    U32 items;
    U32 buckets;
  };
  // Growth comes with the insert that takes the items above twice the buckets, and the new size is
  // four times the old less one. 58 is 2 * 29 and stays; 59 gives 4 * 29 - 1 = 115. In the same
  // way 231 passes 230 and gives 459, and 919 passes 918 and gives 1835.
  const Step steps[] = {{58, 29}, {59, 115}, {230, 115}, {231, 459}, {918, 459}, {919, 1835}};
  std::vector<StringTableEntry> entries;
  std::vector<std::string> texts;
  U32 next = 0;
  for (const Step& s : steps) {
    // Counts items, not inserts, because the empty text already takes one place: 58 items are
    // reached after 57 names.
    while (StringTable->getItemCount() < s.items) {
      texts.push_back("name" + std::to_string(next++));
      entries.push_back(StringTable->insert(texts.back().c_str()));
    }
    EXPECT_EQ(StringTable->getBucketCount(), s.buckets) << "at " << s.items << " items";
  }
  // Every earlier entry survives the moves between bucket arrays.
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(StringTable->lookup(texts[i].c_str()), entries[i]) << texts[i];
    ASSERT_STREQ(entries[i], texts[i].c_str());
  }
  EXPECT_EQ(StringTable->insert(""), _StringTable::EmptyString);
}

TEST(StringTable, CaseTwinsKeepTheirOrderAcrossGrowth) {
  FreshTable fresh;
  StringTableEntry lower = StringTable->insert("twin");
  StringTableEntry upper = StringTable->insert("TWIN", true);
  for (int i = 0; i < 300; ++i) StringTable->insert(("filler" + std::to_string(i)).c_str());
  // Growth pushes each chain onto its new bucket reversed; both stay distinct
  // and findable case-sensitively, and one of them answers otherwise.
  EXPECT_EQ(StringTable->lookup("twin", true), lower);
  EXPECT_EQ(StringTable->lookup("TWIN", true), upper);
  StringTableEntry any = StringTable->lookup("Twin");
  EXPECT_TRUE(any == lower || any == upper);
}

TEST(StringTable, ConcurrentInsertsAgree) {
  FreshTable fresh;
  constexpr int kThreads = 4, kTexts = 3000;
  // Sized before the threads start, so that each thread writes to its own row without a lock and
  // no vector moves under it.
  std::vector<std::vector<StringTableEntry>> results(kThreads, std::vector<StringTableEntry>(kTexts));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &results] {
      for (int i = 0; i < kTexts; ++i) {
        // 7 shares no factor with 3000, so i * 7 runs through every index once and fills the whole
        // row; t * 13 shifts the starting point.
        const int k = (i * 7 + t * 13) % kTexts;  // different orders per thread
        results[t][k] = StringTable->insert(("shared" + std::to_string(k)).c_str());
        StringTable->lookupn("shared12", 8);
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[t], results[0]);
  // The threads asked for the same 3000 texts, and the one extra item is the empty text. A higher
  // count would mean that two threads had both added one text.
  EXPECT_EQ(StringTable->getItemCount(), U32(kTexts + 1));
}

TEST(StringHash, IgnoresAsciiCaseAndHonoursLength) {
  EXPECT_EQ(_StringTable::hashString("Hello World"), _StringTable::hashString("hELLO wORLD"));
  EXPECT_NE(_StringTable::hashString("\xC9"), _StringTable::hashString("\xE9"));
  EXPECT_EQ(_StringTable::hashString("a"), 193u);  // 'a' * 'a' = 9409, low byte 193
  EXPECT_EQ(_StringTable::hashStringn("abcdef", 3), _StringTable::hashString("abc"));
  EXPECT_EQ(_StringTable::hashStringn("ab", 10), _StringTable::hashString("ab"));
  EXPECT_EQ(_StringTable::hashString(""), 0u);
}

// hashBytes against a separate rendering of lookup2 in Python, over every
// tail length and a few whole 12-byte blocks.
TEST(StringHash, HashBytesMatchesReferenceLookup2) {
  // Prints one line per case: the bytes in hex, the seed and the expected hash. The generator
  // starts from a fixed 7, so runs repeat the same 33 cases. Empty input is printed as a dash,
  // because the stream reads below would skip an empty field and take the next one for it.
  const char* script = R"PY(
import random
M = 0xFFFFFFFF
def mix(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c
def lookup2(k, seed):
    a = b = 0x9E3779B9; c = seed
    n = len(k); i = 0
    while n - i >= 12:
        a = (a + int.from_bytes(k[i:i+4], 'little')) & M
        b = (b + int.from_bytes(k[i+4:i+8], 'little')) & M
        c = (c + int.from_bytes(k[i+8:i+12], 'little')) & M
        a, b, c = mix(a, b, c); i += 12
    t = k[i:] + bytes(12)
    c = (c + n) & M
    a = (a + int.from_bytes(t[0:4], 'little')) & M
    b = (b + int.from_bytes(t[4:8], 'little')) & M
    c = (c + (int.from_bytes(t[8:11], 'little') << 8)) & M
    return mix(a, b, c)[2]
r = random.Random(7)
for n in list(range(0, 30)) + [47, 48, 100]:
    k = bytes(r.randrange(256) for _ in range(n))
    seed = 0 if n % 3 else r.randrange(1 << 32)
    print(k.hex() or '-', seed, lookup2(k, seed))
)PY";
  const std::string dir = corvex::test::makeTempDir("lookup2");
  corvex::test::writeFile(dir + "/lookup2.py", script);
  std::string out;
  ASSERT_EQ(corvex::test::runCommand("python3 " + dir + "/lookup2.py", &out), 0);
  corvex::test::removeTree(dir);
  std::istringstream lines(out);
  std::string hex;
  unsigned long long seed, expect;
  int cases = 0;
  while (lines >> hex >> seed >> expect) {
    std::vector<U8> bytes;
    if (hex != "-")
      for (size_t i = 0; i < hex.size(); i += 2) bytes.push_back(U8(std::stoul(hex.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(hashBytes(bytes.data(), U32(bytes.size()), U32(seed)), U32(expect)) << "length " << bytes.size();
    ++cases;
  }
  // Output that could not be parsed would end the loop before its first check, and the test would
  // pass without testing.
  EXPECT_GT(cases, 0) << out;
}
