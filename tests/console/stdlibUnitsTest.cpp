// Word, field and record lists of the script library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consoleTestUtil.h"
#include "stdlibTestUtil.h"

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;

struct UnitsCase {
  std::vector<std::string> call;
  std::string expected;
};

TEST(StdlibUnits, WordsFieldsAndRecords) {
  ConsoleCapture capture;
  // Four words with three different separators, so the results also show which separator survives
  // an edit.
  const std::string words = "a b\tc\nd";
  const std::string fields = "one two\tthree\nfour";
  const std::string records = "r0 x\tx\nr1\nr2";
  // Indexes start at 0 and the end index is included, so words 1 to 2 are "b\tc". Setting a unit
  // past the end adds empty ones: word 2 of "a" gives two blanks before "c". Removing a unit takes
  // the separator after it, or the one before it if it was the last.
  const std::vector<UnitsCase> cases = {
      // words split at blanks, tabs and line feeds
      {{"getWord", words, "2"}, "c"},
      {{"getWord", words, "4"}, ""},
      {{"getWord", words, "-1"}, ""},
      {{"getWords", words, "1"}, "b\tc\nd"},
      {{"getWords", words, "1", "2"}, "b\tc"},
      {{"getWords", words, "-1", "2"}, ""},
      {{"setWord", words, "1", "B"}, "a B\tc\nd"},
      {{"setWord", "a", "2", "c"}, "a  c"},
      {{"removeWord", words, "0"}, "b\tc\nd"},
      {{"removeWord", words, "3"}, "a b\tc"},
      {{"removeWord", words, "9"}, words},
      {{"getWordCount", words}, "4"},
      {{"getWordCount", ""}, "0"},
      // fields keep blanks inside
      {{"getField", fields, "0"}, "one two"},
      {{"getFields", fields, "1", "2"}, "three\nfour"},
      {{"setField", fields, "1", "3 x"}, "one two\t3 x\nfour"},
      {{"removeField", fields, "1"}, "one two\tfour"},
      {{"getFieldCount", fields}, "3"},
      // records split at line feeds only
      {{"getRecord", records, "0"}, "r0 x\tx"},
      {{"getRecords", records, "1"}, "r1\nr2"},
      {{"setRecord", records, "2", "R2"}, "r0 x\tx\nr1\nR2"},
      {{"removeRecord", records, "1"}, "r0 x\tx\nr2"},
      {{"getRecordCount", records}, "3"},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.call[0] + " " + c.call.back());
    EXPECT_EQ(callGlobal(c.call), c.expected);
  }
  // Indexes out of range, such as -1 or 9, are answered quietly, without a console message.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(StdlibUnits, LongListsKeepEveryUnit) {
  ConsoleCapture capture;
  std::string list;
  // Every word is followed by a blank, so the list ends in one. The count must still be 50000, and
  // getWords from 0 must return that last blank too.
  for (int i = 0; i < 50000; ++i) list += "w" + std::to_string(i) + " ";
  EXPECT_EQ(callGlobal({"getWordCount", list}), "50000");
  EXPECT_EQ(callGlobal({"getWord", list, "49999"}), "w49999");
  EXPECT_EQ(callGlobal({"getWords", list, "0"}), list);
}

}  // namespace
