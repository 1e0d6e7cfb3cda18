// Skidlark HD example project: root script.
// Opens the game window with its first screen (a title, a menu panel, a
// road scrolling under a kart and a footer that follow the window's size),
// turns on the console window on a terminal; Enter starts the race
// (race.cs), O opens the options (options.cs), F10 the GUI editor
// (editor.cs); Escape in a race goes back to the title and Escape on the
// title quits. The options are kept in the per-user data folder
// ("options.txt") and read at start. "-dedicated [-port N]" runs a race server
// with no window instead, "-connect ADDRESS[:PORT]" joins one (network.cs).
echo(getVersionString());

// The console keeps to what a player needs: no engine notices of normal
// events (a profile without a bitmap, each string a server announces).
$Con::notices = false;

// Pace the main loop at about 60 passes a second instead of spinning.
$Pref::timeManagerProcessInterval = 16;

enableWinConsole(true);

function onExit()
{
   // Connections closing now are not players leaving a race that goes on.
   $Net::quitting = true;
   // The server hears that this player left; the players hear that the
   // server is going.
   if (isObject(ServerConnection))
      ServerConnection.delete("Quit");
   if ($Net::dedicated)
      serverShutDown();
   if (!$Net::dedicated)
      OpenALShutdownDriver();
   echo("Goodbye.");
}

// The command line; a dedicated server opens no window and plays no sound.
exec("network.cs");
if ($Net::dedicated)
{
   // A server on a port nobody asked for would wait for players who look
   // for it elsewhere.
   if ($Net::argError !$= "")
   {
      quitWithErrorMessage("The server does not start.");
      return;
   }
   startDedicatedServer();
   return;
}

// The player's options from the last run: name, laps, karts and the
// music's volume, one "key<tab>value" line each (read as text, never run).
// A root script's own settings win. A value the game cannot take is named
// on the console with what is used instead.
function loadOptions()
{
   %file = new FileObject();
   if (!%file.openForRead("options.txt"))
   {
      // One that is there but cannot be read (the console said why).
      if (isFile("options.txt"))
         echo("Options file: not read; the defaults are used.");
      %file.delete();
      return;
   }
   %badLaps = %badKarts = %badMusic = "";
   while (!%file.isEOF())
   {
      %line = %file.readLine();
      %tab = strpos(%line, "\t");
      if (%tab < 0)
         continue;
      %key = getSubStr(%line, 0, %tab);
      %value = getSubStr(%line, %tab + 1, 1024);
      if (%key $= "name" && $pref::Player::name $= "")
         $pref::Player::name = optionsFileName(%value);
      else if (%key $= "laps" && $Race::laps $= "")
      {
         if (optionsWholeNumber(%value, 1, 5))
            $Race::laps = %value;
         else if (%badLaps $= "")
            %badLaps = "\"" @ optionsShown(%value) @ "\"";
      }
      else if (%key $= "karts" && $Race::kartCount $= "")
      {
         if (optionsWholeNumber(%value, 2, 4))
            $Race::kartCount = %value;
         else if (%badKarts $= "")
            %badKarts = "\"" @ optionsShown(%value) @ "\"";
      }
      else if (%key $= "music" && $pref::Audio::musicVolume $= "")
      {
         if (%value !$= "" && %value $= %value + 0 && %value >= 0 && %value <= 1)
            $pref::Audio::musicVolume = %value;
         else if (%badMusic $= "")
            %badMusic = "\"" @ optionsShown(%value) @ "\"";
      }
   }
   %file.close();
   %file.delete();
   // A later line of the file may have given a good value.
   if (%badLaps !$= "")
   {
      if ($Race::laps $= "")
         $Race::laps = 3;
      echo("Options file: laps " @ %badLaps @ " refused (1 to 5), " @ $Race::laps @ " used.");
   }
   if (%badKarts !$= "")
   {
      if ($Race::kartCount $= "")
         $Race::kartCount = 4;
      echo("Options file: karts " @ %badKarts @ " refused (2 to 4), " @ $Race::kartCount @ " used.");
   }
   if (%badMusic !$= "")
   {
      if ($pref::Audio::musicVolume $= "")
         $pref::Audio::musicVolume = 1;
      echo("Options file: music " @ %badMusic @ " refused (0 to 1), " @ $pref::Audio::musicVolume @ " used.");
   }
}

