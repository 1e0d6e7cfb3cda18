// Action maps: parsing of device and action texts, binding and its errors,
// the queries, dispatch with modifiers, dead zone and scale, the break list,
// the order of the active maps, and the saved input map file.
#include "sim/actionMap.h"

#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleInternal.h"
#include "console/simTestUtil.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameSteps.h"
#include "platformLinux/linuxInput.h"
#include "testUtil.h"

namespace {
// The script functions below are plain callbacks without access to the fixture, so they write
// here. SetUp empties the list and takeCalls hands it to the test.
std::vector<std::string> gActionCalls;
// Set by the one test that deletes a map from its own binding, and null otherwise.
ActionMap* gMapToDelete = nullptr;

// Joins the arguments from first on with commas; if there are none the result is empty, so a call
// without arguments is recorded as "amTestCall()".
std::string joinArgs(S32 argc, const char** argv, S32 first) {
  std::string s;
  for (S32 i = first; i < argc; ++i) s += (i > first ? "," : "") + std::string(argv[i]);
  return s;
}
}  // namespace

ConsoleFunction(amTestCall, void, 1, 3, "(args...) Records its call.") {
  // argv[0] is the function's own name, so the values passed by the binding start at 1.
  gActionCalls.push_back(std::string("amTestCall(") + joinArgs(argc, argv, 1) + ")");
}

ConsoleFunction(amTestOther, void, 1, 1, "(value) Records its call.") {
  gActionCalls.push_back(std::string("amTestOther(") + argv[1] + ")");
}

// Deletes the map under test from inside its own binding.
ConsoleFunction(amTestDeleteMap, void, 1, 1, "(value) Deletes the map under test.") {
  gActionCalls.push_back(std::string("amTestDeleteMap(") + argv[1] + ")");
  if (gMapToDelete) gMapToDelete->deleteObject();
  // The release of the same key calls this function a second time, when the map is already gone.
  // The cleared pointer makes that call only record itself.
  gMapToDelete = nullptr;
}

// Gives bindObj something to call a method on. Its amTestCall shares the global function's name,
// so the recorded text alone tells whether a binding went to the object or to the function.
class ActionMapTestTarget : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(ActionMapTestTarget);
};
IMPLEMENT_CONOBJECT(ActionMapTestTarget);

ConsoleMethod(ActionMapTestTarget, amTestCall, void, 1, 1, "(value) Records its call with the object.") {
  // A method gets the object's id in argv[1] and its first real argument in argv[2], so the line
  // reads like "obj12.amTestCall(1)" for an object with id 12.
  gActionCalls.push_back(std::string("obj") + argv[1] + ".amTestCall(" + argv[2] + ")");
}

namespace {

using corvex::test::SimTest;

class ActionMapTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Names such as "/" and "grave" are looked up in the keyboard layout, so a fixed one keeps the
    // expected codes the same on each machine.
    ASSERT_TRUE(LinuxInput::loadKeyboardLayout("us"));
    gActionCalls.clear();
    gMapToDelete = nullptr;
    // The table of pending releases is static and shared by all maps. A key left pressed by an
    // earlier test would otherwise take a release in this one.
    ActionMap::clearBreakTable();
  }
  void TearDown() override {
    ActionMap::clearBreakTable();
    SimTest::TearDown();
  }

  ActionMap* newMap(const char* name) { return make<ActionMap>(name); }

  // Fills the fields that the maps look at and leaves the others, such as the three texts, to the
  // constructor of InputEvent.
  static InputEvent event(U16 deviceType, U8 action, U16 objType, U16 objInst, F32 value, U8 modifier = 0,
                          U32 deviceInst = 0) {
    InputEvent e;
    e.deviceType = deviceType;
    e.deviceInst = deviceInst;
    e.action = action;
    e.objType = objType;
    e.objInst = objInst;
    e.fValue = value;
    e.modifier = modifier;
    return e;
  }
  // For a key, objType says SI_KEY and the code stands in objInst. The value is 1 for a press and
  // 0 for a release, which is what a bound function receives if no flag changes it.
  static InputEvent key(U16 code, bool press, U8 modifier = 0) {
    return event(KeyboardDeviceType, press ? SI_MAKE : SI_BREAK, SI_KEY, code, press ? 1.0f : 0.0f, modifier);
  }
  // For an axis the code itself stands in objType and objInst is 0, the other way round from keys
  // and buttons.
  static InputEvent axis(U16 deviceType, U16 code, F32 value, U32 inst = 0) {
    return event(deviceType, SI_MOVE, code, 0, value, 0, inst);
  }

  // Empties the list as it returns it, so each check in a test sees only the calls made since the
  // last one.
  std::vector<std::string> takeCalls() {
    std::vector<std::string> out;
    out.swap(gActionCalls);
    return out;
  }
};


// ---------------------------------------------------------------------------
// Names

