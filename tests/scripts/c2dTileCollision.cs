// Objects colliding with the cells of tile layers in a ticking scene: a box
// falling onto a row of collision-active cells stops there, "onCollision"
// naming the layer and the cell; a ball rolls down a slope outlined over a
// layer's cells; two boxes over two copies of a small wrapping floor land
// in the same tick. Picking cells from scripts.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };
$map = World.getGlobalTileMap();

// A layer of count cells of size 1 with its top-left corner at (x, y), every
// cell of the rows from row to lastRow holding a test tile.
function makeLayer(%countX, %countY, %x, %y, %row, %lastRow) {
  %layer = $map.createTileLayer(%countX, %countY, 1, 1);
  %layer.setSize(%countX, %countY);
  %layer.setPosition(%x + %countX / 2, %y + %countY / 2);
  %layer.setCollisionActive(false, true);
  for (%j = %row; %j <= %lastRow; %j++)
    for (%i = 0; %i < %countX; %i++)
      %layer.setActiveTile(%i, %j, "c2dTestTile");
  return %layer;
}

function Box::onCollision(%this, %dst, %srcBody, %dstBody, %time, %normal, %count, %contacts) {
  if (%this.landed $= "")
    %this.landed = $step;
  if (%this.firstCell $= "") {
    %this.firstCell = %dstBody;
    %this.firstLayer = %dst;
  }
}

function box(%name, %x, %y, %velocity) {
  return new c2dSceneObject(%name) {
    class = Box; scenegraph = World; Position = %x SPC %y; Size = "0.8 0.8"; LinearVelocity = %velocity;
    UsesPhysics = true; CollisionActiveSend = true; CollisionCallback = true; CollisionResponseMode = CLAMP;
  };
}

// -- a floor of collision-active cells on row 7; only cell (3, 7) under the box
$floor = makeLayer(8, 10, 0, 0, 7, 7);
for (%i = 0; %i < 8; %i++)
  $floor.setTileCollisionActive(%i, 7, %i == 3);
box(Faller, 3.5, 2, "0 10");
box(Missing, 5.5, 2, "0 10");

// -- a slope: the lower-left half of a layer of 8 x 4 cells at (100, 0)
$slope = makeLayer(8, 4, 100, 0, 0, 3);
$slope.setCollisionPolyCustom(3, "-1 -1", "1 1", "-1 1");
new c2dSceneObject(Ball) {
  scenegraph = World; Position = "100.6 -0.6"; Size = "0.6 0.6"; UsesPhysics = true; CollisionActiveSend = true;
  CollisionDetectionMode = CIRCLE; CollisionResponseMode = RIGID; ConstantForce = "0 20"; ConstantForceGravitic = true;
  Friction = 0.1;
};

// -- a wrapping floor of two cells drawn over eight units at (200, 0)
$wrapped = makeLayer(2, 1, 200, 5, 0, 0);
$wrapped.setSize(8, 1);
$wrapped.setPosition(204, 5.5);
$wrapped.setWrap(true, false);
$wrapped.setTileCollisionActive(0, 0, true);
$wrapped.setTileCollisionActive(1, 0, true);
box(Left, 200.5, 2, "0 10");
box(Right, 206.5, 2, "0 10");

echo("picks on the floor layer: ", $floor.pickTile("3.5 7.5"), " | ", $floor.pickTile(3.5, 7.5), " | \"",
     $floor.pickTile("9 1"), "\"");
$floor.pickTile("1 2 3");
echo("slope cells: ", $slope.getTileCollision(0, 0), "| ", $slope.getTileCollision(1, 0), "| ",
     $slope.getTileCollision(0, 3));

$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  if ($step == 1) $ballStart = Ball.Position;
  if ($step != 60) return;
  echo("-- the floor");
  echo("Faller hit the floor layer: ", Faller.firstLayer == $floor, ", cell \"", Faller.firstCell, "\"");
  echo("Faller stopped on the cell: velocity ", Faller.LinearVelocity, ", bottom ",
       mFloatLength(getWord(Faller.Position, 1) + 0.4, 2), ", landed in tick ", Faller.landed);
  echo("Missing fell past the inactive cells: ", Missing.landed $= "", " ", getWord(Missing.Position, 1) > 8);
  echo("-- the slope");
  %dx = getWord(Ball.Position, 0) - getWord($ballStart, 0);
  %dy = getWord(Ball.Position, 1) - getWord($ballStart, 1);
  // The slope's surface runs from the layer's top-left to its bottom-right
  // corner, y = (x - 100) / 2; the ball's centre stays above it.
  %surface = (getWord(Ball.Position, 0) - 100) / 2;
  echo("Ball rolled down and right: ", %dx > 1, " ", %dy > 0.5, ", above the slope: ",
       getWord(Ball.Position, 1) < %surface);
  echo("-- the wrapping floor");
  echo("Left landed in tick ", Left.landed, " on \"", Left.firstCell, "\", Right in tick ", Right.landed, " on \"",
       Right.firstCell, "\"");
  echo("both resting at ", mFloatLength(getWord(Left.Position, 1), 2), " ", mFloatLength(getWord(Right.Position, 1), 2));
  quit();
}
