#!/usr/bin/env python3
"""Shape vectors in scene files, against bytes from the scene tests' own
writer (tests/fixtures/scene/make-scenes.py): a shape set up by script and
saved ends in the writer's "2DSV" record (0.3 red written as 77); the
writer's file loads and saves back byte for byte; records cut short, with a
vertex count beyond the file, or with a non-finite coordinate or scale fail
the load and leave the scene empty.

usage: shapeVectorFiles.py SKIDLARK FIXTURE_FOLDER [CORPUS_FOLDER]

With CORPUS_FOLDER, the files are also written there as fuzzing seeds."""
import os
import sys
import tempfile

# The record-run helpers are shared by the rooms of tests/C2D.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import recordRuns  # noqa: E402

SCRIPT = r"""
function onExit() {}
function show(%s) {
  echo("  poly [", %s.getPoly(), "] line ", %s.getLineColor(), " fill ", %s.getFillColor(), " mode ",
       %s.getFillMode());
}
%scene = new c2dSceneGraph();
if (%scene.getGlobalTileMap()) %scene.getGlobalTileMap().delete();
%s = new c2dShapeVector() { scenegraph = %scene; };
%s.setPolyCustom(3, "-1 0 0.5 -0.25 0.75 1");
%s.setPolyScale("0.5 0.25");
%s.setFillMode(true);
%s.setFillColour("0.3 0 1 0.5");
%s.setLineColour("0 1 0");
echo("-- made save ", %scene.saveScene("out/made.scene"));
%scene.delete();

%scene = new c2dSceneGraph();
if (%scene.getGlobalTileMap()) %scene.getGlobalTileMap().delete();
echo("-- written load ", %scene.loadScene("in/written.scene"), " count ", %scene.getSceneObjectCount());
show(%scene.getSceneObject(0));
echo("   save ", %scene.saveScene("out/written.scene"));
%scene.delete();

function damaged(%name) {
  %scene = new c2dSceneGraph();
  if (%scene.getGlobalTileMap()) %scene.getGlobalTileMap().delete();
  echo("-- damaged ", %name, " load ", %scene.loadScene("bad/" @ %name), " count ", %scene.getSceneObjectCount());
  %scene.delete();
}
"""


def main():
    skidlark, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2]
    corpus = sys.argv[3] if len(sys.argv) > 3 else None
    w = recordRuns.load_writer(fixtures, "make-scenes.py", "makescenes")
    nan, inf = float("nan"), float("inf")
    triangle = [(-1.0, 0.0), (0.5, -0.25), (0.75, 1.0)]
    made = w.shape_vector(triangle, (0.5, 0.25), 1, (0.3, 0.0, 1.0, 0.5), (0.0, 1.0, 0.0, 1.0))
    assert made[21:25] == bytes([77, 0, 255, 128]), "0.3 red is written as 77"

    def one(record):
        return w.scene(3, [("c2dShapeVector", w.scene_object(1, 12, w.body()) + record)])

    written = one(w.shape_vector([(-1.0, -1.0), (1.0, -1.0), (0.0, 1.0)], (1.0, 0.5), 0, (0.2, 0.4, 0.6, 0.8),
                                 (1.0, 0.0, 0.0, 1.0)))
    bad = {
        "shape-cut-header.scene": one(made[:6]),
        "shape-cut-colour.scene": one(made[:23]),
        "shape-cut-vertex.scene": one(made[:-3]),
        "shape-count-beyond.scene": one(w.shape_vector(triangle, count=0x7FFFFFFF)),
        "shape-count-one-more.scene": one(w.shape_vector(triangle, count=4)),
        "shape-nan-x.scene": one(w.shape_vector([(nan, 0.0)] + triangle)),
        "shape-inf-y.scene": one(w.shape_vector(triangle + [(0.0, -inf)])),
        "shape-nan-scale.scene": one(w.shape_vector(triangle, (nan, 1.0))),
        "shape-inf-scale.scene": one(w.shape_vector(triangle, (1.0, inf))),
    }
    if corpus:
        for name, data in [("shape-written.scene", written)] + sorted(bad.items()):
            open(os.path.join(corpus, name), "wb").write(data)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        recordRuns.make_folders(work, ("in", "out", "bad", "home"))
        open(os.path.join(work, "in", "written.scene"), "wb").write(written)
        recordRuns.write_files(os.path.join(work, "bad"), bad)
        script = SCRIPT + "".join('damaged("%s");\n' % n for n in sorted(bad)) + "quit();\n"
        open(os.path.join(work, "main.cs"), "w").write(script)
        log = recordRuns.run_skidlark(skidlark, work, "dummy", failures)
        saved_made = open(os.path.join(work, "out", "made.scene"), "rb").read()
        if not saved_made.endswith(made):
            failures.append("the made shape's record differs from the writer's:\n  %s\n  %s" %
                            (saved_made[-len(made):].hex(), made.hex()))
        try:
            w.check(os.path.join(work, "out", "written.scene"))
        except (AssertionError, ValueError) as error:
            # The writer's reader knows only sprite kinds: the shape's own
            # record is left after the last object it can read.
            if "bytes after the last object" not in str(error):
                failures.append("the writer's reader refuses the saved file: %s" % error)
        saved = open(os.path.join(work, "out", "written.scene"), "rb").read()
        if saved != written:
            failures.append("written.scene saved back differs (%d vs %d bytes)" % (len(saved), len(written)))
        expected = ["-- made save 1", "-- written load 1 count 1",
                    "  poly [-1.00000 -1.00000 1.00000 -1.00000 0.00000 1.00000 ] line 1.00000 0.00000 0.00000 "
                    "1.00000 fill 0.20000 0.40000 0.60000 0.80000 mode 0",
                    "c2dShapeVector::loadStream() - Damaged record: polygon values must be finite!"]
        expected += ["-- damaged %s load 0 count 0" % n for n in sorted(bad)]
        recordRuns.expect_in_log(failures, log, expected)
    return recordRuns.finish(failures, log)


if __name__ == "__main__":
    sys.exit(main())
