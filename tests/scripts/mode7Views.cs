// Mode7 views and the ticker in the real program at 16 ms a pass: view
// counts, registration limits, placement and rotation, the HUD and parent
// callbacks by tick, a handler that resets its view mid-update, and a kart
// driven by setKartPhysics.
function onExit() {}
$timeAdvance = 16;

echo("-- settings");
mode7NumWindows(7);
mode7NumWindows(-1);
mode7NumWindows(1);
echo("ground of view 5: [", mode7GetGround(5), "] mirror ", mode7GetMirror());
mode7SetMirror(true);
echo("mirror ", mode7GetMirror());
mode7SetMirror(0);
setMode7GameMode(3);
setRace(4, 0);
setMode7BackgroundRate(0, 0);
mode7SetTotalSprites(0, 751);
mode7SetTotalSprites(9, 3);
echo("totals of view 9: ", mode7GetTotalSprites(9), " ", mode7GetTotalScrollers(9), " ", mode7GetTotalAnimated(9));

echo("-- members");
new c2dSceneGraph(TrackG);
new c2dSceneGraph(ViewG);
new c2dStaticSprite(Cam) { scenegraph = TrackG; Position = "0 0"; Size = "1 1"; };
new c2dScroller(Gnd) { scenegraph = ViewG; Position = "0 0"; Size = "48 48"; };
new c2dStaticSprite(P1) { scenegraph = TrackG; Position = "1 0"; Size = "1 1"; class = Parent; };
new c2dStaticSprite(I1) { scenegraph = ViewG; Size = "1 1"; };
I1.setMode7();
echo("setMode7: ", I1.getMode7(), " layer ", I1.Layer);
I1.resetMode7();
echo("resetMode7: ", I1.getMode7(), " layer ", I1.Layer);
I1.setMode7Offset(0.5, -2);
echo("offset ", I1.getMode7OffsetX(), " ", I1.getMode7OffsetY());
I1.mode7AddSetAnimationParameters(2, 50, 0, true);
I1.mode7AddSetAnimationParameters(1, 50, 1, false);
I1.setMode7FrameStart(50);
echo("view 4: ", I1.mode7AddObject(4, P1), " missing parent: ", I1.mode7AddObject(0, NoSuch));
echo("register: ", I1.mode7AddObject(0, P1), " count ", mode7GetTotalSprites(0));
echo("scroller without parent: ", Gnd.mode7AddObject(0, Cam));
new c2dAnimatedSprite(A1) { scenegraph = ViewG; };
echo("animated sprite without parent: ", A1.mode7AddObject(0, Cam), " count ", mode7GetTotalAnimated(0));
echo("has mesh: [", I1.setHasMesh(1), "]");
echo("-- frame parameters at the integer limits are clamped when set");
I1.mode7AddSetAnimationParameters(1, -2147483648, 0, 0);
I1.initRotate3D(0);
I1.mode7AddSetAnimationParameters(2147483647, 2147483647, 2147483647, 1);
I1.initRotate3D(0);
I1.mode7AddSetAnimationParameters(-2147483648, 2147483647, -2147483648, 0);
I1.initRotate3D(0);
echo("frame ", I1.getFrame());
I1.mode7AddSetAnimationParameters(1, 50, 1, false);

echo("-- placement");
// Camera rotation 0, ground at the origin, no scroll: the parent's place,
// plus the offset for a flat object.
I1.setMode7Position();
echo("flat at ", I1.Position);
I1.setMode7();
I1.setMode7Position();
echo("upright at ", I1.Position);

echo("-- views and ticks");
new c2dSceneObject(Hud) { scenegraph = ViewG; };
new c2dScroller(B0) { scenegraph = ViewG; Size = "100 10"; Repeat = "1 1"; };
setRace(0, Hud);
mode7AddBackgrounds(0, B0, NoSuch, NoSuch);
echo("backgrounds without the first: ", mode7AddBackgrounds(0, NoSuch, B0, B0));
mode7AddBackgrounds(0, B0, "", "");
P1.setShouldTick(true);
function Hud::updateHUD(%this) { echo("  updateHUD on tick ", $parentTicks - 1); }
function Hud::onTick(%this) { echo("  HUD onTick on tick ", $parentTicks - 1); }
// View 0 raises the parent's "onTick" once per registered child per tick:
// with one child it counts the ticks.
function Parent::onTick(%this) {
  $parentTicks++;
  if ($resetView) {
    echo("  parent resets the view");
    mode7Reset(0);
  }
  if ($parentTicks == 1) {
    echo("camera at 0: image upright at its parent's place ", I1.Position);
    Cam.Rotation = -30;
  }
  if ($parentTicks == 2)
    echo("camera at -30: ground rotation ", Gnd.Rotation, " background offset ", B0.getScrollPositionX());
  if ($parentTicks == 34) schedule(0, 0, stage2);
}
new Mode7Ticker(Ticker);
// No camera or ground yet: nothing at all.
schedule(100, 0, stage1);

function stage1() {
  echo("before camera and ground: parent ticks ", $parentTicks + 0);
  mode7SetCamera(0, Cam);
  mode7SetGround(0, Gnd);
  echo("ground ", mode7GetGround(0) == Gnd.getId());
}

function stage2() {
  mode7NumWindows(0);
  // 751 registrations of one kind on one view.
  for (%i = 0; %i < 749; %i++) I1.mode7AddObject(0, P1);
  echo("750th: ", mode7GetTotalSprites(0));
  echo("751st: ", I1.mode7AddObject(0, P1));
  mode7SetTotalSprites(0, 1);
  // Camera rotation 90 turns a parent at (1, 0) into (0, -1).
  Cam.Rotation = 90;
  Cam.Position = "0 0";
  I1.resetMode7();
  I1.setMode7Offset(0, 0);
  mode7NumWindows(1);
  schedule(32, 0, stage3);
}

function stage3() {
  echo("camera at 90: image at ", I1.Position, "; parent ticks ", $parentTicks);
  // A handler that resets its view mid-update.
  $resetView = true;
  schedule(32, 0, stage4);
}

function stage4() {
  echo("after the reset: ground [", mode7GetGround(0), "] sprites ", mode7GetTotalSprites(0), " B0 ",
       isObject(B0));
  stage5();
}

function stage5() {
  // A kart on the ticker: along its heading, turning with turnB, then stopping.
  new c2dStaticSprite(Kart) { scenegraph = TrackG; Position = "0 0"; Rotation = 90; Size = "1 1"; };
  setKarts(Kart, "", "", "", "", "", "", "");
  setTotalDucks(0);
  kartDefineParams(0, 0, 5, 1, 0, 0, 0, 0.1);
  kartInitParams(0);
  setKartSensitivity(0, 5, 2);
  setKartPhysics(0, 1, 0, 0, 0, 0);
  schedule(320, 0, stage6);
}

function stage6() {
  echo("driving east: x ", getWord(Kart.Position, 0) > 1, " y ", mFloor(getWord(Kart.Position, 1) * 1000));
  $r = Kart.Rotation;
  setKartPhysics(0, 1, 0, 0, 1, 0.1);
  schedule(160, 0, stage7);
}

function stage7() {
  echo("turnB raised the rotation: ", Kart.Rotation > $r);
  setKartPhysics(0, 0, 0, 0, 0, 0);
  schedule(1600, 0, stage8);
}

function stage8() {
  echo("released: throttle stopped ", getWord(Kart.LinearVelocity, 0) == 0 && getWord(Kart.LinearVelocity, 1) == 0);
  quit();
}
