// Skidlark HD example project: the race.
// Four karts and the ducks live in a track scene graph (track units, never
// drawn); a Mode7 view shows them standing on the ground of a second scene
// graph, and a mini-map shows their markers in a third. A Mode7Ticker drives
// everything every 16 ms; the view's HUD object runs the race every fourth
// tick.
//
// Switches a root script may set before it execs main.cs (the tests do):
//   $Race::trace          print kart 0's position, rotation and the
//                         simulation time every fourth tick, each lap,
//                         every kart's place as it finishes and the
//                         results, when kart 0 drifts, and every kart's
//                         position ("Waiting:" before "Go!", "Karts:" after)
//   $Race::startAtOnce    start the race at once, without the title screen
//                         or the count-down
//   $Race::kart0Computer  kart 0 on a computer driver instead of the keys
//   $Race::laps           laps to race (1 to 5, default 3)
//   $Race::traceEffects   print a line when a kart's dust starts and stops
//                         and when a splash is made and removed
//   $Race::kart0AtPond    kart 0 starts at the pond's edge, heading in
//   $Race::kart0Wait      with $Race::kart0Computer: kart 0's driver waits
//                         this many milliseconds after "Go!"
//   $Race::kartCount      karts in the next race (2 to 4, default 4)
exec("track.cs");

if ($Race::kartCount $= "")
   $Race::kartCount = 4;
// The karts' names in the results, in the colours of their pictures.
$Race::kartName[0] = "You";
$Race::kartName[1] = "Blue";
$Race::kartName[2] = "Yellow";
$Race::kartName[3] = "Green";
$Race::topSpeed = 9;
$Race::steerInput = 0.14;
// Above this speed (track units a second) a kart kicks up dust.
$Race::dustSpeed = 2;
// The Mode7 ground is grass, $Race::groundRepeats grass pictures across,
// each $Race::groundPeriod track units wide; the track's picture lies flat on
// it. The ground's placement of the view's images repeats with that period,
// so it is kept wider than the fenced world is far from the origin.
$Race::groundRepeats = 3.5;
$Race::groundPeriod = 2 * $Track::span;

// The pictures and the profiles of the race screen; a server has no views.
if (!$Race::noViews)
   exec("racePictures.cs");

// ---------------------------------------------------------------------------
// Starting the race.

function startRace()
{
   if ($Race::running || $Race::built)
      endRaceScene();
   if ($Race::laps $= "" || $Race::laps < 1 || $Race::laps > 5)
      $Race::laps = 3;
   if ($Race::kartCount $= "" || $Race::kartCount < 2 || $Race::kartCount > 4)
      $Race::kartCount = 4;
   $Race::kartCount = mFloor($Race::kartCount);
   if (isFunction(startMusic))
      startMusic();
   buildRaceScreen();
   buildTrack();
   buildView();
   buildMiniMap();
   placeTrackObjects();
   setTotalKarts($Race::kartCount);
   setTotalDucks($Race::duckCount);
   new Mode7Ticker(RaceTicker);
   $Race::built = true;
   $Race::running = true;
   $Race::started = false;
   $Race::over = false;
   bindRaceKeys();
   %built = "Race built: " @ $Race::kartCount @ " karts, " @ $Race::duckCount @ " ducks, " @ $Race::laps @ " laps.";
   // A client's race is counted down by the server (network.cs), and built
   // when the server says: its line is one of the server's.
   if ($Net::client)
   {
      peerEcho(netServerPeer(), %built);
      return;
   }
   echo(%built);
   if ($Race::startAtOnce)
      $Race::goPending = true;
   else
      countDown(3);
}

function countDown(%step)
{
   if (!$Race::running)
      return;
   if (isFunction(playCountdownBeep))
      playCountdownBeep(%step);
   RaceMessage.setText(%step > 0 ? %step : "Go!");
   RaceMessage.setVisible(true);
   if (%step > 0)
      $Race::countDownEvent = schedule(1000, 0, countDown, %step - 1);
   else
   {
      $Race::goPending = true;
      $Race::countDownEvent = schedule(1000, 0, hideRaceMessage);
   }
}

function hideRaceMessage()
{
   if (isObject(RaceMessage) && !$Race::over)
      RaceMessage.setVisible(false);
}

// Runs on the HUD's tick, so that the race clock and the simulation time
// start at one moment of the game tick.
function goRace()
{
   $Race::goPending = false;
   $Race::started = true;
   // The race's clock is the simulation time: the HUD's time, the lap
   // times and the total all come from it, so they agree to the millisecond.
   $Race::startSimTime = getSimTime();
   $Race::lapStart = $Race::startSimTime;
   for (%i = 1; %i < $Race::kartCount; %i++)
      setKartAI(%i, 1, 0.4 * %i, 100);
   if ($Race::kart0Computer)
   {
      if ($Race::kart0Wait > 0)
         $Race::kart0WaitEvent = schedule($Race::kart0Wait, 0, setKartAI, 0, 1, 0, 100);
      else
         setKartAI(0, 1, 0, 100);
   }
   for (%d = 0; %d < $Race::duckCount; %d++)
      setDuckAI(%d, 1);
   if (isFunction(startEngineSound))
      startEngineSound();
   if ($Race::trace)
      echo("Race start at " @ $Race::startSimTime);
   updateKart0Controls();
}

// ---------------------------------------------------------------------------
// The screen: the Mode7 view over the whole window with the sky behind it,
// the mini-map in the top right corner, the HUD texts and the results.

