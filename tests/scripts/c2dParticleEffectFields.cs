// Particle effects in the real program without their script methods: the
// fields through their setters, an effect with no emitters in a ticking
// scene, a lifetime that ends it, and the Mode7 registration.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World);
new c2dParticleEffect(Fx) { scenegraph = World; effectMode = "kill"; effectTime = -2; useEffectCollisions = true; };
echo("mode ", Fx.effectMode, " time ", Fx.effectTime, " collisions ", Fx.useEffectCollisions,
     " in scene ", Fx.getSceneGraph() == World.getId());
Fx.effectMode = "nonsense";
Fx.effectTime = 1.5;
echo("mode ", Fx.effectMode, " time ", Fx.effectTime);

new c2dParticleEffect(Other) { scenegraph = World; };
echo("view 4: ", Fx.mode7AddObject(4, Other));
echo("missing parent: ", Fx.mode7AddObject(0, NoSuch));
echo("view 0: ", Fx.mode7AddObject(0, Other));

// A stopped effect's lifetime deletes it at once when it ends.
function Other::onRemove(%this) { echo("Other removed at scene time ", World.getSceneTime()); }
Other.setLifetime(0.1);

function finish() {
  echo("Fx still there: ", isObject(Fx), " Other: ", isObject(Other));
  quit();
}
schedule(400, 0, "finish");
