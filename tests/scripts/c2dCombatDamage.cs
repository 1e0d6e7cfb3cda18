// Dealing and taking damage in the real program: fields and defaults, owners
// that are no scene objects, the victim errors, the invincibility window,
// the red tint, health 0 and 1, deaths with "onKill", the last life's
// deferred deletion, setVincible after a death, spawns, explosions with
// their sound, and components named as another class.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };

function fields(%obj, %list) {
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) {
    %f = getWord(%list, %i);
    %out = %out @ %f @ "=[" @ %obj.getFieldValue(%f) @ "] ";
  }
  return %out;
}
function state(%obj) {
  %t = %obj.taker;
  return "health " @ %t.health @ ", lives " @ %t.lives @ ", visible " @ %obj.getVisible() @ ", receive " @
         %obj.getCollisionActiveReceive() @ ", blend " @ %obj.getBlendColor();
}
function Target::onKill(%this) { echo("  onKill ", %this.getName(), " (", %this.taker.lives, " lives left)"); }
function Target::onRemove(%this) { echo("  onRemove ", %this.getName()); }

OpenALInitDriver();
new AudioDescription(Plain);
new AudioProfile(Boom) { filename = "files/sound/tone1s.wav"; description = Plain; };

echo("-- fields and defaults");
%deals = new DealsDamageAdvComponent();
echo(fields(%deals, "Owner strength deleteOnHit explodeEffect"));
%takes = new TakesDamageAdvComponent();
echo(fields(%takes, "Owner health starthealth lives tintRedForDamage respawnTime invincibleTime respawnEffect"));
echo(fields(%takes, "explodeEffect scoreboard value resetScore startframe nextLevel explodesound"));

echo("-- owners that are no scene objects");
%box = new SimComponent(Box);
%box.addComponents(%deals, %takes);
echo("children ", %box.getComponentCount(), " owners [", %deals.Owner, %takes.Owner, "]");
echo("dealDamage without an owner: ", %deals.dealDamage(5, Box.getId()));
%takes.spawn();
%takes.explode();
echo("spawn and explode without an owner: nothing");

echo("-- object fields clear themselves when their object goes");
new ScriptObject(Board);
%takes.scoreboard = Board;
%takes.respawnEffect = Board;
echo("[", %takes.scoreboard, "] [", %takes.respawnEffect, "]");
Board.delete();
echo("[", %takes.scoreboard, "] [", %takes.respawnEffect, "]");
%takes.delete();

echo("-- the attacker and its victims");
new c2dSceneObject(Gun);
new DealsDamageAdvComponent(Hit) { strength = 3; };
Gun.addComponents(Hit);
echo("no victim: ", Hit.dealDamage(5, 999999));
// Ids are read as object references are: -1 is no id (isObject(-1) is
// false), while 4294967295 is the root group's.
for (%i = 0; %i < 4; %i++) {
  %id = getWord("-1 0 -5 4294967295", %i);
  echo("victim ", %id, " (isObject ", isObject(%id), "): ", Hit.dealDamage(5, %id));
}
%plain = new ScriptObject();
echo("a victim without components: ", Hit.dealDamage(5, %plain.getId()));
echo("a victim without the component: ", Hit.dealDamage(5, Gun.getId()));

echo("-- a component of another class named TakesDamageAdvComponent is passed over");
new c2dSceneObject(Decoy) { class = Target; };
new DynamicConsoleMethodComponent(Impostor) { class = TakesDamageAdvComponent; };
Decoy.addComponents(Impostor);
echo("impostor only: ", Hit.dealDamage(5, Decoy.getId()));
// Found by its namespace: a named component has its name's namespace.
new TakesDamageAdvComponent(Named) { health = 10; lives = 2; };
Decoy.addComponents(Named);
echo("a named one: ", Hit.dealDamage(5, Decoy.getId()));
Decoy.taker = new TakesDamageAdvComponent() { health = 10; lives = 2; };
Decoy.addComponents(Decoy.taker);
Stage.addToScene(Decoy);
echo("with the real one after them: ", Hit.dealDamage(4, Decoy.getId()), "; ", state(Decoy));

