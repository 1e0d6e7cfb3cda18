#!/usr/bin/env python3
"""The GUI editor's inspector in the real program, on a copy of demo/ under
the X server of $DISPLAY, played with xdotool: F10 opens the editor; a click
on the title selects it and the inspector beside the screen shows its
fields (read back from the screen); a new text typed into its "text" row
and Return changes the title (the editor's log line and the title's pixels);
a colour picker made with the class list and Add shows its colour rows, whose
"..." opens the colour dialog, and OK writes the colour picked in its blend
box (the log and the picker's pixels); a bitmap control's file name row
opens the file dialog, whose OK writes the file chosen; F10 closes the editor, which leaves
the inspector empty, and a race still starts.

usage: editor-inspector-demo.py SKIDLARK DEMO_FOLDER"""
import subprocess
import sys
import time

import siblings

race_demo = siblings.load("race_demo", "race-demo.py")
editor_demo = siblings.load("editor_demo", "editor-demo.py")
Player, at_editor = editor_demo.Player, editor_demo.at_editor

# Window coordinates from demo/editor.cs and demo/inspectorDialogs.cs: the
# class list, the inspector's scroll control (left of its bar), the colour
# dialog's panel (280 x 250, in the middle of the 800 x 600 window) with its
# blend box 10 pixels in and its OK button.
CLASS_LIST = (674, 37)
INSPECTOR = (605, 89, 174, 510)
COLOUR_PANEL = ((800 - 280) // 2, (600 - 250) // 2)
BLEND_TOP_RIGHT = (COLOUR_PANEL[0] + 10 + 175, COLOUR_PANEL[1] + 10 + 5)
COLOUR_OK = (COLOUR_PANEL[0] + 110 + 35, COLOUR_PANEL[1] + 210 + 14)
SWATCH = (COLOUR_PANEL[0] + 234 + 18, COLOUR_PANEL[1] + 10 + 18)
# The file dialog's panel (360 x 320, in the middle), its list's first row
# and its OK button.
FILE_PANEL = ((800 - 360) // 2, (600 - 320) // 2)
FIRST_FILE = (FILE_PANEL[0] + 60, FILE_PANEL[1] + 10 + 8)
FILE_OK = (FILE_PANEL[0] + 190 + 35, FILE_PANEL[1] + 280 + 14)
# Colours of demo/editor.cs: the inspector's ground, a row's text box and
# the "..." buttons.
INSPECTOR_GROUND = (228, 230, 236)
TEXT_BOX = (250, 250, 252)
BROWSE_BUTTON = (206, 208, 216)
# The title (800 x 56 at 0, 60 in the screen), as much as the editing area
# shows of it.
TITLE_AREA = at_editor(200, 60) + (360, 56)


class Shot:
    """The game window's pixels, read with ImageMagick's import."""

    def __init__(self, window):
        ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=60).stdout
        parts = ppm.split(maxsplit=4)
        self.width, self.data = (int(parts[1]), parts[4]) if len(parts) == 5 else (0, b"")

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3]) if i + 3 <= len(self.data) else None

    def find(self, area, colour, run):
        """The top-left point of the first run of `run` pixels of the colour
        along a row of the area, rows from the top; None without one."""
        x0, y0, w, h = area
        for y in range(y0, y0 + h):
            count = 0
            for x in range(x0, x0 + w):
                count = count + 1 if self.at(x, y) == colour else 0
                if count == run:
                    return x - run + 1, y
        return None

    def differ(self, other, area):
        x0, y0, w, h = area
        return sum(self.at(x, y) != other.at(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w))