TEST_F(ActionMapTest, ActionTextsParseToModifiersAndCodes) {
  struct Case {
    const char* text;
    bool valid;
    U32 modifiers;
    U32 type;
    U32 code;
  };
  // Each modifier word sets a pair of bits: shift 3, ctrl 12, alt or cmd 48, opt 192. So "ctrl-alt
  // delete" gives 12 + 48 = 60, and "Shift-CTRL-bogus a" gives 3 + 12 = 15. Buttons count from
  // 256, which makes "button3" 259.
  const Case cases[] = {
      {"ctrl w", true, 12, 10, KEY_W},
      {"space", true, 0, 10, KEY_SPACE},
      {"SPACE", true, 0, 10, KEY_SPACE},
      {"ctrl-alt delete", true, 60, 10, KEY_DELETE},
      {"Shift-CTRL-bogus a", true, 15, 10, KEY_A},  // unknown words are ignored
      {"cmd a", true, 48, 10, KEY_A},
      {"opt f5", true, 192, 10, KEY_F5},
      {"W", true, 0, 10, KEY_W},
      {"7", true, 0, 10, KEY_7},
      {"/", true, 0, 10, KEY_SLASH},          // by layout character
      {"`", true, 0, 10, KEY_TILDE},
      {"grave", true, 0, 10, KEY_TILDE},      // character names go through the layout
      {"doublequote", true, 0, 10, KEY_APOSTROPHE},
      {"minus", true, 0, 10, KEY_MINUS},
      {"numpadenter", true, 0, 10, KEY_NUMPADENTER},
      {"button3", true, 0, 2, 259},
      {"xaxis", true, 0, 3, 523},
      {"rpov2", true, 0, 3, 535},
      {"gyroz", true, 0, 15, 776},
      {"touchmove", true, 0, 12, 782},
      {"anykey", true, 0, 10, 65534},
      {"nosuchkey", false, 0, 0, 0},
      {"nomatch", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"ctrl ", false, 0, 0, 0},
      {"\x01", false, 0, 0, 0},
      {"\x7f", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ActionMap::EventDescriptor d;
    ASSERT_EQ(ActionMap::createEventDescriptor(c.text, &d), c.valid) << c.text;
    // For a text that does not parse only the result counts; what is left in the descriptor is not
    // looked at.
    if (!c.valid) continue;
    EXPECT_EQ(d.modifiers, c.modifiers) << c.text;
    EXPECT_EQ(d.eventType, c.type) << c.text;
    EXPECT_EQ(d.eventCode, c.code) << c.text;
  }
  // An overlong text is cut, not overrun.
  ActionMap::EventDescriptor d;
  EXPECT_FALSE(ActionMap::createEventDescriptor(std::string(4000, 'x').c_str(), &d));
}

TEST_F(ActionMapTest, KeyStringsAndModifierTexts) {
  struct Case {
    U32 code;
    const char* name;
  };
  // The way back from code to text is not an exact mirror: KEY_TILDE is printed as "grave" and
  // KEY_SLASH as the character itself. Button 31 is 256 + 31 = 287.
  const Case keys[] = {
      {KEY_A, "a"},       {KEY_0, "0"},         {KEY_SPACE, "space"},  {KEY_RETURN, "return"},
      {KEY_TILDE, "grave"}, {KEY_SLASH, "/"},   {KEY_MINUS, "minus"},  {KEY_APOSTROPHE, "apostrophe"},
      {KEY_ALT, "alt"},   {256, "button0"},     {287, "button31"},     {523, "xaxis"},
      {13, "end"},        {779, "roll"},        {65534, "anykey"},
  };
  for (const Case& c : keys) {
    char buf[64];
    ASSERT_TRUE(ActionMap::getKeyString(c.code, buf, sizeof buf)) << c.code;
    EXPECT_STREQ(buf, c.name);
  }
  char buf[64];
  EXPECT_FALSE(ActionMap::getKeyString(9999, buf, sizeof buf));
  // The digit at the front of a captured line is its message level; lines printed by plain echo
  // start with 0.
  EXPECT_EQ(linesWith("no string for action"), Lines{"2 ActionMap::getKeyString: no string for action 9999"});

  struct Mod {
    U32 mask;
    const char* text;
  };
  // The bits of 48 print as "alt" unless opt is set too, when they print as "cmd" and move to the
  // front: 60 is "ctrl-alt", 240 is "cmd-opt". One bit of the opt pair is enough (64, or 128 with
  // shift), while shift needs both of its bits.
  const Mod mods[] = {{0, ""},          {3, "shift "},       {60, "ctrl-alt "}, {63, "shift-ctrl-alt "},
                      {64, "opt "},     {128 | 3, "shift-opt "}, {240, "cmd-opt "}, {255, "cmd-shift-ctrl-opt "},
                      {1, ""}};  // an unfilled mask prints nothing
  for (const Mod& m : mods) EXPECT_STREQ(ActionMap::getModifierString(m.mask), m.text) << m.mask;

  // The event carries the right control key only. The text still says "ctrl", so a binding made
  // from it works with either side.
  InputEvent e = key(KEY_W, true, SI_RCTRL);
  ActionMap::getActionText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, "ctrl w");
}

