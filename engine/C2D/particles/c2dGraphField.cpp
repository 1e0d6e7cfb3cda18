/*
 * Keeps a list of keys sorted by time, with the bounds and scaling that turn a time into a value.
 * Every change of bounds or full clear puts a key at time 0 back, because sampling reads key 0
 * without asking whether there is one. The evaluators sample several graphs, mix in one random
 * draw and finish against the base graph's bounds. The table finds graphs by interned name and
 * stores them by that name, so a stream may hold them in another order than the table does.
 */
#include "C2D/particles/c2dGraphField.h"

#include <cmath>

#include "console/console.h"
#include "math/mRandom.h"

namespace {

// Version 1 can still be read but has no writer. It lacks the value scale, which readBody() then
// leaves at 1.
const c2dRecordVersion<c2dGraphField> kGraphVersions[] = {
    {1, false, &c2dGraphField::readRecordV1, nullptr},
    {2, false, &c2dGraphField::readRecordV2, &c2dGraphField::writeRecordV2}};
const c2dRecordFormat<c2dGraphField> kGraphRecord{"c2dGraphField", "2DGF", kGraphVersions};

// With wrap the bounds of the base graph are not applied, and fmod keeps the sign: -370 with a
// modulus of 360 gives -10, not 350.
F32 finishEvaluation(const c2dGraphField& base, F32 value, bool wrap, F32 modulus) {
  return wrap ? std::fmod(value, modulus) : base.clampValue(value);
}
}  // namespace

c2dGraphField::c2dGraphField() { mDataKeys.push_back(DataKey{0.0f, 0.0f}); }

// Throws away all keys and starts again with the default at time 0, so bounds must be set before
// keys are added. Bad arguments are mended in turn, each using the ones before it: (0, 5, 5, 9)
// becomes a maximum time of 1, a range of 5 to 5.001 and a default of 5.
S32 c2dGraphField::setBounds(F32 maxTime, F32 minValue, F32 maxValue, F32 defaultValue) {
  if (maxTime <= 0.0f) {
    Con::warnf("c2dGraphField::setBounds() - Max Time is not valid! (maxTime:%f", double(maxTime));
    maxTime = 1.0f;
  }
  mMaxTime = maxTime;
  if (minValue > maxValue) {
    Con::warnf("c2dGraphField::setBounds() - Value Range is not normalised! (minValue:%f / maxValue:%f)",
               double(minValue), double(maxValue));
    std::swap(minValue, maxValue);
  } else if (minValue == maxValue) {
    Con::warnf("c2dGraphField::setBounds() - Value Range has no scale! (minValue:%f / maxValue:%f)", double(minValue),
               double(maxValue));
    maxValue = minValue + 0.001f;
  }
  mMinValue = minValue;
  mMaxValue = maxValue;
  if (defaultValue < mMinValue || defaultValue > mMaxValue) {
    Con::warnf("c2dGraphField::setBounds() - Default Value is out of range! (minValue:%f / maxValue:%f / "
               "defaultValue:%f)",
               double(mMinValue), double(mMaxValue), double(defaultValue));
    defaultValue = mMinValue;
  }
  mDefaultValue = defaultValue;
  // The new maximum time is already stored here; addDataKey() checks against it.
  mDataKeys.clear();
  return addDataKey(0.0f, mDefaultValue);
}

