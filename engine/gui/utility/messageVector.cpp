/*
 * Keeps tagged text lines in order and reports changes to the registered spectators by index.
 * insertLine and deleteLine alter the list first and notify afterwards. Registering replays the
 * present lines as added; unregistering a spectator or removing the vector reports them as
 * removed, from last to first, without erasing them from the list.
 */
#include "gui/utility/messageVector.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/fileObject.h"

IMPLEMENT_CONOBJECT(MessageVector);

MessageVector::MessageVector() = default;
MessageVector::~MessageVector() = default;

bool MessageVector::isSpectator(uintptr_t key) const {
  for (const Spectator& s : mSpectators)
    if (s.key == key) return true;
  return false;
}

void MessageVector::notifyAll(SpectatorMessage message, U32 index) {
  // The copy keeps the loop valid when a callback changes mSpectators. A spectator that joins
  // during the walk is not in it, but registerSpectator replays the lines to that one.
  const std::vector<Spectator> snapshot = mSpectators;
  for (const Spectator& s : snapshot) {
    bool still = false;
    for (const Spectator& now : mSpectators)
      if (now.key == s.key && now.callback == s.callback) still = true;
    if (still) s.callback(s.key, message, index);
  }
}

void MessageVector::insertLine(U32 position, const char* text, S32 tag) {
  // Past the end means append: with 3 lines, position 10 becomes 3, and spectators are given 3.
  if (position > mLines.size()) position = U32(mLines.size());
  Line line;
  line.text = text ? text : "";
  line.tag = tag;
  mLines.insert(mLines.begin() + position, std::move(line));
  notifyAll(LineAdded, position);
}

void MessageVector::deleteLine(U32 position) {
  if (position >= mLines.size()) return;
  mLines.erase(mLines.begin() + position);
  // The line is already gone, so getLine(position) now gives the one that followed it, if there is
  // one.
  notifyAll(LineRemoved, position);
}

void MessageVector::registerSpectator(SpectatorCallback callback, uintptr_t key) {
  if (!callback || isSpectator(key)) return;
  mSpectators.push_back({callback, key});
  // Catch-up: the newcomer hears of every line there is. It may unregister
  // itself (or the lines may change) from inside a call.
  for (U32 i = 0; i < mLines.size() && isSpectator(key); i++) callback(key, LineAdded, i);
}

void MessageVector::unregisterSpectator(uintptr_t key) {
  auto it = std::find_if(mSpectators.begin(), mSpectators.end(), [key](const Spectator& s) { return s.key == key; });
  if (it == mSpectators.end()) {
    Con::errorf("MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!");
    return;
  }
  const SpectatorCallback callback = it->callback;
  for (U32 i = U32(mLines.size()); i-- > 0;) {
    if (i >= mLines.size()) continue;
    callback(key, LineRemoved, i);
  }
  // Looked up again because the callbacks may have changed mSpectators and left the iterator
  // invalid.
  it = std::find_if(mSpectators.begin(), mSpectators.end(), [key](const Spectator& s) { return s.key == key; });
  if (it != mSpectators.end()) mSpectators.erase(it);
}

void MessageVector::onRemove() {
  for (U32 i = U32(mLines.size()); i-- > 0;) {
    if (i >= mLines.size()) continue;
    notifyAll(LineRemoved, i);
  }
  notifyAll(VectorRemoved, 0);
  mSpectators.clear();
  Parent::onRemove();
}

bool MessageVector::dump(const char* fileName, const char* header) {
  const char* name = getName();
  Con::printf("Dumping message vector %s to %s...", name ? name : "", fileName);
  FileObject file;
  if (!file.openForWrite(fileName)) return false;
  if (header) file.writeLine(header);
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%d", S32(mLines.size()));
  file.writeLine(buf);
  std::string out;
  std::vector<char> escaped;
  for (const Line& line : mLines) {
    // Room for four characters per source character plus the terminator: a text of 10 gets 41
    // bytes, an empty one gets 1.
    escaped.assign(line.text.size() * 4 + 1, 0);
    expandEscape(escaped.data(), line.text.c_str());
    std::snprintf(buf, sizeof(buf), "%d ", line.tag);
    out = buf;
    out += escaped.data();
    file.writeLine(out.c_str());
  }
  file.close();
  return true;
}
