// Triggers in a ticking scene: which objects enter, stay and leave, with the
// default flags and others; several contacts of one object; an object
// deleted inside; flags switched on while inside; callbacks deleting the
// trigger, the object or another trigger; a moving trigger pushes nothing.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Zone::onEnter(%this, %id) { report(%this, "enter", %id); }
function Zone::onStay(%this, %id) { report(%this, "stay", %id); }
function Zone::onLeave(%this, %id) {
  report(%this, "leave", %id);
  if (%this.deleteOnLeave !$= "") {
    echo("  deleting ", %this.deleteOnLeave.getName());
    %this.deleteOnLeave.delete();
  }
}

function report(%trigger, %what, %id) {
  // The tick running now: $step counts the ticks already finished.
  %name = isObject(%id) ? %id.getName() : "(gone) " @ $nameOf[%id];
  echo("  tick ", $step + 1, ": ", %trigger.getName(), " ", %what, " ", %name);
  if (%trigger.deleteSelfOn $= %what) {
    echo("  deleting ", %trigger.getName());
    %trigger.delete();
  }
  if (%trigger.deleteObjectOn $= %what && isObject(%id)) {
    echo("  deleting ", %id.getName());
    %id.delete();
  }
}

function zone(%name, %x) {
  return new c2dTrigger(%name) { class = Zone; scenegraph = World; Position = %x SPC "0"; Size = "4 4"; };
}

// A body that only receives collisions: the triggers find it.
function body(%name, %x) {
  %obj = new c2dSceneObject(%name) { scenegraph = World; Position = %x SPC "0"; Size = "1 1";
    CollisionActiveReceive = true; };
  $nameOf[%obj.getId()] = %name;
  return %obj;
}

$step = 0;
$phase = 0;
$start = 0;
function next() { $phase++; $start = $step; echo("-- ", $phase); }

function World::onUpdateSceneTick(%this) {
  $step++;
  %t = $step - $start;
  switch ($phase) {
    case 0:
      echo("defaults: enter ", T.getEnterCallback(), " stay ", T.getStayCallback(), " leave ",
           T.getLeaveCallback(), " fields ", T.EnterCallback, T.StayCallback, T.LeaveCallback);
      T.setStayCallback();
      echo("setStayCallback(): ", T.getStayCallback(), " field ", T.StayCallback);
      T.LeaveCallback = "false";
      echo("LeaveCallback = false: ", T.getLeaveCallback());
      T.setLeaveCallback(1);
      echo("-- in for three ticks, then out (stay on)");
      next();
      B.Position = "0 0";
    case 1:
      if (%t == 3) B.Position = "10 0";
      if (%t == 5) {
        echo("-- default flags: no stay");
        T.setStayCallback(false);
        next();
        B.Position = "0 0";
      }
    case 2:
      if (%t == 3) B.Position = "10 0";
      if (%t == 5) {
        echo("-- sending and receiving: several contacts, one entry");
        B.CollisionActiveSend = true;
        B.CollisionPhysicsSend = false;
        T.Immovable = true;
        next();
        B.Position = "0 0";
      }
    case 3:
      if (%t == 2) {
        echo("-- deleted inside: leaves with its old id");
        B.delete();
        next();
      }
    case 4:
      if (%t == 2) {
        echo("-- all flags off, then enter switched on while inside (and stay)");
        body(C, 0);
        T.setEnterCallback(false);
        T.setLeaveCallback(false);
        next();
      }
    case 5:
      if (%t == 2) {
        echo("inside set kept: enter and stay on");
        T.setEnterCallback(true);
        T.setStayCallback(true);
      }
      if (%t == 4) {
        C.delete();
        T.setStayCallback(false);
        T.setLeaveCallback(true);
        echo("-- an onEnter deleting the object; an onEnter deleting its trigger");
        T.deleteObjectOn = "enter";
        zone(U, 20).deleteSelfOn = "enter";
        body(D, 0);
        body(E, 20);
        body(F, 20.5);
        next();
      }
    case 6:
      if (%t == 2) {
        echo("T ", isObject(T), " D ", isObject(D), " U ", isObject(U), " E ", isObject(E), " F ", isObject(F));
        E.delete(); F.delete();
        echo("-- an onLeave deleting another trigger");
        T.deleteObjectOn = "";
        zone(V, 40);
        T.deleteOnLeave = V;
        body(G, 0);
        next();
      }
    case 7:
      if (%t == 2) G.Position = "100 0";
      if (%t == 4) {
        echo("T ", isObject(T), " V ", isObject(V));
        G.delete();
        T.delete();
        echo("-- a moving trigger neither stops nor pushes");
        new c2dSceneObject(Wall) { scenegraph = World; Position = "62 0"; Size = "6 8"; UsesPhysics = true;
          CollisionActiveReceive = true; };
        new c2dTrigger(M) { class = Zone; scenegraph = World; Position = "53 0"; Size = "2 2"; UsesPhysics = true;
          LinearVelocity = "125 0"; };
        next();
      }
    case 8:
      echo("  tick ", $step, ": M ", M.Position, " v ", M.LinearVelocity, " | Wall ", Wall.Position, " v ", Wall.LinearVelocity);
      if (%t == 8) quit();
  }
}

zone(T, 0);
body(B, 10);
