#pragma once
// Joysticks and game controllers through SDL's joystick API, read once per
// main-loop pass and posted as input events in the window path's form. The
// keyboard and mouse classes exist so scripts get their usual answers; SDL
// gives them no devices of their own here (the window events serve them).
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/event.h"
#include "sim/inputManager.h"

class LinuxInputDevice : public InputDevice {
  typedef InputDevice Parent;

 public:
  // Object types of the device's objects, as action maps name them.
  enum ObjectType : U16 {
    ObjIgnored = 1,
    ObjButton = 2,
    ObjPov = 3,
    ObjXAxis = 523,
    ObjYAxis = 524,
    ObjZAxis = 525,
    ObjRXAxis = 526,
    ObjRYAxis = 527,
    ObjRZAxis = 528,
    ObjSlider = 529,
  };
  struct Object {
    U16 objType;
    U16 objInst;
    S32 minimum;
    S32 maximum;
  };

  LinuxInputDevice() = default;
  // A joystick at SDL's device index; instance is its number among joysticks.
  LinuxInputDevice(S32 deviceIndex, U8 instance);
  ~LinuxInputDevice() override;
  DECLARE_CONOBJECT(LinuxInputDevice);

  // False (with a console line) when SDL cannot open the device.
  bool create();
  bool acquire();
  void release();
  bool process() override;

  const char* getDeviceName() const { return mName; }
  const char* getProductName() const { return mProductName.c_str(); }
  U8 getDeviceType() const { return mDeviceType; }
  U8 getDeviceInst() const { return mDeviceInst; }
  SDL_JoystickID getJoystickId() const { return mJoystickId; }
  bool isAcquired() const { return mAcquired; }
  bool isAttached() const;
  const std::vector<Object>& getObjects() const { return mObjects; }
  // "%d" axis count then a tab and a letter per axis.
  std::string getJoystickAxesString() const;

  // -1 to 1 across the range; the raw value without one.
  static F32 scaleAxis(S32 value, S32 minimum, S32 maximum);
  // SDL hat bits to the angle in hundredths of a degree (65535 centred).
  static U32 hatAngle(U8 sdlHat);
  // Angle to direction bits (up 1, right 2, down 4, left 8).
  static U32 povDirections(U32 angle);

 private:
  struct State {
    std::vector<S32> axes;
    std::vector<U8> buttons;
    std::vector<U32> hats;  // angles
  };
  void readState(State& s) const;
  void postPov(U32 hat, U32 oldAngle, U32 newAngle);
  void post(U16 objType, U16 objInst, U8 action, F32 value);

  S32 mDeviceIndex = -1;
  SDL_Joystick* mJoystick = nullptr;
  SDL_JoystickID mJoystickId = -1;
  std::string mProductName;
  char mName[30] = {};
  U8 mDeviceType = 0;
  U8 mDeviceInst = 0;
  bool mAcquired = false;
  bool mHavePrevious = false;
  std::vector<Object> mObjects;
  State mState[2];
  U32 mLastRead = 0;
};

class LinuxInputManager : public InputManager {
  typedef InputManager Parent;

 public:
  LinuxInputManager() = default;
  DECLARE_CONOBJECT(LinuxInputManager);

  bool onAdd() override;
  void onRemove() override;

  bool enable() override;
  void disable() override;
  void process() override;
  bool isEnabled() const { return mEnabled; }

  // Type 0 or instance -1 match any.
  bool acquire(U8 deviceType, S32 instance);
  void release(U8 deviceType, S32 instance);

  bool enableKeyboard();
  void disableKeyboard();
  bool isKeyboardEnabled() const;
  bool activateKeyboard();
  void deactivateKeyboard();
  bool isKeyboardActive() const { return mKeyboardActive; }

  bool enableMouse();
  void disableMouse();
  bool isMouseEnabled() const;
  bool activateMouse();
  void deactivateMouse();
  bool isMouseActive() const { return mMouseActive; }

  bool enableJoystick();
  void disableJoystick();
  bool isJoystickEnabled() const;
  bool activateJoystick();
  void deactivateJoystick();
  bool isJoystickActive() const { return mJoystickActive; }

  bool isJoystickDetected() const;
  const char* getJoystickAxesString(U32 instance) const;
  LinuxInputDevice* findJoystick(U32 instance) const;

  // Preferences, script variables once input is initialised.
  static bool smKeyboardEnabled;
  static bool smMouseEnabled;
  static bool smJoystickEnabled;

 private:
  void enumerateDevices();
  // Devices that came and went since the last pass.
  void updateDevices();
  bool addJoystick(S32 deviceIndex);
  void removeDevice(LinuxInputDevice* device);

  bool mEnabled = false;
  bool mSdlUp = false;
  bool mKeyboardActive = false;
  bool mMouseActive = false;
  bool mJoystickActive = false;
};

namespace LinuxJoystick {
// The manager of the running input layer, or null when it could not start.
LinuxInputManager* getManager();
// Input life cycle parts that concern the manager.
void createManager();
void destroyManager();
}  // namespace LinuxJoystick
