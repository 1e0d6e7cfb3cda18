#!/usr/bin/env python3
"""The example game's GUI editor in the real program, on a copy of demo/
under the X server of $DISPLAY, played with xdotool as a user would: F10
opens it over the title screen; Add makes a button from the class list; a
drag on its bottom-right knob sizes it and a drag inside moves it ("onPostEdit"
with the new extent and position); the Grid menu chosen by clicks sets a grid
of 8, and the arrow keys nudge by it (Shift+Right by one pixel); Ctrl+S
saves the selection file in the per-user data folder; Delete trashes the
button and Ctrl+O brings it back; a click selects the title screen's panel;
Edit, Select all (by clicks) selects every control of the screen; F10 closes
the editor and the title screen works again (O opens the options); the editor
opens again with the loaded button still there and Escape closes it; and a
race still starts.

usage: editor-demo.py SKIDLARK DEMO_FOLDER"""
import os
import re
import sys
import time

import siblings

HERE = os.path.dirname(os.path.abspath(__file__))
race_demo = siblings.load("race_demo", "race-demo.py")
Game, fail, passed = race_demo.Game, race_demo.fail, race_demo.passed

# Window coordinates from demo/editor.cs: the edited screen's origin inside
# the scroll control, the Add button, the menus on the bar and the
# rows of an open drop-down (16 pixels each, the first centred 35 down).
EDITOR = (20 + 16, 96 + 16)
ADD = (772, 37)
MENU_X = {"File": 16, "Edit": 50, "Align": 88, "Grid": 128}
MENU_Y = 10


def row_y(row):
    return 35 + 16 * row


def at_editor(x, y):
    return EDITOR[0] + x, EDITOR[1] + y


class Player:
    def __init__(self, game):
        self.game = game
        self.seen = 0

    def new_text(self):
        return self.game.output()[self.seen:]

    def expect(self, pattern, what, seconds=60):
        """Waits for a line matching pattern after what was read so far; the match or None."""
        rx = re.compile(pattern, re.M)
        found = []

        def check(text):
            m = rx.search(text, self.seen)
            if m:
                found.append(m)
            return bool(m)

        if not self.game.wait_for(check, seconds):
            raise AssertionError(what)
        self.seen = found[0].end()
        return found[0]

    def move(self, x, y):
        self.game.xdo("mousemove", "--window", self.game.window, str(x), str(y))
        time.sleep(0.15)

    def click(self, x, y):
        self.move(x, y)
        self.game.xdo("click", "1")
        time.sleep(0.2)

    def drag(self, start, end, steps=4):
        self.move(*start)
        self.game.xdo("mousedown", "1")
        time.sleep(0.15)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        self.game.xdo("mouseup", "1")
        time.sleep(0.2)

    def key(self, name):
        self.game.xdo("key", "--window", self.game.window, name)
        time.sleep(0.2)

    def menu(self, title, row):
        self.click(MENU_X[title], MENU_Y)
        time.sleep(0.3)
        self.click(MENU_X[title] + 30, row_y(row))


def find_file(top, name):
    for folder, _, files in os.walk(top):
        if name in files:
            return os.path.join(folder, name)
    return None


