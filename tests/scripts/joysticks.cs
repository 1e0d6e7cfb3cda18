// Joystick script functions in the real program without a joystick: nothing
// detected, no axes, bad instances reported.
function onExit() {}

echo("detected [", isJoystickDetected(), "]");
echo("axes [", getJoystickAxes(0), "] [", getJoystickAxes(7), "] [", getJoystickAxes(-1), "]");
echo("bad [", getJoystickAxes("pad"), "]");
deactivateDirectInput();
activateDirectInput();
echo("keyboard [", activateKeyboard(), "]");
quit();
