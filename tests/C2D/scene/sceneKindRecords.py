#!/usr/bin/env python3
"""Animated sprites and triggers in scene files, written independently by
tests/fixtures/scene/make-scenes.py: animations.scene (the finished, playing
and auto-restore forms of the controller's record) and triggers.scene (the
flags false, true, false and the defaults) are loaded by the real program,
printed and saved again byte for byte. Loaded sprites restart by their data
blocks' start rules and, ticked, raise only what the records call for. Cut
and damaged records fail the whole load with an empty scene.

usage: sceneKindRecords.py SKIDLARK FIXTURE_FOLDER PICTURE_FOLDER

Needs a display: image maps build their pages on the GL context.
PICTURE_FOLDER holds frames10.png."""
import os
import shutil
import sys
import tempfile

# The record-run helpers are shared by the rooms of tests/C2D.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import recordRuns  # noqa: E402

SCRIPT = r"""
function onExit() {}
$timeAdvance = 16;
""" + recordRuns.canvas_script("Animation records") + r"""DATABLOCKS
function show(%scene) {
  %list = %scene.getSceneObjectList();
  for (%i = 0; %i < getWordCount(%list); %i++) {
    %o = getWord(%list, %i);
    echo("  layer ", %o.Layer, " animation '", %o.getAnimation(), "' frame ", %o.getAnimationFrame(), " time ",
         %o.getAnimationTime(), " finished ", %o.getIsAnimationFinished());
  }
}
function c2dAnimatedSprite::onAnimationStart(%this) { echo("  layer ", %this.Layer, " onAnimationStart"); }
function c2dAnimatedSprite::onAnimationEnd(%this) { echo("  layer ", %this.Layer, " onAnimationEnd"); }
function c2dAnimatedSprite::onFrameChange(%this, %frame) {
  echo("  layer ", %this.Layer, " onFrameChange ", %frame, " ", %this.getAnimation());
}

%scene = new c2dSceneGraph();
echo("-- load ", %scene.loadScene("in/animations.scene"), " count ", %scene.getSceneObjectCount());
show(%scene);
echo("-- save ", %scene.saveScene("out/animations.scene"));
%scene.delete();

%scene = new c2dSceneGraph();
echo("-- load triggers ", %scene.loadScene("in/triggers.scene"), " count ", %scene.getSceneObjectCount());
%list = %scene.getSceneObjectList();
for (%i = 0; %i < getWordCount(%list); %i++) {
  %o = getWord(%list, %i);
  echo("  trigger ", %o.Layer, " enter ", %o.getEnterCallback(), " stay ", %o.getStayCallback(), " leave ",
       %o.getLeaveCallback(), " fields ", %o.EnterCallback, %o.StayCallback, %o.LeaveCallback);
}
echo("-- save triggers ", %scene.saveScene("out/triggers.scene"));
// A clone goes through the same record.
%copy = getWord(%list, 0).clone();
echo("  clone enter ", %copy.getEnterCallback(), " stay ", %copy.getStayCallback(), " leave ",
     %copy.getLeaveCallback());
%scene.delete();

function damaged(%name) {
  %scene = new c2dSceneGraph();
  new c2dSceneObject() { scenegraph = %scene; };
  echo("-- damaged ", %name, " load ", %scene.loadScene("bad/" @ %name), " count ", %scene.getSceneObjectCount());
  %scene.delete();
}
DAMAGED

// Loaded again and ticked: 0.16 s a tick.
new c2dSceneGraph(Stage) { UseUpdateCallback = true; };
echo("-- ticked load ", Stage.loadScene("in/animations.scene"));
%list = Stage.getSceneObjectList();
for (%i = 0; %i < getWordCount(%list); %i++) {
  getWord(%list, %i).setSpeedFactor(10);
  getWord(%list, %i).setFrameChangeCallback(true);
}
$tick = 0;
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  echo(" tick ", $tick);
  show(%this);
  if ($tick == 5) {
    Stage.delete();
    quit();
  }
}
"""


def damaged_files(writer):
    """One-object scenes whose animated sprite or trigger record is cut short
    or holds what no save writes."""
    def one(record, class_name="c2dAnimatedSprite"):
        return writer.scene(3, [(class_name, writer.scene_object(1, 12, writer.body()) + record)])

    def trigger(record):
        return one(record, "c2dTrigger")

    flags = writer.trigger(0, 1, 0)

    playing = writer.animated_sprite(0, writer.animation_controller("RecordSpin"))
    restoring = writer.animated_sprite(0, writer.animation_controller("RecordOnce", "RecordSpin"))
    finished = writer.animated_sprite(1, writer.animation_controller())
    return {
        "cut-sprite-header.scene": one(playing[:6]),
        "cut-end-reported.scene": one(playing[:8]),
        "cut-controller-header.scene": one(playing[:14]),
        "cut-finished.scene": one(finished[:-1]),
        "cut-auto-restore.scene": one(playing[:18]),
        "cut-last-name.scene": one(restoring[:22]),
        "cut-name.scene": one(playing[:-1]),
        "long-name.scene": one(playing[:19] + b"\xff" + playing[20:]),
        "sprite-identifier.scene": one(b"2DAX" + playing[4:]),
        "sprite-version.scene": one(playing[:4] + writer.u32(3) + playing[8:]),
        "controller-identifier.scene": one(playing[:9] + b"2DAX" + playing[13:]),
        "controller-version.scene": one(playing[:13] + writer.u32(2) + playing[17:]),
        "trigger-cut-header.scene": trigger(flags[:7]),
        "trigger-no-flags.scene": trigger(flags[:8]),
        "trigger-cut-stay.scene": trigger(flags[:9]),
        "trigger-cut-leave.scene": trigger(flags[:10]),
        "trigger-identifier.scene": trigger(b"2DTX" + flags[4:]),
        "trigger-version.scene": trigger(flags[:4] + writer.u32(2) + flags[8:]),
    }