// The name from the options file, cleaned as a joining player's name is
// (network.cs), cut to the name field's 20 characters, then trimmed: the cut
// may end on a space.
function optionsFileName(%value)
{
   %name = netCleanName(%value);
   if (%name !$= %value)
      echo("Options file: control characters taken out of the name.");
   %cut = optionsCutText(%name, 20);
   if (%cut !$= %name)
      echo("Options file: name longer than 20 characters, \"" @ expandEscape(trim(%cut)) @ "\" used.");
   return trim(%cut);
}

// A refused value as the console shows it: 24 characters at most, every
// control byte escaped.
function optionsShown(%value)
{
   %cut = optionsCutText(%value, 24);
   return expandEscape(%cut) @ (%cut $= %value ? "" : "...");
}

// The first %count characters of %text: a cut never ends inside a UTF-8
// sequence (its continuation bytes are 0x80 to 0xBF).
function optionsCutText(%text, %count)
{
   %tails = netUtf8Tails();
   %length = strlen(%text);
   %chars = 0;
   for (%i = 0; %i < %length; %i++)
   {
      if (strpos(%tails, getSubStr(%text, %i, 1)) >= 0)
         continue;
      if (%chars == %count)
         return getSubStr(%text, 0, %i);
      %chars++;
   }
   return %text;
}

// True when %text is a whole number from %min to %max.
function optionsWholeNumber(%text, %min, %max)
{
   return %text !$= "" && %text $= mFloor(%text) && %text >= %min && %text <= %max;
}

function saveOptions()
{
   %file = new FileObject();
   %saved = %file.openForWrite("options.txt");
   if (%saved)
   {
      // No control byte goes into the file, whatever set the name.
      %file.writeLine("name\t" @ netCleanName($pref::Player::name));
      %file.writeLine("laps\t" @ $Race::laps);
      %file.writeLine("karts\t" @ $Race::kartCount);
      %file.writeLine("music\t" @ $pref::Audio::musicVolume);
      // The close replaces the file, and says false when a write, the close
      // or the replacing failed (the old file is then kept).
      %saved = %file.close();
   }
   %file.delete();
   if (!%saved)
      error("The options could not be saved.");
   optionsSaveShown(%saved ? "" : "The options could not be saved.");
}

// A line on the title screen under the network's: the options could not be
// kept (shown until they are).
function optionsSaveShown(%text)
{
   if (!$haveCanvas || !isObject(MainScreen))
      return;
   if (!isObject(OptionsSaveText) && %text $= "")
      return;
   titleLine(OptionsSaveText, 170);
   OptionsSaveText.setText(%text);
}

// A line of text across the title screen at height %y, made when first
// needed.
function titleLine(%name, %y)
{
   if (isObject(%name))
      return;
   %t = new GuiTextCtrl(%name)
   {
      profile = "SkidlarkTextProfile";
      horizSizing = "width";
      vertSizing = "bottom";
      position = "0" SPC %y;
      extent = "800 30";
   };
   MainScreen.add(%t);
}
loadOptions();

// Sound first: a missing sound device is one line and silence.
exec("audio.cs");
if ($Audio::available && $pref::Audio::musicVolume !$= "")
   alxSetChannelVolume($Audio::MusicChannel, $pref::Audio::musicVolume);

// ---------------------------------------------------------------------------
// The window first: fonts and bitmaps that the profiles load go to the GL
// context it brings.

// The video layer calls this after a mode change.
function resetCanvas()
{
   if (isObject(Canvas))
      Canvas.repaint();
}