TEST_F(ActionMapTest, DeviceNames) {
  struct Case {
    const char* name;
    bool valid;
    U32 type, inst;
  };
  // The number after the name is the instance, and no number means 0. A negative one becomes 0 and
  // one that is too large stops at 0x7fffffff. A shortened name such as "keyb" is not accepted.
  const Case cases[] = {
      {"keyboard", true, 2, 0},      {"KEYBOARD", true, 2, 0},      {"mouse", true, 1, 0},
      {"mouse1", true, 1, 1},        {"joystick2", true, 3, 2},     {"joystick-3", true, 3, 0},
      {"accelerometer", true, 5, 0}, {"gyroscope", true, 6, 0},     {"touchdevice", true, 4, 0},
      {"wheel", false, 0, 0},        {"", false, 0, 0},             {"keyb", false, 0, 0},
      {"joystick99999999999", true, 3, 0x7fffffff},
  };
  for (const Case& c : cases) {
    U32 type = 0, inst = 0;
    ASSERT_EQ(ActionMap::getDeviceTypeAndInstance(c.name, type, inst), c.valid) << c.name;
    if (!c.valid) continue;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(inst, c.inst) << c.name;
  }
  char buf[32];
  ASSERT_TRUE(ActionMap::getDeviceName(MouseDeviceType, 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "mouse0");
  ASSERT_TRUE(ActionMap::getDeviceName(JoystickDeviceType, 2, buf, sizeof buf));
  EXPECT_STREQ(buf, "joystick2");
  // A keyboard is named without its instance, even for 3, whereas a mouse or joystick gets its
  // number even if it is 0.
  ASSERT_TRUE(ActionMap::getDeviceName(KeyboardDeviceType, 3, buf, sizeof buf));
  EXPECT_STREQ(buf, "keyboard");
  EXPECT_FALSE(ActionMap::getDeviceName(9, 1, buf, sizeof buf));
  EXPECT_EQ(linesWith("unknown device type"),
            Lines{"2 ActionMap::getDeviceName: unknown device type specified, 9 (inst: 1)"});
}

// ---------------------------------------------------------------------------
// Binding and queries (through the script methods)

TEST_F(ActionMapTest, ScriptMethodsTakeTheirArgumentCounts) {
  struct Row {
    const char* fn;
    S32 minArgs, maxArgs;  // as scripts count them
  };
  const Row rows[] = {
      {"bind", 3, 8},       {"bindObj", 4, 9},   {"bindCmd", 4, 4},    {"unbind", 2, 2},
      {"unbindObj", 3, 3},  {"save", 0, 2},      {"push", 0, 0},       {"pop", 0, 0},
      {"getBinding", 1, 1}, {"getCommand", 2, 2}, {"isInverted", 2, 2}, {"getScale", 2, 2},
      {"getDeadZone", 2, 2},
  };
  // Looked up in the class's namespace directly, so the limits are checked without a map or a
  // call.
  Namespace* ns = Namespace::find(StringTable->insert("ActionMap"));
  for (const Row& r : rows) {
    Namespace::Entry* e = ns->lookup(StringTable->insert(r.fn));
    ASSERT_NE(e, nullptr) << r.fn;
    // The stored limits also count the method name and the object. bind, for which scripts give 3
    // to 8 arguments, is therefore stored as 5 to 10.
    EXPECT_EQ(e->mMinArgs, r.minArgs + 2) << r.fn;
    EXPECT_EQ(e->mMaxArgs, r.maxArgs + 2) << r.fn;
  }
}

TEST_F(ActionMapTest, BindErrorsLeaveTheMapUnchanged) {
  ActionMap* map = newMap("Errs");
  struct Case {
    std::vector<const char*> args;  // method first
    const char* line;
  };
  // The flags say which arguments follow: D needs a dead zone and S a scale, each before the
  // function. With "D" and only a function one argument is missing, with "S" and "extra" there is
  // one too many, and in both cases the message names the flags.
  const std::vector<Case> cases = {
      {{"bind", "wheel", "a", "amTestCall"}, "2 processBind: unknown device: wheel"},
      {{"bind", "keyboard", "nosuch", "amTestCall"}, "2 Could not create a description for binding: nosuch"},
      {{"bind", "keyboard", "a", "D", "amTestCall"}, "2 Improperly specified bind for key: D"},
      {{"bind", "keyboard", "a", "S", "2", "amTestCall", "extra"}, "2 Improperly specified bind for key: S"},
      {{"bind", "keyboard", "a", "x", "y", "amTestCall"}, "2 Improperly specified bind for key: x"},
      {{"bind", "keyboard", "a", "D", "abc", "amTestCall"}, "2 Improperly specified dead zone for key: abc"},
      {{"bindObj", "mouse", "nosuch", "amTestCall", "1"}, "2 Could not create a description for binding: nosuch"},
      {{"bindCmd", "wheel", "a", "x();", "y();"}, "2 processBindCmd: unknown device: wheel"},
      {{"bindCmd", "keyboard", "", "x();", "y();"}, "2 Could not create a description for binding: "},
      {{"bindCmd", "joystick", "xaxis", "x();", "y();"},
       "1 ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead."},
      {{"bindCmd", "accelerometer", "accelx", "x();", "y();"},
       "1 ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead."},
      {{"unbind", "wheel", "a"}, "2 processUnbind: unknown device: wheel"},
  };
  for (const Case& c : cases) {
    capture.clear();
    // A method call carries the object in its second place, so that slot is left empty between the
    // method's name and the arguments.
    std::vector<const char*> argv = {c.args[0], ""};
    argv.insert(argv.end(), c.args.begin() + 1, c.args.end());
    EXPECT_EQ(std::string(Con::execute(map, S32(argv.size()), argv.data())), "0") << c.line;
    // Each failed call prints exactly one line; a second message for the same mistake would fail
    // here.
    EXPECT_EQ(capture.lines(), Lines{c.line});
  }
  // A failed bind may already have created the entry for its device, but it must not leave a
  // binding in it.
  EXPECT_TRUE(map->getDeviceMaps().empty() || map->getDeviceMaps()[0]->nodeMap.empty());
}

TEST_F(ActionMapTest, QueriesReportFlagsDeadZoneScaleAndCommands) {
  ActionMap* map = newMap("Q");
  EXPECT_EQ(call(map, "bind", "joystick0", "xaxis", "SDI", "-0.1 0.1", "2", "amTestCall"), "1");
  EXPECT_EQ(call(map, "bind", "keyboard", "ctrl w", "amTestCall"), "1");
  EXPECT_EQ(call(map, "bindCmd", "keyboard", "f1", "make();", ""), "1");
  EXPECT_EQ(call(map, "bind", "mouse", "button0", "AMTESTCALL"), "1");

  EXPECT_EQ(call(map, "getScale", "joystick0", "xaxis"), "2");
  EXPECT_EQ(call(map, "getDeadZone", "joystick0", "xaxis"), "-0.1 0.1");
  EXPECT_EQ(call(map, "isInverted", "joystick0", "xaxis"), "1");
  EXPECT_EQ(call(map, "getCommand", "joystick0", "xaxis"), "amTestCall");
  EXPECT_EQ(call(map, "getDeadZone", "keyboard", "ctrl w"), "0 0");
  EXPECT_EQ(call(map, "getScale", "keyboard", "ctrl w"), "1");
  EXPECT_EQ(call(map, "isInverted", "keyboard", "ctrl w"), "0");
  // The press and release commands are returned together with a tab between them, so an empty
  // release command leaves the tab at the end.
  EXPECT_EQ(call(map, "getCommand", "keyboard", "f1"), "make();\t");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "w"), "");  // modifiers must match
  // Finds all bindings of the function, whatever the case of its name, as device and action pairs
  // joined by tabs. "mouse" was bound without a number and is reported as mouse0.
  EXPECT_EQ(call(map, "getBinding", "amtestcall"), "joystick0\txaxis\tkeyboard\tctrl w\tmouse0\tbutton0");
  EXPECT_EQ(call(map, "getBinding", "nobody"), "");
  EXPECT_TRUE(capture.lines().empty());

  // A query for something that is not bound prints a line and answers with the neutral value:
  // scale 1, not inverted, and an empty text for the dead zone.
  EXPECT_EQ(call(map, "getScale", "keyboard", "q"), "1");
  EXPECT_EQ(call(map, "isInverted", "wheel", "q"), "0");
  EXPECT_EQ(call(map, "getDeadZone", "keyboard", "nosuchkey"), "");
  EXPECT_EQ(capture.lines(), (Lines{"2 The input event specified by keyboard q is not in this action map!",
                                    "2 The input event specified by wheel q is not in this action map!",
                                    "2 The input event specified by keyboard nosuchkey is not in this action map!"}));

  // Binding again replaces the binding; a command binding drops the function.
  EXPECT_EQ(call(map, "bind", "keyboard", "ctrl w", "amTestOther"), "1");
  // "mouse" and "mouse0" name the same device, so this replaces the binding of button0 made above.
  // amTestCall is then bound on the joystick only.
  EXPECT_EQ(call(map, "bindCmd", "mouse0", "button0", "", "up();"), "1");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "ctrl w"), "amTestOther");
  EXPECT_EQ(call(map, "getCommand", "mouse", "button0"), "\tup();");
  EXPECT_EQ(call(map, "getBinding", "amTestCall"), "joystick0\txaxis");
  // One entry each for joystick, keyboard and mouse: neither binding again nor the failed queries
  // added another.
  EXPECT_EQ(map->getDeviceMaps().size(), 3u);
}

