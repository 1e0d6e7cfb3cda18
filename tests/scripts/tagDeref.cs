// A tag dereference ("*" before an expression) has nothing to read: where
// its value is used it is empty, and the run goes on.
function onExit() {}
$a = *2;
echo("[" @ $a @ "]");
echo(1 + *2, " ", *"x" @ "y", " ", (*5) * 3, " ", strlen(*"abc"));
eval("$temp = 1 +* 2;");
echo("after " @ $temp);
function deref(%t) { return *%t; }
echo("[" @ deref(3) @ "]");
quit();
