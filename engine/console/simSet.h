#pragma once
// Sets (ordered lists that do not own their members) and groups (sets that
// own and name their members), with depth-first iterators.
#include <unordered_set>

#include "console/simObject.h"
#include "core/tVector.h"

class Mutex;

// Names of objects, several per name allowed. Chained through one of two
// links in the object, so an object can be in the global dictionary and its
// group's at once.
class SimNameDictionary {
 public:
  enum Kind { Global, Group };
  explicit SimNameDictionary(Kind kind);
  ~SimNameDictionary();
  SimNameDictionary(const SimNameDictionary&) = delete;
  SimNameDictionary& operator=(const SimNameDictionary&) = delete;

  void insert(SimObject* obj);
  void remove(SimObject* obj);
  SimObject* find(StringTableEntry name);
  S32 getBucketCount() const { return mHashTableSize; }
  S32 getEntryCount() const { return mHashEntryCount; }

 private:
  SimObject*& link(SimObject* obj) const;
  void grow();
  Kind mKind;
  SimObject** mHashTable = nullptr;
  S32 mHashTableSize = 0;
  S32 mHashEntryCount = 0;
  Mutex* mMutex;
};

// A set's members in order. Taking out a member in the first half moves the
// members before it rather than those after, so a set emptied from the front
// (the oldest of many new objects given a parent one by one) costs what it
// holds, not its square.
class SimObjectList {
 public:
  U32 size() const { return mSlots.size() - mFront; }
  bool empty() const { return size() == 0; }
  SimObject** begin() { return mSlots.address() + mFront; }
  SimObject** end() { return mSlots.address() + mSlots.size(); }
  SimObject* const* begin() const { return mSlots.address() + mFront; }
  SimObject* const* end() const { return mSlots.address() + mSlots.size(); }
  SimObject*& operator[](U32 i) { return mSlots[mFront + i]; }
  SimObject* operator[](U32 i) const { return mSlots[mFront + i]; }
  SimObject* last() const { return mSlots.last(); }
  bool contains(SimObject* obj) const { return find_next(obj) >= 0; }
  S32 find_next(SimObject* obj, U32 start = 0) const {
    for (U32 i = start; i < size(); ++i)
      if ((*this)[i] == obj) return S32(i);
    return -1;
  }
  void push_back(SimObject* obj) { mSlots.push_back(obj); }
  void push_front(SimObject* obj) {
    if (mFront > 0) mSlots[--mFront] = obj;
    else mSlots.insert(0, obj);
  }
  void insert(U32 i, SimObject* obj) {
    if (i == 0) push_front(obj);
    else mSlots.insert(mFront + i, obj);
  }
  void erase(U32 i);
  void pop_back() { mSlots.pop_back(); }

 private:
  Vector<SimObject*> mSlots;
  U32 mFront = 0;  // free slots before the first member
};

class SimSet : public SimObject {
  typedef SimObject Parent;

 public:
  typedef SimObjectList ObjectList;
  typedef SimObject** iterator;

  explicit SimSet(U8 linkMask = 0);
  ~SimSet() override;
  DECLARE_CONOBJECT(SimSet);

  void onRemove() override;
  void onDeleteNotify(SimObject* object) override;
  SimObject* findObject(const char* path) override;

  virtual bool reOrder(SimObject* obj, SimObject* target = nullptr);
  virtual void addObject(SimObject* obj);
  virtual void removeObject(SimObject* obj);
  virtual void pushObject(SimObject* obj);
  virtual void popObject();
  // Puts the object first unless it is already a member.
  void pushObjectToFront(SimObject* obj);

  void clear();
  SimObject* findObjectByInternalName(StringTableEntry name, bool searchChildren = false);
  bool isMember(SimObject* obj) const { return objectList.contains(obj); }

  U32 size() const { return objectList.size(); }
  bool empty() const { return objectList.empty(); }
  SimObject* at(U32 i) const { return objectList[i]; }
  SimObject* operator[](U32 i) const { return objectList[i]; }
  SimObject* first() const { return objectList.empty() ? nullptr : objectList[0]; }
  SimObject* last() const { return objectList.empty() ? nullptr : objectList[objectList.size() - 1]; }
  iterator begin() { return objectList.begin(); }
  iterator end() { return objectList.end(); }

  Mutex* mutex() const { return mMutex; }

  // Calls fn on every member in list order. Members that leave the set
  // during the walk are skipped; members added wait for the next walk; the
  // walk ends when the set itself is deleted.
  template <typename Fn>
  void forEach(Fn fn) {
    Walk walk(this);
    for (SimObject* obj : walk.members)
      if (walk.holds(obj)) fn(obj);
  }

 protected:
  ObjectList objectList;
  Mutex* mMutex;
  void sortById();
  // Every removal from objectList goes through here, so that walks under
  // way skip the member. One that comes back during a walk counts as added
  // and waits for the next walk (it may even be a new object at the address
  // of a deleted one).
  void noteLeft(SimObject* obj) {
    for (Walk* w = mWalks; w; w = w->outer) w->left.insert(obj);
  }

 private:
  // A walk under way: the members when it began and those that left since,
  // so that a walk costs what the set holds, not its square.
  struct Walk {
    explicit Walk(SimSet* set);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    bool holds(SimObject* obj) const { return set && (left.empty() || !left.count(obj)); }
    SimSet* set;
    Walk* outer;
    ObjectList members;
    std::unordered_set<SimObject*> left;
  };
  Walk* mWalks = nullptr;
};

class SimGroup : public SimSet {
  typedef SimSet Parent;

 public:
  explicit SimGroup(U8 linkMask = 0);
  ~SimGroup() override;
  DECLARE_CONOBJECT(SimGroup);

  bool processArguments(S32, const char**) override { return true; }
  void onRemove() override;
  SimObject* findObject(const char* path) override;
  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;

  SimNameDictionary& names() { return nameDictionary; }

 private:
  SimNameDictionary nameDictionary;
  friend class SimObject;
};

// Depth-first pre-order walk through a set and every set nested in it.
class SimSetIterator {
 public:
  explicit SimSetIterator(SimSet* set);
  SimObject* operator*() const;
  SimObject* operator++();
  explicit operator bool() const { return **this != nullptr; }

 protected:
  struct Entry {
    SimSet* set;
    U32 pos;
  };
  Vector<Entry> stack;
  bool mGroupsOnly = false;
  SimSetIterator() = default;
  bool descends(SimObject* obj) const;
};

// The same walk descending only into groups.
class SimGroupOnlyIterator : public SimSetIterator {
 public:
  explicit SimGroupOnlyIterator(SimSet* set);
};