function buildRaceScreen()
{
   new GuiControl(RaceScreen)
   {
      profile = "RaceSkyProfile";
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "800 600";

      new c2dSceneWindow(RaceBackdrop)
      {
         profile = "SkidlarkViewProfile";
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = "800 600";
      };
      new c2dSceneWindow(RaceView)
      {
         profile = "SkidlarkViewProfile";
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = "800 600";
      };
      new c2dSceneWindow(RaceMiniMap)
      {
         profile = "SkidlarkViewProfile";
         horizSizing = "left";
         vertSizing = "bottom";
         position = "630 10";
         extent = "160 160";
      };
      new GuiTextCtrl(RaceLapText)
      {
         profile = "RaceHudProfile";
         position = "16 10";
         extent = "500 30";
         text = "";
      };
      new GuiTextCtrl(RaceTimeText)
      {
         profile = "RaceHudProfile";
         position = "16 40";
         extent = "300 30";
         text = "";
      };
      new GuiTextCtrl(RaceLapTimesText)
      {
         profile = "RaceHudProfile";
         position = "16 70";
         extent = "600 30";
         text = "";
      };
      new GuiTextCtrl(RaceMessage)
      {
         profile = "RaceBigProfile";
         horizSizing = "width";
         vertSizing = "center";
         position = "0 200";
         extent = "800 64";
         text = "";
         visible = false;
      };
      // The results: one row per kart, "place, kart, laps, time". The name
      // column holds the longest name a race passes on, 24 letters W and
      // " (you)" (about 460 pixels); a name of wider letters is cut at the
      // laps column rather than run into it.
      new GuiScrollCtrl(RaceResults)
      {
         profile = "RaceResultsProfile";
         horizSizing = "center";
         vertSizing = "center";
         position = "50 280";
         extent = "700 100";
         hScrollBar = "alwaysOff";
         vScrollBar = "dynamic";
         visible = false;
         new GuiTextListCtrl(RaceResultsList)
         {
            profile = "RaceResultsProfile";
            columns = "0 36 520 580";
            fitParentWidth = true;
            clipColumnText = true;
         };
      };
      new GuiTextCtrl(RaceResultsHint)
      {
         profile = "RaceResultsProfile";
         horizSizing = "width";
         vertSizing = "center";
         position = "0 390";
         extent = "800 30";
         text = "";
         visible = false;
      };
   };
   if ($haveCanvas)
   {
      Canvas.setProfile(RaceSkyProfile);
      Canvas.setContent(RaceScreen);
      // No mouse in the race; the results show the arrow again.
      Canvas.hideCursor();
   }
}

// ---------------------------------------------------------------------------
// The track scene graph: karts, ducks, waypoints, pick-ups and scenery in
// track units.

function buildTrack()
{
   new c2dSceneGraph(TrackGraph);
   // Waypoints every 4 units along the centre line, for the computer drivers.
   $Race::waypointCount = mFloor($Track::length / 4);
   %step = $Track::length / $Race::waypointCount;
   for (%w = 0; %w < $Race::waypointCount; %w++)
   {
      %p = trackPoint(%w * %step);
      new c2dStaticSprite("Waypoint" @ %w)
      {
         scenegraph = TrackGraph;
         Position = getWord(%p, 0) SPC getWord(%p, 1);
         Size = "0.5 0.5";
         Visible = false;
      };
   }
   // The grid, just past the start line: kart 0 in front on the inside of
   // the road's left edge, the others staggered to its right.
   %grid[0] = "4 11.6";
   %grid[1] = "3 14.6";
   %grid[2] = "1 13.6";
   %grid[3] = "0.2 15.4";
   %heading[0] = 90;
   if ($Race::kart0AtPond)
   {
      // A little outside the pond's top edge, facing its middle.
      %grid[0] = $Track::centreX SPC $Track::centreY - 8.5;
      %heading[0] = 180;
   }
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      // A client's own kart is its kart 0 but starts on the place the
      // server gave it (network.cs).
      %g = $Net::client ? netLocalKart(%i) : %i;
      %kart = new c2dStaticSprite("Kart" @ %i)
      {
         scenegraph = TrackGraph;
         class = RaceKart;
         Position = %grid[%g];
         Rotation = %heading[%g] $= "" ? 90 : %heading[%g];
         Size = "1 1";
         Layer = 1;
         GraphGroup = 1;
      };
      %kart.kartIndex = %i;
      // Karts and trees are solid: the scene stops a kart at a trunk and
      // keeps karts apart, sliding them along what they meet; the script's
      // callback adds a push and a sound.
      %kart.setCollisionActive(true, true);
      %kart.setCollisionPhysics(true, true);
      %kart.setCollisionResponse(CLAMP);
      %kart.setCollisionGroups("1 3");
      %kart.setCollisionLayers("1 3");
      %kart.setCollisionCallback(true);
      %kart.setCollisionCircleScale(0.5);
      %kart.setCollisionDetection(CIRCLE);
      // Beyond the map is grass, and a little further a fence.
      %kart.setWorldLimit(CLAMP, $Race::worldLimit);
      $Race::kartSprite[%i] = %kart;
      resetKartRecord(%i);
   }
   setKarts(Kart0, Kart1, $Race::kartCount > 2 ? "Kart2" : "", $Race::kartCount > 3 ? "Kart3" : "", "", "", "", "");
   // Every record starts clean: the last race may have left a driver's
   // controls, a push or a pick-up in it.
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      setKartAI(%i, 0, 0, 100);
      defineKart(%i, $Race::topSpeed);
      kartInitParams(%i);
      kartResetCount(%i);
      setKartPhysics(%i, 0, 0, 0, 0, 0);
      kartSetBounce(%i, 0, 0);
      setKartSensitivity(%i, 5, 1);
      giveKartPowerup(%i, 0);
      setKartHedgehog(%i, 0);
      setKartWaypoint(%i, "Waypoint2", 0);
   }
   $Race::finishedCount = 0;
   $Race::tickFinishers = "";
   $Race::kart0Finishing = false;
   $Race::lastSkid = 0;
   setKartCamera(0, Kart0);
}

// The script's own record of kart %i, as at the start line.
function resetKartRecord(%i)
{
   $Race::lap[%i] = 0;
   // The next checkpoint (waypoint) to pass: the line is waypoint 0.
   $Race::check[%i] = 1;
   $Race::finishTime[%i] = "";
   $Race::finishOrder[%i] = 0;
   $Race::waypoint[%i] = 2;
   $Race::boostUntil[%i] = 0;
   $Race::kartHeld[%i] = 0;
   $Race::speedNow[%i] = $Race::topSpeed;
   $Race::dusting[%i] = false;
   $Race::inWater[%i] = false;
   $Race::lastBump[%i] = 0;
}

