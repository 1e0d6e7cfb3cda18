/*
 * Turns input events into script calls: text such as "ctrl a" is parsed into a modifier mask and a
 * code, stored as a node under its device, and later matched against events by processAction.
 * Bindings can be queried, or saved as script that calls bind and bindCmd again, so the text
 * written for a key has to be text createEventDescriptor can read. All maps share one break table,
 * which sends the release of a recorded press to the binding that took it, even if modifiers or
 * active maps have changed since. dispatchEvent asks the first active map, then the others from
 * the last back.
 */
#include "sim/actionMap.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/stringTable.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(ActionMap);

namespace {

// ---------------------------------------------------------------------------
// Name tables

struct ObjectName {
  const char* name;
  U32 type;
  // Compared with an event's objInst for presses and texts, and with its objType for moves and
  // values.
  U32 code;
};

// Everything but the keys, which come from the input layer's key table.
const ObjectName kOtherObjects[] = {
#define BUTTON(n) {"button" #n, ActionMap::ButtonType, 256 + n}
    BUTTON(0), BUTTON(1), BUTTON(2), BUTTON(3), BUTTON(4), BUTTON(5), BUTTON(6), BUTTON(7),
    BUTTON(8), BUTTON(9), BUTTON(10), BUTTON(11), BUTTON(12), BUTTON(13), BUTTON(14), BUTTON(15),
    BUTTON(16), BUTTON(17), BUTTON(18), BUTTON(19), BUTTON(20), BUTTON(21), BUTTON(22), BUTTON(23),
    BUTTON(24), BUTTON(25), BUTTON(26), BUTTON(27), BUTTON(28), BUTTON(29), BUTTON(30), BUTTON(31),
#undef BUTTON
    {"xaxis", ActionMap::AxisType, 523}, {"yaxis", ActionMap::AxisType, 524},
    {"zaxis", ActionMap::AxisType, 525}, {"rxaxis", ActionMap::AxisType, 526},
    {"ryaxis", ActionMap::AxisType, 527}, {"rzaxis", ActionMap::AxisType, 528},
    {"slider", ActionMap::AxisType, 529}, {"xpov", ActionMap::AxisType, 516},
    {"ypov", ActionMap::AxisType, 517}, {"upov", ActionMap::AxisType, 518},
    {"dpov", ActionMap::AxisType, 519}, {"lpov", ActionMap::AxisType, 520},
    {"rpov", ActionMap::AxisType, 521}, {"xpov2", ActionMap::AxisType, 530},
    {"ypov2", ActionMap::AxisType, 531}, {"upov2", ActionMap::AxisType, 532},
    {"dpov2", ActionMap::AxisType, 533}, {"lpov2", ActionMap::AxisType, 534},
    {"rpov2", ActionMap::AxisType, 535},
    {"accelx", ActionMap::SensorType, 768}, {"accely", ActionMap::SensorType, 769},
    {"accelz", ActionMap::SensorType, 770}, {"gravityx", ActionMap::SensorType, 771},
    {"gravityy", ActionMap::SensorType, 772}, {"gravityz", ActionMap::SensorType, 773},
    {"gyrox", ActionMap::SensorType, 774}, {"gyroy", ActionMap::SensorType, 775},
    {"gyroz", ActionMap::SensorType, 776}, {"yaw", ActionMap::SensorType, 777},
    {"pitch", ActionMap::SensorType, 778}, {"roll", ActionMap::SensorType, 779},
    {"touchdown", ActionMap::TouchType, 780}, {"touchup", ActionMap::TouchType, 781},
    {"touchmove", ActionMap::TouchType, 782}, {"gesture", ActionMap::TouchType, 13},
    {"anykey", ActionMap::KeyType, ActionMap::AnyKeyCode},
};

struct CharacterName {
  const char* name;
  // A character, not a key code; keyOfCharacter finds the key that yields it.
  U16 character;
};
// A comma key is written as "comma" by getKeyString and read back through the same table by
// createEventDescriptor.
const CharacterName kCharacterNames[] = {
    {"space", 32},      {"doublequote", 34}, {"apostrophe", 39}, {"comma", 44},
    {"minus", 45},      {"period", 46},      {"backslash", 92},  {"grave", 96},
    {"super2", 178},    {"super3", 179},     {"acute", 180},
};

struct DeviceName {
  const char* prefix;
  U32 type;
};
// Parse order.
const DeviceName kDeviceNames[] = {
    {"keyboard", KeyboardDeviceType},       {"mouse", MouseDeviceType},
    {"joystick", JoystickDeviceType},       {"accelerometer", AccelerometerDeviceType},
    {"gyroscope", GyroscopeDeviceType},     {"touchdevice", ScreenTouchDeviceType},
};

struct ModifierText {
  U32 mask;
  const char* text;
};
// Masks are whole combinations, so shift (3) with ctrl (12) has its own entry at 15. The space
// that ends each text but the first is where createEventDescriptor splits modifiers from key. It
// takes cmd and alt as the same modifier, so the cmd texts read back as the same mask.
const ModifierText kModifierTexts[] = {
    {0, ""},           {3, "shift "},         {12, "ctrl "},          {15, "shift-ctrl "},
    {48, "alt "},      {51, "shift-alt "},    {60, "ctrl-alt "},      {63, "shift-ctrl-alt "},
    {192, "opt "},     {195, "shift-opt "},   {204, "ctrl-opt "},     {207, "shift-ctrl-opt "},
    {240, "cmd-opt "}, {243, "cmd-shift-opt "}, {252, "cmd-ctrl-opt "}, {255, "cmd-shift-ctrl-opt "},
};

// Space (32) fails the test, so it is not written bare into binding text, where it would end the
// modifiers.
bool isPrintableCharacter(U32 c) { return (c >= 33 && c <= 126) || c == 145 || c == 146 || (c >= 160 && c <= 255); }

// Key whose layout character (lower, upper, alternate) is c, when it is one
// the maps may bind by character (codes 23 and up).
U32 keyOfCharacter(U32 c) {
  U16 code = Input::getKeyCode(U16(c));
  return code >= 23 ? code : 0;
}

// Object type and code of a name, ignoring case.
bool findObjectName(const char* name, U32& type, U32& code) {
  U32 count = 0;
  const KeyCodeName* keys = Input::getKeyNameTable(count);
  // Keys are searched first, so a key name wins over an equal name in kOtherObjects. On failure
  // type and code keep their old values.
  for (U32 i = 0; i < count; ++i)
    if (strcasecmp(keys[i].name, name) == 0) {
      type = ActionMap::KeyType;
      code = keys[i].code;
      return true;
    }
  for (const ObjectName& o : kOtherObjects)
    if (strcasecmp(o.name, name) == 0) {
      type = o.type;
      code = o.code;
      return true;
    }
  return false;
}

// Matches the code alone, without its type. A code with several names gives the first in table
// order, keys before the rest, and null means no name exists.
const char* firstObjectNameOf(U32 code) {
  U32 count = 0;
  const KeyCodeName* keys = Input::getKeyNameTable(count);
  for (U32 i = 0; i < count; ++i)
    if (keys[i].code == code) return keys[i].name;
  for (const ObjectName& o : kOtherObjects)
    if (o.code == code) return o.name;
  return nullptr;
}

// Codes that carry an analogue value: the axes 523 to 529, the sensors 768 to 779, and the x and y
// pov axes 516, 517, 530 and 531. The single pov directions, such as upov (518), stay outside and
// may take commands.
bool isMoveCode(U32 code) {
  return code == 516 || code == 517 || (code >= 523 && code <= 531) || (code >= 768 && code <= 779);
}

// ---------------------------------------------------------------------------
// Calls into script

void formatValue(char* buf, U32 size, F32 value) { snprintf(buf, size, "%g", double(value)); }

// A method of the object when it has one, else a global function.
void callBoundFunction(SimObject* object, const char* function, F32 value) {
  // Script gets the value as text with six significant digits, so 0.123456789 arrives as 0.123457.
  char arg[64];
  formatValue(arg, sizeof arg, value);
  if (object)
    Con::executef(object, 2, function, arg);
  else
    Con::executefGlobal(2, function, arg);
}

// The object a binding names: null for a global function (objectGone false)
// or for an object that no longer exists (objectGone true).
SimObject* bindingObject(SimObjectId id, bool& objectGone) {
  objectGone = false;
  if (id == 0) return nullptr;
  SimObject* obj = Sim::findObject(id);
  // Callers skip the call when this is set; a null pointer alone would send it to a global
  // function of the same name.
  objectGone = obj == nullptr;
  return obj;
}

// For presses and releases, where inversion swaps 0 and 1. The dead zone is tested last, on the
// scaled value: 0.2 with scale 2 and a dead zone of 0 to 0.3 becomes 0.4 and passes through.
F32 applyMakeRules(F32 value, U32 flags, F32 dzBegin, F32 dzEnd, F32 scale) {
  if (flags & ActionMap::Inverted) value = 1.0f - value;
  if (flags & ActionMap::HasScale) value *= scale;
  if ((flags & ActionMap::HasDeadZone) && value >= dzBegin && value <= dzEnd) value = 0.0f;
  return value;
}

// Inverts by changing the sign, where presses use 1 - value. An inverted 0.5 with scale 2 gives
// -1, and the dead zone is checked against that result.
F32 applyMoveRules(F32 value, const ActionMap::Node& node, bool deadZone) {
  if (node.flags & ActionMap::Inverted) value = -value;
  if (node.flags & ActionMap::HasScale) value *= node.scaleFactor;
  if (deadZone && (node.flags & ActionMap::HasDeadZone) && value >= node.deadZoneBegin && value <= node.deadZoneEnd)
    value = 0.0f;
  return value;
}

// ---------------------------------------------------------------------------
// Break list: where the release of every held key or button goes.

struct BreakEntry {
  // The first three fields identify the held control. Modifiers are not among them, so letting go
  // of shift before the key still finds the entry.
  U32 deviceType = 0;
  U32 deviceInst = 0;
  U32 objInst = 0;
  // Kept as an id and looked up again at release, because the object may be deleted while the key
  // is down.
  SimObjectId objectId = 0;
  std::string function;
  std::string breakConsoleCommand;
  // Set for a bindCmd binding even when its break command is empty, so such a release ends there
  // without looking at function.
  bool hasBreakCommand = false;
  U32 flags = 0;
  F32 deadZoneBegin = 0.0f;
  F32 deadZoneEnd = 0.0f;
  F32 scaleFactor = 1.0f;
};

// One table for all maps, made on first use. The reference is to the live table, so entries may
// move or vanish whenever script runs.
std::vector<BreakEntry>& breakTable() {
  static std::vector<BreakEntry> table;
  return table;
}

// Holds one entry per control: a repeated press overwrites the earlier entry, so one release runs
// one call.
void enterBreakEvent(const InputEvent& event, const ActionMap::Node& node) {
  std::vector<BreakEntry>& table = breakTable();
  BreakEntry* entry = nullptr;
  for (BreakEntry& e : table)
    if (e.deviceType == event.deviceType && e.deviceInst == event.deviceInst && e.objInst == event.objInst) {
      entry = &e;
      break;
    }
  if (!entry) {
    table.emplace_back();
    entry = &table.back();
    entry->deviceType = event.deviceType;
    entry->deviceInst = event.deviceInst;
    entry->objInst = event.objInst;
  }
  entry->objectId = node.objectId;
  // bindCmd nodes have a null function, which a std::string cannot be built from.
  entry->function = node.function ? node.function : "";
  entry->hasBreakCommand = (node.flags & ActionMap::BindCmd) != 0;
  entry->breakConsoleCommand = node.breakConsoleCommand;
  entry->flags = node.flags;
  entry->deadZoneBegin = node.deadZoneBegin;
  entry->deadZoneEnd = node.deadZoneEnd;
  entry->scaleFactor = node.scaleFactor;
}

}  // namespace

