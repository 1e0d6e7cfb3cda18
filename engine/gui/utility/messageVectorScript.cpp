// Script methods of MessageVector.
#include <cstdlib>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/utility/messageVector.h"

// Deleting from the end leaves the indexes of the other lines unchanged, and the count is read
// again before each deletion because spectators may alter the lines meanwhile.
ConsoleMethod(MessageVector, clear, void, 0, 0, "() Deletes the last line until none is left.") {
  while (object->getNumLines() > 0) object->deleteLine(object->getNumLines() - 1);
}
ConsoleMethod(MessageVector, pushBackLine, void, 2, 2, "(text, tag)") {
  object->insertLine(object->getNumLines(), argv[2], std::atoi(argv[3]));
}
ConsoleMethod(MessageVector, popBackLine, bool, 0, 0, "() Whether a line was deleted.") {
  if (object->getNumLines() == 0) {
    Con::errorf("MessageVector::popBackLine(): underflow");
    return false;
  }
  object->deleteLine(object->getNumLines() - 1);
  return true;
}
ConsoleMethod(MessageVector, pushFrontLine, void, 1, 2, "(text [, tag])") {
  // Script arguments start at argv[2], so argc is 4 when both are given; without a tag the line
  // gets 0.
  object->insertLine(0, argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
}
ConsoleMethod(MessageVector, popFrontLine, bool, 0, 0, "() Whether a line was deleted.") {
  if (object->getNumLines() == 0) {
    Con::errorf("MessageVector::popFrontLine(): underflow");
    return false;
  }
  object->deleteLine(0);
  return true;
}
ConsoleMethod(MessageVector, insertLine, bool, 2, 3, "(position, text [, tag])") {
  const U32 pos = U32(std::atoi(argv[2]));
  // A negative position wraps when made unsigned: -1 becomes 4294967295 and fails this test. A
  // position equal to the count passes and appends; larger ones are refused here, where the C++
  // insertLine would clamp them.
  if (pos > object->getNumLines()) return false;
  object->insertLine(pos, argv[3], argc == 5 ? std::atoi(argv[4]) : 0);
  return true;
}
ConsoleMethod(MessageVector, deleteLine, bool, 1, 1, "(position)") {
  const U32 pos = U32(std::atoi(argv[2]));
  // Unlike in insertLine, the count itself is refused: with 3 lines, positions 0 to 2 are
  // accepted.
  if (pos >= object->getNumLines()) return false;
  object->deleteLine(pos);
  return true;
}
ConsoleMethod(MessageVector, dump, void, 1, 2, "(fileName [, header])") {
  object->dump(argv[2], argc == 4 ? argv[3] : nullptr);
}
ConsoleMethod(MessageVector, getNumLines, S32, 0, 0, "()") { return S32(object->getNumLines()); }
ConsoleMethod(MessageVector, getLineTextByTag, const char*, 1, 1, "(tag)") {
  const S32 tag = std::atoi(argv[2]);
  // Tags need not be unique; the scan from the front picks the matching line with the lowest
  // index.
  for (U32 i = 0; i < object->getNumLines(); i++)
    if (object->getLine(i).tag == tag) return Con::getReturnBuffer(object->getLine(i).text.c_str());
  return "";
}
ConsoleMethod(MessageVector, getLineIndexByTag, S32, 1, 1, "(tag)") {
  const S32 tag = std::atoi(argv[2]);
  for (U32 i = 0; i < object->getNumLines(); i++)
    if (object->getLine(i).tag == tag) return S32(i);
  // No line has index -1, so it marks a tag that was not found.
  return -1;
}
ConsoleMethod(MessageVector, getLineText, const char*, 1, 1, "(position)") {
  const U32 pos = U32(std::atoi(argv[2]));
  if (pos >= object->getNumLines()) {
    Con::errorf("MessageVector::getLineText(con): out of bounds line");
    return "";
  }
  return Con::getReturnBuffer(object->getLine(pos).text.c_str());
}
ConsoleMethod(MessageVector, getLineTag, S32, 1, 1, "(position)") {
  const U32 pos = U32(std::atoi(argv[2]));
  if (pos >= object->getNumLines()) {
    Con::errorf("MessageVector::getLineTag(con): out of bounds line");
    // 0 can also be a line's real tag, so only the logged error tells the two cases apart.
    return 0;
  }
  return object->getLine(pos).tag;
}
