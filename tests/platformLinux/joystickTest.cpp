// Joysticks on SDL's virtual devices: axes, buttons and hats reaching action
// map bindings, devices coming and going, the script functions.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "platform/platformInput.h"
#include "platformLinux/linuxJoystick.h"
#include "platformLinux/recordingGame.h"
#include "sim/actionMap.h"
#include "testUtil.h"

namespace {
// The log is global because the console function that fills it has no access to the fixture. SetUp
// empties it and dispatch() takes its contents away after each use.
std::vector<std::string> gJoyCalls;
}

// Stores the argument as the text the script side received, so the tests also check how a value is
// formatted, as in joyTestCall(1.00005).
ConsoleFunction(joyTestCall, void, 1, 1, "(value) Records its call.") {
  gJoyCalls.push_back(std::string("joyTestCall(") + argv[1] + ")");
}

namespace {

using corvex::test::RecordingGame;

// Runs the input manager against SDL virtual pads. A test attaches a pad, sets its inputs through
// handle(), calls pass() to have them polled into events, and hands those events to an ActionMap
// with dispatch(), which returns the script calls they caused. A pad may be attached before or
// after start(); attached later, it has to be noticed while running.
class JoystickTest : public corvex::test::SimTest {
 protected:
  RecordingGame game;
  std::vector<SDL_JoystickID> attached;

  void SetUp() override {
    SimTest::SetUp();
    gJoyCalls.clear();
    // The joystick subsystem has to be running before a virtual device can be attached.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // Input::activate() does nothing useful without this variable: input stays inactive, and the
    // ASSERT in start() would fail.
    Con::setBoolVariable("$enableDirectInput", true);
    // The preferences' defaults.
    LinuxInputManager::smKeyboardEnabled = true;
    // These flags are static and outlive a test. One test below turns the joystick flag on, so
    // each test begins by setting them again.
    LinuxInputManager::smMouseEnabled = false;
    LinuxInputManager::smJoystickEnabled = false;
  }
  void TearDown() override {
    // Input goes first, while SDL's joystick subsystem is still there for the devices it holds.
    Input::destroy();
    for (SDL_JoystickID id : attached) detach(id);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SimTest::TearDown();
  }

  // A virtual pad with three axes, four buttons and two hats; its SDL id.
  SDL_JoystickID attach() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 2);
    EXPECT_GE(index, 0) << SDL_GetError();
    // The index is a place in SDL's current device list and can shift when another pad leaves. The
    // instance id stays with the device, so that is what tests keep.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    attached.push_back(id);
    return id;
  }
  // Looks the index up afresh on each call, because it can change as devices come and go. Gives -1
  // for a device that has left.
  static int indexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
  }
  void detach(SDL_JoystickID id) {
    int index = indexOf(id);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    std::erase(attached, id);
  }
  // The virtual device's own handle, to set its inputs.
  static SDL_Joystick* handle(SDL_JoystickID id) {
    // Uses the handle that is already open if the input manager or an earlier call opened one, and
    // otherwise opens the device here. This lets a test set inputs before start().
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    return j ? j : SDL_JoystickOpen(indexOf(id));
  }

  void start() {
    Input::init();
    Input::activate();
    ASSERT_TRUE(Input::isActive());
  }
  // One pass; the events it posted.
  std::vector<InputEvent> pass() {
    // Cleared first, so the result holds the events of this pass alone. It is returned by value
    // and is not touched by later passes.
    game.clear();
    Input::process();
    return game.inputs;
  }
  Lines dispatch(ActionMap* map, const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) map->processAction(e);
    Lines out;
    // Swapping with an empty list returns the calls and clears the log in one step, so the next
    // dispatch starts from nothing.
    out.swap(gJoyCalls);
    return out;
  }
  // Acquired axes post on every pass, so a test of buttons or hats has to pick its own events out
  // of the list.
  static std::vector<InputEvent> only(const std::vector<InputEvent>& events, U16 objType) {
    std::vector<InputEvent> out;
    for (const InputEvent& e : events)
      if (e.objType == objType) out.push_back(e);
    return out;
  }
};

