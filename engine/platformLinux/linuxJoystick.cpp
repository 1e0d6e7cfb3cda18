/*
 * Reads SDL joysticks by polling and posts their state to the game as input events. A manager
 * object holds a device object for each opened pad; on each pass it drops unplugged pads, adds new
 * ones, then lets the acquired devices compare a fresh snapshot with the last one. A device has to
 * be opened before it can be acquired, and posts nothing until then. Whether a device class is
 * wanted lives in static preferences, apart from the manager's flags for whether it is running.
 * Script functions reach the manager through one global pointer, filled in only after a successful
 * start.
 */
#include "platformLinux/linuxJoystick.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(LinuxInputDevice);
IMPLEMENT_CONOBJECT(LinuxInputManager);

bool LinuxInputManager::smKeyboardEnabled = true;
bool LinuxInputManager::smMouseEnabled = false;
bool LinuxInputManager::smJoystickEnabled = false;

namespace {

// Null once the simulation deletes it at shutdown.
SimObjectPtr<LinuxInputManager> gManager;

// Marks a hat at rest. It lies outside the real angles (0 to 31500), and comparisons look at the
// low 16 bits only.
constexpr U32 kCentred = 65535;

// Direction codes of the first and second hat: up, right, down, left.
const U16 kPovCodes[2][4] = {{518, 521, 519, 520}, {532, 535, 533, 534}};
// Same order as the columns of kPovCodes, so one index picks both the bit and the code of a
// direction.
const U32 kPovBits[4] = {1, 2, 4, 8};

}  // namespace

// ---------------------------------------------------------------------------
// Devices

LinuxInputDevice::LinuxInputDevice(S32 deviceIndex, U8 instance)
    : mDeviceIndex(deviceIndex), mDeviceType(JoystickDeviceType), mDeviceInst(instance) {
  snprintf(mName, sizeof mName, "joystick%d", instance);
  // SDL may give no name, and a null pointer must not reach std::string.
  const char* product = SDL_JoystickNameForIndex(deviceIndex);
  mProductName = product ? product : "";
  if (mProductName.size() > 511) mProductName.resize(511);
}

LinuxInputDevice::~LinuxInputDevice() {
  if (mJoystick) SDL_JoystickClose(mJoystick);
}

// Opens the pad and builds the object list and both snapshots from its capabilities. On failure
// the caller deletes the device, and the destructor closes a handle that was already opened.
bool LinuxInputDevice::create() {
  mJoystick = SDL_JoystickOpen(mDeviceIndex);
  if (!mJoystick) {
    Con::printf("  CreateDevice failed for the %s input device!", mName);
    return false;
  }
  // The device index can shift when other pads come or go; the instance id stays with this
  // connection, so updateDevices matches on it.
  mJoystickId = SDL_JoystickInstanceID(mJoystick);
  S32 axes = SDL_JoystickNumAxes(mJoystick);
  S32 buttons = SDL_JoystickNumButtons(mJoystick);
  S32 hats = SDL_JoystickNumHats(mJoystick);
  if (axes < 0 || buttons < 0 || hats < 0) {
    Con::errorf("  Failed to get the capabilities of the %s input device.", mName);
    return false;
  }
  // SDL reports axes in its usual order: x, y, then z and the rotations;
  // anything past the sixth is a slider.
  static const U16 kAxisTypes[] = {ObjXAxis, ObjYAxis, ObjZAxis, ObjRXAxis, ObjRYAxis, ObjRZAxis};
  // Numbers the axes within their own type. A pad with eight axes gets one each of the first six
  // types, then sliders 0 and 1.
  U16 perType[ObjSlider - ObjXAxis + 1] = {};
  mObjects.clear();
  for (S32 i = 0; i < axes; ++i) {
    U16 type = i < 6 ? kAxisTypes[i] : U16(ObjSlider);
    mObjects.push_back({type, perType[type - ObjXAxis]++, -32768, 32767});
  }
  // Button ids start at 256, so the fourth button is 259. They are ids to post, not indexes into
  // the snapshots.
  for (S32 i = 0; i < buttons; ++i) mObjects.push_back({ObjButton, U16(256 + i), S32(0x80000000), 0x7FFFFFFF});
  for (S32 i = 0; i < hats; ++i) mObjects.push_back({ObjPov, U16(i), S32(0x80000000), 0x7FFFFFFF});
  // Both snapshots get their sizes here, because readState loops over those sizes and process
  // indexes them without a check.
  for (State& s : mState) {
    s.axes.assign(size_t(axes), 0);
    s.buttons.assign(size_t(buttons), 0);
    s.hats.assign(size_t(hats), kCentred);
  }
  return true;
}

