// Skidlark HD example project: the options screen.
// O on the title screen opens it; the Back button or Escape returns to the
// title. The player's name (shown in the results and sent to a race
// server), the number of laps and the music's volume and the number of karts
// in the next race. Closing it keeps them in the per-user data folder
// (saveOptions, main.cs) for the next run.

// Refused input (a letter in the laps field, a name too long) beeps.
new AudioProfile(InputDeniedSound)
{
   filename = "sounds/beepLow.wav";
   description = AudioEffect;
   preload = true;
};

new AudioDescription(AudioQuietEffect)
{
   volume = 0.3;
   type = $Audio::EffectsChannel;
};

new AudioProfile(SliderOverSound)
{
   filename = "sounds/beepHigh.wav";
   description = AudioQuietEffect;
   preload = true;
};

new GuiControlProfile(SkidlarkLabelProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 18;
   fontColor = "230 230 240";
   justify = "left";
};

// The fields draw on the panel: light text, dark on the gold selection.
new GuiControlProfile(SkidlarkEditProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 18;
   fontColor = "230 230 240";
   fontColorHL = "20 24 40";
   fontColorNA = "120 120 130";
   fillColor = "34 56 120 255";
   fillColorHL = "250 200 60 255";
   cursorColor = "250 200 60 255";
   border = 1;
   borderColor = "250 200 60 255";
   textOffset = "6 0";
   canKeyFocus = true;
   tab = true;
   modal = true;
};

// The arrow column is filled in fillColor under black arrows.
new GuiControlProfile(SkidlarkNumberEditProfile : SkidlarkEditProfile)
{
   numbersOnly = true;
   fillColor = "200 208 232 255";
};

// The karts selector and its open list. The closed selector and the list's
// plain rows draw in the NA colour, light on blue (lighter blue under the
// mouse); the list fills the row under the mouse black and the chosen row
// grey: gold text under the mouse, white on the chosen row (under the mouse
// or not).
new GuiControlProfile(SkidlarkPopUpProfile : SkidlarkEditProfile)
{
   opaque = true;
   fontColorNA = "230 230 240";
   fillColorNA = "34 56 120 255";
   borderColorNA = "250 200 60 255";
   fontColorHL = "250 200 60";
   fontColorSEL = "250 250 250";
   fillColorHL = "60 90 170 255";
   textOffset = "6 2";
};

new GuiControlProfile(SkidlarkSliderProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "230 230 240";
   fillColor = "250 200 60 255";
   bevelColorHL = "255 240 180 255";
   bevelColorLL = "120 90 20 255";
   borderColor = "160 120 30 255";
   soundButtonOver = SliderOverSound;
   modal = true;
};

new GuiControlProfile(SkidlarkButtonProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 18;
   fontColor = "20 24 40";
   fontColorHL = "20 24 40";
   opaque = true;
   fillColor = "250 200 60 255";
   fillColorHL = "255 224 120 255";
   border = 1;
   borderColor = "20 24 40 255";
   justify = "center";
   canKeyFocus = true;
   modal = true;
};

// $pref::Player::name stays empty until the player gives one: the results
// then say "You" in a race of one's own and "Player 1" or "Player 2" in a
// network race.
if ($Race::laps $= "")
   $Race::laps = 3;
if ($pref::Audio::musicVolume $= "")
   $pref::Audio::musicVolume = 1;

