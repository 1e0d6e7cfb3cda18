// Skidlark HD example project: the race's pictures and the profiles of its
// screen (race.cs). Image maps need the window's GL context.
// ---------------------------------------------------------------------------
// Pictures (tools/make-demo-track). Objects on the track carry the image
// map names the objects map's descriptions give. Pictures whose sides are
// powers of two need no filter padding.
datablock c2dImageMapDatablock(GroundImageMap)
{
   imageName = "data/images/track1/ground";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(GrassImageMap)
{
   imageName = "data/images/track1/grass";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(Horizon0ImageMap)
{
   imageName = "data/images/track1/horizon0";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(Horizon1ImageMap)
{
   imageName = "data/images/track1/horizon1";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(Horizon2ImageMap)
{
   imageName = "data/images/track1/horizon2";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(WeatherImageMap)
{
   imageName = "data/images/track1/weather";
   imageMode = FULL;
   filterPad = false;
};
// The karts' picture holds 50 direction frames a kart, five rows of ten:
// an image map for each kart's rows.
datablock c2dImageMapDatablock(Kart0ImageMap)
{
   imageName = "data/images/karts";
   imageMode = CELL;
   cellWidth = 64;
   cellHeight = 64;
   cellOffsetY = 0;
   cellCountX = 10;
   cellCountY = 5;
};
datablock c2dImageMapDatablock(Kart1ImageMap : Kart0ImageMap) { cellOffsetY = 320; };
datablock c2dImageMapDatablock(Kart2ImageMap : Kart0ImageMap) { cellOffsetY = 640; };
datablock c2dImageMapDatablock(Kart3ImageMap : Kart0ImageMap) { cellOffsetY = 960; };
datablock c2dImageMapDatablock(duck)
{
   imageName = "data/images/duck";
   imageMode = CELL;
   cellWidth = 32;
   cellHeight = 32;
};
datablock c2dImageMapDatablock(MiniMapImageMap)
{
   imageName = "data/images/minimap";
   imageMode = FULL;
   filterPad = false;
};
datablock c2dImageMapDatablock(MarkersImageMap)
{
   imageName = "data/images/markers";
   imageMode = CELL;
   cellWidth = 16;
   cellHeight = 16;
};
datablock c2dImageMapDatablock(BoostImageMap)
{
   imageName = "data/images/boost";
   imageMode = CELL;
   cellWidth = 32;
   cellHeight = 32;
};
datablock c2dAnimationDatablock(boostPowerup)
{
   imageMap = BoostImageMap;
   animationFrames = "0 1 2 3";
   animationTime = 0.4;
   animationCycle = true;
};
// The particle effects' frames (tools/make-demo-pictures); the effect files
// (tools/make-demo-effects) name these image maps.
datablock c2dImageMapDatablock(DustPuffImageMap)
{
   imageName = "pictures/puff";
   imageMode = CELL;
   cellWidth = 32;
   cellHeight = 32;
};
datablock c2dImageMapDatablock(SplashDropImageMap)
{
   imageName = "pictures/droplet";
   imageMode = FULL;
   filterPad = false;
};
// Names with a dash cannot be written as identifiers: named after creation.
datablock c2dImageMapDatablock(Tree0ImageMap) { imageName = "data/images/tree0"; imageMode = FULL; filterPad = false; };
datablock c2dImageMapDatablock(Tree1ImageMap) { imageName = "data/images/tree1"; imageMode = FULL; filterPad = false; };
datablock c2dImageMapDatablock(Tree2ImageMap) { imageName = "data/images/tree2"; imageMode = FULL; filterPad = false; };
datablock c2dImageMapDatablock(Cone0ImageMap) { imageName = "data/images/cone0"; imageMode = FULL; filterPad = false; };
datablock c2dImageMapDatablock(Cone1ImageMap) { imageName = "data/images/cone1"; imageMode = FULL; filterPad = false; };
Tree0ImageMap.setName("ridgetopObjects3-0");
Tree1ImageMap.setName("ridgetopObjects3-1");
Tree2ImageMap.setName("ridgetopObjects3-2");
Cone0ImageMap.setName("metroObjects2-0");
Cone1ImageMap.setName("metroObjects2-1");

// ---------------------------------------------------------------------------
// Profiles of the race screen.
// The race screen draws its sky itself (a filled border of the sky's
// colour), so it keeps it wherever it is shown, the GUI editor included.
new GuiControlProfile(RaceSkyProfile)
{
   opaque = true;
   fillColor = "110 160 220 255";
   border = 5;
   borderColor = "110 160 220 255";
   modal = false;
};
// Every control on the race screen takes the mouse, so that a click in the
// GUI editor selects it (the race itself has no mouse).
new GuiControlProfile(RaceHudProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 22;
   fontColor = "255 255 255";
   justify = "left";
   modal = true;
};
new GuiControlProfile(RaceBigProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 48;
   fontColor = "250 200 60";
   justify = "center";
   modal = true;
};
new GuiControlProfile(RaceResultsProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 20;
   fontColor = "230 230 240";
   fontColorHL = "20 20 30";
   opaque = true;
   fillColor = "20 20 40 200";
   fillColorHL = "250 200 60";
   borderColorHL = "250 200 60";
   justify = "center";
   modal = true;
};