// An axis is mapped linearly from its range to -1..1: 32767 in 0..65535 gives 2 * 32767 / 65535 -
// 1, about -0.0000153. An even number of steps has no exact middle, and the tolerance of 1e-6 is
// tight enough to tell that result from 0.
TEST(JoystickValues, AxisScaleAndHatDirections) {
  struct AxisCase {
    S32 value, minimum, maximum;
    F32 expected;
  } axes[] = {
      {32767, 0, 65535, -0.0000153f}, {0, 0, 65535, -1.0f}, {65535, 0, 65535, 1.0f},
      {-32768, -32768, 32767, -1.0f}, {32767, -32768, 32767, 1.0f}, {0, -32768, 32767, 0.0000153f},
      {1234, S32(0x80000000), 0x7FFFFFFF, 1234.0f},  // no range: the raw value
  };
  for (const AxisCase& c : axes)
    EXPECT_NEAR(LinuxInputDevice::scaleAxis(c.value, c.minimum, c.maximum), c.expected, 1e-6) << c.value;

  // Angles run clockwise from up in hundredths of a degree, with 65535 for a centred hat.
  // Directions are bits: up 1, right 2, down 4, left 8. A diagonal sets two of them, so 4500 gives
  // 1 + 2 = 3 and 31500 gives 8 + 1 = 9.
  struct HatCase {
    U8 sdl;
    U32 angle, directions;
  } hats[] = {
      {SDL_HAT_CENTERED, 65535, 0}, {SDL_HAT_UP, 0, 1},         {SDL_HAT_RIGHTUP, 4500, 3},
      {SDL_HAT_RIGHT, 9000, 2},     {SDL_HAT_RIGHTDOWN, 13500, 6}, {SDL_HAT_DOWN, 18000, 4},
      {SDL_HAT_LEFTDOWN, 22500, 12}, {SDL_HAT_LEFT, 27000, 8},   {SDL_HAT_LEFTUP, 31500, 9},
  };
  for (const HatCase& c : hats) {
    EXPECT_EQ(LinuxInputDevice::hatAngle(c.sdl), c.angle) << int(c.sdl);
    EXPECT_EQ(LinuxInputDevice::povDirections(c.angle), c.directions) << c.angle;
  }
  // 45000 less a full turn of 36000 is 9000, which is right.
  EXPECT_EQ(LinuxInputDevice::povDirections(36000 + 9000), 2u);  // angles wrap
}

TEST_F(JoystickTest, AxesReachBindingsWithDeadZoneAndScale) {
  SDL_JoystickID id = attach();
  start();
  LinuxInputManager* m = LinuxJoystick::getManager();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->enableJoystick());
  ActionMap* map = make<ActionMap>("JoyMap");
  // The two arguments after "SD" are the dead zone and the scale. An input of 16384 scales to
  // about 0.500023, lies outside the dead zone, and doubles to 1.00005 when printed. An input of 0
  // scales to about 0.0000153, which the dead zone turns into exactly 0.
  call(map, "bind", "joystick0", "xaxis", "SD", "-0.1 0.1", "2", "joyTestCall");
  call(map, "bind", "joystick0", "zaxis", "joyTestCall");

  SDL_Joystick* j = handle(id);
  struct Case {
    S16 x;
    const char* call;
  } cases[] = {
      {0, "joyTestCall(0)"},         // inside the dead zone
      {32767, "joyTestCall(2)"},     // 1 x 2
      {-32768, "joyTestCall(-2)"},
      {16384, "joyTestCall(1.00005)"},
  };
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(j, 0, c.x);
    std::vector<InputEvent> events = pass();
    // Axes post every pass, in the window path's form.
    ASSERT_EQ(only(events, 523).size(), 1u);
    const InputEvent e = only(events, 523)[0];
    EXPECT_EQ(e.deviceType, JoystickDeviceType);
    EXPECT_EQ(e.deviceInst, 0u);
    EXPECT_EQ(e.action, SI_MOVE);
    EXPECT_EQ(e.objInst, 0u);
    EXPECT_EQ(dispatch(map, only(events, 523)), Lines{c.call}) << c.x;
  }
  // The zaxis binding has no flags, so the value reaches the script as it was scaled, without dead
  // zone or factor.
  SDL_JoystickSetVirtualAxis(j, 2, -32768);
  EXPECT_EQ(dispatch(map, only(pass(), 525)), Lines{"joyTestCall(-1)"});
  // The answer is the number of axes followed by their names, separated by tabs.
  EXPECT_EQ(Con::executefGlobal(2, "getJoystickAxes", "0"), std::string("3\tX\tY\tZ"));
}