TEST_F(ActionMapTest, UnbindNeedsExactModifiersAndObject) {
  ActionMap* map = newMap("U");
  SimObject* a = make<ActionMapTestTarget>("amTargetA");
  SimObject* b = make<ActionMapTestTarget>("amTargetB");
  call(map, "bind", "keyboard", "w", "amTestCall");
  call(map, "bind", "keyboard", "ctrl w", "amTestOther");
  // Removing does not fall back to the plain key as dispatching does: "shift w" matches neither
  // "w" nor "ctrl w", and both stay.
  EXPECT_EQ(call(map, "unbind", "keyboard", "shift w"), "0");
  EXPECT_EQ(call(map, "unbind", "keyboard", "ctrl w"), "1");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "ctrl w"), "");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "w"), "amTestCall");

  call(map, "bindObj", "keyboard", "e", "amTestCall", "amTargetA");
  // The object must match as well. With the wrong one the binding stays, and the call returns 0.
  EXPECT_EQ(call(map, "unbindObj", "keyboard", "e", "amTargetB"), "0");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "e"), "amTestCall");
  EXPECT_EQ(call(map, "unbindObj", "keyboard", "e", "amTargetA"), "1");
  EXPECT_EQ(call(map, "getCommand", "keyboard", "e"), "");
  capture.clear();
  // An object that cannot be found is an error with a line of its own, not a request to remove a
  // binding without an object.
  EXPECT_EQ(call(map, "unbindObj", "keyboard", "e", "noSuchObject"), "0");
  EXPECT_EQ(capture.lines(), Lines{"2 ActionMap::unbindObj - could not find object: noSuchObject"});
  a->deleteObject();
  b->deleteObject();
}

