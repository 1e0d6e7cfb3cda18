#!/usr/bin/env python3
"""The example game's console in the real program, on a copy of demo/ under
the X server of $DISPLAY, played with xdotool: ` opens the console over the
title screen (its panel colour read back from the screen); "echo(1+2);" and
Return print 3 in the log; Escape closes it and the title screen takes keys
again (O opens the options).

usage: console-demo.py SKIDLARK DEMO_FOLDER"""
import os
import re
import sys
import time

import siblings

HERE = os.path.dirname(os.path.abspath(__file__))
race_demo = siblings.load("race_demo", "race-demo.py")
Game, fail, passed = race_demo.Game, race_demo.fail, race_demo.passed

# The console panel's fill colour (demo/console.cs) and a part of the panel
# right of the log's text, above the command line.
PANEL_RGB = (24, 72, 64)
PANEL_AREA = (600, 150, 150, 80)


def panel_pixels():
    shot = race_demo.screen_shot()
    return race_demo.count(shot, PANEL_AREA, lambda r, g, b: (r, g, b) == PANEL_RGB)


def panel_until(done, seconds=60):
    """The panel's pixel count once done(count) holds, or the last one: the
    screen is drawn some frames after the log says so."""
    end = time.monotonic() + seconds
    n = panel_pixels()
    while not done(n) and time.monotonic() < end:
        time.sleep(0.2)
        n = panel_pixels()
    return n


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    skidlark, demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    game = Game(skidlark, demo, "", {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        if not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "cannot focus the game window")
        before = panel_pixels()
        game.xdo("key", "--window", game.window, "grave")
        if not game.wait_for(lambda t: "Console open." in t, 60):
            return fail(game, "` did not open the console")
        time.sleep(1.0)
        whole = PANEL_AREA[2] * PANEL_AREA[3]
        shown = panel_until(lambda n: n >= whole * 9 // 10)
        if shown < whole * 9 // 10 or before >= whole // 10:
            return fail(game, "the panel colour: %d of %d pixels before, %d open" % (before, whole, shown))

        game.xdo("type", "--window", game.window, "--delay", "60", "echo(1+2);")
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: re.search(r"^==>echo\(1\+2\);\s*\n3\s*$", t, re.M), 60):
            return fail(game, "Return did not run the typed line")

        game.xdo("key", "--window", game.window, "Escape")
        if not game.wait_for(lambda t: "Console closed." in t, 60):
            return fail(game, "Escape did not close the console")
        time.sleep(0.5)
        if game.proc.poll() is not None:
            return fail(game, "Escape in the console ended the game")
        if panel_until(lambda n: n < whole // 10) >= whole // 10:
            return fail(game, "the panel is still drawn")
        game.xdo("key", "--window", game.window, "o")
        if not game.wait_for(lambda t: "Options open." in t, 60):
            return fail(game, "the title screen took no keys after the console")
        game.xdo("key", "--window", game.window, "Escape")
        if not game.wait_for(lambda t: "Options closed" in t, 60):
            return fail(game, "Escape did not close the options")
        return passed(game, "console: opened over the title, ran a typed line, closed with Escape")
    finally:
        game.close()


if __name__ == "__main__":
    sys.exit(main())