// Parameters: param1, top speed, slide limit, slide gain, slide damping,
// starting slide, acceleration. The slide builds at full throttle and full
// lock; with these numbers it passes half the top speed there, and the kart
// drifts (kartGetDrifting) and skids.
$Race::slideLimit = 4;
$Race::slideGain = 0.0012;
$Race::slideDamping = 0.1;
function defineKart(%i, %topSpeed)
{
   kartDefineParams(%i, 0, %topSpeed, $Race::slideLimit, $Race::slideGain, $Race::slideDamping, 0, 0.02);
}

// ---------------------------------------------------------------------------
// The view scene graph: the ground, the horizon and the weather, and an
// upright image of every track object. The ground's middle shows the camera
// kart, at the view's origin.

function buildView()
{
   new c2dSceneGraph(ViewGraph);
   %g = $Race::groundPeriod;
   %n = $Race::groundRepeats;
   new c2dScroller(RaceGround)
   {
      scenegraph = ViewGraph;
      imageMap = GrassImageMap;
      Position = "0 0";
      Size = %g * %n SPC %g * %n;
      repeatX = %n;
      repeatY = %n;
      Layer = 31;
   };
   // The horizon: three layers in a plain window behind the view (the view
   // draws only what lies within its camera area, and the horizon is far
   // beyond it), their feet just below the ground's far edge. The view
   // scrolls them as the camera turns.
   new c2dSceneGraph(BackdropGraph);
   for (%b = 0; %b < 3; %b++)
   {
      %top = 60 + 30 * %b;
      %bottom = 200 + 2 * %b;
      new c2dScroller("RaceHorizon" @ %b)
      {
         scenegraph = BackdropGraph;
         imageMap = "Horizon" @ %b @ "ImageMap";
         Position = "400" SPC (%top + %bottom) / 2;
         Size = "800" SPC %bottom - %top;
         repeatX = 2;
         repeatY = 1;
         Layer = 3 - %b;
      };
   }
   // The weather, close in front of the camera.
   %w = new c2dScroller(RaceWeather)
   {
      scenegraph = ViewGraph;
      imageMap = WeatherImageMap;
      Position = "0 -6";
      Size = "60 36";
      repeatX = 3;
      repeatY = 2;
   };
   %w.setMode7();
   %w.setMode7Offset(0, -10);
   %w.setLayer(0);
   %w.setBlendAlpha(0.5);

   new c2dSceneObject(RaceHud)
   {
      scenegraph = ViewGraph;
      Visible = false;
   };

   mode7NumWindows(1);
   mode7Reset(0);
   mode7SetCamera(0, Kart0);
   mode7SetGround(0, RaceGround);
   mode7SetMirror(false);
   mode7AddBackgrounds(0, RaceHorizon0, RaceHorizon1, RaceHorizon2);
   mode7AddWeatherBackground(0, RaceWeather);
   setRace(0, RaceHud);

   // The track's picture, flat on the grass over the mapped area.
   new c2dStaticSprite(TrackPictureAnchor)
   {
      scenegraph = TrackGraph;
      Position = -27 + $Track::span / 2 SPC 4.5 + $Track::span / 2;
      Size = "1 1";
      Visible = false;
   };
   %t = new c2dStaticSprite(RaceTrackPicture)
   {
      scenegraph = ViewGraph;
      Size = $Track::span SPC $Track::span;
      Layer = 30;
   };
   %t.setImageMap(GroundImageMap, 0);
   %t.setMode7GroundSize($Race::groundPeriod, $Race::groundPeriod);
   if (!%t.mode7AddObject(0, TrackPictureAnchor))
      echo("The view refused the track's picture");

   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      %v = addViewSprite("Kart" @ %i, "Kart" @ %i @ "ImageMap", "4.5 3", "0 -1.4");
      %v.setRotate3D(true);
      addKartDust($Race::kartSprite[%i]);
   }

   if ($haveCanvas)
   {
      RaceBackdrop.setSceneGraph(BackdropGraph);
      RaceBackdrop.setCurrentCameraArea("0 0 800 600");
      RaceView.setSceneGraph(ViewGraph);
      RaceView.setMode7Camera();
      // The camera kart, at the view's origin, stands in the lower third.
      RaceView.setCurrentCameraArea("-33.3 -21.5 33.3 28.5");
   }
}

// An upright image on the view of the named track object.
function addViewSprite(%parent, %imageMap, %size, %offset)
{
   // A server keeps the track without views.
   if ($Race::noViews)
      return 0;
   %v = new c2dStaticSprite()
   {
      scenegraph = ViewGraph;
      Size = %size;
   };
   %v.setImageMap(%imageMap, 0);
   %v.setMode7();
   %v.setMode7Offset(getWord(%offset, 0), getWord(%offset, 1));
   %v.setMode7GroundSize($Race::groundPeriod, $Race::groundPeriod);
   if (!%v.mode7AddObject(0, %parent))
      echo("The view refused an image of " @ %parent);
   %parent.viewImage = %v;
   return %v;
}

// ---------------------------------------------------------------------------
// The mini-map: the track picture and a marker for each kart and duck. The
// karts' markers sit at the map anchor's position plus (x, y) 86/27 - (0, 75).

