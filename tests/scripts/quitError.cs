// expect-exit: 1
// quitWithErrorMessage reports its message and ends the program with code 1.
function onExit() {}
echo("before");
quitWithErrorMessage("the track is missing");
echo("not reached");
