#pragma once
// A region of the scene that tells scripts, once a tick, which objects came
// into it ("onEnter"), are still in it ("onStay") and left it ("onLeave").
// It takes part in collision detection but never pushes nor stops anything.
#include <unordered_set>
#include <vector>

#include "C2D/scene/c2dSceneObject.h"

class c2dTrigger : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  c2dTrigger();
  DECLARE_CONOBJECT(c2dTrigger);
  static void initPersistFields();

  bool onAdd() override;
  void copyTo(SimObject* object) override;
  void notifyCollision(c2dCollisionStatus* record) override;
  void preIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void postIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV3(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV3(Stream& stream, U32 saveKey);

  void setEnterCallback(bool on) { mEnterCallback = on; }
  void setStayCallback(bool on) { mStayCallback = on; }
  void setLeaveCallback(bool on) { mLeaveCallback = on; }
  bool getEnterCallback() const { return mEnterCallback; }
  bool getStayCallback() const { return mStayCallback; }
  bool getLeaveCallback() const { return mLeaveCallback; }

  // Compares this tick's contacts with the last tick's and raises the callbacks.
  void dispatchTriggerEvents();

  // The ids of the objects that touched the trigger in one tick, in the
  // order of their first contact. Only ids: an object may be gone by the
  // time it is reported.
  class IdSet {
   public:
    void insert(SimObjectId id) {
      if (mMembers.insert(id).second) mOrder.push_back(id);
    }
    bool contains(SimObjectId id) const { return mMembers.count(id) != 0; }
    bool empty() const { return mOrder.empty(); }
    void clear() {
      mOrder.clear();
      mMembers.clear();
    }
    const std::vector<SimObjectId>& ids() const { return mOrder; }

   private:
    std::vector<SimObjectId> mOrder;
    std::unordered_set<SimObjectId> mMembers;
  };

 protected:
  friend struct c2dTriggerFields;
  bool mEnterCallback = true;
  bool mStayCallback = false;
  bool mLeaveCallback = true;
  IdSet mInsideSets[2];
  std::vector<SimObjectId> mEnterList;
  std::vector<SimObjectId> mStayList;
  std::vector<SimObjectId> mLeaveList;
  S32 mCurrentSet = 0;
  c2dRecordKey mTriggerRecordKey;
};