function buildMiniMap()
{
   new c2dSceneGraph(MiniMapGraph);
   %scale = 86 / 27;
   %side = $Track::span * %scale;
   new c2dStaticSprite(MiniMapAnchor)
   {
      scenegraph = MiniMapGraph;
      Position = "0 0";
      Size = "1 1";
      Visible = false;
   };
   // The picture covers the mapped area: its middle is at the track point
   // (0, 4.5 + span / 2).
   new c2dStaticSprite(MiniMapPicture)
   {
      scenegraph = MiniMapGraph;
      Position = "0" SPC (4.5 + $Track::span / 2) * %scale - 75;
      Size = %side SPC %side;
      Layer = 10;
   };
   MiniMapPicture.setImageMap(MiniMapImageMap, 0);
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      %m = new c2dStaticSprite("KartMarker" @ %i)
      {
         scenegraph = MiniMapGraph;
         Size = "14 14";
         Layer = 1;
      };
      %m.setImageMap(MarkersImageMap, %i);
      kartSetMinimap(%i, 0, MiniMapAnchor, "", "", "", 1, %m, "", "", "");
   }
   if ($haveCanvas)
   {
      RaceMiniMap.setSceneGraph(MiniMapGraph);
      %top = 4.5 * %scale - 75;
      $Race::miniMapArea = -%side / 2 SPC %top SPC %side / 2 SPC %top + %side;
      RaceMiniMap.setCurrentCameraArea($Race::miniMapArea);
      // Markers are kept inside the map as it is drawn (onUpdateScene).
      MiniMapGraph.UseUpdateCallback = true;
   }
}

// A kart beyond the mapped area stays on the mini-map's edge: the markers
// are placed every tick from the karts' positions, and held inside the
// map's frame just before each drawing.
function MiniMapGraph::onUpdateScene(%this)
{
   for (%i = 0; %i < $Race::kartCount; %i++)
      keepMarkerInside("KartMarker" @ %i);
   for (%d = 0; %d < $Race::duckCount; %d++)
      keepMarkerInside("DuckMarker" @ %d);
}

function keepMarkerInside(%marker)
{
   if (!isObject(%marker))
      return;
   %x = %marker.getPositionX();
   %y = %marker.getPositionY();
   %halfX = %marker.getSizeX() / 2;
   %halfY = %marker.getSizeY() / 2;
   %left = getWord($Race::miniMapArea, 0) + %halfX;
   %top = getWord($Race::miniMapArea, 1) + %halfY;
   %right = getWord($Race::miniMapArea, 2) - %halfX;
   %bottom = getWord($Race::miniMapArea, 3) - %halfY;
   %inX = %x < %left ? %left : (%x > %right ? %right : %x);
   %inY = %y < %top ? %top : (%y > %bottom ? %bottom : %y);
   if (%inX != %x || %inY != %y)
      %marker.setPosition(%inX SPC %inY);
}

// ---------------------------------------------------------------------------
// Scenery, pick-ups and ducks from the track's objects map.

function placeTrackObjects()
{
   $Race::duckCount = 0;
   $Race::boostCount = 0;
   // The objects map is read through one scroller kept for the whole run,
   // so it loads once.
   if (!isObject(TrackObjectsMap))
      new c2dScroller(TrackObjectsMap);
   %k = $Track::mapScale;
   for (%py = 0; %py < 193; %py++)
   {
      for (%px = 0; %px < 193; %px++)
      {
         %what = TrackObjectsMap.getObjectType($Track::number, %px, %py, false);
         if (%what $= "")
            continue;
         %x = (%px + 0.5) / %k - 27;
         %y = (%py + 0.5) / %k + 4.5;
         placeTrackObject(%what, %x, %y);
      }
   }
   resetDucks();
   for (%d = 0; %d < $Race::duckCount; %d++)
      setDuck(%d, "Duck" @ %d);
}

// %what: "sprite|animation kind sizeX sizeY imageMap..." from the table.
function placeTrackObject(%what, %x, %y)
{
   %form = getWord(%what, 0);
   %kind = getWord(%what, 1);
   %size = getWord(%what, 2) SPC getWord(%what, 3);
   %maps = getWordCount(%what) - 4;
   %map = getWord(%what, 4 + mFloor(getRandom() * %maps));
   if (%kind $= "duck")
   {
      addDuck(%x, %y);
      return;
   }
   if (%kind $= "powerup")
   {
      // An animated image stands for an animated parent.
      %o = new c2dAnimatedSprite()
      {
         scenegraph = TrackGraph;
         Position = %x SPC %y;
         Size = %size;
      };
      // Pick-ups: group 2 on layer 2, where the computer drivers look.
      %o.setGraphGroup(2);
      %o.setLayer(2);
      %o.setName("Boost" @ $Race::boostCount);
      $Race::boost[$Race::boostCount] = %o;
      $Race::boostCount++;
      if ($Race::noViews)
         return;
      %v = new c2dAnimatedSprite()
      {
         scenegraph = ViewGraph;
         Size = "1.2 0.8";
      };
      %v.playAnimation(%map, false);
      %v.setMode7();
      %v.setMode7Offset(0, -0.4);
      %v.setMode7GroundSize($Race::groundPeriod, $Race::groundPeriod);
      %v.mode7AddObject(0, %o);
      %o.viewImage = %v;
      return;
   }
   %o = new c2dStaticSprite()
   {
      scenegraph = TrackGraph;
      Position = %x SPC %y;
      Size = %size;
      Layer = 3;
   };
   if (%kind $= "tree")
   {
      // Trees stop karts.
      %o.setGraphGroup(3);
      %o.setCollisionActive(false, true);
      %o.setCollisionCircleScale(0.25);
      %o.setCollisionDetection(CIRCLE);
      %o.setImmovable(true);
      addViewSprite(%o, %map, getWord(%size, 0) * 1.5 SPC getWord(%size, 1), "0" SPC -getWord(%size, 1) / 2);
   }
   else
      addViewSprite(%o, %map, getWord(%size, 0) * 1.5 SPC getWord(%size, 1), "0" SPC -getWord(%size, 1) / 2);
}

