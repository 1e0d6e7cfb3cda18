#pragma once
// Ready-made components that scripts add to a scene object to give it a
// behaviour without script code: the frame they share, and the four that move
// or turn their owner (face an object, drive forward, move toward an object,
// weave along a sine wave).
#include "component/dynamicConsoleMethodComponent.h"
#include "console/simManager.h"
#include "math/mPoint.h"

class c2dSceneObject;

// The shared frame: the "Owner" field, the add steps and the name look-ups.
// It has no class representative of its own; each ready-made class names
// DynamicConsoleMethodComponent as its script parent.
class c2dReadyComponent : public DynamicConsoleMethodComponent {
  typedef DynamicConsoleMethodComponent Parent;

 public:
  static void initPersistFields();

  bool onComponentAdd(SimComponent* owner) override;

  // The scene object the component was added to, or none.
  c2dSceneObject* getOwnerObject() const;

 protected:
  // Step 4 of the add, after "Owner" has been stored.
  virtual void onOwnerAccepted(c2dSceneObject* /*owner*/) {}

  // The object the name finds, kept until it goes away; none when the name
  // is empty, finds nothing or finds an object of another class.
  template <class T>
  static T* lookUp(SimObjectPtr<T>& slot, const char* name) {
    // An emptied name lets go of what the old one found.
    if (!name || !*name) {
      slot = nullptr;
      return nullptr;
    }
    if (slot.isNull()) slot = dynamic_cast<T*>(Sim::findObject(name));
    return slot.getObject();
  }

  // Writes an object field held in a safe pointer: the text names the new
  // object (or none); the pointer clears itself when the object goes.
  static void setObjectField(SimObjectPtr<SimObject>& slot, const char* text);

  // A plain object pointer as far as the console type sees it, cleared when
  // the object is deleted.
  SimObjectPtr<SimObject> mOwnerObject;

 private:
  static bool setOwnerField(ConsoleObject* object, const char* data);
};

// Float sums of milliseconds turned into times: beyond the range they
// saturate, NaN counts as 0.
U32 c2dMillisecondsToU32(F32 value);
S32 c2dMillisecondsToS32(F32 value);

class FaceObjectComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(FaceObjectComponent);
  static void initPersistFields();

  void onUpdate() override;
  void onPostUpdate() override;

 protected:
  void onOwnerAccepted(c2dSceneObject* owner) override;

 private:
  StringTableEntry mObjectName = nullptr;
  F32 mTurnSpeed = 0.0f;
  F32 mRotationOffset = 0.0f;
  SimObjectPtr<c2dSceneObject> mTarget;
};

class MoveForwardComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(MoveForwardComponent);
  static void initPersistFields();

  void onUpdate() override;
  void onPostUpdate() override;

 private:
  F32 mSpeed = 0.0f;
  F32 mAngleOffset = 0.0f;
  F32 mUpdateRate = 0.0f;
  U32 mNextUpdate = 0;
};

class MoveTowardComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(MoveTowardComponent);
  static void initPersistFields();

  void onUpdate() override;
  void onPostUpdate() override;

 protected:
  void onOwnerAccepted(c2dSceneObject* owner) override;

 private:
  StringTableEntry mObjectName = nullptr;
  F32 mSpeed = 0.0f;
  SimObjectPtr<c2dSceneObject> mTarget;
};

class MoveWaveComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(MoveWaveComponent);
  static void initPersistFields();

  void onUpdate() override { updateMove(); }
  void onPostUpdate() override;
  // One step of the wave movement.
  void updateMove();

  F32 getWavePhase() const { return mWavePhase; }

 protected:
  void onOwnerAccepted(c2dSceneObject* owner) override;

 private:
  StringTableEntry mDirection = nullptr;
  F32 mSpeed = 0.0f;
  bool mUseWaveOffset = false;
  S32 mWaveOffset = 0;
  static bool setDirectionField(ConsoleObject* object, const char* data);

  S32 mDirectionSign = 0;
  F32 mWavePhase = 0.0f;
  F32 mPhaseStep = 0.05f;
  // Staggers the phases of successive components across the process.
  static S32 smPhaseCounter;
};
