// expect-exit: 1
// A false c2dAssertISV reports its message and ends the program.
function onExit() {}
c2dAssertISV(1, "holds");
echo("before");
c2dAssertISV("false", "the duck left the track");
echo("not reached");