// A duck on its own little loop around the spot it starts on.
function addDuck(%x, %y)
{
   %d = $Race::duckCount;
   if (%d >= 16)
      return;
   %duck = new c2dStaticSprite("Duck" @ %d)
   {
      scenegraph = TrackGraph;
      class = RaceDuck;
      Position = %x SPC %y;
      Size = "0.4 0.4";
   };
   %duck.duckIndex = %d;
   // Four waypoints on a circle of radius 1.5 through the start.
   for (%w = 0; %w < 4; %w++)
   {
      %a = mDegToRad(90 * %w);
      new c2dStaticSprite("DuckWaypoint" @ %d @ "_" @ %w)
      {
         scenegraph = TrackGraph;
         Position = %x + 1.5 * mCos(%a) - 1.5 SPC %y + 1.5 * mSin(%a);
         Size = "0.2 0.2";
         Visible = false;
      };
   }
   $Race::duckWaypoint[%d] = 1;
   $Race::duckAlive[%d] = true;
   duckDefineParams(%d, 0, 1.5, 1, 0, 0.3, 0, 0.05);
   setKartWaypoint(%d, "DuckWaypoint" @ %d @ "_1", 1);
   $Race::duckCount++;
   if ($Race::noViews)
      return;
   %v = addViewSprite("Duck" @ %d, duck, "1.2 0.8", "0 -0.4");
   %v.setRotate3D(true);
   %v.mode7AddSetAnimationParameters(2, 50, 0, false);
   %m = new c2dStaticSprite("DuckMarker" @ %d)
   {
      scenegraph = MiniMapGraph;
      Size = "8 8";
      Layer = 2;
   };
   %m.setImageMap(MarkersImageMap, 4);
   kartSetMinimap(%d, 1, MiniMapAnchor, "", "", "", 1, %m, "", "", "");
}

// ---------------------------------------------------------------------------
// Keys: the arrows drive kart 0, Space uses its pick-up (Escape goes back
// to the title: main.cs).

function bindRaceKeys()
{
   if (isObject(RaceKeys))
      RaceKeys.delete();
   new ActionMap(RaceKeys);
   RaceKeys.bind(keyboard, up, raceKeyUp);
   RaceKeys.bind(keyboard, down, raceKeyDown);
   RaceKeys.bind(keyboard, left, raceKeyLeft);
   RaceKeys.bind(keyboard, right, raceKeyRight);
   RaceKeys.bind(keyboard, space, raceKeyPowerup);
   RaceKeys.push();
   $Race::keyUp = $Race::keyDown = $Race::keyLeft = $Race::keyRight = 0;
}

function raceKeyUp(%value) { $Race::keyUp = %value; updateKart0Controls(); }
function raceKeyDown(%value) { $Race::keyDown = %value; updateKart0Controls(); }
function raceKeyLeft(%value) { $Race::keyLeft = %value; updateKart0Controls(); }
function raceKeyRight(%value) { $Race::keyRight = %value; updateKart0Controls(); }
function raceKeyPowerup(%value)
{
   if ($Net::client)
   {
      if (%value && $Race::started && !$Race::over)
         commandToServer('UseBoost');
      return;
   }
   if (%value && $Race::started && !$Race::over)
      Kart0.powerup();
}

// Left turns towards a lower rotation (turnA), right towards a higher one.
// The wheel turns while a key is held and is straight again as it is let
// go: the steering's own return to centre takes seconds, so a tap would
// turn the kart on and on.
function updateKart0Controls()
{
   // A client's keys go to the server, which drives its kart.
   if ($Net::client)
   {
      netSendKeys();
      return;
   }
   if ($Race::kart0Computer || !$Race::started || $Race::over)
      return;
   %steer = 0;
   if ($Race::keyLeft && !$Race::keyRight)
      %steer = -$Race::steerInput;
   else if ($Race::keyRight && !$Race::keyLeft)
      %steer = $Race::steerInput;
   setKartPhysics(0, $Race::keyUp, $Race::keyDown, $Race::keyLeft && !$Race::keyRight,
                  $Race::keyRight && !$Race::keyLeft, %steer);
   if (%steer == 0)
      kartCenter(0);
}

// ---------------------------------------------------------------------------
// The race, every fourth game tick (64 ms).

function RaceHud::onTick(%this)
{
   if (!$Race::running)
      return;
   if ($Net::client)
   {
      netClientTick();
      return;
   }
   if ($Race::goPending)
      goRace();
   if (!$Race::started)
   {
      if ($Race::trace)
         traceKarts("Waiting: ", getSimTime());
      return;
   }
   %now = getSimTime();
   for (%i = 0; %i < $Race::kartCount; %i++)
      updateKart(%i, %now);
   if (rankTickFinishers() !$= "")
   {
      if ($Race::kart0Finishing)
      {
         $Race::kart0Finishing = false;
         finishRace();
      }
      else if ($Race::over)
         showResults();
   }
   for (%d = 0; %d < $Race::duckCount; %d++)
      updateDuck(%d);
   for (%b = 0; %b < $Race::boostCount; %b++)
      updateBoost(%b, %now);
   if ($Race::trace && !$Race::over)
   {
      echo("Trace: " @ %now SPC Kart0.getPositionX() SPC Kart0.getPositionY() SPC Kart0.getRotation());
      traceKarts("Karts: ", %now);
   }
   if (isFunction(setEngineSpeed))
      setEngineSpeed(VectorLen(Kart0.getLinearVelocity()));
   if ($Race::trace && !$Race::over && kartGetDrifting(0))
      echo("Drifting at " @ %now);
   if (isFunction(playSkidSound) && kartGetDrifting(0) && %now - $Race::lastSkid > 600)
   {
      $Race::lastSkid = %now;
      playSkidSound();
   }
}

// Every kart's position on one line.
function traceKarts(%label, %now)
{
   %line = %label @ %now;
   for (%i = 0; %i < $Race::kartCount; %i++)
      %line = %line SPC $Race::kartSprite[%i].getPositionX() SPC $Race::kartSprite[%i].getPositionY();
   echo(%line);
}

function VectorLen(%v)
{
   return mSqrt(getWord(%v, 0) * getWord(%v, 0) + getWord(%v, 1) * getWord(%v, 1));
}

function RaceHud::updateHUD(%this)
{
   if ($Net::client)
   {
      netClientUpdateHUD();
      return;
   }
   if (!$Race::started)
      return;
   if (!$Race::over)
      RaceTimeText.setText("Time " @ convertTime(getSimTime() - $Race::startSimTime));
   %lap = $Race::lap[0] + 1;
   if (%lap > $Race::laps)
      %lap = $Race::laps;
   %boost = getKartPowerupHeld(0) && !$Race::kart0Computer && !$Race::over ? "   Boost: Space" : "";
   RaceLapText.setText("Lap " @ %lap @ " / " @ $Race::laps @ "   Place " @ racePlace(0) @ %boost);
}

