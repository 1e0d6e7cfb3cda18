function onExit() {}
// The application object's script functions and the global action map.
echo(getVersionString() SPC getVersionNumber() SPC getBuildString() SPC isDebugBuild());
echo(getCompileTimeString());
%t = getLocalTime();
echo(getWordCount(%t) SPC getFieldCount(strreplace(getWord(%t, 0), "/", "\t")));
echo(getRealTime() >= 0);
%a = getMonotonicTime();
%b = getMonotonicTime();
echo(%a > 0 && %b >= %a);
echo(isObject(GlobalActionMap) SPC GlobalActionMap.getClassName());
function onEscape(%value) { echo("escape " @ %value); }
GlobalActionMap.bind(keyboard, escape, onEscape);
echo(GlobalActionMap.getCommand(keyboard, escape));
quit();
