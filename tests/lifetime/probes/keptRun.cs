// Runs the cases of what the engine keeps, one after the other. A case takes
// a kept object away (or deletes the object a kept pointer names), then makes
// the engine use it again; check_NAME, when there is one, runs after the
// program has handled the case's input and its wait is over.
function onExit() {}

$caseCount = 0;
function addCase(%name) {
  $caseName[$caseCount] = %name;
  $caseCount++;
}

// A console line the case must print (the runner checks).
function expectLine(%text) { echo("expect: " @ %text); }
function fail(%why) { $caseFailed = $caseFailed @ %why @ "; "; }
function check(%ok, %why) {
  if (!%ok)
    fail(%why);
}

// Real input, played by the runner with xdotool; W stands for the window.
// Each ends with F12, which a map of its own marks as seen: once it is,
// the program has handled all the input before it. A step asks for input
// once and waits for it, so a mark cannot belong to earlier input. (Steps
// use key, not type: xdotool's type takes the rest of the line as its text.)
$inputHandled = true;
function input(%steps) {
  $inputHandled = false;
  echo("input " @ %steps @ " key --window W F12");
}
function inputMarker(%down) {
  if (%down)
    $inputHandled = true;
}
new ActionMap(KeptInputMarks);
KeptInputMarks.bind(keyboard, "f12", "inputMarker");
KeptInputMarks.push();

// The line a refusal prints for a kept object.
function keptLine(%where, %obj, %what) {
  %name = %obj.getName() $= "" ? %obj.getClassName() : %obj.getName();
  return %where @ " - " @ %name @ " (" @ %obj.getId() @ ") is kept by the engine and " @ %what @ ".";
}

// Every way a script has to free a kept object or take it from its place:
// deleting it, moving it into a group of its own that is then deleted (by
// add and by the parentGroup field), taking it out of its group, and a tree
// view deleting what it was told to select. Each is refused with a line; the
// object stays where it was. %deleteLine is the line delete() prints.
function takeAway(%obj, %deleteLine) {
  // Scripts name the root group by name: its id, -1, reads as no object.
  %id = nameToID(%obj);
  %home = %obj.getGroup();
  %inRoot = RootGroup.isMember(%obj);
  expectLine(%deleteLine $= "" ? keptLine("SimObject::deleteObject", %obj, "cannot be deleted") : %deleteLine);
  %obj.delete();
  %move = keptLine("SimGroup::addObject", %obj, "cannot be moved to another group");
  %g = new SimGroup();
  expectLine(%move);
  %g.add(%obj);
  %g.delete();
  %g = new SimGroup();
  expectLine(%move);
  %obj.parentGroup = %g;
  %g.delete();
  if (%inRoot) {
    expectLine(keptLine("SimGroup::removeObject", %obj, "cannot leave its group"));
    RootGroup.remove(%obj);
  }
  %t = new GuiTreeViewCtrl();
  %t.addSelection(%id);
  expectLine(keptLine("SimObject::deleteObject", %obj, "cannot be deleted"));
  %t.deleteSelection();
  %t.delete();
  check(isObject(%obj), %obj @ " is gone");
  check(%obj.getGroup() == %home && RootGroup.isMember(%obj) == %inRoot, %obj @ " left its group");
}

// Waits (up to $caseWaitMs) until the expression is true before the next
// step or the check.
function waitUntil(%expression) { $caseUntil = %expression; }
// A case in steps: the function runs once the input asked for so far was
// handled and the wait is over.
function thenRun(%function) { $caseThen = %function; }

$caseWaitMs = $caseWaitMs $= "" ? 20000 : $caseWaitMs;
function runCases(%list) {
  $runList = %list;
  $runIndex = 0;
  schedule(0, 0, "startCase");
}
function startCase() {
  if ($runIndex >= getWordCount($runList)) {
    echo("cases done");
    quit();
    return;
  }
  %name = getWord($runList, $runIndex);
  $caseFailed = "";
  $caseUntil = "";
  $caseThen = "";
  $caseStart = getRealTime();
  echo("case " @ %name @ ": start");
  eval("case_" @ %name @ "();");
  schedule(0, 0, "endCase");
}
function endCase() {
  %waiting = $caseUntil !$= "" && !eval("return " @ $caseUntil @ ";");
  %typing = !$inputHandled && getRealTime() - $caseStart < $caseWaitMs;
  if (%typing || (%waiting && getRealTime() - $caseStart < $caseWaitMs)) {
    schedule(10, 0, "endCase");
    return;
  }
  %name = getWord($runList, $runIndex);
  if (%waiting)
    fail("waited in vain for " @ $caseUntil);
  if (!$inputHandled) {
    fail("the program did not see all its input");
    $inputHandled = true;
  }
  // The case's next step, once its input is handled and its wait over.
  if ($caseThen !$= "" && !%waiting) {
    %then = $caseThen;
    $caseThen = "";
    $caseUntil = "";
    $caseStart = getRealTime();
    eval(%then @ "();");
    schedule(0, 0, "endCase");
    return;
  }
  if (isFunction("check_" @ %name))
    eval("check_" @ %name @ "();");
  echo("case " @ %name @ ": " @ ($caseFailed $= "" ? "ok" : "FAIL " @ $caseFailed));
  $runIndex++;
  schedule(0, 0, "startCase");
}