function updateKart(%i, %now)
{
   %kart = $Race::kartSprite[%i];
   %x = %kart.getPositionX();
   %y = %kart.getPositionY();
   if (!$Race::noViews)
      updateKartEffects(%i, %now);

   // Computer drivers: the next waypoint once this one is near.
   if (raceKartOnComputer(%i))
   {
      if (getDistanceBetween(%kart, "Waypoint" @ $Race::waypoint[%i]) < 3.5)
      {
         $Race::waypoint[%i] = ($Race::waypoint[%i] + 1) % $Race::waypointCount;
         setKartWaypoint(%i, "Waypoint" @ $Race::waypoint[%i], 0);
      }
   }

   // Grass, water and the ground beyond the map slow every kart; a boost
   // makes a kart faster for a moment.
   %speed = $Race::topSpeed;
   %ground = raceGroundUnder(%kart);
   if (%ground $= "grass" || %ground $= "water" || %ground $= "")
      %speed = %speed * 0.5;
   if (%now < $Race::boostUntil[%i])
      %speed = %speed * 1.6;
   if (%speed != $Race::speedNow[%i])
   {
      // The table takes the kart's handicap off again.
      $Race::speedNow[%i] = %speed;
      defineKart(%i, %speed);
   }

   if ($Race::finishTime[%i] !$= "")
      return;
   passCheckpoints(%i, %kart, %now);
}

// The ground under a track object, read by one sprite kept for the whole
// run: the terrain map loads once, not once a kart and race.
function raceGroundUnder(%object)
{
   if (!isObject(RaceGroundProbe))
      new c2dStaticSprite(RaceGroundProbe);
   RaceGroundProbe.setPosition(%object.getPosition());
   return RaceGroundProbe.getGroundType($Track::number, false, false);
}

// Karts the computer steers: every kart but the player's, and the player's
// once the race is over (on a server, network.cs says).
function raceKartOnComputer(%i)
{
   if ($Net::server)
      return serverKartOnComputer(%i);
   return %i > 0 || $Race::kart0Computer || $Race::over;
}

// Laps are counted on the road: a kart passes the waypoints in order, each
// within $Race::checkRadius of it (a wide kart may miss two in a row), and a
// lap ends when, with all of them passed, it crosses the start line.
function passCheckpoints(%i, %kart, %now)
{
   %count = $Race::waypointCount;
   %c = $Race::check[%i];
   for (%k = 0; %k < 3; %k++)
   {
      %w = (%c + %k) % %count;
      if (getDistanceBetween(%kart, "Waypoint" @ %w) < $Race::checkRadius)
      {
         if (%w != 0)
            $Race::check[%i] = (%w + 1) % %count;
         else if (%kart.getPositionX() >= $Track::centreX)
         {
            $Race::check[%i] = 1;
            kartFinishedLap(%i, %now);
         }
         return;
      }
      // The line is never skipped.
      if (%w == 0)
         return;
   }
}

function kartFinishedLap(%i, %now)
{
   if ($Net::server)
   {
      serverKartFinishedLap(%i, %now);
      return;
   }
   $Race::lap[%i]++;
   if (isFunction(playLapSound) && %i == 0 && $Race::lap[0] < $Race::laps)
      playLapSound();
   if ($Race::lap[%i] >= $Race::laps)
      kartFinished(%i, %now);
   if (%i != 0)
      return;
   %lap = $Race::lap[0];
   // Each lap from the tick it ended on, so the laps add up to the total.
   $Race::lapTime[%lap] = %now - $Race::lapStart;
   $Race::lapStart = %now;
   %text = "";
   for (%l = 1; %l <= %lap; %l++)
      %text = %text @ (%l > 1 ? "  " : "") @ convertTime($Race::lapTime[%l]);
   RaceLapTimesText.setText("Laps: " @ %text);
   if ($Race::trace)
      echo("Lap " @ %lap @ ": " @ $Race::lapTime[%lap] @ " ms, " @ convertTime($Race::lapTime[%lap]) @ ", at " @ %now);
   // The banner waits until every kart that finished on this tick has its
   // place (rankTickFinishers).
   if (%lap >= $Race::laps)
      $Race::kart0Finishing = true;
}

// A kart over the line for the last time: its place comes once the tick's
// karts have all been moved (rankTickFinishers), so that two finishing on
// one tick are ranked against each other before either hears its place.
function kartFinished(%i, %now)
{
   $Race::finishTime[%i] = %now;
   $Race::finishOrder[%i] = 0;
   // When it crossed the line within the tick: how far past it it is over
   // its speed across it.
   %kart = $Race::kartSprite[%i];
   %past = %kart.getPositionX() - $Track::centreX;
   %vx = getWord(%kart.getLinearVelocity(), 0);
   $Race::crossTime[%i] = %vx > 0.01 ? %now - 1000 * %past / %vx : %now;
   $Race::tickFinishers = trim($Race::tickFinishers SPC %i);
   $Race::finishedCount++;
}

// Places for the karts that finished on this tick, after every earlier
// finisher: by when each crossed the line, then by kart number. Returns
// those karts.
function rankTickFinishers()
{
   %list = $Race::tickFinishers;
   $Race::tickFinishers = "";
   %n = getWordCount(%list);
   if (%n == 0)
      return "";
   %before = 0;
   for (%k = 0; %k < $Race::kartCount; %k++)
      if ($Race::finishOrder[%k] > 0)
         %before++;
   for (%a = 0; %a < %n; %a++)
   {
      %i = getWord(%list, %a);
      %place = %before + 1;
      for (%b = 0; %b < %n; %b++)
      {
         %j = getWord(%list, %b);
         if ($Race::crossTime[%j] < $Race::crossTime[%i] || ($Race::crossTime[%j] == $Race::crossTime[%i] && %j < %i))
            %place++;
      }
      $Race::finishOrder[%i] = %place;
      if ($Race::trace)
         echo("Finished: kart " @ %i @ " at " @ $Race::finishTime[%i] @ ", place " @ %place);
   }
   return %list;
}