// ---------------------------------------------------------------------------
// Processing by one map

TEST_F(ActionMapTest, ModifiedKeyCallsOnPressAndRelease) {
  ActionMap* map = newMap("M");
  call(map, "bind", "keyboard", "ctrl w", "amTestCall");
  // The press enters a pending release in the static table and the release takes it out again,
  // which is why the size goes from 1 to 0.
  EXPECT_TRUE(map->processAction(key(KEY_W, true, SI_RCTRL)));
  EXPECT_EQ(ActionMap::getBreakTableSize(), 1u);
  EXPECT_TRUE(map->processAction(key(KEY_W, false, SI_RCTRL)));
  EXPECT_EQ(takeCalls(), (Lines{"amTestCall(1)", "amTestCall(0)"}));
  EXPECT_EQ(ActionMap::getBreakTableSize(), 0u);

  // Without its modifier the key is not bound; repeats are never handled.
  EXPECT_FALSE(map->processAction(key(KEY_W, true)));
  // Either control key satisfies "ctrl w", so here the modifiers match and it is the repeat action
  // alone that is refused.
  InputEvent repeat = key(KEY_W, true, SI_LCTRL);
  repeat.action = SI_REPEAT;
  EXPECT_FALSE(map->processAction(repeat));
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(ActionMapTest, UnmodifiedBindingFallsBackButGetsNoRelease) {
  ActionMap* map = newMap("F");
  call(map, "bind", "keyboard", "w", "amTestCall");
  // No binding exists for shift with w, so the plain one is used. That path enters no pending
  // release, so the key going up finds nothing and a bound function would not hear of it.
  EXPECT_TRUE(map->processAction(key(KEY_W, true, SI_LSHIFT)));
  EXPECT_EQ(ActionMap::getBreakTableSize(), 0u);
  EXPECT_FALSE(map->processAction(key(KEY_W, false, SI_LSHIFT)));
  EXPECT_EQ(takeCalls(), Lines{"amTestCall(1)"});
}

TEST_F(ActionMapTest, ValueRules) {
  ActionMap* map = newMap("V");
  // Values inside the dead zone become 0 and the others are multiplied by the scale: 0.04 gives 0,
  // 0.2 gives 0.4 and -0.5 gives -1.
  call(map, "bind", "joystick1", "xaxis", "SD", "-0.1 0.1", "2", "amTestCall");
  // 0.25 would lie inside -1 .. 1, but for the mouse only scale and inversion count: 0.25 * 2 =
  // 0.5, turned into -0.5.
  call(map, "bind", "mouse", "yaxis", "SDI", "-1 1", "2", "amTestCall");  // the mouse has no dead zone
  // An inverted button gets 1 minus its value, so the press calls with 0 and the release with 1.
  call(map, "bind", "mouse", "button1", "I", "amTestCall");
  call(map, "bind", "keyboard", "q", "D", "0.5 1", "amTestCall");
  call(map, "bind", "joystick1", "yaxis", "", "");  // bound to nothing: used, no call

  struct Case {
    InputEvent e;
    // Kept apart from call, because an event can be used up without anything being called, as with
    // the yaxis binding to an empty name.
    bool handled;
    const char* call;  // null: none
  };
  const Case cases[] = {
      {axis(JoystickDeviceType, 523, 0.04f, 1), true, "amTestCall(0)"},
      {axis(JoystickDeviceType, 523, 0.2f, 1), true, "amTestCall(0.4)"},
      {axis(JoystickDeviceType, 523, -0.5f, 1), true, "amTestCall(-1)"},
      {axis(JoystickDeviceType, 523, 0.2f, 0), false, nullptr},  // other instance
      {axis(MouseDeviceType, 524, 0.25f), true, "amTestCall(-0.5)"},
      {event(MouseDeviceType, SI_MAKE, SI_BUTTON, 257, 1.0f), true, "amTestCall(0)"},
      {event(MouseDeviceType, SI_BREAK, SI_BUTTON, 257, 0.0f), true, "amTestCall(1)"},
      {key(KEY_Q, true), true, "amTestCall(0)"},  // 1 is inside 0.5 .. 1
      {axis(JoystickDeviceType, 524, 0.7f, 1), true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->processAction(c.e), c.handled) << c.e.objType << "/" << c.e.objInst;
    Lines calls = takeCalls();
    EXPECT_EQ(calls, c.call ? Lines{c.call} : Lines{}) << c.e.objType << "/" << c.e.objInst;
  }
}

TEST_F(ActionMapTest, AnyKeyTextAndSensorEvents) {
  ActionMap* map = newMap("A");
  call(map, "bind", "keyboard", "anykey", "amTestOther");
  call(map, "bind", "keyboard", "f2", "amTestCall");
  call(map, "bind", "touchdevice", "gesture", "amTestCall");
  call(map, "bind", "accelerometer", "accely", "SI", "3", "amTestOther");

  EXPECT_TRUE(map->processAction(key(KEY_Z, true)));
  // The arrow key has a code outside that range and no binding of its own, so it is not handled.
  EXPECT_FALSE(map->processAction(key(KEY_UP, true)));  // anykey covers codes 33 to 126 only

  InputEvent text = event(ScreenTouchDeviceType, SI_TEXT, 12, 13, 0.0f);
  snprintf(text.text1, sizeof text.text1, "one");
  snprintf(text.text2, sizeof text.text2, "two");
  snprintf(text.text3, sizeof text.text3, "three");
  // The three texts are passed on as the third, the first and then the second: "three,one,two".
  EXPECT_TRUE(map->processAction(text));

  // A sensor event arrives as SI_VALUE and not as a move, and still goes through scale and
  // inversion: 0.5 * 3 = 1.5, turned into -1.5.
  EXPECT_TRUE(map->processAction(event(AccelerometerDeviceType, SI_VALUE, 769, 0, 0.5f)));
  EXPECT_EQ(takeCalls(), (Lines{"amTestOther(1)", "amTestCall(three,one,two)", "amTestOther(-1.5)"}));
}

TEST_F(ActionMapTest, ObjectBindingsCallMethodsWhileTheObjectLives) {
  ActionMap* map = newMap("O");
  SimObject* target = make<ActionMapTestTarget>("amTarget");
  // Taken as a string now, because the object is deleted further down and the id is also needed
  // for a binding.
  std::string id = std::to_string(target->getId());
  call(map, "bindObj", "keyboard", "a", "amTestCall", "amTarget");
  call(map, "bindObj", "keyboard", "b", "amTestCall", id.c_str());
  call(map, "bindObj", "keyboard", "c", "amTestCall", "noSuchObject");  // acts as bind

  map->processAction(key(KEY_A, true));
  map->processAction(key(KEY_B, true));
  map->processAction(key(KEY_C, true));
  map->processAction(key(KEY_A, false));
  EXPECT_EQ(takeCalls(), (Lines{"obj" + id + ".amTestCall(1)", "obj" + id + ".amTestCall(1)", "amTestCall(1)",
                                "obj" + id + ".amTestCall(0)"}));

  // Deleted between press and release: neither its release nor a later
  // press reaches anything, and both are still used.
  target->deleteObject();
  // The press of b happened while the object lived, so its release is still pending and is used
  // up. The press of a finds its binding, but with the object gone there is nothing to call.
  EXPECT_TRUE(map->processAction(key(KEY_B, false)));
  EXPECT_TRUE(map->processAction(key(KEY_A, true)));
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(ActionMapTest, CommandBindingsEvaluateMakeAndBreak) {
  ActionMap* map = newMap("C");
  // The inner quotes are escaped for C++ only; the script receives amTestCall("down"); as its
  // press command and runs it as it stands.
  call(map, "bindCmd", "keyboard", "shift tab", "amTestCall(\"down\");", "amTestCall(\"up\");");
  // With both commands empty the key is still bound, so press and release count as handled,
  // although nothing is evaluated.
  call(map, "bindCmd", "keyboard", "tab", "", "");
  EXPECT_TRUE(map->processAction(key(KEY_TAB, true, SI_LSHIFT)));
  EXPECT_TRUE(map->processAction(key(KEY_TAB, false, SI_LSHIFT)));
  EXPECT_TRUE(map->processAction(key(KEY_TAB, true)));
  EXPECT_TRUE(map->processAction(key(KEY_TAB, false)));
  EXPECT_EQ(takeCalls(), (Lines{"amTestCall(down)", "amTestCall(up)"}));
}

TEST_F(ActionMapTest, BindingThatDeletesItsMapIsSafe) {
  Sim::getActiveActionMapSet()->pushObjectToFront(newMap("GlobalActionMap"));
  ActionMap* map = newMap("D");
  call(map, "push");
  call(map, "bind", "keyboard", "k", "amTestDeleteMap");
  gMapToDelete = map;
  // The binding deletes the map while that map is still working on the event, so processing must
  // not touch the map after the call.
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_K, true)));
  EXPECT_EQ(Sim::findObject("D"), nullptr);
  // Deleting the map also took it out of the active set, which leaves the global one.
  EXPECT_EQ(Sim::getActiveActionMapSet()->size(), 1u);
  // The release was entered before the call, so it still arrives.
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_K, false)));
  EXPECT_EQ(takeCalls(), (Lines{"amTestDeleteMap(1)", "amTestDeleteMap(0)"}));
}

