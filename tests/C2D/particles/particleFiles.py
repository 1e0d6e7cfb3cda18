#!/usr/bin/env python3
"""Effect files, emitter records of every version inside them, and a scene
file holding an effect, all written independently by
tests/fixtures/particles/make-files.py: the real program loads each (through
the "effectFile" field, from script text and from a script; the scene file
through loadScene) and writes it again (saveCopy writes the one object record
of an effect file; saveScene the scene), byte for byte the writer's newest
versions. Damaged effect files fail with the records' messages and leave the
program running.

usage: particleFiles.py SKIDLARK FIXTURE_FOLDER PICTURE_FOLDER

Needs a display: the files' image map and animation build their pages on the
GL context. PICTURE_FOLDER holds frames10.png."""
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
""" + recordRuns.canvas_script("Particle files") + r"""DATABLOCKS

function roundTrip(%name, %out) {
  %scene = new c2dSceneGraph();
  %effect = new c2dParticleEffect();
  %scene.addToScene(%effect);
  %effect.effectFile = "in/" @ %name;
  echo("-- ", %name, " file ", %effect.effectFile, " mode ", %effect.effectMode, " time ", %effect.effectTime,
       " collisions ", %effect.useEffectCollisions);
  echo("-- ", %name, " saved ", %effect.saveCopy("out/" @ %out));
  %scene.delete();
}
ROUNDTRIPS

// From script text: the effect joins the default scene graph and loads its file.
%stage = new c2dSceneGraph();
c2dBeginScene(%stage);
%fx = new c2dParticleEffect() { effectFile = "in/effect.eff"; };
c2dEndScene();
echo("-- script text ", %fx.getSceneGraph() == %stage, " ", %fx.effectMode, " ", %fx.Layer);
echo("-- script text saved ", %fx.saveCopy("out/script-text.eff"));
%stage.delete();

%scene = new c2dSceneGraph();
echo("-- scene load ", %scene.loadScene("in/effect.scene"), " count ", %scene.getSceneObjectCount());
echo("-- scene save ", %scene.saveScene("out/effect.scene"));
%scene.delete();

function damaged(%name) {
  %scene = new c2dSceneGraph();
  %effect = new c2dParticleEffect();
  %scene.addToScene(%effect);
  %effect.effectFile = "bad/" @ %name;
  echo("-- damaged ", %name, " file '", %effect.effectFile, "'");
  %scene.delete();
}
DAMAGED
quit();
"""

# input, expected output
ROUND_TRIPS = [("effect.eff", "effect.eff"), ("effect-v1.eff", "effect-v1.v2.eff"), ("plain.eff", "plain.eff"),
               ("effect-emitter-v1.eff", "effect-emitter-v1.v2.eff")]


def main():
    skidlark, fixtures, pictures = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    writer = recordRuns.load_writer(fixtures, "make-files.py", "makefiles")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        recordRuns.make_folders(work, ("in", "out", "bad", "home", "pics"))
        shutil.copy(os.path.join(pictures, "frames10.png"), os.path.join(work, "pics", "frames10.png"))
        # The committed files are the writer's.
        files = writer.files()
        for name, data in files.items():
            if open(os.path.join(fixtures, name), "rb").read() != data:
                failures.append("%s is not what make-files.py writes" % name)
            open(os.path.join(work, "in", name), "wb").write(data)
        bad = {name: data for name, (data, _) in writer.bad_files().items() if name.endswith(".eff")}
        for name, data in bad.items():
            if open(os.path.join(fixtures, "bad", name), "rb").read() != data:
                failures.append("bad/%s is not what make-files.py writes" % name)
            open(os.path.join(work, "bad", name), "wb").write(data)
        script = SCRIPT.replace("DATABLOCKS", writer.DATABLOCKS)
        script = script.replace("ROUNDTRIPS", "".join('roundTrip("%s", "%s");\n' % (i, i) for i, _ in ROUND_TRIPS))
        script = script.replace("DAMAGED", "".join('damaged("%s");\n' % n for n in sorted(bad)))
        open(os.path.join(work, "main.cs"), "w").write(script)
        log = recordRuns.run_skidlark(skidlark, work, "x11", failures, "PARTICLE_FILES_VERBOSE")
        outputs = [(i, e) for i, e in ROUND_TRIPS] + [("script-text.eff", "effect.eff"),
                                                       ("effect.scene", "effect.scene")]
        for out_name, expected_name in outputs:
            recordRuns.compare_saved(failures, out_name, os.path.join(work, "out", out_name), files[expected_name],
                                     expected_name)
        lines = [line.rstrip() for line in log.splitlines()]
        wanted = ["-- effect.eff file in/effect.eff mode STOP time 2.5 collisions 1",
                  "-- effect-v1.eff file in/effect-v1.eff mode STOP time 2.5 collisions 0",
                  "-- script text 1 STOP 5", "-- script text saved 1", "-- scene load 1 count 1",
                  "-- scene save 1"] + ["-- %s saved 1" % i for i, _ in ROUND_TRIPS]
        for want in wanted:
            if want not in lines:
                failures.append("missing from the log: %r" % want)
        # A damaged file fails the load: the field keeps no path.
        for name, (_, message) in sorted(writer.bad_files().items()):
            if name not in bad:
                continue
            if "-- damaged %s file ''" % name not in lines:
                failures.append("%s: the load did not fail" % name)
            if message and message not in log:
                failures.append("%s: missing from the log: %r" % (name, message))
        if log.count("c2dParticleEffect::loadEffect() - Error Loading Effect/Emitter(s)!") != len(bad):
            failures.append("not one load error per damaged file")
        recordRuns.expect_not_in_log(failures, log, ["Datablock is invalid", "Invalid Frame",
                                                     "Invalid c2dAnimationDatablock"])
    return recordRuns.finish(failures, log)


if __name__ == "__main__":
    sys.exit(main())