// How far kart %i has come: laps, then checkpoints passed.
function raceProgress(%i)
{
   %count = $Race::waypointCount;
   return $Race::lap[%i] * %count + ($Race::check[%i] + %count - 1) % %count;
}

// Place of kart %i: finished karts in finishing order, then the others by
// progress along the track, the nearer to its next checkpoint the further
// ahead.
function racePlace(%i)
{
   if ($Race::finishTime[%i] !$= "")
      return $Race::finishOrder[%i];
   %mine = raceProgress(%i);
   %near = getDistanceBetween($Race::kartSprite[%i], "Waypoint" @ $Race::check[%i]);
   %place = 1;
   for (%k = 0; %k < $Race::kartCount; %k++)
   {
      if (%k == %i)
         continue;
      if ($Race::finishTime[%k] !$= "")
      {
         %place++;
         continue;
      }
      %theirs = raceProgress(%k);
      if (%theirs > %mine)
         %place++;
      else if (%theirs == %mine)
      {
         %d = getDistanceBetween($Race::kartSprite[%k], "Waypoint" @ $Race::check[%k]);
         if (%d < %near || (%d == %near && %k < %i))
            %place++;
      }
   }
   return %place;
}

// Pick-ups: the first kart near a shown one takes it; it comes back later.
function updateBoost(%b, %now)
{
   %o = $Race::boost[%b];
   if (%o.getBlendAlpha() < 1)
   {
      if (%now >= %o.respawnAt)
      {
         %o.setBlendAlpha(1);
         if ($Net::server)
            serverPickUpShown(%b);
         else
            %o.viewImage.setVisible(true);
      }
      return;
   }
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      // (Pick-ups are animated: the kart geometry functions take sprites only.)
      if (c2dVectorDistance($Race::kartSprite[%i].getPosition(), %o.getPosition()) < 0.9)
      {
         %o.setBlendAlpha(0);
         if (!$Net::server)
            %o.viewImage.setVisible(false);
         %o.respawnAt = %now + 5000;
         giveKartPowerup(%i, 1);
         if ($Net::server)
            serverPickedUp(%b, %i);
         if (%i == 0 && isFunction(playPickupSound))
            playPickupSound();
         return;
      }
   }
}

// Raised by the computer drivers when they decide to use a pick-up, and by
// Space for kart 0 (which may pass a name or an id: ids are compared).
function RaceKart::powerup(%this)
{
   %i = %this.kartIndex;
   if ($Net::server ? serverKartHuman(%i) : (%this.getId() == Kart0.getId() && !$Race::kart0Computer))
   {
      if (getKartPowerupHeld(%i) == 0)
         return;
      giveKartPowerup(%i, 0);
   }
   $Race::kartHeld[%i] = 0;
   $Race::boostUntil[%i] = getSimTime() + 1500;
   if (%i == 0 && isFunction(playBoostSound))
      playBoostSound();
   if ($Net::server)
      serverBoosted(%i);
}

// The pick-up kart %i holds, as the script knows it (the table has no
// reader for it).
function getKartPowerupHeld(%i)
{
   return $Race::kartHeld[%i] + 0;
}

function giveKartPowerup(%i, %kind)
{
   $Race::kartHeld[%i] = %kind;
   setKartPowerup(%i, %kind);
}

// ---------------------------------------------------------------------------
// Dust and splashes: particle effects in the view scene graph that follow
// the karts' images.

// An effect from a file, drawn standing on the view's ground, colliding
// with nothing, just above the ground and behind the upright images.
function addViewEffect(%file, %class)
{
   %fx = new c2dParticleEffect()
   {
      scenegraph = ViewGraph;
      class = %class;
   };
   if (!%fx.loadEffect(%file))
   {
      %fx.delete();
      return 0;
   }
   %fx.setMode7();
   %fx.setCollisionActive(false, false);
   %fx.setLayer(29);
   return %fx;
}

function addKartDust(%kart)
{
   %fx = addViewEffect("data/effects/dust.eff", "");
   if (!%fx)
      return;
   %fx.mount(%kart.viewImage);
   %kart.dust = %fx;
}

// Dust while the kart is faster than $Race::dustSpeed; the puffs already
// made die out when it slows down. Entering the water makes a splash.
function updateKartEffects(%i, %now)
{
   %kart = $Race::kartSprite[%i];
   %fast = VectorLen(%kart.getLinearVelocity()) > $Race::dustSpeed;
   if (isObject(%kart.dust) && %fast != $Race::dusting[%i])
   {
      $Race::dusting[%i] = %fast;
      if (%fast)
         %kart.dust.playEffect(false);
      else
         %kart.dust.stopEffect(true, false);
      if ($Race::traceEffects)
         echo("Dust " @ (%fast ? "starts" : "stops") @ " for kart " @ %i @ " at " @ %now);
   }
   %wet = raceGroundUnder(%kart) $= "water";
   if (%wet && !$Race::inWater[%i])
      raiseSplash(%i, %now);
   $Race::inWater[%i] = %wet;
}

// A splash at the kart's image; it deletes itself once its droplets have
// fallen (the effect file's life mode).
function raiseSplash(%i, %now)
{
   %fx = addViewEffect("data/effects/splash.eff", "RaceSplash");
   if (!%fx)
      return;
   %fx.kartIndex = %i;
   %fx.mount($Race::kartSprite[%i].viewImage);
   %fx.playEffect(true);
   if ($Race::traceEffects)
      echo("Splash made for kart " @ %i @ " at " @ %now);
}

function RaceSplash::onStopEffect(%this)
{
   if ($Race::traceEffects)
      echo("Splash removed for kart " @ %this.kartIndex @ " at " @ getSimTime());
}

