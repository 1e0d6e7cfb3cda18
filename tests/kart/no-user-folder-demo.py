#!/usr/bin/env python3
"""The example game with no usable user data folder, in the real program on
a copy of demo/ under the X server of $DISPLAY: fonts are then made in
memory, so the text shows all the same (read back from the window).

file: XDG_DATA_HOME names a regular file. The title and the menu panel's
      lines are drawn; O opens the options and a typed name reaches the name
      field; Escape closes them, the options cannot be saved, and the title
      screen says so.
home: neither HOME nor XDG_DATA_HOME is set: the title and the menu panel's
      lines are drawn.

usage: no-user-folder-demo.py MODE SKIDLARK DEMO_FOLDER"""
import os
import subprocess
import sys
import tempfile
import time

import siblings

race_demo = siblings.load("race_demo", "race-demo.py")
Game, fail, passed = race_demo.Game, race_demo.fail, race_demo.passed

# Areas of the 800 x 600 window (demo/main.cs): the title "Skidlark HD" in
# gold, the menu panel's three lines inside its border, and the line under
# the title that says the options were not saved.
TITLE = (0, 60, 800, 56)
PANEL_LINES = (230, 240, 340, 130)
SAVE_LINE = (0, 170, 800, 30)
# Clearly drawn glyph pixels, not their blended edges.
TEXT_PIXELS = 100


def gold(r, g, b):
    return r >= 200 and 150 <= g <= 220 and b <= 110


def light(r, g, b):
    return r >= 190 and g >= 190 and b >= 190


def window_shot(window):
    """The window as (width, raw RGB bytes), read with ImageMagick's import."""
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=60).stdout
    parts = ppm.split(maxsplit=4)
    return int(parts[1]), parts[4]


def text_drawn(game, checks, seconds=60):
    """Waits until every (area, colour test) of checks counts TEXT_PIXELS
    pixels; the counts of the last picture."""
    end = time.monotonic() + seconds
    while True:
        shot = window_shot(game.window)
        counts = [race_demo.count(shot, area, test) for area, test in checks]
        if all(n >= TEXT_PIXELS for n in counts) or time.monotonic() > end or game.proc.poll() is not None:
            return counts
        time.sleep(0.2)


def title_screen(game, told):
    """An error text, or None once the title screen shows its text."""
    if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
        return "no title screen"
    if told not in game.output():
        return "the console does not say: %s" % told
    if not game.xdo("windowfocus", "--sync", game.window):
        return "cannot focus the game window"
    # The arrow is drawn at the pointer: out of the areas read.
    game.xdo("mousemove", "--window", game.window, "790", "590")
    counts = text_drawn(game, [(TITLE, gold), (PANEL_LINES, light)])
    if min(counts) < TEXT_PIXELS:
        return "no text on the title screen: %d title and %d panel pixels" % tuple(counts)
    return None


def no_broken_fonts(game):
    broken = [l for l in game.output().splitlines()
              if "profile font" in l or "failed onWake" in l or "Unable to find object" in l]
    return "font errors: %s" % broken if broken else None


def xdg_is_a_file(skidlark, demo):
    handle, xdg = tempfile.mkstemp(prefix="xdg-data-home-")
    os.close(handle)
    game = Game(skidlark, demo, "", {"CORVEX_STEP_CLOCK": "1", "XDG_DATA_HOME": xdg})
    try:
        error = title_screen(game, 'no user data folder: XDG_DATA_HOME "%s" is not a folder.' % xdg)
        if error:
            return fail(game, error)
        if race_demo.count(window_shot(game.window), SAVE_LINE, light):
            return fail(game, "text under the title before the options were closed")

        game.xdo("key", "--window", game.window, "o")
        if not game.wait_for(lambda t: "Options open." in t, 60):
            return fail(game, "O did not open the options")
        game.xdo("key", "--window", game.window, "ctrl+u")
        game.xdo("type", "--window", game.window, "--delay", "60", "Nobody")
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: "Player name: Nobody" in t, 60):
            return fail(game, "the name field took no keys")

        game.xdo("key", "--window", game.window, "Escape")
        if not game.wait_for(lambda t: "Options closed: name Nobody," in t, 60):
            return fail(game, "Escape did not close the options")
        if "The options could not be saved." not in game.output():
            return fail(game, "no line saying the options were not saved")
        counts = text_drawn(game, [(SAVE_LINE, light)])
        if counts[0] < TEXT_PIXELS:
            return fail(game, "the title screen does not show that the options were not saved")
        error = no_broken_fonts(game)
        if error:
            return fail(game, error)
        with open(xdg, "rb") as f:
            if f.read():
                return fail(game, "something was written into the XDG_DATA_HOME file")
        return passed(game, "file: text drawn, the name typed, the options not saved and the screen says so")
    finally:
        game.close()
        os.unlink(xdg)


def no_home(skidlark, demo):
    game = Game(skidlark, demo, "", {"CORVEX_STEP_CLOCK": "1", "HOME": None, "XDG_DATA_HOME": None})
    try:
        error = title_screen(game, "no user data folder: HOME is not set.") or no_broken_fonts(game)
        if error:
            return fail(game, error)
        return passed(game, "home: text drawn without HOME")
    finally:
        game.close()


def main():
    modes = {"file": xdg_is_a_file, "home": no_home}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        print(__doc__)
        return 2
    return modes[sys.argv[1]](os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())