// ---------------------------------------------------------------------------

ActionMap::ActionMap() = default;
// Break entries made by this map stay in the table; they hold copies of what the release needs and
// no pointer back here.
ActionMap::~ActionMap() = default;

bool ActionMap::onAdd() {
  if (!Parent::onAdd()) return false;
  if (SimGroup* group = Sim::getActionMapGroup()) group->addObject(this);
  return true;
}

// ---- names

bool ActionMap::getDeviceTypeAndInstance(const char* name, U32& deviceType, U32& deviceInst) {
  if (!name) return false;
  for (const DeviceName& d : kDeviceNames) {
    // For "joystick2" the prefix leaves "2", giving instance 2. A name with no number, such as
    // "mouse", gives instance 0, and so does a negative number.
    size_t len = strlen(d.prefix);
    if (strncasecmp(name, d.prefix, len) != 0) continue;
    // Out-of-range numbers saturate rather than wrap.
    long long inst = strtoll(name + len, nullptr, 10);
    deviceType = d.type;
    deviceInst = inst < 0 ? 0 : (inst > 0x7fffffffLL ? 0x7fffffffu : U32(inst));
    return true;
  }
  return false;
}

// The instance is written for mice and joysticks; the other names read back as instance 0. An
// unknown type logs an error and leaves an empty string.
bool ActionMap::getDeviceName(U32 deviceType, U32 deviceInst, char* buffer, U32 size) {
  switch (deviceType) {
    case MouseDeviceType: snprintf(buffer, size, "mouse%u", deviceInst); return true;
    case KeyboardDeviceType: snprintf(buffer, size, "keyboard"); return true;
    case JoystickDeviceType: snprintf(buffer, size, "joystick%u", deviceInst); return true;
    case ScreenTouchDeviceType: snprintf(buffer, size, "touchdevice"); return true;
    case AccelerometerDeviceType: snprintf(buffer, size, "accelerometer"); return true;
    case GyroscopeDeviceType: snprintf(buffer, size, "gyroscope"); return true;
  }
  Con::errorf("ActionMap::getDeviceName: unknown device type specified, %d (inst: %d)", S32(deviceType),
              S32(deviceInst));
  if (size) buffer[0] = 0;
  return false;
}