new GuiControl(OptionsScreen)
{
   profile = "SkidlarkScreenProfile";
   horizSizing = "width";
   vertSizing = "height";
   position = "0 0";
   extent = "800 600";

   new GuiTextCtrl(OptionsTitle)
   {
      profile = "SkidlarkTitleProfile";
      horizSizing = "width";
      vertSizing = "bottom";
      position = "0 60";
      extent = "800 56";
      text = "Options";
   };

   new GuiControl(OptionsPanel)
   {
      profile = "SkidlarkPanelProfile";
      horizSizing = "center";
      vertSizing = "center";
      position = "170 140";
      extent = "460 340";

      new GuiTextCtrl()
      {
         profile = "SkidlarkLabelProfile";
         position = "24 30";
         extent = "130 30";
         text = "Name";
      };
      // Not bound to $pref::Player::name: a bound field takes the variable
      // cut to maxLength bytes, and the name is 20 characters, as in the
      // options file. The field counts characters.
      new GuiTextEditCtrl(OptionsNameEdit)
      {
         profile = "SkidlarkEditProfile";
         position = "160 30";
         extent = "270 30";
         maxLength = 20;
         altCommand = "optionsNameEntered();";
      };

      new GuiTextCtrl()
      {
         profile = "SkidlarkLabelProfile";
         position = "24 84";
         extent = "130 30";
         text = "Laps";
      };
      new GuiTextEditSliderCtrl(OptionsLapsEdit)
      {
         profile = "SkidlarkNumberEditProfile";
         position = "160 84";
         extent = "80 30";
         variable = "$Race::laps";
         maxLength = 2;
         command = "optionsLapsTyped();";
         range = "1 5";
         increment = 1;
         format = "%1.0f";
         validate = "optionsLapsEntered();";
         altCommand = "optionsLapsEntered();";
      };

      new GuiTextCtrl()
      {
         profile = "SkidlarkLabelProfile";
         position = "24 138";
         extent = "130 30";
         text = "Music";
      };
      new GuiSliderCtrl(OptionsMusicSlider)
      {
         profile = "SkidlarkSliderProfile";
         position = "160 134";
         extent = "270 40";
         range = "0 1";
         ticks = 9;
         value = 1;
         altCommand = "optionsMusicVolume();";
         command = "optionsMusicSet();";
      };

      new GuiTextCtrl()
      {
         profile = "SkidlarkLabelProfile";
         position = "24 192";
         extent = "130 30";
         text = "Karts";
      };
      new GuiPopUpMenuCtrl(OptionsKartsPopUp)
      {
         profile = "SkidlarkPopUpProfile";
         position = "160 192";
         extent = "80 30";
         variable = "$Race::kartCount";
         command = "optionsKartsChosen();";
      };

      new GuiTextCtrl(OptionsHint)
      {
         profile = "SkidlarkSmallTextProfile";
         horizSizing = "width";
         position = "10 246";
         extent = "440 24";
         text = "Back or Escape returns to the title";
      };
      new GuiButtonCtrl(OptionsBackButton)
      {
         profile = "SkidlarkButtonProfile";
         horizSizing = "center";
         position = "170 280";
         extent = "120 36";
         text = "Back";
         command = "closeOptions();";
      };
   };
};

// O on the title screen.
function openOptions()
{
   if (!$haveCanvas || Canvas.getContent() != MainScreen.getId())
      return;
   Canvas.setContent(OptionsScreen);
   // The slider shows the music's volume as it is.
   OptionsMusicSlider.setValue($pref::Audio::musicVolume);
   if (OptionsKartsPopUp.size() == 0)
      for (%n = 2; %n <= 4; %n++)
         OptionsKartsPopUp.add(%n, %n);
   OptionsKartsPopUp.setSelected($Race::kartCount, false);
   OptionsNameEdit.setText($pref::Player::name);
   OptionsNameEdit.makeFirstResponder(true);
   echo("Options open.");
}

function closeOptions()
{
   if (Canvas.getContent() != OptionsScreen.getId())
      return;
   // What was typed in the laps and name fields counts even without Return.
   optionsLapsEntered();
   $pref::Player::name = OptionsNameEdit.getText();
   Canvas.setContent(MainScreen);
   saveOptions();
   echo("Options closed: name " @ $pref::Player::name @ ", " @ $Race::laps @ " laps, music "
        @ $pref::Audio::musicVolume @ ", " @ $Race::kartCount @ " karts.");
}

function optionsNameEntered()
{
   $pref::Player::name = OptionsNameEdit.getText();
   echo("Player name: " @ $pref::Player::name);
}

// The laps field shows and keeps only a number of laps the race allows.
function optionsLapsEntered()
{
   OptionsLapsEdit.setText(OptionsLapsEdit.getText());
   echo("Laps: " @ $Race::laps);
}

// A digit typed into the laps field takes the place of the number it
// shows, wherever the caret is (the bound variable still holds that number
// while the field's command runs).
function optionsLapsTyped()
{
   %text = OptionsLapsEdit.getText();
   if (strlen(%text) < 2)
      return;
   %typed = getSubStr(%text, 0, 1) $= $Race::laps ? getSubStr(%text, 1, 1) : getSubStr(%text, 0, 1);
   OptionsLapsEdit.setText(%typed);
}

function optionsKartsChosen()
{
   echo("Karts: " @ $Race::kartCount);
}

function optionsMusicVolume()
{
   $pref::Audio::musicVolume = OptionsMusicSlider.getValue();
   if ($Audio::available)
      alxSetChannelVolume($Audio::MusicChannel, $pref::Audio::musicVolume);
   // The setting: without a sound device the channel keeps its own volume.
   echo("Music volume " @ $pref::Audio::musicVolume);
}

function optionsMusicSet()
{
   echo("Music volume set to " @ $pref::Audio::musicVolume);
}
