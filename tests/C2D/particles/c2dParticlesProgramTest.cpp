// Particle effects run by the real skidlark in a window on the test's own X
// server (tests/C2D/Tests.cmake runs each case on a fresh Xvfb), the window
// grabbed with ImageMagick. The effect files come from particleProgramFiles.py
// (the writer of tests/fixtures/particles); their particles are born still,
// 16 x 16 units of ParticleCells frame 3, at the effect's position.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "C2D/sceneUnderX.h"

namespace c2dParticlesProgramTest {

using corvex::test::SkidlarkUnderX;
using Picture = corvex::test::WindowPicture;

// One unit a pixel; 16 ms ticks. The scene holds still.scene's effect at
// (160, 120); "Field" loads still.eff (400, 120) through "effectFile".
const std::string kPrelude = sceneUnderX::sceneWindowScript("Particles Under X") + R"(
datablock c2dImageMapDatablock(ParticleCells) {
  imageName = "pics/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
$timeAdvance = 16;
echo("scene loaded ", World.loadScene("still.scene"));
$Scened = World.getSceneObject(World.getSceneObjectCount() - 1);
$Scened.setName("Scened");
new c2dParticleEffect(Field) { scenegraph = World; effectFile = "still.eff"; };
$Scened.playEffect();
Field.playEffect();
function c2dParticleEffect::onStopEffect(%this) { echo(%this.getName(), " stopped at ", $ticks); }
)" + sceneUnderX::kHoldScript + R"(
function pauseFor(%marker) {
  World.setScenePause(true);
  hold(%marker, "resume");
}
function resume() { World.setScenePause(false); }
World.UseUpdateCallback = true;
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  onTick($ticks);
}
)";

class ParticleRun : public sceneUnderX::SceneRunUnderX {
 public:
  explicit ParticleRun(const std::string& body) : SceneRunUnderX("particletree", "Particles Under X") {
    corvex::test::runCommand("mkdir -p '" + tree() + "/pics' && cp " CORVEX_SOURCE_DIR
                             "/tests/scripts/files/animation/frames10.png '" +
                             tree() + "/pics/' && python3 " CORVEX_SOURCE_DIR "/tests/C2D/particles/particleProgramFiles.py '" +
                             tree() + "'");
    start(kPrelude + body + "\n");
  }
};

// Frame 3 of frames10.png.
const char* const kFrame = "#509BDC";
const char* const kBlack = "#000000";

using Expect = sceneUnderX::ColourAt;
using sceneUnderX::expectColours;

// The 16-unit squares about (160, 120) and (400, 120), nothing beside them.
void expectStillSquares(const Picture& p, bool scened, bool field) {
  const char* a = scened ? kFrame : kBlack;
  const char* b = field ? kFrame : kBlack;
  expectColours(p, {{160, 120, a}, {153, 113, a}, {166, 126, a}, {400, 120, b}, {393, 113, b}, {406, 126, b},
                    {150, 120, kBlack}, {170, 120, kBlack}, {160, 110, kBlack}, {390, 120, kBlack},
                    {400, 130, kBlack}, {280, 120, kBlack}});
}

