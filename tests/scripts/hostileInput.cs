// Inputs that once broke the program: a saved action map that ran code, a
// file search whose position was freed, an abandoned run reading a deleted
// object.

// A saved map runs back to the same bindings and nothing else.
function doThing(%v) {}
new ActionMap(InjectMap);
InjectMap.bindCmd(keyboard, "b", "\"); echo(\"INJECTED\"); //", "echo(\"break\");");
InjectMap.bind(keyboard, "c", "f); echo(\"INJECTED2\"); //");
InjectMap.bind(keyboard, "d", doThing);
$cmdBefore = InjectMap.getCommand(keyboard, "b");
$fnBefore = InjectMap.getCommand(keyboard, "c");
InjectMap.save("saved/inject.cs");
InjectMap.delete();
exec("saved/inject.cs");
echo("map back: ", isObject(InjectMap));
echo("same command: ", InjectMap.getCommand(keyboard, "b") $= $cmdBefore);
echo("same function: ", InjectMap.getCommand(keyboard, "c") $= $fnBefore);
echo("plain function: ", InjectMap.getCommand(keyboard, "d"));
%m = new ActionMap("bad); echo(\"INJECTED3\"); //");
%m.save("saved/badname.cs");
echo("odd name saved: ", isFile("saved/badname.cs"));

// The search position is looked up again after the files are forgotten.
new ActionMap(SearchMap);
SearchMap.save("search/a.txt");
SearchMap.save("search/b.txt");
echo("first: ", findFirstFile("search/*.txt") !$= "");
removeResPath("*");
echo("next after removeResPath: [", findNextFile("search/*.txt"), "]");
addResPath("search");
echo("first again: ", findFirstFile("search/*.txt") !$= "");
setModPaths("search");
echo("next after setModPaths: [", findNextFile("search/*.txt"), "]");

// A run abandoned at the depth limit after the frame deleted its new object.
function dive(%n) { return dive(%n + 1); }
function deleteThenDive() {
  %o = new ScriptObject();
  %o.delete();
  dive(0);
}
schedule(10, 0, quit);
deleteThenDive();
echo("never reached: the whole run is abandoned");