def main():
    skidlark, fixtures, pictures = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    writer = recordRuns.load_writer(fixtures, "make-scenes.py", "makescenes")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        recordRuns.make_folders(work, ("in", "out", "bad", "home", "pics"))
        shutil.copy(os.path.join(pictures, "frames10.png"), os.path.join(work, "pics", "frames10.png"))
        # The committed files are the writer's.
        expected = {"animations": writer.scene(3, writer.animation_objects(), serial_counter=4),
                    "triggers": writer.scene(3, writer.trigger_objects(), serial_counter=2)}
        for name, data in expected.items():
            if open(os.path.join(fixtures, name + ".scene"), "rb").read() != data:
                failures.append("%s.scene is not what make-scenes.py writes" % name)
            open(os.path.join(work, "in", name + ".scene"), "wb").write(data)
        bad = damaged_files(writer)
        recordRuns.write_files(os.path.join(work, "bad"), bad)
        script = SCRIPT.replace("DAMAGED", "".join('damaged("%s");\n' % n for n in sorted(bad)))
        script = script.replace("DATABLOCKS", writer.ANIMATION_DATABLOCKS)
        open(os.path.join(work, "main.cs"), "w").write(script)
        log = recordRuns.run_skidlark(skidlark, work, "x11", failures, "SCENE_FILES_VERBOSE")
        for name, data in expected.items():
            out_path = os.path.join(work, "out", name + ".scene")
            if recordRuns.compare_saved(failures, name, out_path, data):
                recordRuns.check_with_reader(failures, writer, name, out_path)
        # As loaded: the finished forms show nothing; RecordSpin starts on its
        # start frame 2 (half its second); RecordOnce by its rules on frame 0.
        block = ["-- load 1 count 4",
                 "  layer 1 animation '' frame 0 time 0 finished 1",
                 "  layer 2 animation '' frame 0 time 0 finished 1",
                 "  layer 3 animation 'RecordSpin' frame 2 time 0.5 finished 0",
                 "  layer 4 animation 'RecordOnce' frame 0 time 0 finished 0",
                 "-- save 1",
                 "-- load triggers 1 count 2",
                 "  trigger 1 enter 0 stay 1 leave 0 fields 010",
                 "  trigger 2 enter 1 stay 0 leave 1 fields 101",
                 "-- save triggers 1",
                 "  clone enter 0 stay 1 leave 0"]
        # Ticked, 0.16 s a tick (callbacks print before their tick's report):
        # the unreported end is raised once, at once; RecordOnce ends in tick 4
        # and gives way to RecordSpin at its start frame, raising nothing.
        finished = ["  layer 1 animation '' frame 0 time 0 finished 1",
                    "  layer 2 animation '' frame 0 time 0 finished 1"]
        ticks = ["-- ticked load 1", "  layer 2 onAnimationEnd", " tick 1"] + finished + [
            "  layer 3 animation 'RecordSpin' frame 2 time 0.66 finished 0",
            "  layer 4 animation 'RecordOnce' frame 0 time 0.16 finished 0",
            "  layer 3 onFrameChange 3 RecordSpin",
            "  layer 4 onFrameChange 1 RecordOnce",
            " tick 2"] + finished + [
            "  layer 3 animation 'RecordSpin' frame 3 time 0.82 finished 0",
            "  layer 4 animation 'RecordOnce' frame 1 time 0.32 finished 0",
            " tick 3"] + finished + [
            "  layer 3 animation 'RecordSpin' frame 3 time 0.98 finished 0",
            "  layer 4 animation 'RecordOnce' frame 1 time 0.48 finished 0",
            "  layer 3 onFrameChange 0 RecordSpin",
            " tick 4"] + finished + [
            "  layer 3 animation 'RecordSpin' frame 0 time 1.14 finished 0",
            "  layer 4 animation 'RecordSpin' frame 2 time 0.5 finished 0",
            "  layer 3 onFrameChange 1 RecordSpin",
            " tick 5"] + finished + [
            "  layer 3 animation 'RecordSpin' frame 1 time 1.3 finished 0",
            "  layer 4 animation 'RecordSpin' frame 2 time 0.66 finished 0"]
        lines = [line.rstrip() for line in log.splitlines()]
        at = 0
        for want in block:
            try:
                at = lines.index(want, at) + 1
            except ValueError:
                failures.append("missing from the log, in order: %r" % want)
        if "-- ticked load 1" not in lines:
            failures.append("the ticked load is missing")
        else:
            at = lines.index("-- ticked load 1")
            got = lines[at:at + len(ticks)]
            for k, (want, line) in enumerate(zip(ticks, got + [""] * len(ticks))):
                if want != line:
                    failures.append("ticked line %d: %r, expected %r" % (k, line, want))
                    break
        recordRuns.expect_not_in_log(failures, log,
                                     ["onAnimationStart", "Invalid c2dAnimationDatablock", "Invalid Frame"])
        recordRuns.expect_refused_scenes(failures, log, bad)
        recordRuns.expect_in_log(failures, log, [
            "c2dAnimatedSprite::loadStream() - Invalid Stream Header ID!",
            "c2dAnimatedSprite::loadStream() - Could not find handler for Version 3!",
            "c2dAnimationController::loadStream() - Invalid Stream Header ID!",
            "c2dAnimationController::loadStream() - Could not find handler for Version 2!",
            "c2dTrigger::loadStream() - Invalid Stream Header ID!",
            "c2dTrigger::loadStream() - Could not find handler for Version 2!"])
    return recordRuns.finish(failures, log)


if __name__ == "__main__":
    sys.exit(main())
