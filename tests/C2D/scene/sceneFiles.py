#!/usr/bin/env python3
"""Scene files written independently by tests/fixtures/scene/make-scenes.py,
loaded by the real program, printed and saved again: each save must equal the
writer's version-3 file byte for byte, and the writer's reader must accept
it. Damaged copies of the same files must give an empty scene and a false
result.

usage: sceneFiles.py SKIDLARK FIXTURE_FOLDER
       sceneFiles.py SKIDLARK FIXTURE_FOLDER --sprites PICTURE_FOLDER

The second form, which needs a display (image maps build their pages on the
GL context), does the same for sprites.scene and damaged sprite-kind
records; PICTURE_FOLDER holds the pictures of the data blocks it names."""
import os
import shutil
import sys
import tempfile

# The record-run helpers are shared by the rooms of tests/C2D.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import recordRuns  # noqa: E402

# The image maps of sprites.scene need a canvas.
CANVAS = "\n" + recordRuns.canvas_script("Scene files")

INPUTS = ["empty", "mounted", "version2", "body8", "body9", "body10", "body11"]

SCRIPT = r"""
function onExit() {}
$pref::C2D::warnFileDeprecated = true;
function dumpScene(%scene) {
  %list = %scene.getSceneObjectList();
  for (%i = 0; %i < getWordCount(%list); %i++) {
    %o = getWord(%list, %i);
    echo("  ", %o.getClassName(), " pos ", %o.Position, " size ", %o.Size, " rot ", %o.Rotation, " layer ",
         %o.Layer, " group ", %o.GraphGroup, " flipX ", %o.FlipX, " life ", %o.Lifetime);
    echo("    blend ", %o.SrcBlendFactor, " ", %o.DstBlendFactor, " colour ", %o.BlendColor, " mountOffset ",
         %o.MountOffset, " mountForce ", %o.MountForce);
  }
}
function roundTrip(%name) {
  %scene = new c2dSceneGraph();
  // A tile map made by the scene itself is not part of the file.
  if (%scene.getGlobalTileMap()) %scene.getGlobalTileMap().delete();
  echo("-- ", %name, " load ", %scene.loadScene("in/" @ %name @ ".scene"), " count ",
       %scene.getSceneObjectCount(), " time ", %scene.getSceneTime(), " pause ", %scene.getScenePause(),
       " force ", %scene.getConstantForce());
  dumpScene(%scene);
  echo("   save ", %scene.saveScene("out/" @ %name @ ".scene"));
  %scene.delete();
}
function damaged(%name) {
  %scene = new c2dSceneGraph();
  new c2dSceneObject() { scenegraph = %scene; };
  echo("-- damaged ", %name, " load ", %scene.loadScene("bad/" @ %name), " count ", %scene.getSceneObjectCount());
  %scene.delete();
}
"""


def sprite_damage(writer):
    """One-object scenes whose sprite-kind record is cut short or holds
    values no save writes: each must fail the whole load."""
    def one(class_name, record):
        base = writer.scene_object(1, 12, writer.body())
        return writer.scene(3, [(class_name, base + record)])

    nan, inf = float("nan"), float("inf")
    sprite = writer.static_sprite("RecordCells", 2)
    roller = writer.scroller((2.0, 0.5), (10.0, -5.0), "RecordHalves")
    chunked = writer.chunked_sprite("RecordBig", (4, 3))
    return {
        # Cut in the header, in the image name and before the last field.
        "sprite-cut-header.scene": one("c2dStaticSprite", sprite[:6]),
        "sprite-cut-name.scene": one("c2dStaticSprite", sprite[:12]),
        "sprite-cut-frame.scene": one("c2dStaticSprite", sprite[:-1]),
        "sprite-identifier.scene": one("c2dStaticSprite", b"2DSX" + sprite[4:]),
        "sprite-version.scene": one("c2dStaticSprite", sprite[:4] + writer.u32(2) + sprite[8:]),
        "scroller-cut-speed.scene": one("c2dScroller", roller[:20]),
        "scroller-cut-name.scene": one("c2dScroller", roller[:-1]),
        "scroller-nan-repeat.scene": one("c2dScroller", writer.scroller((nan, 1.0), (0.0, 0.0), "RecordHalves")),
        "scroller-inf-repeat.scene": one("c2dScroller", writer.scroller((1.0, inf), (0.0, 0.0))),
        "scroller-inf-speed.scene": one("c2dScroller", writer.scroller((1.0, 1.0), (-inf, 0.0))),
        "scroller-nan-speed.scene": one("c2dScroller", writer.scroller((1.0, 1.0), (0.0, nan))),
        "chunked-cut-name.scene": one("c2dChunkedSprite", chunked[:12]),
        "chunked-cut-repeat.scene": one("c2dChunkedSprite", chunked[:-2]),
        "chunked-repeat-x.scene": one("c2dChunkedSprite", writer.chunked_sprite("RecordBig", (257, 1))),
        "chunked-repeat-y.scene": one("c2dChunkedSprite", writer.chunked_sprite(None, (1, 0xFFFFFFFF))),
    }