// Makes one bit of a modifier pair stand for both, so either shift key matches a shift binding: a
// mask of 1 becomes 3. Masks are filled both when bindings are stored and when they are looked up,
// or the equality tests would fail.
U32 ActionMap::fillModifiers(U32 m) {
  if (m & SI_SHIFT) m |= SI_SHIFT;
  if (m & SI_CTRL) m |= SI_CTRL;
  if (m & SI_ALT) m |= SI_ALT;
  if (m & (SI_MOD1 | SI_MOD2)) m |= SI_MOD1 | SI_MOD2;
  return m;
}

// The table match is exact, so a mask with a single shift bit finds nothing and gives an empty
// text; pass it through fillModifiers first.
const char* ActionMap::getModifierString(U32 modifiers) {
  if (modifiers & (SI_MOD1 | SI_MOD2)) modifiers |= SI_MOD1 | SI_MOD2;
  for (const ModifierText& m : kModifierTexts)
    if (m.mask == modifiers) return m.text;
  return "";
}

bool ActionMap::getKeyString(U32 action, char* buffer, U32 size) {
  if (!size) return false;
  buffer[0] = 0;
  // Codes above 128, such as buttons (256 and up) and axes, skip the layout lookup and go on to
  // the name tables.
  U32 c = action <= 128 ? Input::getAscii(U16(action), STATE_LOWER) : 0;
  if (isPrintableCharacter(c)) {
    for (const CharacterName& n : kCharacterNames)
      if (n.character == c) {
        snprintf(buffer, size, "%s", n.name);
        return true;
      }
    if (size >= 2) {
      buffer[0] = char(c);
      buffer[1] = 0;
    }
    return true;
  }
  // Reached when the layout gives no printable character for the key; KEY_A + 2 becomes "c".
  if (action >= KEY_A && action <= KEY_Z) {
    snprintf(buffer, size, "%c", char('a' + (action - KEY_A)));
    return true;
  }
  if (action >= KEY_0 && action <= KEY_9) {
    snprintf(buffer, size, "%c", char('0' + (action - KEY_0)));
    return true;
  }
  if (const char* name = firstObjectNameOf(action)) {
    snprintf(buffer, size, "%s", name);
    return true;
  }
  Con::errorf("ActionMap::getKeyString: no string for action %d", S32(action));
  return false;
}

