// eval and call: text run as script, functions called by name.
function onExit() {}
function add(%a, %b) { return %a + %b; }
function join(%a, %b, %c) { return %a @ "-" @ %b @ "-" @ %c; }

echo("-- eval");
echo(eval("return 1 + 2;"));
eval("$Eval::x = 5; $Eval::y = $Eval::x * 2;");
echo($Eval::x, " ", $Eval::y);
eval("function madeByEval(%v) { return \"made \" @ %v; }");
echo(madeByEval("here"));
echo(eval("return add(20, 22);"));
echo("[", eval(""), "]");
echo("nested: ", eval("return eval(\"return 7;\");"));

echo("-- eval of bad text");
echo("[", eval("%x = 1 +;"), "]");
echo("after bad eval");

echo("-- call");
echo(call("add", 2, 3));
echo(call("join", "a", "b", "c"));
echo(call("join", "only"));
%name = "ad" @ "d";
echo(call(%name, 40, 2));
echo("[", call("noSuchFunction", 1), "]");

quit();