$pref::Video::windowedRes = "800 600 32";
$pref::Video::displayDevice = "OpenGL";
$haveCanvas = createCanvas("Skidlark HD");
if (!$haveCanvas)
   echo("No display: the game window cannot open. The console still runs.");

// ---------------------------------------------------------------------------
// Profiles: how the screen looks.
new GuiControlProfile(GuiDefaultProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 16;
   fontColor = "230 230 240";
   fillColor = "24 40 88 255";
   borderColor = "250 200 60 255";
};

// The canvas clears to this colour: the screen's background.
new GuiControlProfile(SkidlarkBackgroundProfile)
{
   fillColor = "24 40 88 255";
};

// The screen itself draws nothing and lets clicks through to what it holds.
new GuiControlProfile(SkidlarkScreenProfile)
{
   modal = false;
};

// Scene windows draw and take the mouse, so that a click in the GUI editor
// selects them.
new GuiControlProfile(SkidlarkViewProfile)
{
   modal = true;
};

// Titles take the mouse (nothing lies under them), so that a click in the
// GUI editor selects them.
new GuiControlProfile(SkidlarkTitleProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 40;
   fontColor = "250 200 60";
   justify = "center";
   modal = true;
};

new GuiControlProfile(SkidlarkPanelProfile)
{
   border = 5;
   modal = true;
   fillColor = "44 72 150 255";
   borderColor = "250 200 60 255";
};

// Texts, too, take the mouse for the GUI editor.
new GuiControlProfile(SkidlarkTextProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 18;
   fontColor = "230 230 240";
   justify = "center";
   modal = true;
};

new GuiControlProfile(SkidlarkSmallTextProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "160 176 216";
   justify = "center";
   modal = true;
};