bool ActionMap::createEventDescriptor(const char* text, EventDescriptor* out) {
  if (!text || !out) return false;
  char copy[256];
  // Worked on as a copy because the split below writes into it; text past 255 characters is cut
  // off.
  snprintf(copy, sizeof copy, "%s", text);

  U32 modifiers = 0;
  const char* key = copy;
  // Splits at the first space: "shift-ctrl a" gives the modifiers shift and ctrl and the key "a".
  // Without a space the whole text is the key.
  if (char* space = strchr(copy, ' ')) {
    *space = 0;
    key = space + 1;
    char* save = nullptr;
    // Words that match no modifier are ignored rather than refused.
    for (char* word = strtok_r(copy, "-", &save); word; word = strtok_r(nullptr, "-", &save)) {
      if (strcasecmp(word, "shift") == 0)
        modifiers |= SI_SHIFT;
      else if (strcasecmp(word, "ctrl") == 0)
        modifiers |= SI_CTRL;
      else if (strcasecmp(word, "alt") == 0 || strcasecmp(word, "cmd") == 0)
        modifiers |= SI_ALT;
      else if (strcasecmp(word, "opt") == 0)
        modifiers |= SI_MOD1 | SI_MOD2;
    }
  }

  U32 type = 0, code = 0;
  size_t len = strlen(key);
  if (len == 1) {
    // Read as unsigned so characters 160 to 255 are not sign-extended out of the printable range.
    U32 c = static_cast<unsigned char>(key[0]);
    if (!isPrintableCharacter(c)) return false;
    type = KeyType;
    // The current layout decides first. If it has no key for the character, letters and digits are
    // placed by position: 'Q' is lowered to 'q' and becomes KEY_A + 16.
    if ((code = keyOfCharacter(c)) == 0) {
      U32 lower = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
      if (lower >= 'a' && lower <= 'z')
        code = KEY_A + (lower - 'a');
      else if (c >= '0' && c <= '9')
        code = KEY_0 + (c - '0');
      else
        return false;
    }
  } else if (len > 1) {
    for (const CharacterName& n : kCharacterNames)
      if (strcasecmp(n.name, key) == 0) {
        // If the layout has no such key, code stays 0 and the name is tried again in
        // findObjectName.
        if ((code = keyOfCharacter(n.character)) != 0) type = KeyType;
        break;
      }
    if (!code && !findObjectName(key, type, code)) return false;
  } else {
    // Reached by empty text or by modifiers with no key, as in "shift ".
    return false;
  }
  // Written last, so a failed parse leaves the caller's descriptor unchanged.
  out->modifiers = modifiers;
  out->eventType = type;
  out->eventCode = code;
  return true;
}

// Builds the same modifier and key text that bindings are written in, such as "ctrl a"; a key
// without a name leaves the buffer empty.
void ActionMap::getActionText(const InputEvent& event, char* buffer, U32 size) {
  if (!size) return;
  buffer[0] = 0;
  char key[64];
  if (!getKeyString(event.objInst, key, sizeof key)) return;
  snprintf(buffer, size, "%s%s", getModifierString(fillModifiers(event.modifier)), key);
}

// ---- device maps and nodes

ActionMap::DeviceMap* ActionMap::findDeviceMap(U32 deviceType, U32 deviceInst) const {
  for (const auto& d : mDeviceMaps)
    if (d->deviceType == deviceType && d->deviceInst == deviceInst) return d.get();
  return nullptr;
}

ActionMap::DeviceMap* ActionMap::getOrCreateDeviceMap(U32 deviceType, U32 deviceInst) {
  if (DeviceMap* d = findDeviceMap(deviceType, deviceInst)) return d;
  // Each device map sits behind its own pointer, so maps handed out earlier stay valid as the list
  // grows.
  mDeviceMaps.push_back(std::make_unique<DeviceMap>());
  mDeviceMaps.back()->deviceType = deviceType;
  mDeviceMaps.back()->deviceInst = deviceInst;
  return mDeviceMaps.back().get();
}

// The first match in binding order wins, with modifiers equal after filling. An any-key binding
// takes codes 33 to 126, so if it was bound before a particular key it hides that key's binding.
const ActionMap::Node* ActionMap::findNode(U32 deviceType, U32 deviceInst, U32 modifiers, U32 action) const {
  const DeviceMap* map = findDeviceMap(deviceType, deviceInst);
  if (!map) return nullptr;
  U32 filled = fillModifiers(modifiers);
  for (const Node& n : map->nodeMap) {
    if (n.modifiers != filled) continue;
    if (n.action == action) return &n;
    if (n.action == AnyKeyCode && action >= 33 && action <= 126) return &n;
  }
  return nullptr;
}

// The binding for this key and modifier set (and object, when objectId is
// not 0), added when the map has none yet.
static ActionMap::Node* findOrAddNode(ActionMap::DeviceMap& map, U32 modifiers, U32 action, SimObjectId objectId) {
  // Without an object, the first binding of the key is reused whichever object it names. With one,
  // a binding to another object is left alone and a new node is added.
  for (ActionMap::Node& n : map.nodeMap)
    if (n.modifiers == modifiers && n.action == action && (!objectId || n.objectId == objectId)) return &n;
  map.nodeMap.emplace_back();
  ActionMap::Node* node = &map.nodeMap.back();
  node->modifiers = modifiers;
  node->action = action;
  return node;
}