def poll(what, check, seconds=60):
    """Polls check() until it gives something other than None or False."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError(what)


def reddish(px):
    return px is not None and px[0] > 200 and px[1] < 80 and px[2] < 80


def choose_class(p, name):
    """Chooses a class from the editor's class list by keys: the list is
    sorted ignoring case, and each choice is logged."""
    chosen, step = None, 4
    for _ in range(60):
        if chosen == name:
            return
        if chosen is None or chosen.lower() < name.lower():
            keys = ["Down"] * step
        else:
            step = 1
            keys = ["Up"]
        p.click(*CLASS_LIST)
        time.sleep(0.3)
        p.game.xdo("key", "--window", p.game.window, *keys)
        time.sleep(0.2)
        p.key("Return")
        chosen = p.expect(r"^Editor class chosen: (\S+)", "the class list chose nothing").group(1)
    raise AssertionError("the class list never reached " + name)


def play(game, p):
    w = game.window
    empty = Shot(w)
    if empty.find(INSPECTOR, TEXT_BOX, 20):
        raise AssertionError("a row box shows before the editor opens")
    p.key("F10")
    p.expect(r"^Editor open on MainScreen", "F10 did not open the editor")
    time.sleep(0.5)
    if Shot(w).find(INSPECTOR, TEXT_BOX, 20):
        raise AssertionError("the inspector shows rows with nothing selected")

    # A click on the title selects it; the inspector shows its fields, the
    # "text" row first.
    p.click(*at_editor(400, 88))
    p.expect(r"^GuiEditor::onAddSelected MainScreenTitle", "a click did not select the title")
    p.expect(r"^Editor inspects MainScreenTitle", "the inspector was not given the title")
    row = poll("the inspector shows no row of the title", lambda: Shot(w).find(INSPECTOR, TEXT_BOX, 60))

    # A new text typed into it, Return: the title changes on screen.
    before = Shot(w)
    p.click(row[0] + 20, row[1] + 6)
    game.xdo("key", "--window", w, "End", *["BackSpace"] * 14)
    game.xdo("type", "--window", w, "--delay", "60", "Lark Rally")
    p.key("Return")
    p.expect(r"^GuiEditor::onControlInspectPostApply MainScreenTitle: Lark Rally\s*$",
             "Return in the text row did not write the title")
    def title_changed():
        n = Shot(w).differ(before, TITLE_AREA)
        return n if n > 200 else None

    changed = poll("the title's pixels did not change", title_changed)
    print("title area: %d pixels changed" % changed)

    # A colour picker from the class list and Add: its colour rows have "...".
    choose_class(p, "GuiColorPickerCtrl")
    p.click(*editor_demo.ADD)
    m = p.expect(r"^Editor inspects GuiColorPickerCtrl (\d+)", "Add made no inspected colour picker")
    picker = m.group(1)
    browse = poll("the colour picker's rows show no \"...\" button",
                  lambda: Shot(w).find(INSPECTOR, BROWSE_BUTTON, 12))
    p.click(browse[0] + 6, browse[1] + 6)
    p.expect(r"^Colour dialog open on ", "\"...\" did not open the colour dialog")
    time.sleep(0.5)
    # High in the blend box's right edge: a red, shown in the swatch once
    # the box has drawn it. OK writes it.
    p.click(*BLEND_TOP_RIGHT)
    poll("the blend box's red did not reach the swatch", lambda: reddish(Shot(w).at(*SWATCH)))
    p.click(*COLOUR_OK)
    m = p.expect(r"^Colour dialog chose (\S+) (\S+) (\S+) (\S+)", "OK chose no colour")
    red, green, blue = (float(v) for v in m.groups()[:3])
    if red < 0.8 or green > 0.3 or blue > 0.3:
        raise AssertionError("the dialog chose %s, not a red" % " ".join(m.groups()))
    p.expect(r"^GuiEditor::onControlInspectPostApply GuiColorPickerCtrl %s" % picker,
             "OK did not write the colour through the inspector")
    # The picker (120 x 40 at 16, 16) fills itself with its colour.
    middle = at_editor(16 + 60, 16 + 20)

    poll("the picker does not show the red", lambda: reddish(Shot(w).at(*middle)))

    # A bitmap control's file name row: "..." lists the game's files, and
    # OK writes the one chosen.
    choose_class(p, "GuiBitmapCtrl")
    p.click(*editor_demo.ADD)
    m = p.expect(r"^Editor inspects GuiBitmapCtrl (\d+)", "Add made no inspected bitmap control")
    bitmap = m.group(1)
    browse = poll("the bitmap control's rows show no \"...\" button",
                  lambda: Shot(w).find(INSPECTOR, BROWSE_BUTTON, 12))
    p.click(browse[0] + 6, browse[1] + 6)
    p.expect(r"^File dialog open on \*\.\*", "\"...\" did not open the file dialog")
    time.sleep(0.5)
    p.click(*FIRST_FILE)
    time.sleep(0.3)
    p.click(*FILE_OK)
    p.expect(r"^File dialog chose \S+", "OK chose no file")
    p.expect(r"^GuiEditor::onControlInspectPostApply GuiBitmapCtrl %s" % bitmap,
             "OK did not write the file name through the inspector")

    # F10 closes; the inspector is left empty, and a race starts.
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor")
    p.key("F10")
    p.expect(r"^Editor open on MainScreen", "F10 did not open the editor again")
    time.sleep(0.5)
    if Shot(w).find(INSPECTOR, TEXT_BOX, 20):
        raise AssertionError("the inspector still shows rows after the editor closed")
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor again")
    p.key("Return")
    p.expect(r"^Race built: \d+ karts", "Enter did not start a race after the editor", 120)


def main():
    return editor_demo.run(play, "inspector: title selected and inspected, its text typed, a colour picked "
                                 "and a file through \"...\", closed, raced")


if __name__ == "__main__":
    sys.exit(main())
