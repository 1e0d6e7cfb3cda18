// The dialogs behind the inspector's "..." buttons. A colour row calls
// getColorI or getColorF, a file name row getLoadFilename; each dialog calls
// the row back ("<row id>.apply") with the value chosen when OK is pressed.

new GuiControlProfile(InspectorDialogProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "230 230 240";
   opaque = true;
   fillColor = "24 30 52 255";
   border = 5;
   borderColor = "250 200 60 255";
   modal = true;
};

// The colour pickers take the mouse whatever the game's default profile says.
new GuiControlProfile(InspectorPickerProfile)
{
   modal = true;
};

// The layer under a dialog: clear, and it takes the clicks beside the panel,
// which stays in the middle of the window.
new GuiControlProfile(InspectorDialogLayerProfile)
{
   modal = true;
};

new GuiControlProfile(InspectorDialogButtonProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 40";
   fontColorHL = "20 24 40";
   opaque = true;
   fillColor = "250 200 60 255";
   fillColorHL = "255 224 120 255";
   border = 1;
   borderColor = "20 24 40 255";
   justify = "center";
   modal = true;
};

new GuiControlProfile(InspectorDialogListProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "230 230 240";
   fontColorHL = "20 24 40";
   fontColorSEL = "20 24 40";
   fillColorHL = "250 200 60 255";
   canKeyFocus = true;
   modal = true;
};

// Calls "<object>.<method>" with the value, without running the text as
// script.
function inspectorDialogCall(%callback, %value)
{
   %dot = strpos(%callback, ".");
   if (%dot <= 0)
      return;
   %object = getSubStr(%callback, 0, %dot);
   %method = getSubStr(%callback, %dot + 1, strlen(%callback));
   if (isObject(%object))
      %object.call(%method, %value);
}

// ---------------------------------------------------------------------------
// Colours: a hue bar beside a blend box of that hue, and a swatch.

new GuiControl(InspectorColorDialog)
{
   profile = "InspectorDialogLayerProfile";
   extent = "640 480";

   new GuiControl(InspectorColorPanel)
   {
      profile = "InspectorDialogProfile";
      horizSizing = "center";
      vertSizing = "center";
      position = "180 110";
      extent = "280 250";

      new GuiColorPickerCtrl(InspectorColorBlend)
      {
         profile = "InspectorPickerProfile";
         position = "10 10";
         extent = "180 180";
         displayMode = "BlendColor";
         baseColor = "1 0 0 1";
         actionOnMove = true;
         command = "InspectorColorDialog.blendPicked();";
      };
      new GuiColorPickerCtrl(InspectorColorHue)
      {
         profile = "InspectorPickerProfile";
         position = "200 10";
         extent = "24 180";
         displayMode = "VertColor";
         actionOnMove = true;
         command = "InspectorColorDialog.huePicked();";
      };
      new GuiColorPickerCtrl(InspectorColorSwatch)
      {
         profile = "InspectorPickerProfile";
         position = "234 10";
         extent = "36 36";
         displayMode = "Pallet";
      };
      new GuiButtonCtrl(InspectorColorOK)
      {
         profile = "InspectorDialogButtonProfile";
         position = "110 210";
         extent = "70 28";
         text = "OK";
         command = "InspectorColorDialog.finish(true);";
      };
      new GuiButtonCtrl(InspectorColorCancel)
      {
         profile = "InspectorDialogButtonProfile";
         position = "190 210";
         extent = "80 28";
         text = "Cancel";
         command = "InspectorColorDialog.finish(false);";
      };
   };
};

function InspectorColorDialog::huePicked(%this)
{
   InspectorColorBlend.baseColor = InspectorColorHue.getValue();
   InspectorColorBlend.updateColor();
}

function InspectorColorDialog::blendPicked(%this)
{
   InspectorColorSwatch.setValue(InspectorColorBlend.getValue());
}