bool LinuxInputDevice::isAttached() const { return mJoystick && SDL_JoystickGetAttached(mJoystick); }

bool LinuxInputDevice::acquire() {
  if (mAcquired) return true;
  if (!isAttached()) {
    Con::warnf("%s input device NOT acquired: %s", mName, "Not initialized");
    return false;
  }
  mAcquired = true;
  // The first pass after this only records a baseline: buttons and hats already held post nothing
  // until they change. Axes post at once.
  mHavePrevious = false;
  return true;
}

// Only stops process from reading. The SDL handle stays open until the destructor, so a later
// acquire need not open the pad again.
void LinuxInputDevice::release() { mAcquired = false; }

// Maps the range linearly to -1 through 1. For -32768 to 32767, the value 32767 gives 65535 /
// 65535 = 1, and 0 gives 1 / 65535, not exactly zero. A full 32-bit range passes the raw value
// through, and an empty range gives 0 instead of dividing by zero. The arithmetic is in double
// because doubling a large S32 could overflow.
F32 LinuxInputDevice::scaleAxis(S32 value, S32 minimum, S32 maximum) {
  if (minimum == S32(0x80000000) && maximum == 0x7FFFFFFF) return F32(value);
  if (maximum == minimum) return 0.0f;
  return F32((2.0 * value - double(maximum) - double(minimum)) / (double(maximum) - double(minimum)));
}

// Angles are hundredths of a degree, clockwise from up. The centre and any combination SDL does
// not name count as at rest.
U32 LinuxInputDevice::hatAngle(U8 sdlHat) {
  switch (sdlHat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kCentred;
  }
}

// Turns an angle into direction bits, with two set on a diagonal: 13500 / 4500 is index 3, which
// gives 6, right (2) plus down (4).
U32 LinuxInputDevice::povDirections(U32 angle) {
  static const U32 kDirections[8] = {1, 3, 2, 6, 4, 12, 8, 9};
  if ((angle & 0xFFFF) == kCentred) return 0;
  return kDirections[(angle / 4500) % 8];
}

void LinuxInputDevice::readState(State& s) const {
  for (size_t i = 0; i < s.axes.size(); ++i) s.axes[i] = SDL_JoystickGetAxis(mJoystick, int(i));
  for (size_t i = 0; i < s.buttons.size(); ++i) s.buttons[i] = SDL_JoystickGetButton(mJoystick, int(i)) ? 0x80 : 0;
  for (size_t i = 0; i < s.hats.size(); ++i) s.hats[i] = hatAngle(SDL_JoystickGetHat(mJoystick, int(i)));
}

void LinuxInputDevice::post(U16 objType, U16 objInst, U8 action, F32 value) {
  InputEvent e;
  e.deviceType = mDeviceType;
  e.deviceInst = mDeviceInst;
  e.objType = objType;
  e.objInst = objInst;
  e.action = action;
  e.fValue = value;
  // Without a game object the event is dropped.
  if (Game) Game->postEvent(e);
}

void LinuxInputDevice::postPov(U32 hat, U32 oldAngle, U32 newAngle) {
  // Only the first two hats have direction names to bind.
  if (hat > 1) return;
  // Only directions that differ are posted, breaks before makes. On the first hat, turning from
  // up-right (bits 3) to right (bits 2) sends just a break of 518; turning from up to down sends a
  // break of 518, then a make of 519.
  U32 before = povDirections(oldAngle);
  U32 after = povDirections(newAngle);
  for (U32 d = 0; d < 4; ++d)
    if ((before & kPovBits[d]) && !(after & kPovBits[d])) post(ObjPov, kPovCodes[hat][d], SI_BREAK, 0.0f);
  for (U32 d = 0; d < 4; ++d)
    if (!(before & kPovBits[d]) && (after & kPovBits[d])) post(ObjPov, kPovCodes[hat][d], SI_MAKE, 1.0f);
}