// Arguments are device, action, an optional flag text with its values, and the function last.
// Everything is parsed before the map is touched, so a refused bind changes nothing.
bool ActionMap::processBind(S32 argc, const char** argv, SimObject* object) {
  if (argc < 3) return false;
  U32 deviceType = 0, deviceInst = 0;
  if (!getDeviceTypeAndInstance(argv[0], deviceType, deviceInst)) {
    Con::errorf("processBind: unknown device: %s", argv[0]);
    return false;
  }
  EventDescriptor desc;
  if (!createEventDescriptor(argv[1], &desc)) {
    Con::errorf("Could not create a description for binding: %s", argv[1]);
    return false;
  }

  U32 flags = 0;
  F32 dzBegin = 0.0f, dzEnd = 0.0f, scale = 1.0f;
  S32 next = 2;
  if (argc != 3) {
    const char* flagText = argv[2];
    for (const char* f = flagText; *f; ++f) switch (*f) {
        case 'D': case 'd': flags |= HasDeadZone; break;
        case 'I': case 'i': flags |= Inverted; break;
        case 'R': case 'r': case 'S': case 's': flags |= HasScale; break;
        default: break;
      }
    // The function must be the last argument. Flags "SD" need both a dead zone and a scale: next =
    // 3 + 1 + 1 = 5, so argc has to be 6.
    next = 3 + ((flags & HasDeadZone) ? 1 : 0) + ((flags & HasScale) ? 1 : 0);
    if (next != argc - 1) {
      Con::errorf("Improperly specified bind for key: %s", flagText);
      return false;
    }
    S32 arg = 3;
    // The dead zone comes before the scale whatever the order of the flag letters, as one argument
    // holding two numbers, like "-0.1 0.1".
    if (flags & HasDeadZone) {
      double b = 0, e = 0;
      if (sscanf(argv[arg], "%lg %lg", &b, &e) != 2) {
        Con::errorf("Improperly specified dead zone for key: %s", argv[arg]);
        return false;
      }
      dzBegin = F32(b);
      dzEnd = F32(e);
      ++arg;
    }
    if (flags & HasScale) scale = F32(atof(argv[arg]));
  }

  DeviceMap* map = getOrCreateDeviceMap(deviceType, deviceInst);
  U32 modifiers = fillModifiers(desc.modifiers);
  SimObjectId objectId = object ? object->getId() : 0;
  Node* node = findOrAddNode(*map, modifiers, desc.eventCode, objectId);
  // A reused node is overwritten field by field, so nothing of the old binding remains, including
  // its BindCmd flag and commands.
  node->flags = flags;
  node->deadZoneBegin = dzBegin;
  node->deadZoneEnd = dzEnd;
  node->scaleFactor = scale;
  node->objectId = objectId;
  // The string table keeps its own copy, so the pointer outlasts argv and the removal of the node.
  node->function = StringTable->insert(argv[next]);
  node->makeConsoleCommand.clear();
  node->breakConsoleCommand.clear();
  return true;
}

bool ActionMap::processBindCmd(const char* device, const char* action, const char* makeCmd, const char* breakCmd) {
  U32 deviceType = 0, deviceInst = 0;
  if (!getDeviceTypeAndInstance(device, deviceType, deviceInst)) {
    Con::errorf("processBindCmd: unknown device: %s", device);
    return false;
  }
  EventDescriptor desc;
  if (!createEventDescriptor(action, &desc)) {
    Con::errorf("Could not create a description for binding: %s", action);
    return false;
  }
  // Commands receive no value, so a control that reports positions would lose it; such codes need
  // a function.
  if (isMoveCode(desc.eventCode)) {
    Con::warnf("ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead.");
    return false;
  }
  DeviceMap* map = getOrCreateDeviceMap(deviceType, deviceInst);
  U32 modifiers = fillModifiers(desc.modifiers);
  Node* node = findOrAddNode(*map, modifiers, desc.eventCode, 0);
  // Replaces all other flags, so commands carry no scale, dead zone or inversion.
  node->flags = BindCmd;
  node->deadZoneBegin = node->deadZoneEnd = 0.0f;
  node->scaleFactor = 1.0f;
  node->objectId = 0;
  // Null tells the move and text paths that there is no function to call; they count the event as
  // handled without running anything.
  node->function = nullptr;
  node->makeConsoleCommand = makeCmd ? makeCmd : "";
  node->breakConsoleCommand = breakCmd ? breakCmd : "";
  return true;
}

bool ActionMap::processUnbind(const char* device, const char* action, SimObject* object) {
  U32 deviceType = 0, deviceInst = 0;
  if (!getDeviceTypeAndInstance(device, deviceType, deviceInst)) {
    Con::errorf("processUnbind: unknown device: %s", device);
    return false;
  }
  EventDescriptor desc;
  if (!createEventDescriptor(action, &desc)) {
    Con::errorf("Could not create a description for binding: %s", action);
    return false;
  }
  DeviceMap* map = findDeviceMap(deviceType, deviceInst);
  if (!map) return false;
  U32 modifiers = fillModifiers(desc.modifiers);
  for (size_t i = 0; i < map->nodeMap.size(); ++i) {
    const Node& n = map->nodeMap[i];
    if (n.modifiers != modifiers || n.action != desc.eventCode) continue;
    // Without an object, the first binding of the key goes, whichever object it names.
    if (object && n.objectId != object->getId()) continue;
    map->nodeMap.erase(map->nodeMap.begin() + std::ptrdiff_t(i));
    return true;
  }
  return false;
}

// ---- queries

std::string ActionMap::getBinding(const char* function) const {
  // Collects pairs of device and key text, all separated by tabs: a function on two controls gives
  // "keyboard", "ctrl a", "mouse0", "button0" in one string.
  std::string out;
  if (!function) return out;
  for (const auto& map : mDeviceMaps) {
    char device[32];
    if (!getDeviceName(map->deviceType, map->deviceInst, device, sizeof device)) continue;
    for (const Node& n : map->nodeMap) {
      if ((n.flags & BindCmd) || !n.function || strcasecmp(n.function, function) != 0) continue;
      char key[64];
      if (!getKeyString(n.action, key, sizeof key)) continue;
      if (!out.empty()) out += '\t';
      out += device;
      out += '\t';
      out += getModifierString(n.modifiers);
      out += key;
    }
  }
  return out;
}

