#pragma once
// Input devices read outside the window's own events (joysticks and game
// controllers). The manager is a group whose members are its devices.
#include "console/simObject.h"
#include "console/simSet.h"

class InputDevice : public SimObject {
 public:
  // Reads the device and posts its input events; false when it had nothing
  // to read (not acquired).
  virtual bool process() = 0;
};

class InputManager : public SimGroup {
 public:
  virtual bool enable() = 0;
  virtual void disable() = 0;
  virtual void process() = 0;
};
