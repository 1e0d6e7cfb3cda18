#pragma once
// Key graphs: piecewise-linear functions of time given by (time, value) keys,
// with bounds, a repeat count and a value scale. Every time-varying property
// of the particle system is one of these; owners group them into small sets
// and find them by name through a table of GraphSelection records.
#include <cmath>

#include "C2D/scene/c2dStreamRecord.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/types.h"

class c2dGraphField {
 public:
  struct DataKey {
    F32 time = 0.0f;
    F32 value = 0.0f;
  };

  // Holds the key (0, 0) within bounds (1, 0, 1, 0) until the owner's setBounds.
  c2dGraphField();
  virtual ~c2dGraphField() = default;
  c2dGraphField(const c2dGraphField&) = delete;
  c2dGraphField& operator=(const c2dGraphField&) = delete;

  virtual void copyTo(c2dGraphField& other) const;
  // The "2DGF" record: no parent and no reference id.
  virtual bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loaded, bool copy);
  virtual bool saveStream(Stream& stream, U32 saveKey, U32 referenceId);
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV2(Stream& stream, U32 saveKey);

  // Corrects its arguments with warnings; returns the index of key 0.
  S32 setBounds(F32 maxTime, F32 minValue, F32 maxValue, F32 defaultValue);
  S32 addDataKey(F32 time, F32 value);
  bool removeDataKey(U32 index);
  void clearDataKeys();
  bool setDataKeyValue(U32 index, F32 value);
  F32 getDataKeyValue(U32 index) const;
  F32 getDataKeyTime(U32 index) const;
  DataKey getDataKeyNode(U32 index) const;
  U32 getDataKeyCount() const { return mDataKeys.size(); }
  F32 getMinValue() const { return mMinValue; }
  F32 getMaxValue() const { return mMaxValue; }
  F32 getMaxTime() const { return mMaxTime; }
  F32 getMinTime() const { return 0.0f; }
  F32 getDefaultValue() const { return mDefaultValue; }
  F32 getTimeRepeat() const { return mTimeRepeat - 1.0f; }
  // The repeat count plus one, as stored.
  F32 getStoredTimeRepeat() const { return mTimeRepeat; }
  bool setTimeRepeat(F32 repeat);
  F32 getValueScale() const { return mValueScale; }
  bool setValueScale(F32 scale);
  S32 getLastSaveKey() const { return mLastSaveKey; }

  // Keys closer than this in time count as one.
  static constexpr F32 GraphEpsilon = 0.0001f;

  // The graph's value at a time, with its keys and settings read once, for a
  // loop that asks one graph many times (the particles of a tick). Valid while
  // the graph is unchanged; getGraphValue is the same evaluation.
  class Sampler {
   public:
    explicit Sampler(const c2dGraphField& graph)
        : mKeys(graph.mDataKeys.address()),
          mCount(graph.mDataKeys.size()),
          mScale(graph.mValueScale),
          mRepeat(graph.mTimeRepeat),
          mMaxTime(graph.mMaxTime),
          mFirst(graph.mDataKeys[0].value * graph.mValueScale) {}
    F32 operator()(F32 time) const {
      // One key gives its value at every time (and for a NaN).
      if (mCount < 2) return mFirst;
      if (std::isnan(time)) time = 0.0f;
      if (std::fabs(time) < GraphEpsilon) return mFirst;
      if (time < 0.0f) time = 0.0f;
      if (time > mMaxTime) time = mMaxTime;
      const F32 modulus = mMaxTime + GraphEpsilon;
      const F32 repeated = mRepeat * time;
      // fmod leaves a value already in [0, modulus) as it is.
      const F32 p = repeated >= 0.0f && repeated < modulus ? repeated : std::fmod(repeated, modulus);
      const DataKey& last = mKeys[mCount - 1];
      if (!(p < last.time)) return last.value * mScale;
      U32 i = 0;
      while (i + 1 < mCount && !(mKeys[i].time >= p)) ++i;
      const DataKey& key = mKeys[i];
      if (std::fabs(key.time - p) < GraphEpsilon || i == 0) return key.value * mScale;
      const DataKey& before = mKeys[i - 1];
      const F32 d = (p - before.time) / (key.time - before.time);
      const F32 a = (1.0f - d) * before.value;
      const F32 b = d * key.value;
      return (a + b) * mScale;
    }

   private:
    const DataKey* mKeys;
    U32 mCount;
    F32 mScale;
    F32 mRepeat;
    F32 mMaxTime;
    F32 mFirst;
  };
  F32 getGraphValue(F32 time) const { return Sampler(*this)(time); }
  // Above the maximum gives the maximum, then not above the minimum gives the
  // minimum (so a NaN gives the minimum).
  F32 clampValue(F32 value) const {
    if (value > mMaxValue) value = mMaxValue;
    if (!(value > mMinValue)) value = mMinValue;
    return value;
  }

 private:
  bool readBody(Stream& stream, bool hasScale);

  Vector<DataKey> mDataKeys;
  F32 mValueScale = 1.0f;
  F32 mTimeRepeat = 1.0f;
  F32 mMaxTime = 1.0f;
  F32 mMinValue = 0.0f;
  F32 mMaxValue = 1.0f;
  F32 mDefaultValue = 0.0f;
  S32 mLastSaveKey = -1;
};

