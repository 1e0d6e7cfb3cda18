// Skidlark HD example project: the in-game console.
// ` opens it over any screen: the log above, a command line below. Return
// echoes and runs the typed line (the last 20 lines come back with the up
// and down keys); Escape closes it and the screen below takes keys again.

// The log view shows only what the console keeps in memory.
$Con::logBufferEnabled = true;

new GuiControlProfile(SkidlarkConsolePanelProfile)
{
   opaque = true;
   fillColor = "24 72 64 255";
   border = 1;
   borderColor = "250 200 60 255";
   modal = true;
};

new GuiControlProfile(SkidlarkConsoleLogProfile)
{
   fontType = "DejaVu Sans Mono";
   fontSize = 14;
   fontColor = "230 230 240";
   fontColorHL = "250 200 60";
   fontColorNA = "255 110 90";
};

// The typed line: light text on the dark bar, focused or not (a field
// fills with fillColorHL while it has the keys); a selection shows in
// gold letters.
new GuiControlProfile(SkidlarkConsoleLineProfile : SkidlarkConsoleLogProfile)
{
   opaque = true;
   fillColor = "10 30 28 255";
   fillColorHL = "10 30 28 255";
   fontColorHL = "250 200 60";
   cursorColor = "250 200 60 255";
   textOffset = "4 0";
   canKeyFocus = true;
   modal = true;
};

new GuiControl(ConsoleDlg)
{
   profile = "SkidlarkConsolePanelProfile";
   horizSizing = "width";
   position = "0 0";
   extent = "800 300";
   new GuiScrollCtrl(ConsoleScroll)
   {
      profile = "SkidlarkConsolePanelProfile";
      horizSizing = "width";
      position = "4 4";
      extent = "792 262";
      hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiConsole(ConsoleLog)
      {
         profile = "SkidlarkConsoleLogProfile";
      };
   };
   new GuiConsoleEditCtrl(ConsoleEntry)
   {
      profile = "SkidlarkConsoleLineProfile";
      horizSizing = "width";
      position = "4 272";
      extent = "792 22";
      historySize = 20;
      altCommand = "ConsoleEntry.run();";
      escapeCommand = "closeConsole();";
   };
};

function ConsoleEntry::run(%this)
{
   %line = %this.getValue();
   %this.setValue("");
   echo("==>" @ %line);
   eval(%line);
}

function consoleOpen()
{
   return $haveCanvas && ConsoleDlg.isAwake();
}

function openConsole()
{
   if (!$haveCanvas || consoleOpen())
      return;
   Canvas.pushDialog(ConsoleDlg, 90);
   ConsoleEntry.makeFirstResponder(true);
   echo("Console open.");
}

function closeConsole()
{
   if (!consoleOpen())
      return;
   Canvas.popDialog(ConsoleDlg);
   echo("Console closed.");
}

function consoleKey(%value)
{
   if (%value == 1)
      openConsole();
}
GlobalActionMap.bind(keyboard, tilde, consoleKey);