// Finds a binding as it was written: unlike findNode, it does not let an any-key binding stand in
// for other keys.
const ActionMap::Node* ActionMap::findNodeForQuery(const char* device, const char* action) const {
  U32 deviceType = 0, deviceInst = 0;
  EventDescriptor desc;
  if (!getDeviceTypeAndInstance(device, deviceType, deviceInst) || !createEventDescriptor(action, &desc)) return nullptr;
  const DeviceMap* map = findDeviceMap(deviceType, deviceInst);
  if (!map) return nullptr;
  U32 modifiers = fillModifiers(desc.modifiers);
  for (const Node& n : map->nodeMap)
    if (n.modifiers == modifiers && n.action == desc.eventCode) return &n;
  return nullptr;
}

std::string ActionMap::getCommand(const char* device, const char* action) const {
  const Node* n = findNodeForQuery(device, action);
  if (!n) return "";
  // The tab is there even if one command is empty, so the two can be told apart.
  if (n->flags & BindCmd) return n->makeConsoleCommand + "\t" + n->breakConsoleCommand;
  return n->function ? n->function : "";
}

namespace {
void reportNotInMap(const char* device, const char* action) {
  Con::errorf("The input event specified by %s %s is not in this action map!", device ? device : "",
              action ? action : "");
}
}  // namespace

bool ActionMap::isInverted(const char* device, const char* action) const {
  const Node* n = findNodeForQuery(device, action);
  // A bad device name, unreadable action text and a missing binding all arrive here alike.
  if (!n) {
    reportNotInMap(device, action);
    return false;
  }
  return (n->flags & Inverted) != 0;
}

// An unscaled binding and a missing one both give 1; the console error tells the missing one
// apart.
F32 ActionMap::getScale(const char* device, const char* action) const {
  const Node* n = findNodeForQuery(device, action);
  if (!n) {
    reportNotInMap(device, action);
    return 1.0f;
  }
  return (n->flags & HasScale) ? n->scaleFactor : 1.0f;
}

std::string ActionMap::getDeadZone(const char* device, const char* action) const {
  const Node* n = findNodeForQuery(device, action);
  if (!n) {
    reportNotInMap(device, action);
    return "";
  }
  // An existing binding without a dead zone gives "0 0", while a missing binding gives an empty
  // string.
  if (!(n->flags & HasDeadZone)) return "0 0";
  char buf[64];
  snprintf(buf, sizeof buf, "%g %g", double(n->deadZoneBegin), double(n->deadZoneEnd));
  return buf;
}

// ---- saving

namespace {
std::string expanded(const std::string& text) {
  std::vector<char> buf(text.size() * 4 + 1);
  expandEscape(buf.data(), text.c_str());
  return buf.data();
}

// Names written bare into a saved map must read back as one name.
bool isPlainName(const char* s) {
  // A leading digit is refused, so an object id does not pass. Colons are allowed, which lets
  // names like A::b through. The casts keep characters above 127 valid for isalpha and isalnum.
  if (!s || !(isalpha(U8(*s)) || *s == '_')) return false;
  for (; *s; s++)
    if (!(isalnum(U8(*s)) || *s == '_' || *s == ':')) return false;
  return true;
}
}  // namespace

// With a stream, writes escaped script lines; with null, prints the lines to the console with
// their text unescaped. Bindings whose device or key has no name are skipped.
void ActionMap::writeBindings(Stream* stream) const {
  const char* mapName = getName() && *getName() ? getName() : getIdString();
  for (const auto& map : mDeviceMaps) {
    char device[32];
    if (!getDeviceName(map->deviceType, map->deviceInst, device, sizeof device)) continue;
    for (const Node& n : map->nodeMap) {
      char key[64];
      if (!getKeyString(n.action, key, sizeof key)) continue;
      bool command = (n.flags & BindCmd) != 0;
      std::string line = mapName;
      line += command ? ".bindCmd(" : ".bind(";
      line += device;
      line += ", \"";
      line += getModifierString(n.modifiers);
      line += key;
      line += '"';
      // Flag letters go out as S, D, I, but the values follow as dead zone then scale, the order
      // processBind reads. A binding may come out as moveMap.bind(mouse0, "xaxis", SD, "-0.1 0.1",
      // 2, yaw);
      if (n.flags & (HasScale | HasDeadZone | Inverted)) {
        line += ", ";
        if (n.flags & HasScale) line += 'S';
        if (n.flags & HasDeadZone) line += 'D';
        if (n.flags & Inverted) line += 'I';
      }
      char num[96];
      if (n.flags & HasDeadZone) {
        snprintf(num, sizeof num, ", \"%g %g\"", double(n.deadZoneBegin), double(n.deadZoneEnd));
        line += num;
      }
      if (n.flags & HasScale) {
        snprintf(num, sizeof num, ", %g", double(n.scaleFactor));
        line += num;
      }
      if (command) {
        for (const std::string* cmd : {&n.makeConsoleCommand, &n.breakConsoleCommand}) {
          line += ", \"";
          line += stream ? expanded(*cmd) : *cmd;
          line += '"';
        }
      } else {
        const char* fn = n.function ? n.function : "";
        line += ", ";
        // The saved map is run later: anything but a plain name is quoted.
        if (!stream || isPlainName(fn)) {
          line += fn;
        } else {
          line += '"';
          line += expanded(fn);
          line += '"';
        }
      }
      if (stream) {
        line += ");\n";
        stream->write(U32(line.size()), line.data());
      } else {
        line += ");";
        Con::printf("%s", line.c_str());
      }
    }
  }
}