// The random evaluators: one draw of the 2D scene's generator per call. With
// wrap the value is fmod(value, modulus), else clamped to the base graph.
F32 evaluateBaseVariation(const c2dGraphField& base, const c2dGraphField& variation, F32 time, bool wrap,
                          F32 modulus);
F32 evaluateBaseVariationScaled(const c2dGraphField& base, const c2dGraphField& variation,
                                const c2dGraphField& scale, F32 time, bool wrap, F32 modulus);
F32 evaluateBaseVariationScaledLife(const c2dGraphField& base, const c2dGraphField& variation,
                                    const c2dGraphField& graph2, const c2dGraphField& graph1, F32 time, F32 time2,
                                    bool wrap, F32 modulus);

// The graph sets of the particle system.
struct c2dGraphField_B {
  virtual ~c2dGraphField_B() = default;
  virtual void copy(c2dGraphField_B& other) const { graph.copyTo(other.graph); }
  c2dGraphField graph;
};
struct c2dGraphField_BV {
  c2dGraphField base;
  c2dGraphField variation;
};
struct c2dGraphField_BVL {
  c2dGraphField base;
  c2dGraphField variation;
  c2dGraphField life;
};
struct c2dGraphField_L {
  c2dGraphField life;
};

// One entry of an owner's named-graph table.
struct GraphSelection {
  StringTableEntry name;
  c2dGraphField* graph;
};

// The named-graph table with the selection, as each owner keeps it.
class c2dGraphTable {
 public:
  c2dGraphTable() = default;
  ~c2dGraphTable() { clear(); }
  c2dGraphTable(const c2dGraphTable&) = delete;
  c2dGraphTable& operator=(const c2dGraphTable&) = delete;

  void add(const char* name, c2dGraphField& graph);
  void clear();
  // The graph of that name (without regard to case), or none.
  c2dGraphField* find(const char* name) const;
  // Selects the named graph; a name not in the table leaves none selected
  // (the selected name keeps its old value). Whether it was found.
  bool select(const char* name);
  c2dGraphField* getSelected() const { return mSelected; }
  StringTableEntry getSelectedName() const { return mSelectedName ? mSelectedName : _StringTable::EmptyString; }
  U32 size() const { return mRecords.size(); }
  const GraphSelection& at(U32 index) const { return *mRecords[index]; }

  // The graphs in a record: their count, each under its name, then the
  // selection. A name the table lacks is damage; an unknown selection gets
  // the owner's "Invalid Graph Selected!" warning.
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) const;
  bool loadStream(Stream& stream, const c2dRecordLoad& load, const char* ownerClass);

 private:
  Vector<GraphSelection*> mRecords;
  c2dGraphField* mSelected = nullptr;
  StringTableEntry mSelectedName = nullptr;
};