// Returns the key's index, or -1 when refused. Times are compared exactly and a repeated time
// replaces the value: with keys at 0 and 10, adding 5 gives index 1, while adding 10 again only
// changes that key. The value must be finite but is not held to the value range.
S32 c2dGraphField::addDataKey(F32 time, F32 value) {
  // A NaN time would compare with nothing and land at the end of the list.
  if (!(time <= mMaxTime) || !std::isfinite(time)) {
    Con::warnf("c2dGraphField::addDataKey() - Time is out of bounds! (time:%f)", double(time));
    return -1;
  }
  if (!std::isfinite(value)) {
    Con::warnf("c2dGraphField::addDataKey() - Invalid Value! (value:%f)", double(value));
    return -1;
  }
  U32 index = 0;
  const U32 count = mDataKeys.size();
  for (; index < count; ++index) {
    if (mDataKeys[index].time == time) {
      mDataKeys[index].value = value;
      return S32(index);
    }
    // The first later key marks the insertion place; without one the index ends at the count and
    // the key is appended.
    if (mDataKeys[index].time > time) break;
  }
  mDataKeys.insert(index, DataKey{time, value});
  return S32(index);
}

// Key 0 stays so that the list cannot become empty. Keys after the removed one move down by one
// index.
bool c2dGraphField::removeDataKey(U32 index) {
  if (index == 0) {
    Con::warnf("removeDataKey() - Cannot remove first Data-Key!");
    return false;
  }
  if (index >= mDataKeys.size()) {
    Con::warnf("removeDataKey() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
    return false;
  }
  mDataKeys.erase(index);
  return true;
}

void c2dGraphField::clearDataKeys() {
  mDataKeys.clear();
  addDataKey(0.0f, mDefaultValue);
}

// Only the value can change here; moving a key in time could break the sort order that sampling
// relies on.
bool c2dGraphField::setDataKeyValue(U32 index, F32 value) {
  if (index >= mDataKeys.size()) {
    Con::warnf("setDataKeyValue() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
    return false;
  }
  if (!std::isfinite(value)) {
    Con::warnf("setDataKeyValue() - Invalid Value! (%f)", double(value));
    return false;
  }
  mDataKeys[index].value = value;
  return true;
}

// A bad index gives 0, which may also be a real value, so callers should check against
// getDataKeyCount().
F32 c2dGraphField::getDataKeyValue(U32 index) const {
  if (index >= mDataKeys.size()) {
    Con::warnf("getDataKeyValue() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
    return 0.0f;
  }
  return mDataKeys[index].value;
}

F32 c2dGraphField::getDataKeyTime(U32 index) const {
  if (index >= mDataKeys.size()) {
    Con::warnf("getDataKeyTime() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
    return 0.0f;
  }
  return mDataKeys[index].time;
}

c2dGraphField::DataKey c2dGraphField::getDataKeyNode(U32 index) const {
  if (index >= mDataKeys.size()) {
    Con::warnf("getDataKeyNode() - Index out of range! (%d of %d)", S32(index), S32(mDataKeys.size()) - 1);
    return DataKey{};
  }
  return mDataKeys[index];
}

bool c2dGraphField::setTimeRepeat(F32 repeat) {
  if (!(repeat >= 0.0f) || !std::isfinite(repeat)) {
    Con::warnf("c2dGraphField::setTimeRepeat() - Invalid Time Repeat! (%f)", double(repeat));
    return false;
  }
  // Stored with one added because sampling multiplies the time by it. A repeat of 1 over a maximum
  // time of 10 turns time 7 into 14, which wraps to about 4; a repeat of 0 leaves the time alone.
  mTimeRepeat = repeat + 1.0f;
  return true;
}

bool c2dGraphField::setValueScale(F32 scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Con::warnf("c2dGraphField::setValueScale() - Invalid Value Scale! (%f)", double(scale));
    return false;
  }
  // Applied when the graph is sampled; the keys and the bounds keep their unscaled numbers.
  mValueScale = scale;
  return true;
}

void c2dGraphField::copyTo(c2dGraphField& other) const {
  other.mValueScale = mValueScale;
  other.mTimeRepeat = mTimeRepeat;
  // The maximum time must arrive before the keys, since the target's addDataKey() refuses times
  // beyond its own.
  other.mMaxTime = mMaxTime;
  other.mMinValue = mMinValue;
  other.mMaxValue = mMaxValue;
  other.mDefaultValue = mDefaultValue;
  for (const DataKey& key : mDataKeys) other.addDataKey(key.time, key.value);
}

// ---- the "2DGF" record -------------------------------------------------------------------

bool c2dGraphField::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loaded, bool copy) {
  return c2dReadRecord(*this, kGraphRecord, stream, c2dRecordLoad{sceneGraph, loaded, copy});
}

bool c2dGraphField::saveStream(Stream& stream, U32 saveKey, U32 /*referenceId*/) {
  // A graph already saved under this key writes nothing and reports success.
  if (S32(saveKey) == mLastSaveKey) return true;
  mLastSaveKey = S32(saveKey);
  return c2dWriteRecord(*this, kGraphRecord, stream, saveKey);
}

// Reads the fields in the order writeRecordV2() writes them; the two must change together. The
// graph is untouched until the header and key count have been checked, but a failure among the
// keys leaves it with those read so far.
bool c2dGraphField::readBody(Stream& stream, bool hasScale) {
  F32 timeRepeat = 1.0f, valueScale = 1.0f, maxTime = 0.0f, minValue = 0.0f, maxValue = 0.0f, defaultValue = 0.0f;
  if (!c2dReadFinite(stream, timeRepeat)) return false;
  if (hasScale && !c2dReadFinite(stream, valueScale)) return false;
  if (!c2dReadFinite(stream, maxTime) || !c2dReadFinite(stream, minValue) || !c2dReadFinite(stream, maxValue) ||
      !c2dReadFinite(stream, defaultValue))
    return false;
  U32 count = 0;
  if (!stream.read(&count)) return false;
  // The count is the stream's word: nothing is made for it before the keys are there.
  if (!c2dRecord::bytesLeft(stream, U64(count) * 8u)) return false;
  mValueScale = valueScale;
  // This leaves one default key at time 0, which a stored key at time 0 then overwrites.
  setBounds(maxTime, minValue, maxValue, defaultValue);
  // The record holds the repeat with its one already added; setTimeRepeat() would add it a second
  // time.
  mTimeRepeat = timeRepeat;
  for (U32 i = 0; i < count; ++i) {
    F32 time = 0.0f, value = 0.0f;
    if (!c2dReadFinite(stream, time) || !c2dReadFinite(stream, value)) return false;
    // A key beyond the maximum time is dropped with a warning and the load goes on.
    addDataKey(time, value);
  }
  return true;
}

bool c2dGraphField::readRecordV1(Stream& stream, const c2dRecordLoad& /*load*/) {
  return readBody(stream, false);
}

bool c2dGraphField::readRecordV2(Stream& stream, const c2dRecordLoad& /*load*/) {
  return readBody(stream, true);
}

bool c2dGraphField::writeRecordV2(Stream& stream, U32 /*saveKey*/) {
  bool ok = stream.write(mTimeRepeat) && stream.write(mValueScale) && stream.write(mMaxTime) &&
            stream.write(mMinValue) && stream.write(mMaxValue) && stream.write(mDefaultValue) &&
            stream.write(U32(mDataKeys.size()));
  for (U32 i = 0; ok && i < mDataKeys.size(); ++i)
    ok = stream.write(mDataKeys[i].time) && stream.write(mDataKeys[i].value);
  return ok;
}

// ---- evaluators ------------------------------------------------------------------------------

F32 evaluateBaseVariation(const c2dGraphField& base, const c2dGraphField& variation, F32 time, bool wrap,
                          F32 modulus) {
  const F32 b = base.getGraphValue(time);
  const F32 v = variation.getGraphValue(time);
  const F32 r = MRandom::scene().randF();
  // Centres the variation on the base value: with base 10 and variation 4, a draw of 0.25 gives 10
  // + 1 - 2 = 9 and a draw of 0.5 gives 10.
  const F32 value = (b + r * v) - v * 0.5f;
  return finishEvaluation(base, value, wrap, modulus);
}

F32 evaluateBaseVariationScaled(const c2dGraphField& base, const c2dGraphField& variation,
                                const c2dGraphField& scale, F32 time, bool wrap, F32 modulus) {
  const F32 b = base.getGraphValue(time);
  const F32 v = variation.getGraphValue(time);
  const F32 r = MRandom::scene().randF();
  // The scale acts on the varied value, so both base and spread grow with it, and the result is
  // still clamped to the unscaled bounds of the base graph.
  const F32 value = ((b + r * v) - v * 0.5f) * scale.getGraphValue(time);
  return finishEvaluation(base, value, wrap, modulus);
}

F32 evaluateBaseVariationScaledLife(const c2dGraphField& base, const c2dGraphField& variation,
                                    const c2dGraphField& graph2, const c2dGraphField& graph1, F32 time, F32 time2,
                                    bool wrap, F32 modulus) {
  const F32 b = base.getGraphValue(time);
  const F32 v = variation.getGraphValue(time);
  const F32 r = MRandom::scene().randF();
  // The two graphs run on different clocks: graph1 is sampled at time, graph2 at time2, though
  // graph2 comes first in the parameters.
  const F32 value = ((b + r * v) - v * 0.5f) * graph1.getGraphValue(time) * graph2.getGraphValue(time2);
  return finishEvaluation(base, value, wrap, modulus);
}

// ---- named-graph table -----------------------------------------------------------------------

void c2dGraphTable::add(const char* name, c2dGraphField& graph) {
  // The table owns the record but not the graph, which must outlive its entry. If a name is added
  // twice, find() returns the first.
  mRecords.push_back(new GraphSelection{StringTable->insert(name), &graph});
}

void c2dGraphTable::clear() {
  for (GraphSelection* record : mRecords) delete record;
  mRecords.clear();
  mSelected = nullptr;
}

c2dGraphField* c2dGraphTable::find(const char* name) const {
  // Looking up without inserting keeps unknown names out of the string table; interned names can
  // then be compared by pointer.
  StringTableEntry interned = StringTable->lookup(name ? name : "");
  if (!interned) return nullptr;
  for (const GraphSelection* record : mRecords)
    if (record->name == interned) return record->graph;
  return nullptr;
}

bool c2dGraphTable::select(const char* name) {
  mSelected = find(name);
  if (!mSelected) return false;
  mSelectedName = StringTable->insert(name);
  return true;
}

bool c2dGraphTable::saveStream(Stream& stream, U32 saveKey, U32 referenceId) const {
  if (!stream.write(U32(mRecords.size()))) return false;
  for (const GraphSelection* entry : mRecords)
    if (!stream.writeString(entry->name) || !entry->graph->saveStream(stream, saveKey, referenceId)) return false;
  // The flag tells the reader whether a selected name follows.
  if (!stream.write(U8(mSelected ? 1 : 0))) return false;
  return !mSelected || stream.writeString(getSelectedName());
}

bool c2dGraphTable::loadStream(Stream& stream, const c2dRecordLoad& load, const char* ownerClass) {
  U32 graphCount = 0;
  if (!stream.read(&graphCount)) return false;
  // The count is the stream's word: each graph is read as it arrives.
  for (U32 i = 0; i < graphCount; ++i) {
    char name[256];
    if (!c2dRecord::readShortString(stream, name)) return false;
    c2dGraphField* graph = find(name);
    // Graphs read before a failure keep their new contents, and graphs the stream does not name
    // keep their old ones.
    if (!graph || !graph->loadStream(stream, load.sceneGraph, load.loadedObjects, load.copy)) return false;
  }
  U8 selected = 0;
  if (!stream.read(&selected)) return false;
  if (selected) {
    char name[256];
    if (!c2dRecord::readShortString(stream, name)) return false;
    if (!select(name)) Con::warnf("%s::selectGraph() - Invalid Graph Selected! (%s)", ownerClass, name);
  }
  return true;
}
