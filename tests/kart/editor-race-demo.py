#!/usr/bin/env python3
"""The GUI editor over the race screen in the real program, on a copy of
demo/ under the X server of $DISPLAY, played with xdotool: on the title
screen a click selects the road strip; in a race, F10 shows the race screen
as it looked (the sky's colour at the top, the ground's far edge at the same
height as in the race, read back from the screen); clicks select the HUD's
texts and the view, Shift-click adds a text, a rubber band from the margin
selects the texts it encloses; the selected text's knobs show over the
view; at the results, clicks select the results list and its hint, Shift
adds the hint to the list in another parent, and a band dragged past the
editing area's right edge scrolls it and takes the full-width message.

usage: editor-race-demo.py SKIDLARK DEMO_FOLDER"""
import sys
import time

import siblings

race_demo = siblings.load("race_demo", "race-demo.py")
editor_demo = siblings.load("editor_demo", "editor-demo.py")
editor_inspector = siblings.load("editor_inspector_demo", "editor-inspector-demo.py")
at_editor, Shot = editor_demo.at_editor, editor_inspector.Shot

SKY = (110, 160, 220)


def near(a, b, tolerance=40):
    return a is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def ground_top(shot, x, top, bottom):
    """The first row from the top at column x whose pixel is green (the
    ground's far edge); None without one."""
    for y in range(top, bottom):
        p = shot.at(x, y)
        if p and p[1] > p[0] + 30 and p[1] > p[2] + 30:
            return y
    return None


def mostly_sky(shot, y, x0, x1):
    return sum(near(shot.at(x, y), SKY) for x in range(x0, x1)) > (x1 - x0) // 2


def shot_until(window, check, seconds=60):
    """The first picture of the window for which check(shot) holds, or the
    last one taken: the screen is drawn some frames after the log says so."""
    end = time.monotonic() + seconds
    shot = Shot(window)
    while not check(shot) and time.monotonic() < end:
        time.sleep(0.2)
        shot = Shot(window)
    return shot


def play(game, p):
    # The title screen: the road strip.
    p.key("F10")
    p.expect(r"^Editor open on MainScreen", "F10 did not open the editor")
    p.click(*at_editor(100, 470))
    p.expect(r"^GuiEditor::onAddSelected MainScreenView", "a click on the road strip did not select it")
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor")

    # A race: the screen as it looks in the race.
    p.key("Return")
    p.expect(r"^Race built: ", "Enter did not start a race", 120)
    time.sleep(1.5)
    race = shot_until(game.window, lambda s: ground_top(s, 300, 0, 400) is not None and mostly_sky(s, 30, 100, 600))
    race_edge = ground_top(race, 300, 0, 400)
    if race_edge is None or not mostly_sky(race, 30, 100, 600):
        raise AssertionError("the race shows no sky over the ground")
    p.key("F10")
    p.expect(r"^Editor open on RaceScreen", "F10 did not open the editor over the race")
    time.sleep(1)
    top = at_editor(0, 0)[1]

    def drawn_as_in_race(shot):
        edge = ground_top(shot, at_editor(300, 0)[0], top, top + 400)
        return (mostly_sky(shot, top + 30, at_editor(100, 0)[0], at_editor(500, 0)[0]) and edge is not None
                and abs((edge - top) - race_edge) <= 4)

    edited = shot_until(game.window, drawn_as_in_race)
    if not mostly_sky(edited, top + 30, at_editor(100, 0)[0], at_editor(500, 0)[0]):
        raise AssertionError("the race screen in the editor has lost its sky: %r" % (edited.at(300, top + 30),))
    edge = ground_top(edited, at_editor(300, 0)[0], top, top + 400)
    if edge is None or abs((edge - top) - race_edge) > 4:
        raise AssertionError("the ground's far edge is %s pixels down in the editor, %d in the race"
                             % (None if edge is None else edge - top, race_edge))

    # Clicks, a Shift-click and a rubber band from the margin.
    p.click(*at_editor(60, 25))
    p.expect(r"^GuiEditor::onAddSelected RaceLapText", "a click did not select the lap text")
    # The lap text is 500 x 30 at (16, 10): its bottom-middle knob, centred
    # on (265, 43), lies over the view: black inside a white outline.
    time.sleep(0.5)
    knobs = shot_until(game.window, lambda s: near(s.at(*at_editor(265, 43)), (0, 0, 0), 20) and
                       near(s.at(*at_editor(261, 43)), (255, 255, 255), 20))
    fill, outline = knobs.at(*at_editor(265, 43)), knobs.at(*at_editor(261, 43))
    if not (near(fill, (0, 0, 0), 20) and near(outline, (255, 255, 255), 20)):
        raise AssertionError("the lap text's knob is hidden under the view: fill %r, outline %r" % (fill, outline))
    p.click(*at_editor(300, 400))
    p.expect(r"^GuiEditor::onAddSelected RaceView", "a click did not select the view")
    p.move(*at_editor(60, 55))
    game.xdo("keydown", "shift")
    p.click(*at_editor(60, 55))
    game.xdo("keyup", "shift")
    p.expect(r"^GuiEditor::onAddSelected RaceTimeText", "a Shift-click did not add the time text")
    p.drag(at_editor(-10, -10), at_editor(530, 75))
    p.expect(r"^GuiEditor::onAddSelected RaceLapText", "a rubber band did not select the lap text")
    p.expect(r"^GuiEditor::onAddSelected RaceTimeText", "a rubber band did not select the time text")
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor")

    # The results: the list and its hint.
    p.expect(r"^Race over: ", "the race did not end", 200)
    time.sleep(1)
    p.key("F10")
    p.expect(r"^Editor open on RaceScreen", "F10 did not open the editor over the results")
    p.click(*at_editor(300, 300))
    p.expect(r"^GuiEditor::onAddSelected RaceResultsList", "a click did not select the results list")
    p.click(*at_editor(300, 405))
    p.expect(r"^GuiEditor::onAddSelected RaceResultsHint", "a click did not select the results' hint")
    # The list lies in the results' scroll control, the hint on the screen.
    p.click(*at_editor(300, 300))
    p.expect(r"^GuiEditor::onAddSelected RaceResultsList", "a click did not select the results list again")
    p.move(*at_editor(300, 405))
    game.xdo("keydown", "shift")
    p.click(*at_editor(300, 405))
    game.xdo("keyup", "shift")
    p.expect(r"^GuiEditor::onAddSelected RaceResultsHint", "a Shift-click did not add the hint")
    p.menu("File", 0)
    p.expect(r"^Editor: saved 2 controls", "the list and the hint were not selected together")
    # A band from the left margin to past the editing area's right edge: the
    # area scrolls and the band reaches the message's right end at 800.
    p.click(*at_editor(300, 450))
    p.expect(r"^GuiEditor::onAddSelected Race(View|Backdrop)", "a click did not select the view")
    p.drag(at_editor(-10, 190), (760, at_editor(0, 270)[1]), steps=24)
    p.expect(r"^GuiEditor::onAddSelected RaceMessage", "a band across the whole width did not take the message")
    p.key("F10")
    p.expect(r"^Editor closed\.", "F10 did not close the editor")


def main():
    return editor_demo.run(play, "editor over the race: the road strip, the race as it looked, clicks, "
                                 "Shift-click, a rubber band and the results selected",
                          "$Race::kart0Computer = true;\n$Race::laps = 1;")


if __name__ == "__main__":
    sys.exit(main())