bool ActionMap::dumpActionMap(const char* fileName, bool append) const {
  if (!fileName) {
    writeBindings(nullptr);
    return true;
  }
  const char* name = getName() && *getName() ? getName() : getIdString();
  // The name is written bare into the file's first lines, so it must be a plain name. An id string
  // starts with a digit and fails that test, hence the second condition.
  if (!isPlainName(name) && strcmp(name, getIdString()) != 0) {
    Con::errorf("ActionMap::save - the map name '%s' cannot be written as a script name.", name);
    return false;
  }
  char path[1024];
  SafeFile file;
  // A path the expansion refuses is not written at all; nor is a bare file
  // name, which the resource manager refuses.
  bool open = Con::expandScriptPath(path, sizeof path, fileName) && strchr(path, '/') &&
              file.open(path, "ActionMap::save", append);
  if (!open) {
    Con::errorf("Unable to open file '%s' for writing.", fileName);
    return false;
  }
  Stream& stream = file.stream();
  // An appended map starts at the end of the file and leaves out the header line.
  if (append) stream.setPosition(stream.getStreamSize());
  if (!append) {
    const char header[] = "// Corvex Input Map File\n";
    stream.write(U32(sizeof header - 1), header);
  }
  const char* mapName = getName() && *getName() ? getName() : getIdString();
  char head[512];
  // Running the file first deletes a map of this name, so loading it again replaces the old
  // bindings instead of adding to them.
  S32 n = snprintf(head, sizeof head, "if (isObject(%s)) %s.delete();\nnew ActionMap(%s);\n", mapName, mapName,
                   mapName);
  // snprintf returns the length it wanted, which may exceed the buffer; the count is capped at the
  // 511 characters actually present.
  stream.write(U32(n < 0 ? 0 : (n >= S32(sizeof head) ? sizeof head - 1 : n)), head);
  writeBindings(&stream);
  return file.commit();
}

// ---- processing

bool ActionMap::processAction(const InputEvent& event) {
  // True means the event is used up, and dispatchEvent then asks no further map.
  switch (event.action) {
    case SI_MAKE: {
      const Node* node = findNode(event.deviceType, event.deviceInst, event.modifier, event.objInst);
      bool exact = node != nullptr;
      // A second try without modifiers lets shift and w together run a plain "w" binding when
      // "shift w" is not bound.
      if (!node && event.modifier != 0) node = findNode(event.deviceType, event.deviceInst, 0, event.objInst);
      if (!node) return false;
      F32 value = applyMakeRules(event.fValue, node->flags, node->deadZoneBegin, node->deadZoneEnd, node->scaleFactor);
      // Script may rebind or delete this map: take what the call needs first,
      // and enter the release before it runs.
      Node copy = *node;
      if (exact) enterBreakEvent(event, copy);
      if (copy.flags & BindCmd) {
        if (!copy.makeConsoleCommand.empty()) Con::evaluate(copy.makeConsoleCommand.c_str());
      } else if (copy.function && *copy.function) {
        bool gone = false;
        SimObject* obj = bindingObject(copy.objectId, gone);
        // A binding to a deleted object calls nothing, yet the press still counts as handled.
        if (!gone) callBoundFunction(obj, copy.function, value);
      }
      return true;
    }
    case SI_BREAK:
      // Releases bypass this map's bindings; the shared table decides, so whichever active map is
      // asked first can deliver them.
      return checkBreakTable(event);
    case SI_MOVE:
    case SI_VALUE: {
      // Moves are matched by objType, which holds the axis code, not by objInst as keys are.
      const Node* node = findNode(event.deviceType, event.deviceInst, event.modifier, event.objType);
      if (!node && event.modifier != 0) node = findNode(event.deviceType, event.deviceInst, 0, event.objType);
      if (!node) return false;
      if (!node->function || !*node->function) return true;
      // Mouse moves skip the dead zone; other devices' moves and all SI_VALUE events apply it.
      bool deadZone = !(event.action == SI_MOVE && event.deviceType == MouseDeviceType);
      F32 value = applyMoveRules(event.fValue, *node, deadZone);
      StringTableEntry function = node->function;
      bool gone = false;
      SimObject* obj = bindingObject(node->objectId, gone);
      if (!gone) callBoundFunction(obj, function, value);
      return true;
    }
    case SI_TEXT: {
      const Node* node = findNode(event.deviceType, event.deviceInst, event.modifier, event.objInst);
      if (!node && event.modifier != 0) node = findNode(event.deviceType, event.deviceInst, 0, event.objInst);
      if (!node) return false;
      if (!node->function || !*node->function) return true;
      // The texts need not be terminated.
      char t1[257], t2[257], t3[257];
      snprintf(t1, sizeof t1, "%.*s", S32(sizeof event.text1), event.text1);
      snprintf(t2, sizeof t2, "%.*s", S32(sizeof event.text2), event.text2);
      snprintf(t3, sizeof t3, "%.*s", S32(sizeof event.text3), event.text3);
      StringTableEntry function = node->function;
      bool gone = false;
      SimObject* obj = bindingObject(node->objectId, gone);
      if (gone) return true;
      // Script receives the third text first, then the first and second. The count of 4 includes
      // the function name.
      if (obj)
        Con::executef(obj, 4, function, t3, t1, t2);
      else
        Con::executefGlobal(4, function, t3, t1, t2);
      return true;
    }
    default:
      return false;
  }
}

// The modifiers held at release play no part. A found entry counts as handled even if its object
// is gone or its command is empty.
bool ActionMap::checkBreakTable(const InputEvent& event) {
  std::vector<BreakEntry>& table = breakTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const BreakEntry& e = table[i];
    if (e.deviceType != event.deviceType || e.deviceInst != event.deviceInst || e.objInst != event.objInst) continue;
    // Off the list before script runs: the call may press or release keys.
    BreakEntry entry = e;
    table.erase(table.begin() + std::ptrdiff_t(i));
    // The rules stored at the press are applied to the release value: with inversion, a release at
    // 0 reaches script as 1.
    F32 value = applyMakeRules(event.fValue, entry.flags, entry.deadZoneBegin, entry.deadZoneEnd, entry.scaleFactor);
    if (entry.hasBreakCommand) {
      if (!entry.breakConsoleCommand.empty()) Con::evaluate(entry.breakConsoleCommand.c_str());
    } else if (!entry.function.empty()) {
      bool gone = false;
      SimObject* obj = bindingObject(entry.objectId, gone);
      if (!gone) callBoundFunction(obj, entry.function.c_str(), value);
    }
    return true;
  }
  return false;
}