def main():
    skidlark, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2]
    sprites = len(sys.argv) == 5 and sys.argv[3] == "--sprites"
    inputs = ["sprites"] if sprites else INPUTS
    writer = recordRuns.load_writer(fixtures, "make-scenes.py", "makescenes")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        recordRuns.make_folders(work, ("in", "out", "bad", "home", "pics"))
        if sprites:
            for name in ("cells.png", "halves32.png", "big600x300.png"):
                shutil.copy(os.path.join(sys.argv[4], name), os.path.join(work, "pics", name))
        for name in os.listdir(fixtures):
            if name.endswith(".scene"):
                shutil.copy(os.path.join(fixtures, name), os.path.join(work, "in", name))
        # Damaged copies: cut short, a wrong identifier, an unknown version, a
        # class that is no scene object.
        whole = open(os.path.join(fixtures, "mounted.scene"), "rb").read()
        bad = {
            "cut.scene": whole[:len(whole) - 7],
            "header.scene": b"2DSX" + whole[4:],
            "version4.scene": whole[:4] + writer.u32(4) + whole[8:],
            "guicontrol.scene": writer.scene(3, [("GuiControl", whole[41 + len("c2dSceneObject"):])]),
        }
        if sprites:
            bad = sprite_damage(writer)
        recordRuns.write_files(os.path.join(work, "bad"), bad)
        script = SCRIPT + (CANVAS + writer.SPRITE_DATABLOCKS if sprites else "")
        script += "".join('roundTrip("%s");\n' % n for n in inputs)
        script += "".join('damaged("%s");\n' % n for n in sorted(bad))
        script += "quit();\n"
        open(os.path.join(work, "main.cs"), "w").write(script)
        log = recordRuns.run_skidlark(skidlark, work, "x11" if sprites else "dummy", failures, "SCENE_FILES_VERBOSE")
        for name in inputs:
            expected_name = name + ".v3.scene"
            if not os.path.exists(os.path.join(fixtures, expected_name)):
                expected_name = name + ".scene"
            expected = open(os.path.join(fixtures, expected_name), "rb").read()
            out_path = os.path.join(work, "out", name + ".scene")
            if recordRuns.compare_saved(failures, name, out_path, expected, expected_name):
                recordRuns.check_with_reader(failures, writer, name, out_path)
        if sprites:
            lines = ["-- sprites load 1 count 6"]
            messages = ["c2dStaticSprite::loadStream() - Invalid Stream Header ID!",
                        "c2dStaticSprite::loadStream() - Could not find handler for Version 2!",
                        "c2dScroller::loadStream() - Repeats and scroll speeds must be finite!",
                        "c2dChunkedSprite::loadStream() - Repeats cannot be more than 256!"]
            # Every name in the files must find its data block.
            for refusal in ["Datablock is invalid!", "Invalid c2dImageMapDatablock datablock", "Invalid Frame"]:
                if refusal in log:
                    failures.append("sprites.scene: a name found no data block (%r)" % refusal)
        else:
            lines = ["-- empty load 1 count 0", "-- mounted load 1 count 3 time 1.5 pause 0 force 0.000000 9.500000",
                     "  c2dSceneObject pos 14.000 22.000 size 1.000 1.000 rot 45 layer 2 group 0 flipX 0 life 0",
                     "    blend SRC_ALPHA ONE_MINUS_SRC_ALPHA colour 1 1 1 1 mountOffset 1.000 1.000 mountForce 0",
                     "    blend ONE ZERO colour 0.5 0.25 1 0.75 mountOffset 0.000 0.000 mountForce 0",
                     "Loading Deprecated Version 8! (Save as higher version!)"]
            messages = ["Invalid Stream Header ID!", "Could not find handler for Version 4!",
                        "Could not create Classname 'GuiControl' for Scene-Load."]
        recordRuns.expect_in_log(failures, log, lines)
        recordRuns.expect_refused_scenes(failures, log, bad)
        recordRuns.expect_in_log(failures, log, messages)
    return recordRuns.finish(failures, log)


if __name__ == "__main__":
    sys.exit(main())