echo("-- spawn on entering the scene: start health, invincible for 100 ms");
new c2dSceneObject(Ship) { class = Target; };
$shipTaker = new TakesDamageAdvComponent() {
  health = 10; lives = 2; tintRedForDamage = true; invincibleTime = 100; explodeEffect = Blast; explodesound = Boom;
};
Ship.addComponents($shipTaker);
Ship.taker = $shipTaker;
new c2dParticleEffect(Blast) { class = Effect; };
// A clone hears "onAdd" from its registration and from its copy: one line each.
function Effect::onAdd(%this) {
  if (%this.getId() == Blast.getId() || $seen[%this.getId()]) return;
  $seen[%this.getId()] = 1;
  $lastBlast = %this;
  echo("  a blast");
}
// Its place is set after the copy: show it once the call is done.
function lastBlast() { return $lastBlast.getPosition() @ " in scene [" @ $lastBlast.scenegraph @ "]"; }
Ship.setPosition("4 5");
Ship.setBlendColor("0 0 0 0");
Ship.setVisible(false);
Stage.addToScene(Ship);
echo(state(Ship), ", starthealth ", $shipTaker.starthealth);
echo("inside the window: ", Hit.dealDamage(5, Ship.getId()), "; ", state(Ship));

$tick = 0;
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  switch ($tick) {
    case 7:
      echo("-- tick 7, 112 ms later: the window is over");
      echo("damage 5: ", Hit.dealDamage(5, Ship.getId()), "; ", state(Ship));
      echo("damage 4 leaves 1: ", Hit.dealDamage(4, Ship.getId()), "; ", state(Ship));
      echo("-- damage 1 brings it to exactly 0: a death");
      echo(Hit.dealDamage(1, Ship.getId()), "; ", state(Ship), ", invincibleTime ", $shipTaker.invincibleTime);
      echo("the blast joined the owner's scene at its place: ", lastBlast());
      echo("-- damage to the dead owner kills it again");
      Ship.taker.lives = 3;
      echo(Hit.dealDamage(1, Ship.getId()), "; ", state(Ship));
      echo("-- setVincible, then spawn: no window, the death cleared it already");
      $shipTaker.setVincible();
      $shipTaker.spawn();
      echo(state(Ship));
      echo("damage 2 at once: ", Hit.dealDamage(2, Ship.getId()), "; ", state(Ship));
      echo("-- explode alone takes no life");
      $shipTaker.explode();
      echo(state(Ship));
      echo("-- a start health of 0 gives no tint");
      $shipTaker.starthealth = 0;
      $shipTaker.health = 10;
      Ship.setBlendColor("1 1 1 1");
      Hit.dealDamage(1, Ship.getId());
      echo(state(Ship));
      echo("-- the last life: onKill, then the deletion at the end of the tick");
      $shipTaker.lives = 1;
      $shipTaker.health = 1;
      echo(Hit.dealDamage(1, Ship.getId()), "; Ship still there: ", isObject(Ship));
    case 8:
      echo("tick 8: Ship ", isObject(Ship), ", its taker ", isObject($shipTaker));
      lastDeathOutsideScene();
    case 9:
      effects();
    case 10:
      OpenALShutdownDriver();
      quit();
  }
}