// Afterwards the release of a key still held finds no entry and runs nothing.
void ActionMap::clearBreakTable() { breakTable().clear(); }
U32 ActionMap::getBreakTableSize() { return U32(breakTable().size()); }

bool ActionMap::handleEventGlobal(const InputEvent& event) {
  SimSet* set = Sim::getActiveActionMapSet();
  if (!set || set->empty()) return false;
  // Only the first map in the set is tried here; handleEvent leaves that one out.
  ActionMap* map = dynamic_cast<ActionMap*>(set->first());
  return map && map->processAction(event);
}

// Walks from the last map down to index 1: with three maps active it asks index 2, then 1. Index 0
// belongs to handleEventGlobal.
bool ActionMap::handleEvent(const InputEvent& event) {
  SimSet* set = Sim::getActiveActionMapSet();
  if (!set) return false;
  // A handled event ends the walk, so a script that pops maps cannot skip one.
  for (U32 i = set->size(); i > 1; --i) {
    // Keeps at(i - 1) in range should the set have become smaller during the walk.
    if (i > set->size()) continue;
    ActionMap* map = dynamic_cast<ActionMap*>(set->at(i - 1));
    if (map && map->processAction(event)) return true;
  }
  return false;
}

// The first map comes ahead of all later ones, so a map further along the set cannot override its
// bindings.
bool ActionMap::dispatchEvent(const InputEvent& event) { return handleEventGlobal(event) || handleEvent(event); }

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(ActionMap, bind, bool, 3, 8,
              "(device, action, [modifier list, mod...], command) Binds an action to a function.") {
  // argv[0] and argv[1] are the method name and the object, so the script's own arguments start at
  // argv[2].
  return object->processBind(argc - 2, argv + 2, nullptr);
}

ConsoleMethod(ActionMap, bindObj, bool, 4, 9,
              "(device, action, [modifier list, mod...], command, object) Binds an action to a method of an "
              "object.") {
  SimObject* target = Sim::findObject(argv[argc - 1]);
  // The count also leaves off the trailing object argument, so processBind finds the function
  // last.
  return object->processBind(argc - 3, argv + 2, target);
}

ConsoleMethod(ActionMap, bindCmd, bool, 4, 4, "(device, action, makeCmd, breakCmd) Binds an action to two commands.") {
  return object->processBindCmd(argv[2], argv[3], argv[4], argv[5]);
}

ConsoleMethod(ActionMap, unbind, bool, 2, 2, "(device, action) Removes the binding of an action.") {
  return object->processUnbind(argv[2], argv[3]);
}

ConsoleMethod(ActionMap, unbindObj, bool, 3, 3,
              "(device, action, object) Removes the binding of an action to the given object.") {
  SimObject* target = Sim::findObject(argv[4]);
  // Refused because processUnbind with a null object would remove the first binding of the key,
  // whichever object it names.
  if (!target) {
    Con::errorf("ActionMap::unbindObj - could not find object: %s", argv[4]);
    return false;
  }
  return object->processUnbind(argv[2], argv[3], target);
}

ConsoleMethod(ActionMap, save, bool, 0, 2, "([fileName], [append]) Saves the map as script; false when the file could not be written.") {
  // Without a file name the bindings are printed to the console.
  const char* fileName = argc > 2 ? argv[2] : nullptr;
  bool append = argc > 3 && consoleTextToBool(argv[3]);
  return object->dumpActionMap(fileName, append);
}

ConsoleMethod(ActionMap, push, void, 0, 0, "() Makes the map active.") {
  if (SimSet* set = Sim::getActiveActionMapSet()) set->pushObject(object);
}

ConsoleMethod(ActionMap, pop, void, 0, 0, "() Deactivates the map.") {
  if (SimSet* set = Sim::getActiveActionMapSet()) set->removeObject(object);
}

namespace {
const char* toReturnBuffer(const std::string& s) {
  // Copies the text, terminator included, into a console buffer, since the std::string passed in
  // is a temporary in the callers and is gone once the script method returns.
  char* buf = Con::getConversionBuffer(U32(s.size() + 1));
  memcpy(buf, s.c_str(), s.size() + 1);
  return buf;
}
}  // namespace

ConsoleMethod(ActionMap, getBinding, const char*, 1, 1, "(command) The device and action of each binding of a function.") {
  return toReturnBuffer(object->getBinding(argv[2]));
}

ConsoleMethod(ActionMap, getCommand, const char*, 2, 2, "(device, action) The function or commands bound to an action.") {
  return toReturnBuffer(object->getCommand(argv[2], argv[3]));
}

ConsoleMethod(ActionMap, isInverted, bool, 2, 2, "(device, action) Whether the binding inverts its value.") {
  return object->isInverted(argv[2], argv[3]);
}

ConsoleMethod(ActionMap, getScale, F32, 2, 2, "(device, action) The scale of the binding.") {
  return object->getScale(argv[2], argv[3]);
}

ConsoleMethod(ActionMap, getDeadZone, const char*, 2, 2, "(device, action) The dead zone of the binding.") {
  return toReturnBuffer(object->getDeadZone(argv[2], argv[3]));
}
