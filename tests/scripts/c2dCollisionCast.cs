// castCollisionList called from inside "onCollision", on the object being
// integrated and from the other side's callback: the tick goes on over the
// contacts it found, in time order, and every cast answers from where the
// object stands.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function names(%list) {
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) %out = %out SPC getWord(%list, %i).getName();
  return trim(%out);
}

function Ghost::onCollision(%this, %dst, %srcBody, %dstBody, %time, %normal, %count, %contacts) {
  echo("  ", %this.getName(), " hit ", %dst.getName(), " time ", %time, " normal ", %normal);
  if (%this.cast) echo("    cast from ", %this.Position, ": ", names(%this.castCollisionList(0.016)));
}
function Post::onCollision(%this, %dst, %srcBody, %dstBody, %time, %normal, %count, %contacts) {
  echo("  ", %this.getName(), " heard ", %dst.getName());
  if (%this.castOther) echo("    ", %this.getName(), " casts ", %dst.getName(), ": ",
                            names(%dst.castCollisionList(0.016)));
}

// Three posts across the path, made farthest first.
function posts(%castOther) {
  new c2dSceneObject(Far) { class = Post; scenegraph = World; Position = "1.9 0"; Size = "0.4 0.4";
    CollisionActiveReceive = true; CollisionCallback = %castOther; castOther = %castOther; };
  new c2dSceneObject(Middle) { class = Post; scenegraph = World; Position = "1.5 -0.3"; Size = "0.4 0.4";
    CollisionActiveReceive = true; };
  new c2dSceneObject(Near) { class = Post; scenegraph = World; Position = "1.2 0.3"; Size = "0.4 0.4";
    CollisionActiveReceive = true; CollisionCallback = %castOther; castOther = %castOther; };
}

function ghost(%physicsSend) {
  new c2dSceneObject(Runner) {
    class = Ghost; scenegraph = World; Position = "0 0"; Size = "1 1"; LinearVelocity = "100 0";
    UsesPhysics = true; CollisionActiveSend = true; CollisionActiveReceive = false; CollisionCallback = true;
    CollisionPhysicsSend = %physicsSend; CollisionResponseMode = CLAMP; cast = true;
  };
}

function clear() {
  %list = World.getSceneObjectList();
  for (%i = 0; %i < getWordCount(%list); %i++) getWord(%list, %i).delete();
}

$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  switch ($step) {
    case 1:
      echo("-- a source that does not send physics casts from each of its callbacks");
      posts(false);
      ghost(false);
    case 2:
      echo("Runner at ", Runner.Position, ", list after the tick: ", names(Runner.castCollisionList(0)));
      clear();
      echo("-- the posts' own callbacks cast the runner");
      posts(true);
      ghost(false);
      Runner.cast = false;
    case 3:
      echo("Runner at ", Runner.Position);
      clear();
      echo("-- a source that sends physics: the first contact stops it, the cast inside is harmless");
      posts(false);
      ghost(true);
    case 4:
      echo("Runner at ", Runner.Position, " v ", Runner.LinearVelocity);
      clear();
      quit();
  }
}
