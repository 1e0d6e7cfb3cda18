// A scene window's camera in the real program, stepped by the scene's ticks:
// a LINEAR and a SIGMOID move, undo, a full undo history dropping its oldest
// entry, a negative move time, the camera mounted rigidly and with a force,
// refusals while mounted, and the mounted object deleted under the camera.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };
new c2dSceneWindow(Win) { extent = "100 75"; };
Win.setSceneGraph(World);
echo("new window: ", Win.getCurrentCameraArea(), " zoom ", Win.getCurrentCameraZoom());

echo("-- LINEAR over 5 ticks from x 0 to 100");
Win.setCameraInterpolationMode(LINEAR);
Win.setCurrentCameraArea("0 0 10 10");
Win.setTargetCameraArea(100, 0, 109, 9);
Win.startCameraMove(0.08);

$tick = 0;
function World::onUpdateSceneTick(%this) {
  $tick++;
  echo("tick ", $tick, " area ", Win.getCurrentCameraArea(), " moving ", Win.getIsCameraMoving(), " mounted ",
       Win.getIsCameraMounted());
  switch ($tick) {
    case 7:
      echo("-- SIGMOID over 10 ticks back to x 0");
      Win.setCameraInterpolationMode("sigmoid");
      Win.setTargetCameraPosition(5, 5);
      Win.startCameraMove(0.16);
    case 19:
      echo("-- undo at once");
      Win.undoCameraMove(0);
      echo("after undo: ", Win.getCurrentCameraArea());
      echo("-- 65 moves, then 65 undos");
      for (%i = 1; %i <= 65; %i++) {
        Win.setTargetCameraPosition(%i, 0);
        Win.startCameraMove(0);
      }
      echo("after 65 moves: ", Win.getCurrentCameraPosition());
      for (%i = 0; %i < 65; %i++) Win.undoCameraMove(0);
      echo("after 65 undos: ", Win.getCurrentCameraPosition(), " (move 1 is the oldest kept)");
      echo("-- a negative time still ends");
      Win.setTargetCameraPosition(0, 0);
      Win.startCameraMove(-0.032);
    case 23:
      echo("-- mounted rigidly, sent to the mount");
      new c2dSceneObject(Kart) { scenegraph = World; Position = "50 50"; };
      // Left where it is, the camera may still zoom while mounted.
      Win.mount(Kart, "0 0", 0, false);
      Win.setTargetCameraZoom(2);
      Win.startCameraMove(0);
      echo("zoom while mounted in place: ", Win.getCurrentCameraZoom());
      Win.setCurrentCameraZoom(1);
      Win.mount(Kart);
      echo("mounted: ", Win.getCurrentCameraPosition());
      Win.setCurrentCameraArea("0 0 10 10");
      Win.setCurrentCameraPosition(1, 1);
      Win.setTargetCameraArea("0 0 10 10");
      Win.setTargetCameraPosition(1, 1);
      Win.undoCameraMove(0);
      // Sent to the mount, the target area is left behind: a move is refused.
      Win.setTargetCameraZoom(2);
      Win.startCameraMove(0);
      echo("zoom while mounted away from the target: ", Win.getCurrentCameraZoom());
      Kart.Position = "80 50";
    case 25:
      echo("-- mounted with force 10");
      Win.mount(Kart, "0 0", 10, false);
      Kart.Position = "0 50";
    case 29:
      echo("-- the object deleted under the camera");
      Kart.delete();
      echo("mounted after delete: ", Win.getIsCameraMounted());
      Win.setCurrentCameraPosition(0, 0);
      echo("placed again: ", Win.getCurrentCameraPosition());
    case 31:
      quit();
  }
}