// %form is "I" (0 to 255) or "F" (0 to 1).
function InspectorColorDialog::open(%this, %current, %callback, %form)
{
   %this.callback = %callback;
   %this.form = %form;
   %colour = %current;
   if (%form $= "I")
      %colour = getWord(%current, 0) / 255 SPC getWord(%current, 1) / 255 SPC getWord(%current, 2) / 255 SPC
                (getWordCount(%current) > 3 ? getWord(%current, 3) / 255 : 1);
   InspectorColorSwatch.setValue(%colour);
   Canvas.pushDialog(%this, 98);
   echo("Colour dialog open on " @ %current);
}

function InspectorColorDialog::finish(%this, %ok)
{
   Canvas.popDialog(%this);
   if (!%ok)
      return;
   %c = InspectorColorSwatch.getValue();
   if (%this.form $= "I")
      %value = mFloor(getWord(%c, 0) * 255 + 0.5) SPC mFloor(getWord(%c, 1) * 255 + 0.5) SPC
               mFloor(getWord(%c, 2) * 255 + 0.5) SPC mFloor(getWord(%c, 3) * 255 + 0.5);
   else
      %value = getWord(%c, 0) SPC getWord(%c, 1) SPC getWord(%c, 2) SPC getWord(%c, 3);
   echo("Colour dialog chose " @ %value);
   inspectorDialogCall(%this.callback, %value);
}

function getColorI(%current, %callback)
{
   InspectorColorDialog.open(%current, %callback, "I");
}

function getColorF(%current, %callback)
{
   InspectorColorDialog.open(%current, %callback, "F");
}

// ---------------------------------------------------------------------------
// File names: the game folder's files that match the pattern.

new GuiControl(InspectorFileDialog)
{
   profile = "InspectorDialogLayerProfile";
   extent = "640 480";

   new GuiControl(InspectorFilePanel)
   {
      profile = "InspectorDialogProfile";
      horizSizing = "center";
      vertSizing = "center";
      position = "140 80";
      extent = "360 320";

      new GuiScrollCtrl(InspectorFileScroll)
      {
         profile = "InspectorDialogProfile";
         position = "10 10";
         extent = "340 250";
         hScrollBar = "alwaysOff";
         vScrollBar = "dynamic";

         new GuiTextListCtrl(InspectorFileList)
         {
            profile = "InspectorDialogListProfile";
            position = "0 0";
            extent = "320 20";
            altCommand = "InspectorFileDialog.finish(true);";
         };
      };
      new GuiButtonCtrl(InspectorFileOK)
      {
         profile = "InspectorDialogButtonProfile";
         position = "190 280";
         extent = "70 28";
         text = "OK";
         command = "InspectorFileDialog.finish(true);";
      };
      new GuiButtonCtrl(InspectorFileCancel)
      {
         profile = "InspectorDialogButtonProfile";
         position = "270 280";
         extent = "80 28";
         text = "Cancel";
         command = "InspectorFileDialog.finish(false);";
      };
   };
};

function InspectorFileDialog::open(%this, %pattern, %callback, %current)
{
   %this.callback = %callback;
   InspectorFileList.clear();
   %row = 0;
   %selected = -1;
   for (%file = findFirstFile(%pattern); %file !$= ""; %file = findNextFile(%pattern))
   {
      InspectorFileList.addRow(%row, %file);
      if (%file $= %current)
         %selected = %row;
      %row++;
   }
   InspectorFileList.sort(0);
   if (%selected >= 0)
      InspectorFileList.setSelectedById(%selected);
   Canvas.pushDialog(%this, 98);
   echo("File dialog open on " @ %pattern);
}

function InspectorFileDialog::finish(%this, %ok)
{
   Canvas.popDialog(%this);
   if (!%ok || InspectorFileList.getSelectedId() < 0)
      return;
   %file = InspectorFileList.getRowTextById(InspectorFileList.getSelectedId());
   echo("File dialog chose " @ %file);
   inspectorDialogCall(%this.callback, %file);
}

function getLoadFilename(%pattern, %callback, %current)
{
   InspectorFileDialog.open(%pattern, %callback, %current);
}