TEST_F(JoystickTest, ButtonsPostOnChangeOnlyAfterTheFirstRead) {
  SDL_JoystickID id = attach();
  SDL_Joystick* j = handle(id);
  SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED);  // already down at the start
  start();
  LinuxJoystick::getManager()->enableJoystick();
  ActionMap* map = make<ActionMap>("JoyMap");
  call(map, "bind", "joystick0", "button2", "joyTestCall");

  // The first read just records which buttons are down. Button 1 was held before input started, so
  // it must not show up as a fresh press.
  EXPECT_TRUE(only(pass(), SI_BUTTON).empty());
  SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
  std::vector<InputEvent> down = only(pass(), SI_BUTTON);
  ASSERT_EQ(down.size(), 1u);
  // SDL button 2 arrives as object 258, which is what the button2 binding answers to.
  EXPECT_EQ(down[0].objInst, 258u);
  EXPECT_EQ(down[0].action, SI_MAKE);
  EXPECT_EQ(dispatch(map, down), Lines{"joyTestCall(1)"});
  EXPECT_TRUE(only(pass(), SI_BUTTON).empty());  // held: nothing new
  SDL_JoystickSetVirtualButton(j, 2, SDL_RELEASED);
  EXPECT_EQ(dispatch(map, only(pass(), SI_BUTTON)), Lines{"joyTestCall(0)"});
}

// Each pass compares the hat's directions with those of the pass before and posts just the
// differences. Going from right straight to left therefore gives a break of 521 and then a make of
// 520, while moving from up to up-right leaves up alone.
TEST_F(JoystickTest, HatsPostDirectionMakesAndBreaks) {
  SDL_JoystickID id = attach();
  start();
  LinuxJoystick::getManager()->enableJoystick();
  ActionMap* map = make<ActionMap>("JoyMap");
  for (const char* pov : {"upov", "rpov", "dpov", "lpov", "upov2", "lpov2"})
    call(map, "bind", "joystick0", pov, "joyTestCall");
  SDL_Joystick* j = handle(id);
  // Takes in the centred hats first, so that the steps below see nothing but their own changes.
  pass();

  struct Step {
    int hat;
    U8 value;
    std::vector<std::pair<U16, U8>> events;  // objInst, action
  } steps[] = {
      {0, SDL_HAT_UP, {{518, SI_MAKE}}},
      {0, SDL_HAT_RIGHTUP, {{521, SI_MAKE}}},   // up-right: one make of rpov
      {0, SDL_HAT_RIGHT, {{518, SI_BREAK}}},    // on to right: one break of upov
      {0, SDL_HAT_LEFT, {{521, SI_BREAK}, {520, SI_MAKE}}},
      {0, SDL_HAT_CENTERED, {{520, SI_BREAK}}},
      {1, SDL_HAT_LEFTUP, {{532, SI_MAKE}, {534, SI_MAKE}}},  // the second hat
  };
  for (const Step& s : steps) {
    SDL_JoystickSetVirtualHat(j, s.hat, s.value);
    std::vector<InputEvent> events = only(pass(), 3);
    std::vector<std::pair<U16, U8>> got;
    for (const InputEvent& e : events) got.emplace_back(e.objInst, e.action);
    EXPECT_EQ(got, s.events) << int(s.value);
  }
  // The loop left this hat at up-left without sending its events to the map. Centring it and
  // pressing again gives two new makes, one for upov2 and one for lpov2, and the breaks that
  // follow call the same bindings with 0.
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_CENTERED);
  pass();
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_LEFTUP);
  EXPECT_EQ(dispatch(map, only(pass(), 3)), (Lines{"joyTestCall(1)", "joyTestCall(1)"}));
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_CENTERED);
  EXPECT_EQ(dispatch(map, only(pass(), 3)), (Lines{"joyTestCall(0)", "joyTestCall(0)"}));
}

