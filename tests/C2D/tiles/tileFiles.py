#!/usr/bin/env python3
"""Tile layer and tile map files written independently by
tests/fixtures/tiles/make-tiles.py, loaded by the real program, printed
through the tile getters and saved again: each save must equal the writer's
version-3 file byte for byte, and the writer's reader must accept it.

usage: tileFiles.py SKIDLARK FIXTURE_FOLDER PICTURE_FOLDER...

Needs a display: image maps build their pages on the GL context. The picture
folders hold cells.png and frames10.png."""
import os
import shutil
import sys
import tempfile

# The record-run helpers are shared by the rooms of tests/C2D.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import recordRuns  # noqa: E402

SCRIPT = r"""
function onExit() {}
$pref::C2D::warnFileDeprecated = true;
""" + recordRuns.canvas_script("Tile files") + r"""DATABLOCKS
function showLayer(%layer) {
  echo("  layer count ", %layer.getTileCount(), " size ", %layer.getTileSize(), " wrap ", %layer.getWrapX(), " ",
       %layer.getWrapY(), " pan ", %layer.getPanPositionX(), " ", %layer.getPanPositionY(), " auto ",
       %layer.getAutoPanX(), " ", %layer.getAutoPanY(), " render layer ", %layer.Layer);
  for (%x = 0; %x < %layer.getTileCountX(); %x++)
    for (%y = 0; %y < %layer.getTileCountY(); %y++)
      echo("  cell ", %x, " ", %y, " type '", %layer.getTileType(%x, %y), "' flip '", %layer.getTileFlip(%x, %y),
           "' script '", %layer.getTileScript(%x, %y), "' custom '", %layer.getTileCustomData(%x, %y),
           "' actioned ", %layer.getTileScriptActioned(%x, %y), " collision '",
           getWords(%layer.getTileCollision(%x, %y), 0, 0), "' points ",
           getWord(%layer.getTileCollision(%x, %y), 3));
}
function layerFile(%name) {
  %scene = new c2dSceneGraph();
  %layer = %scene.getGlobalTileMap().createTileLayer(1, 1, 1, 1);
  echo("-- ", %name, " load ", %layer.loadTileLayer("in/" @ %name @ ".lyr"));
  showLayer(%layer);
  echo("-- ", %name, " save ", %layer.saveTileLayer("out/" @ %name @ ".lyr"));
  %scene.delete();
}
function mapFile(%name) {
  %scene = new c2dSceneGraph();
  %map = %scene.getGlobalTileMap();
  echo("-- ", %name, " load ", %map.loadTileMap("in/" @ %name @ ".map"), " layers ", %map.getTileLayerCount());
  for (%i = 0; %i < %map.getTileLayerCount(); %i++)
    showLayer(%map.getTileLayer(%i));
  echo("-- ", %name, " save ", %map.saveTileMap("out/" @ %name @ ".map"));
  %scene.delete();
}
// Cells whose image map is gone are saved empty (with a warning), so the
// file still loads.
function deletedImageMap() {
  %scene = new c2dSceneGraph();
  %layer = %scene.getGlobalTileMap().createTileLayer(1, 1, 1, 1);
  %layer.loadTileLayer("in/order2x1.lyr");
  TileCells.delete();
  echo("-- deleted image map save ", %layer.saveTileLayer("out/deleted.lyr"), " load ",
       %layer.loadTileLayer("out/deleted.lyr"), " cells '", %layer.getTileType(0, 0), %layer.getTileType(1, 0), "'");
  %scene.delete();
}
"""

LAYERS = ["mixed", "order2x1", "order1x2", "order2x2", "version2"]
MAPS = ["twolayers"]


def expected_lines(writer, cells, count):
    lines = []
    for x in range(count[0]):
        for y in range(count[1]):
            cell = cells.get((x, y))
            if cell is None:
                lines.append("  cell %d %d type '' flip '' script '' custom '' actioned 0 collision '' points " %
                             (x, y))
                continue
            points = len(cell.points)
            lines.append("  cell %d %d type '%s' flip '%d %d' script '%s' custom '%s' actioned 0 collision '%d' "
                         "points %d" % (x, y, cell.type_text(), cell.flip[0], cell.flip[1], cell.script, cell.custom,
                                        cell.collision, points))
    return lines


def main():
    skidlark, fixtures, pictures = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    writer = recordRuns.load_writer(fixtures, "make-tiles.py", "maketiles")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        recordRuns.make_folders(work, ("in", "out", "home", "pics"))
        for folder in pictures:
            for name in ("cells.png", "frames10.png"):
                if os.path.exists(os.path.join(folder, name)):
                    shutil.copy(os.path.join(folder, name), os.path.join(work, "pics", name))
        for name in os.listdir(fixtures):
            if name.endswith(".lyr") or name.endswith(".map"):
                shutil.copy(os.path.join(fixtures, name), os.path.join(work, "in", name))
        script = SCRIPT.replace("DATABLOCKS", writer.TILE_DATABLOCKS)
        script += "".join('layerFile("%s");\n' % n for n in LAYERS)
        script += "".join('mapFile("%s");\n' % n for n in MAPS)
        script += "deletedImageMap();\nquit();\n"
        open(os.path.join(work, "main.cs"), "w").write(script)
        log = recordRuns.run_skidlark(skidlark, work, "x11", failures, "TILE_FILES_VERBOSE")
        outputs = [(n, ".lyr") for n in LAYERS] + [(n, ".map") for n in MAPS] + [("deleted", ".lyr")]
        layer_def = dict(writer.LAYERS["order2x1"], cells={})
        open(os.path.join(work, "deleted.lyr"), "wb").write(writer.layer(**layer_def))
        for name, extension in outputs:
            expected_name = name + ".v3" + extension
            if not os.path.exists(os.path.join(fixtures, expected_name)):
                expected_name = name + extension
            folder = work if name == "deleted" else fixtures
            expected = open(os.path.join(folder, expected_name), "rb").read()
            out_path = os.path.join(work, "out", name + extension)
            if recordRuns.compare_saved(failures, name, out_path, expected, expected_name):
                recordRuns.check_with_reader(failures, writer, name, out_path, quiet=True)
        # The cells as the getters give them.
        lines = ["-- %s load 1" % n for n in LAYERS] + ["-- %s save 1" % n for n in LAYERS + MAPS]
        lines.append("-- twolayers load 1 layers 2")
        lines.append("-- deleted image map save 1 load 1 cells ''")
        for x in (0, 1):
            lines.append("Tile (%d, 0) of layer '" % x)
        lines.append("Loading Deprecated Version 2! (Save as higher version!)")
        lines.append("  layer count 3 3 size 8.000000 8.000000 wrap 1 0 pan 2.5 -1 auto 0.5 0.25 render layer 5")
        for name, layer_def in writer.LAYERS.items():
            lines += expected_lines(writer, layer_def["cells"], layer_def["count"])
        lines += expected_lines(writer, writer.mixed_cells(2), (3, 3))
        recordRuns.expect_in_log(failures, log, lines)
        for refusal in ["Datablock is invalid!", "Invalid c2dAnimationDatablock", "Invalid Frame", "Couldn't create"]:
            if refusal in log:
                failures.append("a name found nothing (%r)" % refusal)
    return recordRuns.finish(failures, log)


if __name__ == "__main__":
    sys.exit(main())