// Buttons and hats post only on a change, while axes post their position on every pass, moved or
// not. False means the device is not acquired or not open.
bool LinuxInputDevice::process() {
  if (!mAcquired || !mJoystick) return false;
  // The two snapshots take turns: the older one is overwritten and compared with the one read
  // last.
  State& now = mState[mLastRead ^ 1];
  const State& before = mState[mLastRead];
  readState(now);
  // Separate positions into the snapshot arrays, since an object's own number does not serve as
  // one (buttons start at 256, axes count per type). This works only while the object list keeps
  // the order in which create filled it.
  size_t axis = 0, button = 0, hat = 0;
  for (const Object& o : mObjects) {
    switch (o.objType) {
      case ObjButton:
        if (mHavePrevious && now.buttons[button] != before.buttons[button]) {
          bool down = now.buttons[button] & 0x80;
          post(ObjButton, o.objInst, down ? SI_MAKE : SI_BREAK, down ? 1.0f : 0.0f);
        }
        ++button;
        break;
      case ObjPov:
        if (mHavePrevious && (now.hats[hat] & 0xFFFF) != (before.hats[hat] & 0xFFFF))
          postPov(o.objInst, before.hats[hat], now.hats[hat]);
        ++hat;
        break;
      case ObjIgnored: break;
      default:
        post(o.objType, o.objInst, SI_MOVE, scaleAxis(now.axes[axis], o.minimum, o.maximum));
        ++axis;
        break;
    }
  }
  // Swapped after the walk, so that this pass's snapshot is the one to compare with next time.
  mLastRead ^= 1;
  mHavePrevious = true;
  return true;
}

// The axis count, then a tab and a letter for each axis: a pad with two axes gives 2, tab, X, tab,
// Y. The letters follow the numeric order of the object types from ObjXAxis to ObjSlider.
std::string LinuxInputDevice::getJoystickAxesString() const {
  std::string axes;
  U32 count = 0;
  for (const Object& o : mObjects) {
    static const char kLetters[] = "XYZRUVS";
    if (o.objType < ObjXAxis || o.objType > ObjSlider) continue;
    axes += '\t';
    axes += kLetters[o.objType - ObjXAxis];
    ++count;
  }
  return std::to_string(count) + axes;
}

// ---------------------------------------------------------------------------
// Manager

bool LinuxInputManager::onAdd() {
  if (!Parent::onAdd()) return false;
  acquire(0, -1);
  return true;
}

void LinuxInputManager::onRemove() {
  // Devices and the SDL subsystem go down before the base class takes the manager out of the
  // simulation.
  disable();
  Parent::onRemove();
}

bool LinuxInputManager::enable() {
  // Starting from nothing keeps a second call from listing pads twice or taking another reference
  // on SDL's counted subsystem.
  disable();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    disable();
    return false;
  }
  mSdlUp = true;
  // Read by polling each pass; queued joystick events would pile up unread.
  SDL_JoystickEventState(SDL_IGNORE);
  enumerateDevices();
  mEnabled = true;
  return true;
}