// ---------------------------------------------------------------------------
// Dispatch over the active maps

TEST_F(ActionMapTest, GlobalMapFirstThenLastPushed) {
  SimSet* active = Sim::getActiveActionMapSet();
  ActionMap* global = newMap("GlobalActionMap");
  active->pushObjectToFront(global);
  ActionMap* first = newMap("First");
  ActionMap* second = newMap("Second");
  call(global, "bind", "keyboard", "g", "amTestCall");
  call(first, "bind", "keyboard", "g", "amTestOther");
  call(first, "bind", "keyboard", "h", "amTestOther");
  call(second, "bind", "keyboard", "h", "amTestCall");
  call(first, "push");
  call(second, "push");
  ASSERT_EQ(active->size(), 3u);
  EXPECT_EQ(active->first(), global);

  // g is bound in the global map and in First, and the global one wins although First was pushed
  // after it.
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_G, true)));
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_H, true)));
  call(second, "pop");
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_H, true)));
  EXPECT_FALSE(ActionMap::dispatchEvent(key(KEY_J, true)));
  // h goes to Second, the last map pushed, and once that is popped to First. j is bound nowhere
  // and adds no call.
  EXPECT_EQ(takeCalls(), (Lines{"amTestCall(1)", "amTestCall(1)", "amTestOther(1)"}));

  // Pushing again moves a map to the top.
  call(second, "push");
  // First is on the active set already, below Second. The second push moves it up, so h now
  // reaches its amTestOther.
  call(first, "push");
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_H, true)));
  EXPECT_EQ(takeCalls(), Lines{"amTestOther(1)"});
}