// ---------------------------------------------------------------------------
// The scene on the first screen: a road scrolling past under a kart, in a
// strip above the footer.
datablock c2dImageMapDatablock(RoadImageMap)
{
   imageName = "pictures/road";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(KartImageMap)
{
   imageName = "pictures/kart";
   imageMode = FULL;
   filterPad = false;
};

new c2dSceneGraph(MainScreenScene);
new c2dScroller(MainScreenRoad)
{
   scenegraph = MainScreenScene;
   Position = "400 64";
   Size = "800 128";
   imageMap = RoadImageMap;
   repeatX = 6.25;
   scrollX = -160;
};
new c2dStaticSprite(MainScreenKart)
{
   scenegraph = MainScreenScene;
   Position = "400 56";
   Size = "128 64";
};
MainScreenKart.setImageMap(KartImageMap);

// ---------------------------------------------------------------------------
// The first screen. It is laid out for 800 x 600; the sizing rules keep the
// title across the top, the panel in the middle and the footer at the bottom
// whatever the window's size.
new GuiControl(MainScreen)
{
   profile = "SkidlarkScreenProfile";
   horizSizing = "width";
   vertSizing = "height";
   position = "0 0";
   extent = "800 600";

   new c2dSceneWindow(MainScreenView)
   {
      profile = "SkidlarkViewProfile";
      horizSizing = "width";
      vertSizing = "top";
      position = "0 420";
      extent = "800 128";
   };

   new GuiTextCtrl(MainScreenTitle)
   {
      profile = "SkidlarkTitleProfile";
      horizSizing = "width";
      vertSizing = "bottom";
      position = "0 60";
      extent = "800 56";
      text = "Skidlark HD";
   };

   new GuiControl(MainScreenPanel)
   {
      profile = "SkidlarkPanelProfile";
      horizSizing = "center";
      vertSizing = "center";
      position = "220 200";
      extent = "360 200";

      new GuiTextCtrl()
      {
         profile = "SkidlarkTextProfile";
         horizSizing = "width";
         position = "10 40";
         extent = "340 30";
         text = "Karts, ducks and boosts";
      };
      new GuiTextCtrl()
      {
         profile = "SkidlarkTextProfile";
         horizSizing = "width";
         position = "10 90";
         extent = "340 30";
         text = "Enter to race, O for options";
      };
      new GuiTextCtrl()
      {
         profile = "SkidlarkTextProfile";
         horizSizing = "width";
         position = "10 140";
         extent = "340 30";
         text = "Press Escape to quit.";
      };
   };

   new GuiTextCtrl(MainScreenFooter)
   {
      profile = "SkidlarkSmallTextProfile";
      horizSizing = "width";
      vertSizing = "top";
      position = "0 560";
      extent = "800 24";
      text = getVersionString();
   };
};

// The menus' mouse arrow, drawn by the canvas (in place of its bare default
// mark); the race hides it.
new GuiCursor(SkidlarkArrowCursor)
{
   hotSpot = "1 1";
   renderOffset = "0 0";
   bitmapName = "pictures/arrow";
};

if ($haveCanvas)
{
   Canvas.setCursor(SkidlarkArrowCursor);
   Canvas.setProfile(SkidlarkBackgroundProfile);
   Canvas.setContent(MainScreen);
   MainScreenView.setSceneGraph(MainScreenScene);
   MainScreenView.setCurrentCameraArea("0 0 800 128");
   echo("The first screen is up.");
}
// A turning wheel beside the panel (image maps need the window's GL context).
if ($haveCanvas)
   exec("animation.cs");
// The music plays on the first screen.
startMusic();

// ---------------------------------------------------------------------------
// The race (race.cs); Enter starts it from the title screen and again from
// the results. Its image maps need the window's GL context.
if ($haveCanvas)
   exec("race.cs");

function enterToRace(%value)
{
   if (%value != 1 || !$haveCanvas || optionsOpen() || editorOpen())
      return;
   if ($Net::connectTo !$= "")
   {
      netEnter();
      return;
   }
   if (!$Race::running || $Race::over)
      startRace();
}
GlobalActionMap.bind(keyboard, enter, enterToRace);

// Keys: Escape closes the editor or the options, leaves a race or its
// results for the title screen, and quits from the title. The canvas takes
// no Escape, so it reaches this map.
function escapeToQuit(%value)
{
   if (%value != 1)
      return;
   if (editorOpen())
      closeEditor();
   else if (optionsOpen())
      closeOptions();
   else if ($haveCanvas && isObject(RaceScreen) && Canvas.getContent() == RaceScreen.getId())
      leaveRace();
   else
      quit();
}
GlobalActionMap.bind(keyboard, escape, escapeToQuit);

// Back to the title screen from a race; a network player leaves the server
// (Enter joins it again).
function leaveRace()
{
   if ($Net::client)
   {
      netQuitRace();
      return;
   }
   endRaceScene();
   if (isFunction(stopEngineSound))
      stopEngineSound();
   Canvas.setProfile(SkidlarkBackgroundProfile);
   Canvas.setContent(MainScreen);
   showArrowCursor();
   echo("Back to the title screen.");
}

// The options screen (options.cs): O opens it from the title screen, Escape
// there returns to the title.
exec("options.cs");
function optionsOpen()
{
   return $haveCanvas && Canvas.getContent() == OptionsScreen.getId();
}
function optionsKey(%value)
{
   if (%value == 1 && !editorOpen())
      openOptions();
}
GlobalActionMap.bind(keyboard, o, optionsKey);

// The GUI editor (editor.cs): F10 opens it over the screen that is showing
// and closes it again.
exec("editor.cs");

// The console (console.cs): ` opens it over any screen, Escape closes it.
exec("console.cs");
echo("Type script at the % prompt; quit() ends the program.");

// A root script that set $Race::startAtOnce (the tests) skips the title.
if ($Race::startAtOnce && $haveCanvas && $Net::connectTo $= "")
   startRace();
// A command line the game could not use is told on the title; Enter then
// races alone.
if ($Net::argError !$= "")
   netTitleText($Net::argError @ " Enter races alone.");
// A client joins the server named on the command line.
if ($Net::connectTo !$= "")
{
   if ($haveCanvas)
      netConnect();
   else
      error("-connect: a client needs the game window.");
}