// Bumps: the scene keeps karts and trees apart; on top of that karts push
// each other apart and bounce off trees, and kart 0's bumps are heard.
function RaceKart::onCollision(%this, %dst, %srcRef, %dstRef, %time, %normal, %count, %contacts)
{
   %i = %this.kartIndex;
   if (!isObject(%dst))
      return;
   %dx = %dst.getPositionX() - %this.getPositionX();
   %dy = %dst.getPositionY() - %this.getPositionY();
   %len = mSqrt(%dx * %dx + %dy * %dy);
   if (%len < 0.01)
      return;
   // kartSetBounce stores the negated values: this pushes away from %dst.
   kartSetBounce(%i, %dx / %len * 3, %dy / %len * 3);
   %now = getSimTime();
   if ((%i == 0 || %dst.kartIndex $= "0") && %now - $Race::lastBump[0] > 400)
   {
      $Race::lastBump[0] = %now;
      if (isFunction(playBumpSound))
         playBumpSound();
   }
}

// Ducks waddle round their loops until a kart runs them over.
function updateDuck(%d)
{
   if (!$Race::duckAlive[%d])
      return;
   %duck = "Duck" @ %d;
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      if (getDistanceBetween($Race::kartSprite[%i], %duck) < 0.7)
      {
         killDuck(%d);
         $Race::duckAlive[%d] = false;
         if ($Net::server)
            serverDuckHit(%d);
         else
            %duck.viewImage.setVisible(false);
         %duck.setLinearVelocity(0, 0);
         return;
      }
   }
   %w = "DuckWaypoint" @ %d @ "_" @ $Race::duckWaypoint[%d];
   if (getDistanceBetween(%duck, %w) < 0.6)
   {
      $Race::duckWaypoint[%d] = ($Race::duckWaypoint[%d] + 1) % 4;
      setKartWaypoint(%d, "DuckWaypoint" @ %d @ "_" @ $Race::duckWaypoint[%d], 1);
   }
}

// ---------------------------------------------------------------------------
// The end: results, then Enter races again.

function finishRace()
{
   $Race::over = true;
   %total = $Race::finishTime[0] - $Race::startSimTime;
   // The computer drives kart 0 on from the waypoint ahead of it.
   $Race::waypoint[0] = (nearestWaypoint(Kart0) + 1) % $Race::waypointCount;
   setKartWaypoint(0, "Waypoint" @ $Race::waypoint[0], 0);
   setKartAI(0, 1, 0, 100);
   if (isFunction(stopEngineSound))
      stopEngineSound();
   %place = racePlace(0);
   if (isFunction(playFinishSound))
      playFinishSound();
   RaceMessage.setText(%place == 1 ? "You win!" : "Finished " @ placeText(%place));
   RaceMessage.setVisible(true);
   RaceTimeText.setText("Time " @ convertTime(%total));
   RaceResults.setVisible(true);
   RaceResultsHint.setText("Press Enter to race again, Escape for the title");
   RaceResultsHint.setVisible(true);
   if ($haveCanvas)
      showArrowCursor();
   showResults();
   for (%r = 0; %r < RaceResultsList.rowCount(); %r++)
      echo("Results row: " @ strreplace(RaceResultsList.getRowText(%r), "\t", " | "));
   echo("Race over: place " @ %place @ ", total " @ convertTime(%total) @ ".");
}

// Shows the canvas's arrow alone: showing the cursor also shows the
// system's, which setting the canvas's cursor hides again.
function showArrowCursor()
{
   Canvas.showCursor();
   Canvas.setCursor(SkidlarkArrowCursor);
}

// The results: every kart in finishing order with its total time; karts
// still racing follow, in their places on the track, until they finish.
// One row a kart, keyed by kart number, the player's row selected.
function showResults()
{
   RaceResultsList.clear();
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      %p = racePlace(%i);
      if ($Race::finishTime[%i] !$= "")
         %time = convertTime($Race::finishTime[%i] - $Race::startSimTime);
      else
         %time = "racing";
      %laps = $Race::lap[%i] > $Race::laps ? $Race::laps : $Race::lap[%i];
      %name = $Race::kartName[%i];
      // The player's own kart under the name from the options.
      if (%i == 0 && $pref::Player::name !$= "")
         %name = strreplace($pref::Player::name, "\t", " ");
      RaceResultsList.addRow(%i, %p TAB %name TAB %laps @ "/" @ $Race::laps TAB %time);
      %timeAt[%p] = %time;
      %kartAt[%p] = %i;
   }
   RaceResultsList.sortNumerical(0);
   RaceResultsList.setSelectedById(0);
   if ($Race::trace)
      for (%p = 1; %p <= $Race::kartCount; %p++)
         if (%kartAt[%p] !$= "")
            echo("Result: " @ %p SPC %kartAt[%p] SPC %timeAt[%p]);
}

function nearestWaypoint(%sprite)
{
   %best = 0;
   %bestDistance = 1e9;
   for (%w = 0; %w < $Race::waypointCount; %w++)
   {
      %d = getDistanceBetween(%sprite, "Waypoint" @ %w);
      if (%d >= 0 && %d < %bestDistance)
      {
         %best = %w;
         %bestDistance = %d;
      }
   }
   return %best;
}

function placeText(%p)
{
   if (%p == 1) return "1st";
   if (%p == 2) return "2nd";
   if (%p == 3) return "3rd";
   return %p @ "th";
}

// Takes the race's objects down (for another race).
function endRaceScene()
{
   $Race::running = false;
   $Race::started = false;
   cancel($Race::countDownEvent);
   cancel($Race::kart0WaitEvent);
   if (isObject(RaceKeys))
      RaceKeys.pop();
   setTotalKarts(0);
   setTotalDucks(0);
   clearKarts();
   resetDucks();
   mode7Reset(0);
   if (isObject(RaceTicker))
      RaceTicker.delete();
   if (isObject(RaceScreen))
      RaceScreen.delete();
   if (isObject(TrackGraph))
      TrackGraph.delete();
   if (isObject(ViewGraph))
      ViewGraph.delete();
   if (isObject(MiniMapGraph))
      MiniMapGraph.delete();
   if (isObject(BackdropGraph))
      BackdropGraph.delete();
   $Race::built = false;
}