TEST_F(JoystickTest, DevicesComeAndGoWhileRunning) {
  start();
  LinuxInputManager* m = LinuxJoystick::getManager();
  ASSERT_NE(m, nullptr);
  // Enabling fails when no device can be acquired, and the failure is logged as well as returned.
  EXPECT_FALSE(m->enableJoystick());  // nothing to acquire yet
  EXPECT_FALSE(linesWith("DirectInput joystick failed to enable!").empty());
  EXPECT_EQ(m->size(), 0u);

  // Joysticks still enabled: a pad plugged in later is read at once.
  LinuxInputManager::smJoystickEnabled = true;
  SDL_JoystickID first = attach();
  std::vector<InputEvent> events = pass();
  ASSERT_EQ(m->size(), 1u);
  EXPECT_FALSE(linesWith("joystick0 input device connected").empty());
  // The axis event shows that the new pad was found, acquired and read within a single pass.
  EXPECT_EQ(only(events, 523).size(), 1u);
  SDL_JoystickID second = attach();
  pass();
  // findJoystick() takes the number the game uses in names such as joystick0, while
  // getJoystickId() gives SDL's instance id. The checks below depend on the two being kept apart.
  ASSERT_NE(m->findJoystick(1), nullptr);
  EXPECT_EQ(m->findJoystick(1)->getJoystickId(), second);

  // The first goes away mid-game: an error, the device leaves, the other
  // keeps its name; the next pad takes the free number.
  detach(first);
  capture.clear();
  events = pass();
  EXPECT_EQ(linesWith("joystick0 input device was disconnected").size(), 1u);
  EXPECT_EQ(m->findJoystick(0), nullptr);
  EXPECT_EQ(Con::executefGlobal(2, "getJoystickAxes", "0"), std::string(""));
  // The remaining pad keeps number 1 after pad 0 has gone. Renumbering it would move its events to
  // the bindings made for joystick0.
  for (const InputEvent& e : events) EXPECT_EQ(e.deviceInst, 1u);
  SDL_JoystickID third = attach();
  pass();
  ASSERT_NE(m->findJoystick(0), nullptr);
  EXPECT_EQ(m->findJoystick(0)->getJoystickId(), third);
  EXPECT_TRUE(m->findJoystick(0)->isAcquired());
}

// Goes through the console functions in the order a session would: enable, query, deactivate,
// activate again, disable. Results come back as strings, so success is "1" and refusal "0".
TEST_F(JoystickTest, ScriptFunctionsAndActivation) {
  attach();
  start();
  capture.clear();
  EXPECT_EQ(Con::executefGlobal(1, "enableJoystick"), std::string("1"));
  EXPECT_EQ(Con::executefGlobal(1, "isJoystickDetected"), std::string("1"));
  Con::executefGlobal(1, "echoInputState");
  EXPECT_EQ(linesWith("DirectInput joystick enabled.").size(), 1u);
  EXPECT_EQ(linesWith("DirectInput is enabled and active.").size(), 1u);
  EXPECT_EQ(linesWith("- Joystick is enabled and active.").size(), 1u);
  EXPECT_EQ(linesWith("- Mouse is disabled and inactive.").size(), 1u);
  EXPECT_EQ(Con::getVariable("$pref::Input::JoystickEnabled"), std::string("1"));
  // The mouse and keyboard keep coming from the window.
  EXPECT_EQ(Con::executefGlobal(1, "enableMouse"), std::string("0"));
  EXPECT_EQ(Con::executefGlobal(1, "activateKeyboard"), std::string("0"));
  // Bad instances answer "".
  for (const char* bad : {"1", "-1", "99999"})
    EXPECT_EQ(Con::executefGlobal(2, "getJoystickAxes", bad), std::string("")) << bad;
  // Cleared between the two loops so that the count of 3 covers only the strings in the second
  // one.
  capture.clear();
  for (const char* bad : {"abc", "", "0x"})
    EXPECT_EQ(Con::executefGlobal(2, "getJoystickAxes", bad), std::string("")) << bad;
  EXPECT_EQ(linesWith("getJoystickAxes - invalid joystick instance").size(), 3u);

  // Deactivated input reads nothing; activation brings the joystick back.
  Con::executefGlobal(1, "deactivateDirectInput");
  EXPECT_FALSE(Input::isActive());
  EXPECT_TRUE(pass().empty());
  Con::executefGlobal(1, "activateDirectInput");
  // An untouched pad still posts its axes on each pass, so an event list that is not empty is
  // enough to show that the joystick is being read again.
  EXPECT_FALSE(pass().empty());

  Con::executefGlobal(1, "disableJoystick");
  EXPECT_EQ(linesWith("DirectInput joystick disabled.").size(), 1u);
  EXPECT_TRUE(pass().empty());

  // Without $enableDirectInput input does not activate.
  Input::deactivate();
  Con::setBoolVariable("$enableDirectInput", false);
  Input::activate();
  EXPECT_FALSE(Input::isActive());
}

}  // namespace