TEST_F(ActionMapTest, ReleaseFollowsTheMakeAfterPop) {
  Sim::getActiveActionMapSet()->pushObjectToFront(newMap("GlobalActionMap"));
  ActionMap* map = newMap("Held");
  ActionMap* other = newMap("Other");
  call(map, "bind", "mouse0", "button0", "amTestCall");
  call(other, "bind", "mouse0", "button0", "amTestOther");
  call(other, "push");
  call(map, "push");
  EXPECT_TRUE(ActionMap::dispatchEvent(event(MouseDeviceType, SI_MAKE, SI_BUTTON, 256, 1.0f)));
  call(map, "pop");
  // Other is now the top map and binds the same button, but the release belongs to the map that
  // took the press. Without that rule Held's function would be left with its button down.
  EXPECT_TRUE(ActionMap::dispatchEvent(event(MouseDeviceType, SI_BREAK, SI_BUTTON, 256, 0.0f)));
  // The pending release has been used, and one without its press is not handled even though Other
  // binds the button.
  EXPECT_FALSE(ActionMap::dispatchEvent(event(MouseDeviceType, SI_BREAK, SI_BUTTON, 256, 0.0f)));
  EXPECT_EQ(takeCalls(), (Lines{"amTestCall(1)", "amTestCall(0)"}));
}

TEST_F(ActionMapTest, GameStepCreatesTheGlobalMapAndHookDispatches) {
  ASSERT_TRUE(GameSteps::initGameStep("globalActionMap"));
  ActionMap* global = dynamic_cast<ActionMap*>(Sim::findObject("GlobalActionMap"));
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(Sim::getActiveActionMapSet()->first(), global);
  EXPECT_TRUE(Sim::getActionMapGroup()->isMember(global));
  ActionMap* map = newMap("Later");
  call(map, "push");
  // Running the step again must not add a second global map or let the map pushed in between come
  // to the front, so the set stays at two.
  ASSERT_TRUE(GameSteps::initGameStep("globalActionMap"));  // once only, still first
  EXPECT_EQ(Sim::getActiveActionMapSet()->size(), 2u);
  EXPECT_EQ(Sim::getActiveActionMapSet()->first(), global);

  call(global, "bind", "keyboard", "escape", "amTestCall");
  EXPECT_TRUE(ActionMap::dispatchEvent(key(KEY_ESCAPE, true)));
  EXPECT_FALSE(ActionMap::dispatchEvent(key(KEY_F3, true)));
  EXPECT_EQ(takeCalls(), Lines{"amTestCall(1)"});
}

// ---------------------------------------------------------------------------
// Saving

