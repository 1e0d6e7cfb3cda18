#pragma once
// Action maps: bindings from input events (device, key/button/axis and
// modifier keys) to script functions, object methods or command pairs, with
// the names of devices, keys and modifiers and the input map file they save.
#include <memory>
#include <string>
#include <vector>

#include "console/simObject.h"
#include "platform/event.h"
#include "platform/types.h"

class Stream;

class ActionMap : public SimObject {
  typedef SimObject Parent;

 public:
  enum NodeFlags : U32 {
    HasScale = 2,
    HasDeadZone = 4,
    Inverted = 8,
    BindCmd = 16,
  };

  // Object types and codes that are not keys.
  enum ObjectType : U32 {
    NoMatchType = 1,
    ButtonType = 2,
    AxisType = 3,
    KeyType = 10,
    TouchType = 12,
    SensorType = 15,
  };
  enum : U32 { AnyKeyCode = 65534 };

  // One binding.
  struct Node {
    U32 modifiers = 0;  // both sides of each pair filled
    U32 action = 0;     // key, button, axis or sensor code
    U32 flags = 0;
    F32 deadZoneBegin = 0.0f;
    F32 deadZoneEnd = 0.0f;
    F32 scaleFactor = 1.0f;
    SimObjectId objectId = 0;  // 0: a global function
    StringTableEntry function = nullptr;
    std::string makeConsoleCommand;
    std::string breakConsoleCommand;
  };

  struct DeviceMap {
    U32 deviceType = 0;
    U32 deviceInst = 0;
    std::vector<Node> nodeMap;
  };

  // A parsed action text.
  struct EventDescriptor {
    U32 modifiers = 0;
    U32 eventType = 0;
    U32 eventCode = 0;
  };

  ActionMap();
  ~ActionMap() override;
  DECLARE_CONOBJECT(ActionMap);

  bool onAdd() override;

  // ---- binding (argv holds the script arguments, device first)
  bool processBind(S32 argc, const char** argv, SimObject* object);
  bool processBindCmd(const char* device, const char* action, const char* makeCmd, const char* breakCmd);
  bool processUnbind(const char* device, const char* action, SimObject* object = nullptr);

  // ---- queries
  // Tab-separated "device\tmodifiers key" entries of the function's bindings.
  std::string getBinding(const char* function) const;
  std::string getCommand(const char* device, const char* action) const;
  bool isInverted(const char* device, const char* action) const;
  F32 getScale(const char* device, const char* action) const;
  std::string getDeadZone(const char* device, const char* action) const;

  // Writes the map as script to a file (null: prints the binding lines).
  // False after an error line when the file could not be written.
  bool dumpActionMap(const char* fileName, bool append) const;

  // The first node for the event, anykey included; null when none.
  const Node* findNode(U32 deviceType, U32 deviceInst, U32 modifiers, U32 action) const;
  const std::vector<std::unique_ptr<DeviceMap>>& getDeviceMaps() const { return mDeviceMaps; }

  // Offers the event to this map alone; true when handled.
  bool processAction(const InputEvent& event);

  // ---- dispatch over ActiveActionMapSet
  // The first member of the set ("GlobalActionMap").
  static bool handleEventGlobal(const InputEvent& event);
  // The other members, last pushed first.
  static bool handleEvent(const InputEvent& event);
  // Both, in that order.
  static bool dispatchEvent(const InputEvent& event);
  // Sends a release to where its make went; true when an entry existed.
  static bool checkBreakTable(const InputEvent& event);
  static void clearBreakTable();
  static U32 getBreakTableSize();

  // ---- names
  static bool getDeviceTypeAndInstance(const char* name, U32& deviceType, U32& deviceInst);
  // False (with a console error) for an unknown type.
  static bool getDeviceName(U32 deviceType, U32 deviceInst, char* buffer, U32 size);
  // "ctrl-alt " and so on; "" for no or an unprintable mask.
  static const char* getModifierString(U32 modifiers);
  // False (with a console error) when the code has no name.
  static bool getKeyString(U32 action, char* buffer, U32 size);
  static bool createEventDescriptor(const char* text, EventDescriptor* out);
  // Modifier text and key name of an event; "" when the key has no name.
  static void getActionText(const InputEvent& event, char* buffer, U32 size);
  // Both sides of every modifier pair.
  static U32 fillModifiers(U32 modifiers);

 private:
  DeviceMap* findDeviceMap(U32 deviceType, U32 deviceInst) const;
  DeviceMap* getOrCreateDeviceMap(U32 deviceType, U32 deviceInst);
  const Node* findNodeForQuery(const char* device, const char* action) const;
  void writeBindings(Stream* stream) const;

  std::vector<std::unique_ptr<DeviceMap>> mDeviceMaps;
};