// Both loads draw the frame's colour where the files put their effects;
// the scene-file effect is the first object after the tile map.
TEST(C2DParticlesProgram, EffectsFromSceneAndEffectFilesDrawTheFramesColour) {
  CANVAS_NEEDS_DISPLAY();
  ParticleRun run(R"(
echo("positions ", $Scened.Position, " / ", Field.Position);
function onTick(%t) { if (%t == 20) pauseFor("paused at 20"); }
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 20")) << run.output();
  EXPECT_NE(run.output().find("scene loaded 1"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("positions 160.000 120.000 / 400.000 120.000"), std::string::npos) << run.output();
  expectStillSquares(p, true, true);
}

// short.eff's particles live 0.05 s (three or four ticks). Life time 0.1 s is
// due at tick 7 (0.112 s): STOP ends the emission there and the effect when
// the last particle dies, at tick 10; KILL the same, then deletes it; CYCLE
// restarts it and never stops.
TEST(C2DParticlesProgram, LifeModesEndOnTheirTicks) {
  CANVAS_NEEDS_DISPLAY();
  ParticleRun run(R"(
$Scened.stopEffect(false, false);
Field.stopEffect(false, false);
new c2dParticleEffect(Stopper) { scenegraph = World; effectFile = "short.eff"; };
new c2dParticleEffect(Killer) { scenegraph = World; effectFile = "short.eff"; };
new c2dParticleEffect(Cycler) { scenegraph = World; effectFile = "short.eff"; };
Stopper.Position = "100 300";
Killer.Position = "220 300";
Stopper.setEffectLifeMode("STOP", 0.1);
Killer.setEffectLifeMode("KILL", 0.1);
Cycler.setEffectLifeMode("CYCLE", 0.1);
Stopper.playEffect(); Killer.playEffect(); Cycler.playEffect();
function onTick(%t) {
  if (%t >= 6 && %t <= 12)
    echo("tick ", %t, ": ", Stopper.getIsEffectPlaying(), " ", isObject(Killer), " ", Cycler.getIsEffectPlaying());
  if (%t == 30) {
    echo("at 30: ", Stopper.getIsEffectPlaying(), " ", isObject(Killer), " ", Cycler.getIsEffectPlaying());
    pauseFor("paused at 30");
  }
}
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 30")) << run.output();
  // Only the cycling effect still emits.
  expectColours(p, {{100, 300, kBlack}, {160, 300, kFrame}, {220, 300, kBlack}});
  const std::string out = run.output();
  EXPECT_NE(out.find("Stopper stopped at 10"), std::string::npos) << out;
  EXPECT_NE(out.find("Killer stopped at 10"), std::string::npos) << out;
  EXPECT_EQ(out.find("Cycler stopped"), std::string::npos) << out;
  // The tick callback comes before the effects' own tick; the killed
  // effect is deleted once the tick is over.
  EXPECT_NE(out.find("tick 10: 1 1 1"), std::string::npos) << out;
  EXPECT_NE(out.find("tick 11: 0 1 1"), std::string::npos) << out;
  EXPECT_NE(out.find("tick 12: 0 0 1"), std::string::npos) << out;
  EXPECT_NE(out.find("at 30: 0 0 1"), std::string::npos) << out;
}

// The camera away from both effects for one tick and for ten: each stops
// (and says so) on the tick it is culled and plays again once it is seen,
// its particles back in the picture. The tick callback comes before the
// effects' own tick, which sees the camera moved on the same tick.
TEST(C2DParticlesProgram, CulledEffectsStopAndRestartWhenSeenAgain) {
  CANVAS_NEEDS_DISPLAY();
  ParticleRun run(R"(
function onTick(%t) {
  if (%t == 10 || %t == 40) { Win.setCurrentCameraArea("1000 1000 1640 1480"); echo("away at ", %t); }
  if (%t == 11 || %t == 50) { Win.setCurrentCameraArea("0 0 640 480"); echo("back at ", %t); }
  if (%t == 12 || %t == 45 || %t == 51)
    echo("playing at ", %t, ": ", $Scened.getIsEffectPlaying(), " ", Field.getIsEffectPlaying());
  if (%t == 30 || %t == 70) pauseFor("paused at " @ %t);
}
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 30")) << run.output();
  expectStillSquares(p, true, true);
  ASSERT_TRUE(run.grab(p, "paused at 70")) << run.output();
  expectStillSquares(p, true, true);
  const std::string out = run.output();
  for (const char* line : {"Scened stopped at 10", "Field stopped at 10", "Scened stopped at 40", "Field stopped at 40",
                           "playing at 12: 1 1", "playing at 45: 0 0", "playing at 51: 1 1"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Two windows on the scene: one looking away does not cull what the other shows.
TEST(C2DParticlesProgram, AnEffectSeenByEitherOfTwoWindowsKeepsPlaying) {
  CANVAS_NEEDS_DISPLAY();
  ParticleRun run(R"(
Win.extent = "320 480";
Win.setCurrentCameraArea("0 0 320 480");
new c2dSceneWindow(Right) { profile = BlackProfile; position = "320 0"; extent = "320 480"; };
Right.setSceneGraph(World);
Right.setCurrentCameraArea("240 0 560 480");
new GuiControl(Both) { profile = BlackProfile; position = "0 0"; extent = "640 480"; };
Both.add(Win);
Both.add(Right);
Canvas.setContent(Both);
function onTick(%t) {
  if (%t == 10) Right.setCurrentCameraArea("1000 0 1320 480");
  if (%t == 20) { Win.setCurrentCameraArea("1000 0 1320 480"); Right.setCurrentCameraArea("0 0 320 480"); }
  if (%t == 30) pauseFor("paused at 30");
}
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 30")) << run.output();
  const std::string out = run.output();
  // Field (400, 120) is seen by Right only until tick 10; the scene's effect throughout.
  EXPECT_NE(out.find("Field stopped at 10"), std::string::npos) << out;
  EXPECT_EQ(out.find("Scened stopped"), std::string::npos) << out;
  EXPECT_EQ(out.find("Field stopped", out.find("Field stopped at 10") + 1), std::string::npos) << out;
  // Right now shows (160, 120) at 320 + 160; Win shows nothing.
  expectColours(p, {{480, 120, kFrame}, {473, 113, kFrame}, {160, 120, kBlack}, {80, 120, kBlack}});
}

}  // namespace c2dParticlesProgramTest
