// Skidlark HD example project: root script.
// Prints the version, turns on the console window on a terminal, and quits
// when Escape is pressed in the game window.
echo(getVersionString());

// Pace the main loop at about 60 passes a second instead of spinning.
$Pref::timeManagerProcessInterval = 16;

enableWinConsole(true);

function escapeToQuit(%value)
{
   echo("escapeToQuit(" @ %value @ ")");
   if (%value == 1)
      quit();
}
GlobalActionMap.bind(keyboard, escape, escapeToQuit);
echo("GlobalActionMap.bind(keyboard, escape, escapeToQuit);");
echo("Type script at the % prompt; quit() ends the program.");

function onExit()
{
   echo("Goodbye.");
}