function lastDeathOutsideScene() {
  echo("-- a last death outside a scene: the owner goes after onKill; a missing sound is reported");
  new c2dSceneObject(Loner) { class = Target; };
  %lonerTaker = new TakesDamageAdvComponent() { health = 1; lives = 1; explodeEffect = Blast; explodesound = "NoSuchSound"; };
  Loner.addComponents(%lonerTaker);
  Loner.taker = %lonerTaker;
  Hit.dealDamage(1, Loner.getId());
  echo("Loner ", isObject(Loner), ", its taker ", isObject(%lonerTaker), "; the blast at ", lastBlast());

  echo("-- onKill deleting the owner and the dealer");
  new c2dSceneObject(Rash) { class = Reckless; };
  Rash.addComponents(new TakesDamageAdvComponent() { health = 1; lives = 1; });
  new c2dSceneObject(Dealer);
  new DealsDamageAdvComponent(DealerHit);
  Dealer.addComponents(DealerHit);
  echo("dealt: ", DealerHit.dealDamage(1, Rash.getId()));
  echo("Rash ", isObject(Rash), ", Dealer ", isObject(Dealer), ", DealerHit ", isObject(DealerHit));

  echo("-- spawn on a removed component whose owner was deleted");
  new c2dSceneObject(Shell);
  %shellTaker = new TakesDamageAdvComponent() { health = 3; };
  Shell.addComponents(%shellTaker);
  Shell.removeComponents(%shellTaker);
  echo("owner kept after removal: ", %shellTaker.Owner);
  Shell.delete();
  echo("owner after its deletion: [", %shellTaker.Owner, "]");
  %shellTaker.spawn();
  %shellTaker.explode();
  echo("nothing happened: health ", %shellTaker.health);
  %shellTaker.delete();
}
function Reckless::onKill(%this) {
  echo("  onKill ", %this.getName(), ": deleting it and the dealer");
  %this.delete();
  Dealer.delete();
}

function effects() {
  echo("-- explode of the dealer: a one-shot clone at the position, \"%f %f\" with missing numbers as 0");
  Gun.setPosition("-1 -1");
  Hit.explode("3 4");
  echo("none named: nothing");
  Hit.explodeEffect = Blast;
  Hit.explode("3 4");
  echo("at ", lastBlast());
  echo("the template keeps its mode, with life time 1.0: ", Blast.getEffectLifeMode());
  echo("the clone is a one-shot: ", $lastBlast.getEffectLifeMode());
  Hit.explode("5");
  echo("at ", lastBlast());
  Hit.explode("");
  echo("at ", lastBlast());
  echo("-- an emptied name explodes nothing, though a blast was made from the old one");
  $lastBlast = 0;
  Hit.explodeEffect = "";
  Hit.explode("3 3");
  echo("blasts since: ", $lastBlast);
  echo("-- a name finding no effect explodes nothing either; the name given back finds it again");
  Hit.explodeEffect = "NoSuchEffect";
  Hit.explode("3 3");
  echo("blasts since: ", $lastBlast);
  Hit.explodeEffect = Blast;
  Hit.explode("6 6");
  echo("at ", lastBlast());
  echo("-- a respawn effect is cloned at each spawn, at the owner");
  new c2dSceneObject(Phoenix) { Position = "8 9"; };
  %t = new TakesDamageAdvComponent() { health = 2; lives = 5; respawnEffect = Blast; explodeEffect = Blast; };
  Phoenix.addComponents(%t);
  Stage.addToScene(Phoenix);
  echo("at ", lastBlast());
  echo("-- templates deleted between uses: nothing, and the object fields clear");
  Blast.delete();
  echo("respawnEffect [", %t.respawnEffect, "]");
  $lastBlast = 0;
  %t.spawn();
  %t.explode();
  Hit.explode("1 1");
  echo("blasts since: ", $lastBlast);
  echo("-- window ends beyond the integer range saturate; NaN counts as 0");
  for (%i = 0; %i < 3; %i++) {
    %time = getWord("1e30 -1e30 nan", %i);
    new c2dSceneObject(Odd);
    %t = new TakesDamageAdvComponent() { health = 5; invincibleTime = %time; };
    Odd.addComponents(%t);
    Stage.addToScene(Odd);
    echo("invincibleTime ", %t.invincibleTime, ": dealt ", Hit.dealDamage(1, Odd.getId()), ", health ", %t.health);
    Odd.delete();
  }
  echo("-- a static sprite owner gets its frame back on spawn (this one has no image map)");
  new c2dStaticSprite(Sprite);
  Sprite.addComponents(new TakesDamageAdvComponent() { health = 1; });
  Stage.addToScene(Sprite);
}