class ActionMapSaveTest : public ActionMapTest {
 protected:
  void SetUp() override {
    ActionMapTest::SetUp();
    dir = corvex::test::makeTempDir("actionmap");
    mainDir.emplace(dir);
    // The bindings below and the fixture file belong together: the saved text is compared with it
    // byte for byte, so a change to one needs the same change to the other.
    map = newMap("TestMap");
    call(map, "bindCmd", "keyboard", "ctrl-alt delete", "echo(\"make\\n\");", "");
    call(map, "bind", "keyboard", "shift /", "look");
    call(map, "bind", "keyboard", "grave", "toggleConsole");
    call(map, "bind", "joystick0", "xaxis", "SDI", "-0.1 0.1", "2.5", "turn");
    call(map, "bind", "mouse0", "button0", "fire");
    call(map, "bind", "mouse0", "zaxis", "R", "0.5", "zoom");
    call(map, "bindCmd", "mouse0", "button1", "", "stop();");
    // Bound to the map itself, so the saved file can be executed without another object having to
    // exist.
    call(map, "bindObj", "keyboard", "opt a", "act", "TestMap");
  }
  void TearDown() override {
    corvex::test::removeTree(dir);
    ActionMapTest::TearDown();
  }
  static std::string fixture() {
    return corvex::test::readFile(std::string(CORVEX_SOURCE_DIR) + "/tests/fixtures/actionMap/testMap.cs");
  }
  std::string dir;
  // Optional because the folder is known only once SetUp has made it.
  std::optional<corvex::test::MainDirScope> mainDir;
  ActionMap* map = nullptr;
};

TEST_F(ActionMapSaveTest, WritesTheInputMapFile) {
  std::string path = dir + "/binds.cs";
  capture.clear();
  call(map, "save", path.c_str());
  EXPECT_TRUE(capture.lines().empty());
  std::string expected = fixture();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(corvex::test::readFile(path), expected);

  // Appending adds the map again without the file's first line.
  call(map, "save", path.c_str(), "true");
  // Everything after the first newline. A file saved once and then appended to must be the fixture
  // followed by this part.
  std::string body = expected.substr(expected.find('\n') + 1);
  EXPECT_EQ(corvex::test::readFile(path), expected + body);
}

// Executing the saved file builds the same map, which saves the same bytes.
TEST_F(ActionMapSaveTest, SavedFileRecreatesTheMap) {
  std::string path = dir + "/binds.cs";
  call(map, "save", path.c_str());
  map = nullptr;  // the script deletes it
  std::string text = corvex::test::readFile(path);
  // Runs the saved text as a script. The map count of 1 below shows that it replaced the old map
  // and did not add one beside it.
  Con::evaluate(text.c_str(), false, path.c_str());
  ActionMap* again = dynamic_cast<ActionMap*>(Sim::findObject("TestMap"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Sim::getActionMapGroup()->size(), 1u);
  std::string second = dir + "/again.cs";
  call(again, "save", second.c_str());
  EXPECT_EQ(corvex::test::readFile(second), fixture());
}

TEST_F(ActionMapSaveTest, PrintsBindingLinesWithoutAFile) {
  capture.clear();
  call(map, "save");
  Lines expected;
  std::string file = fixture();
  // The file's binding lines, unescaped, each one printed alone.
  size_t pos = file.find("new ActionMap(TestMap);\n");
  ASSERT_NE(pos, std::string::npos);
  // Drops the file's opening part, since printing to the console gives the binding lines only.
  std::string bindings = file.substr(pos + strlen("new ActionMap(TestMap);\n"));
  // Splits at each semicolon that ends a line and keeps the semicolon: end + 1 - start includes
  // it, and end + 2 steps over the newline as well. The "0 " is the level of a plain line.
  for (size_t start = 0, end; (end = bindings.find(";\n", start)) != std::string::npos; start = end + 2)
    expected.push_back("0 " + bindings.substr(start, end + 1 - start));
  // In the file the quotes inside the command are escaped, on the console they are not. Only the
  // first binding has such quotes, so its line is written out by hand.
  expected[0] = "0 TestMap.bindCmd(keyboard, \"ctrl-alt delete\", \"echo(\"make\\n\");\", \"\");";
  EXPECT_EQ(capture.lines(), expected);
}

TEST_F(ActionMapSaveTest, UnwritableFileIsReported) {
  corvex::test::writeFile(dir + "/plain", "x");
  // The first path treats the file "plain" as a folder and the second has a name of more than 2000
  // characters, so neither can be opened for writing.
  const std::string paths[] = {dir + "/plain/binds.cs", dir + "/" + std::string(2000, 'n') + ".cs"};
  for (const std::string& path : paths) {
    capture.clear();
    call(map, "save", path.c_str());
    // Path expansion may add its own line about an over-long name first.
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back(), "2 Unable to open file '" + path + "' for writing.");
  }
  // The failed save must leave the file that stood in its way as it was.
  EXPECT_EQ(corvex::test::readFile(dir + "/plain"), "x");
}

}  // namespace