// Also used to clean up after a failed start, so it copes with a partly started manager. The
// devices go before the subsystem because their destructors still call SDL to close the handles.
// The static preferences are left alone.
void LinuxInputManager::disable() {
  release(0, -1);
  while (size()) {
    SimObject* o = last();
    removeObject(o);
    o->deleteObject();
  }
  // Subsystem starts are counted by SDL, so quit only to match our own successful start.
  if (mSdlUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  mSdlUp = false;
  mEnabled = false;
  mKeyboardActive = mMouseActive = mJoystickActive = false;
}

void LinuxInputManager::enumerateDevices() {
  SDL_JoystickUpdate();
  S32 count = SDL_NumJoysticks();
  for (S32 i = 0; i < count; ++i) addJoystick(i);
}

bool LinuxInputManager::addJoystick(S32 deviceIndex) {
  // The lowest free number, so a controller plugged in again gets its old
  // name (and its bindings) back.
  U8 instance = 0;
  while (findJoystick(instance)) ++instance;
  // Until registration succeeds the object is freed with plain delete; afterwards it has to go
  // through deleteObject. It joins the set before create, so a failure there must take it out
  // again.
  LinuxInputDevice* device = new LinuxInputDevice(deviceIndex, instance);
  if (!device->registerObject()) {
    delete device;
    return false;
  }
  addObject(device);
  if (!device->create()) {
    removeObject(device);
    device->deleteObject();
    return false;
  }
  return true;
}

void LinuxInputManager::removeDevice(LinuxInputDevice* device) {
  device->release();
  removeObject(device);
  device->deleteObject();
}

// Brings the set in line with what is plugged in. Removal walks backwards so that taking out one
// entry does not shift those still to be visited.
void LinuxInputManager::updateDevices() {
  SDL_JoystickUpdate();
  // Gone first, so a replacement can take the freed number.
  for (U32 i = size(); i-- > 0;) {
    LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(at(i));
    if (d && !d->isAttached()) {
      // Logged before the removal, which deletes the object that owns both names.
      Con::errorf("%s input device was disconnected (%s).", d->getDeviceName(), d->getProductName());
      removeDevice(d);
    }
  }
  S32 count = SDL_NumJoysticks();
  for (S32 index = 0; index < count; ++index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    bool known = false;
    for (SimObject* o : *this)
      if (LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(o); d && d->getJoystickId() == id) known = true;
    if (known || !addJoystick(index)) continue;
    // addJoystick succeeded, so the last member of the set is the device it just added.
    LinuxInputDevice* added = dynamic_cast<LinuxInputDevice*>(last());
    Con::printf("%s input device connected (%s).", added->getDeviceName(), added->getProductName());
    // Joysticks wanted and input running: the new pad is read from now on
    // (the class becomes active when it was waiting for a device).
    if (smJoystickEnabled && Input::isActive() && added->acquire()) mJoystickActive = true;
  }
}

void LinuxInputManager::process() {
  if (!mEnabled) return;
  // Done before the loop below, because it adds and removes members of the set that loop walks.
  updateDevices();
  for (SimObject* o : *this)
    if (LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(o)) d->process();
}

// Type 0 matches every type and a negative instance every number, so (0, -1) means all devices.
// True when at least one match is acquired, including one that already was.
bool LinuxInputManager::acquire(U8 deviceType, S32 instance) {
  bool any = false;
  for (SimObject* o : *this) {
    LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(o);
    if (!d || (deviceType && d->getDeviceType() != deviceType) || (instance >= 0 && d->getDeviceInst() != instance))
      continue;
    if (d->acquire()) any = true;
  }
  return any;
}

void LinuxInputManager::release(U8 deviceType, S32 instance) {
  for (SimObject* o : *this) {
    LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(o);
    if (!d || (deviceType && d->getDeviceType() != deviceType) || (instance >= 0 && d->getDeviceInst() != instance))
      continue;
    d->release();
  }
}

namespace {

// One device class: its preference, its active flag and its device type.
struct DeviceClass {
  // References, so the helpers below write straight through to the static preference and the
  // manager's flag.
  bool& pref;
  bool& active;
  U8 type;
  S32 instance;  // the keyboard is instance 0 only
  const char* label;
};

// With input running, the class is wanted only if activation succeeds: a joystick request with no
// pad to acquire ends with the preference off and returns false. With input not running, the
// preference stays on for a later activation.
bool enableClass(LinuxInputManager& m, const DeviceClass& c, bool (LinuxInputManager::*activate)()) {
  if (!m.isEnabled()) return false;
  if (c.pref && c.active) return true;
  // Has to be set before activating, since activateClass does nothing for a class that is not
  // wanted.
  c.pref = true;
  if (Input::isActive()) c.pref = (m.*activate)();
  if (c.pref)
    Con::printf("DirectInput %s enabled.", c.label);
  else
    Con::warnf("DirectInput %s failed to enable!", c.label);
  return c.pref;
}

void disableClass(LinuxInputManager& m, const DeviceClass& c) {
  if (!m.isEnabled() || !c.pref) return;
  if (c.active) m.release(c.type, -1);
  c.active = false;
  c.pref = false;
  Con::printf("DirectInput %s disabled.", c.label);
}

// When a condition fails the flag is left as it was and returned. Otherwise it takes the result of
// this acquire, so it turns false if no device matches.
bool activateClass(LinuxInputManager& m, const DeviceClass& c) {
  if (m.isEnabled() && Input::isActive() && c.pref) c.active = m.acquire(c.type, c.instance);
  return c.active;
}

// Unlike disableClass this keeps the preference, so the class can be activated again later.
void deactivateClass(LinuxInputManager& m, const DeviceClass& c) {
  if (!c.active) return;
  m.release(c.type, -1);
  c.active = false;
}

}  // namespace

// Writes the five methods of a device class. The pref and active arguments are pasted in as names,
// so each method binds the real variables into a temporary DeviceClass.
#define CORVEX_DEVICE_CLASS(Name, pref, active, type, instance, label)                               \
  bool LinuxInputManager::enable##Name() {                                                          \
    return enableClass(*this, {pref, active, type, instance, label}, &LinuxInputManager::activate##Name); \
  }                                                                                                  \
  void LinuxInputManager::disable##Name() { disableClass(*this, {pref, active, type, instance, label}); } \
  bool LinuxInputManager::is##Name##Enabled() const { return pref; }                                \
  bool LinuxInputManager::activate##Name() { return activateClass(*this, {pref, active, type, instance, label}); } \
  void LinuxInputManager::deactivate##Name() { deactivateClass(*this, {pref, active, type, instance, label}); }

CORVEX_DEVICE_CLASS(Keyboard, smKeyboardEnabled, mKeyboardActive, U8(KeyboardDeviceType), 0, "keyboard")
CORVEX_DEVICE_CLASS(Mouse, smMouseEnabled, mMouseActive, U8(MouseDeviceType), -1, "mouse")
CORVEX_DEVICE_CLASS(Joystick, smJoystickEnabled, mJoystickActive, U8(JoystickDeviceType), -1, "joystick")
#undef CORVEX_DEVICE_CLASS

// Joysticks attached now: a pad plugged in after start counts too.
bool LinuxInputManager::isJoystickDetected() const {
  for (U32 i = 0; i < size(); ++i)
    if (LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(at(i)); d && d->getDeviceType() == JoystickDeviceType)
      return true;
  return false;
}

LinuxInputDevice* LinuxInputManager::findJoystick(U32 instance) const {
  for (U32 i = 0; i < size(); ++i)
    if (LinuxInputDevice* d = dynamic_cast<LinuxInputDevice*>(at(i));
        d && d->getDeviceType() == JoystickDeviceType && d->getDeviceInst() == instance)
      return d;
  return nullptr;
}

const char* LinuxInputManager::getJoystickAxesString(U32 instance) const {
  LinuxInputDevice* d = findJoystick(instance);
  if (!d) return "";
  std::string s = d->getJoystickAxesString();
  // The local string dies on return, so the text is copied, terminator included, into a buffer of
  // the console's.
  char* buf = Con::getReturnBuffer(U32(s.size() + 1));
  memcpy(buf, s.c_str(), s.size() + 1);
  return buf;
}

// ---------------------------------------------------------------------------

namespace LinuxJoystick {

LinuxInputManager* getManager() { return gManager; }

void createManager() {
  destroyManager();
  // The devices are simulation objects.
  if (!Sim::isInitialized()) {
    Con::printf("   DirectInput not enabled.");
    return;
  }
  LinuxInputManager* m = new LinuxInputManager;
  if (!m->registerObject() || !m->enable()) {
    Con::printf("   DirectInput not enabled.");
    // Undoes whatever part of the start succeeded. How the object is then freed depends on whether
    // it was registered.
    m->disable();
    if (m->isProperlyAdded()) m->deleteObject();
    else delete m;
    return;
  }
  Sim::getRootGroup()->addObject(m);
  // Set only now, so getManager does not hand out a manager that failed to start.
  gManager = m;
  // Scripts write these variables directly. That changes what the next activation sees, but
  // acquires or releases nothing by itself.
  Con::addVariable("pref::Input::KeyboardEnabled", TypeBool, &LinuxInputManager::smKeyboardEnabled);
  Con::addVariable("pref::Input::MouseEnabled", TypeBool, &LinuxInputManager::smMouseEnabled);
  Con::addVariable("pref::Input::JoystickEnabled", TypeBool, &LinuxInputManager::smJoystickEnabled);
  // Success is the normal case and says nothing to a player: only a manager
  // that could not start is reported.
}

void destroyManager() {
  LinuxInputManager* m = gManager;
  if (!m) return;
  // Cleared first, so code that runs during the deletion finds no manager.
  gManager = nullptr;
  m->deleteObject();
}

}  // namespace LinuxJoystick

// ---------------------------------------------------------------------------
// Script functions

namespace {
// Gives the script functions one test for both no manager and a disabled one; they then return
// false or do nothing.
LinuxInputManager* enabledManager() {
  LinuxInputManager* m = LinuxJoystick::getManager();
  return m && m->isEnabled() ? m : nullptr;
}
}  // namespace

ConsoleFunction(enableMouse, bool, 0, 0, "()") {
  LinuxInputManager* m = enabledManager();
  return m ? m->enableMouse() : false;
}

ConsoleFunction(disableMouse, void, 0, 0, "()") {
  if (LinuxInputManager* m = enabledManager()) m->disableMouse();
}

ConsoleFunction(enableJoystick, bool, 0, 0, "()") {
  LinuxInputManager* m = enabledManager();
  return m ? m->enableJoystick() : false;
}

ConsoleFunction(disableJoystick, void, 0, 0, "()") {
  if (LinuxInputManager* m = enabledManager()) m->disableJoystick();
}

// Counts listed pads even when joysticks are disabled or not acquired.
ConsoleFunction(isJoystickDetected, bool, 0, 0, "()") {
  LinuxInputManager* m = enabledManager();
  return m && m->isJoystickDetected();
}