def play(game, p):
    p.key("F10")
    p.expect(r"^Editor open on MainScreen; Add makes a GuiButtonCtrl\.", "F10 did not open the editor")
    time.sleep(0.5)

    # Add from the class list: a button, alone selected, in the screen.
    p.click(*ADD)
    m = p.expect(r"^GuiEditor::onAddSelected GuiButtonCtrl (\d+)", "Add selected no new button")
    button = m.group(1)
    p.expect(r"^GuiEditor::onAddNewCtrl GuiButtonCtrl %s in MainScreen" % button, "Add made no button")

    # Its bottom-right knob sits 4 pixels out from its corner (16 + 119, 16 + 39).
    p.drag(at_editor(139, 59), at_editor(179, 83))
    p.expect(r"^GuiEditor::onPostEdit GuiButtonCtrl %s at 16 16 extent 163 67" % button,
             "the knob drag did not size the button to the pointer")
    # A drag inside moves it by the pointer's way.
    p.drag(at_editor(60, 40), at_editor(100, 64))
    p.expect(r"^GuiEditor::onPostEdit GuiButtonCtrl %s at 56 40 extent 163 67" % button,
             "the drag did not move the button")

    # A grid of 8 from the Grid menu, by clicks; then nudges.
    p.menu("Grid", 2)
    p.expect(r"^EditorMenuBar::onMenuItemSelect Grid: Grid of 8", "the Grid menu's row was not chosen")
    p.expect(r"^Editor grid: 8", "the grid did not change")
    for key, x in (("Right", 64), ("shift+Right", 65), ("Right", 80), ("Left", 72)):
        p.key(key)
        p.expect(r"^GuiEditor::onPostSelectionNudged GuiButtonCtrl %s at %d 40" % (button, x),
                 "%s did not nudge the button to x %d" % (key, x))

    # Ctrl+S writes the selection file where the player's data goes.
    p.key("ctrl+s")
    p.expect(r"^EditorMenuBar::onMenuItemSelect File: Save selection", "Ctrl+S chose no menu item")
    p.expect(r"^Editor: saved 1 controls to selection\.gui", "Ctrl+S saved nothing")
    saved = find_file(game.home, "selection.gui")
    if not saved:
        raise AssertionError("no selection.gui in the per-user data folder")
    with open(saved, encoding="utf-8") as f:
        text = f.read()
    if "guiClipboard" not in text or "GuiButtonCtrl" not in text or '"72 40"' not in text:
        raise AssertionError("the selection file does not hold the button:\n" + text)

    # Delete trashes it; Ctrl+O loads the saved one back, selected.
    p.click(*at_editor(100, 50))
    p.key("Delete")
    p.expect(r"^GuiEditor::onTrashSelection GuiButtonCtrl %s" % button, "Delete trashed nothing")
    p.expect(r"^GuiEditor::onDelete", "Delete did not reach the editor")
    p.key("ctrl+o")
    p.expect(r"^EditorMenuBar::onMenuItemSelect File: Load selection", "Ctrl+O chose no menu item")
    m = p.expect(r"^GuiEditor::onAddSelected GuiButtonCtrl (\d+)", "Ctrl+O loaded no button")
    loaded = m.group(1)
    p.expect(r"^GuiEditor::onAddNewCtrlSet 1", "the load did not end with its set")

    # A click on the panel selects it.
    p.click(*at_editor(240, 215))
    p.expect(r"^GuiEditor::onAddSelected MainScreenPanel", "a click did not select the panel")

    # Edit, Select all, by clicks: every control of the screen.
    p.menu("Edit", 1)
    p.expect(r"^EditorMenuBar::onMenuItemSelect Edit: Select all", "Select all was not chosen")
    time.sleep(0.5)
    rest = p.new_text()
    for name in ("MainScreenTitle", "MainScreenPanel", "MainScreenFooter", "GuiButtonCtrl " + loaded):
        if "GuiEditor::onAddSelected " + name not in rest:
            raise AssertionError("Select all did not select " + name)

    # F10 closes; the title screen takes keys again.
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor")
    p.key("o")
    p.expect(r"^Options open\.", "the title screen took no keys after the editor")
    p.key("Escape")
    p.expect(r"^Options closed", "Escape did not close the options")

    # Open again: the loaded button is still on the screen.
    p.key("F10")
    p.expect(r"^Editor open on MainScreen", "F10 did not open the editor again")
    p.menu("Edit", 1)
    p.expect(r"^GuiEditor::onAddSelected GuiButtonCtrl %s" % loaded, "the edit was not kept")
    p.key("Escape")
    p.expect(r"^Editor closed\.", "Escape did not close the editor")
    time.sleep(0.5)
    if game.proc.poll() is not None:
        raise AssertionError("Escape in the editor ended the game")

    # And a race still starts.
    p.key("Return")
    p.expect(r"^Race built: \d+ karts", "Enter did not start a race after the editor", 120)


def run(play, summary, switches=""):
    """Plays `play(game, player)` on the title screen of the program and
    folder named on the command line, its root script setting the
    switches; the driver's main."""
    main_module = sys.modules["__main__"]
    if len(sys.argv) != 3:
        print(main_module.__doc__)
        return 2
    skidlark, demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    game = Game(skidlark, demo, switches, {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        if not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "cannot focus the game window")
        try:
            play(game, Player(game))
        except AssertionError as e:
            return fail(game, str(e))
        return passed(game, summary)
    finally:
        game.close()


def main():
    return run(play, "editor: opened, added, sized, moved, gridded, nudged, saved, trashed, loaded, "
                     "selected by click and menu, closed, reopened, raced")


if __name__ == "__main__":
    sys.exit(main())
