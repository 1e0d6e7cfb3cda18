#!/usr/bin/env python3
"""The example game's options screen in the real program, on a copy of demo/
under the X server of $DISPLAY, played with xdotool: O opens it from the
title screen; a name typed with "é" and Return sets $pref::Player::name; Tab
into the laps field, Up twice and Return give 5 laps, a typed 2 and Return
2 laps; two clicks on the laps field's down arrow leave one lap; a drag of the music
slider's thumb sets the music volume (the music channel follows) at every step and runs the
slider's Command once, on release; a click opens the karts selector and a
click on "3" sets $Race::kartCount; Escape returns to the title (not out of
the game); Enter races one lap with kart 0 on a computer driver and the
results name the player. The options are kept in the per-user data folder:
a second run with that folder shows them again.

file: a hand-made options file with a laps, karts and music value the game
refuses and a name with control bytes, longer than the name field: the
console names each refused value and what is used instead, the name comes
back cleaned, cut to 20 characters and trimmed, and no control byte reaches
the console or the file saved again. Down, Up and Down in the name field
leave the stored name as it is. With no sound device the music slider
prints its setting. The karts selector under the mouse and every row of its
open list (plain, under the mouse, chosen, chosen under the mouse) show
their text clearly apart from their fill, and the selector prints its
choice.

"é" is typed with a key mapped to it for the whole test, on the test's own
X server: xdotool's own mapping lasts only while it types, and a busy
machine may read the key after the map is put back.

usage: options-demo.py [file] SKIDLARK DEMO_FOLDER"""
import ctypes
import ctypes.util
import os
import re
import shutil
import sys
import tempfile
import time

import siblings

HERE = os.path.dirname(os.path.abspath(__file__))
race_demo = siblings.load("race_demo", "race-demo.py")
Game, fail, passed = race_demo.Game, race_demo.fail, race_demo.passed

NAME = "Ren\u00e9e"
# The options panel (460 x 340) is centred in the 800 x 600 window.
PANEL = (170, 140)
SLIDER = (PANEL[0] + 160, PANEL[1] + 134, 270, 40)
LAPS = (PANEL[0] + 160, PANEL[1] + 84, 80, 30)
KARTS = (PANEL[0] + 160, PANEL[1] + 192, 80, 30)
VOLUME = re.compile(r"^Music volume ([0-9.]+)\s*$", re.M)


# The music channel's volume, printed whenever it changes.
WATCH_CHANNEL = r'''
function watchMusicChannel(%last)
{
   %volume = alxGetChannelVolume($Audio::MusicChannel);
   if (%volume !$= %last)
      echo("Music channel " @ %volume);
   schedule(50, 0, watchMusicChannel, %volume);
}
watchMusicChannel("");
'''
CHANNEL = re.compile(r"^Music channel ([0-9.]+)\s*$", re.M)


def line(text, whole):
    """Whether the output holds the whole line (console lines may end in a blank)."""
    return re.search(r"^" + re.escape(whole) + r"\s*$", text, re.M) is not None


def click(game, x, y):
    return game.xdo("mousemove", "--window", game.window, str(x), str(y), "click", "1")


# The connection that keeps the key map: an X server that loses its last
# client resets, its key map with it.
KEY_MAP_HOLDER = []


def map_spare_key(name):
    """Gives the keysym a keycode that has none, on the display of $DISPLAY,
    before the program starts, and keeps a connection open to the end of the
    test; xdotool then types it with that key. Returns the keycode or None."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        return None
    KEY_MAP_HOLDER.append(display)
    low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    syms = x11.XGetKeyboardMapping(display, low.value, high.value - low.value + 1, ctypes.byref(per))
    spare = None
    for code in range(high.value, low.value - 1, -1):
        row = (code - low.value) * per.value
        if all(syms[row + i] == 0 for i in range(per.value)):
            spare = code
            break
    x11.XFree(syms)
    keysym = x11.XStringToKeysym(name.encode())
    if spare is None or not keysym:
        return None
    both = (ctypes.c_ulong * 2)(keysym, keysym)
    x11.XChangeKeyboardMapping(display, spare, 2, both, 1)
    x11.XSync(display, 0)
    syms = x11.XGetKeyboardMapping(display, spare, 1, ctypes.byref(per))
    mapped = syms[0] == keysym
    x11.XFree(syms)
    return spare if mapped else None


def drag_music(game, to):
    """Drags the music slider's thumb from the right end (volume 1) to the
    fraction `to` of its track, in five steps, and lets go."""
    x, y, w, h = SLIDER
    thumb_x = x + 5 + (w - 9) - 4 + 4
    track = w - 10
    game.xdo("mousemove", "--window", game.window, str(thumb_x), str(y + 10))
    game.xdo("mousedown", "1")
    for step in range(1, 6):
        at = thumb_x + (x + 5 + int(track * to) - thumb_x) * step // 5
        game.xdo("mousemove", "--window", game.window, str(at), str(y + 10))
        time.sleep(0.1)


def choose_karts(game, row):
    """Opens the karts selector and clicks its row (0 for "2")."""
    # The list opens below the selector (a one-pixel border); rows are the
    # font's height + 2 (DejaVu Sans 18: about 24), so the middle of a row
    # lies (row + 0.5) rows down for any height 21 to 27.
    x, y, w, h = KARTS
    click(game, x + w // 2, y + h // 2)
    time.sleep(0.5)
    click(game, x + w // 2, y + h + 1 + 12 + 24 * row)


def grab(game):
    """The game window as (width, raw RGB bytes)."""
    return race_demo.screen_shot(window=game.window)


def pixel(shot, x, y):
    width, data = shot
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours, 1 (alike) to 21 (black on white)."""
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# Text must stand out from its fill at least as much as large text or a
# control's edge must to be read; the unreadable rows were near 1.
READABLE = 3.0
BLACK, GREY = (0, 0, 0), (128, 128, 128)


def near(a, b):
    """Whether two drawn colours are the same colour (GL rounds each channel
    its own way)."""
    return all(abs(p - q) <= 3 for p, q in zip(a, b))


def text_contrast(shot, fill, x0, x1, y0, y1):
    """The contrast of the text drawn on `fill` in the box: its pixel that
    stands out most (the core of a glyph's stroke is the text's colour)."""
    return max(contrast(pixel(shot, x, y), fill) for y in range(y0, y1) for x in range(x0, x1))


def list_bands(shot):
    """The open karts list's rows as (fill, first y, last y) runs of one
    fill down a column right of the digits, between its two gold borders;
    None when the list is not open."""
    x, y, w, h = KARTS
    column = x + w // 2 + 8
    gold = [yy for yy in range(y + h - 2, y + h + 120) if near(pixel(shot, column, yy), (250, 200, 60))]
    if len(gold) < 2:
        return None
    top = gold[0] + 1
    bottom = next((g for g in gold if g > top + 4), None)
    if bottom is None:
        return None
    bands = []
    for yy in range(top, bottom):
        fill = pixel(shot, column, yy)
        if bands and near(bands[-1][0], fill):
            bands[-1][2] = yy
        else:
            bands.append([fill, yy, yy])
    return [tuple(b) for b in bands]


def wait_for_shot(game, test, seconds=60):
    """The first grab of the window for which test(shot) is true, or None
    (each grab takes ImageMagick a good part of a frame: no pause between)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        shot = grab(game)
        if test(shot):
            return shot
    return None


def karts_list_reads(game):
    """The karts selector under the mouse, then its open list with the
    chosen row (4 karts, the last), the row under the mouse, a plain row and
    the chosen row under the mouse: each text read against its fill. The
    mouse stands at a row's right end, clear of the digits. Then "3" is
    chosen. An error text or None."""
    x, y, w, h = KARTS
    right = x + w - 10
    fill_na = (34, 56, 120)
    game.xdo("mousemove", "--window", game.window, str(right), str(y + h // 2))
    shot = wait_for_shot(game, lambda s: not near(pixel(s, x + w // 2 + 8, y + h // 2), fill_na))
    if not shot:
        return "the karts selector did not change under the mouse"
    fill = pixel(shot, x + w // 2 + 8, y + h // 2)
    c = text_contrast(shot, fill, x + 2, x + w // 2, y + 3, y + h - 3)
    if c < READABLE:
        return "the selector under the mouse: text on %s at contrast %.2f" % (fill, c)
    game.xdo("click", "1")
    shot = wait_for_shot(game, lambda s: near((list_bands(s) or [((-9,) * 3,)])[-1][0], GREY))
    if not shot:
        return "the karts list did not open with its last row chosen: %s" % list_bands(grab(game))
    bands = list_bands(shot)
    row = bands[-1][2] - bands[-1][1] + 1
    first_middle, last_middle = bands[0][1] + row // 2, bands[-1][1] + row // 2
    seen = {}
    for at, want in ((first_middle, "under the mouse"), (last_middle, "chosen, under the mouse")):
        game.xdo("mousemove", "--window", game.window, str(right), str(at))
        shot = wait_for_shot(game, lambda s: any(near(b[0], BLACK) and b[1] <= at <= b[2]
                                                  for b in list_bands(s) or []))
        if not shot:
            return "no black row under the mouse at y %d: %s" % (at, list_bands(grab(game)))
        for fill, top, bottom in list_bands(shot):
            state = want if near(fill, BLACK) else "chosen" if near(fill, GREY) else "plain"
            seen[state] = text_contrast(shot, fill, x + 2, x + w // 2, top, bottom + 1)
    states = ("plain", "under the mouse", "chosen", "chosen, under the mouse")
    if set(seen) != set(states):
        return "the list showed the states %s, not %s" % (sorted(seen), states)
    low = ["%s %.2f" % (s, seen[s]) for s in states if seen[s] < READABLE]
    if low:
        return "rows too alike their fill (contrast): %s" % ", ".join(low)
    print("karts list contrast: " + ", ".join("%s %.1f" % (s, seen[s]) for s in states))
    # The second row, "3", chosen.
    game.xdo("mousemove", "--window", game.window, str(right), str(first_middle + row), "click", "1")
    return None


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "file":
        return hand_made_file(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    skidlark, demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if map_spare_key("eacute") is None:
        print("FAIL: no spare keycode for \"\u00e9\"")
        return 1
    game = Game(skidlark, demo, "$Race::kart0Computer = true;", {"CORVEX_STEP_CLOCK": "1"}, after=WATCH_CHANNEL)
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        if not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "cannot focus the game window")
        game.xdo("key", "--window", game.window, "o")
        if not game.wait_for(lambda t: "Options open." in t, 60):
            return fail(game, "O did not open the options")

        # The name field has the focus: clear it, type, Return ("é" on the
        # key mapped at the start).
        game.xdo("key", "--window", game.window, "ctrl+u")
        game.xdo("type", "--window", game.window, "--delay", "60", NAME)
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: line(t, "Player name: " + NAME), 60):
            return fail(game, "Return did not set the name")

        # Laps by keys: Tab from the name field, Up twice (3 to 5), Return;
        # a digit typed over the number, Return.
        game.xdo("key", "--window", game.window, "Tab")
        for k in ("Up", "Up", "Return"):
            game.xdo("key", "--window", game.window, k)
        if not game.wait_for(lambda t: line(t, "Laps: 5"), 60):
            return fail(game, "Tab, Up, Up and Return did not give 5 laps")
        game.xdo("key", "--window", game.window, "2")
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: line(t, "Laps: 2"), 60):
            return fail(game, "a typed 2 did not replace the number of laps")

        # Laps: 2, two clicks on the down arrow.
        for _ in range(2):
            click(game, LAPS[0] + LAPS[2] - 7, LAPS[1] + LAPS[3] * 3 // 4)
            time.sleep(0.3)

        # The music slider's thumb stands at the right end (volume 1) under
        # its centre line; drag it to 40 % of the track.
        before = len(VOLUME.findall(game.output()))
        drag_music(game, 0.4)
        if not game.wait_for(lambda t: line(t, "Music volume 0.4"), 60):
            return fail(game, "the drag did not reach 0.4")
        set_before = game.output().count("Music volume set to")
        if set_before:
            return fail(game, "Command ran before the release")
        game.xdo("mouseup", "1")
        if not game.wait_for(lambda t: line(t, "Music volume set to 0.4"), 60):
            return fail(game, "no Command on release")
        volumes = VOLUME.findall(game.output())[before:]
        if len(set(volumes)) < 2:
            return fail(game, "the music volume did not follow the drag: %s" % volumes)
        if not game.wait_for(lambda t: CHANNEL.findall(t)[-1:] == ["0.4"], 60):
            return fail(game, "the music channel's volume is %s, not 0.4" % CHANNEL.findall(game.output())[-1:])
        time.sleep(0.5)
        if game.output().count("Music volume set to") != 1:
            return fail(game, "Command ran more than once")

        # Karts: "3", the second row.
        choose_karts(game, 1)
        if not game.wait_for(lambda t: line(t, "Karts: 3"), 60):
            return fail(game, "the karts selector did not set 3")

        # Escape returns to the title; the game goes on.
        game.xdo("key", "--window", game.window, "Escape")
        if not game.wait_for(lambda t: "Options closed: name " + NAME + ", 1 laps, music 0.4, 3 karts." in t, 60):
            return fail(game, "Escape did not close the options")
        time.sleep(0.5)
        if game.proc.poll() is not None:
            return fail(game, "Escape on the options screen ended the game")

        # Race one lap; the results carry the name.
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: "Race built: 3 karts," in t and ", 1 laps." in t, 60):
            return fail(game, "Enter did not start a race of one lap")
        if not game.wait_for(lambda t: re.search(r"^Results row: \d \| " + NAME + r" \| 1/1 \| ", t, re.M), 600):
            return fail(game, "the results do not name the player")
        error = race_demo.quit_game(game)
        if error:
            return fail(game, error)
        saved = [os.path.join(d, "options.txt") for d, _, files in os.walk(game.home) if "options.txt" in files]
        if len(saved) != 1:
            return fail(game, "no options.txt in the per-user data folder")
        with open(saved[0], encoding="utf-8") as f:
            kept = f.read().split("\n")
        if kept[:4] != ["name\t" + NAME, "laps\t1", "karts\t3", "music\t0.4"]:
            return fail(game, "the options file holds %r" % kept)

        # The next run reads them: the options screen shows them as left.
        again = Game(skidlark, demo, "", {"CORVEX_STEP_CLOCK": "1"}, home=game.home)
        try:
            if not again.wait_for(lambda t: "The first screen is up." in t, 120) or not again.find_window():
                return fail(again, "no title screen in the second run")
            again.xdo("windowfocus", "--sync", again.window)
            again.xdo("key", "--window", again.window, "o")
            if not again.wait_for(lambda t: "Options open." in t, 60):
                return fail(again, "O did not open the options in the second run")
            again.xdo("key", "--window", again.window, "Escape")
            if not again.wait_for(lambda t: "Options closed: name " + NAME + ", 1 laps, music 0.4, 3 karts." in t, 60):
                return fail(again, "the second run did not read the options back")
            return passed(again, "options: name, laps by keys and arrows, music volume, karts, the results as a "
                          "player sees them, and all of them again in the next run")
        finally:
            again.close()
    finally:
        game.close()


# A name with an escape sequence, a bell and a delete, 20 characters long
# once they are out with a space as the 20th, more after it; and a value of
# each number the game refuses.
HAND_NAME = "\x1b[1mZo\u00eb\x07 von\x7f Quintana Abernathy"
CLEAN_NAME = "[1mZo\u00eb von Quintana"
HAND_FILE = "name\t%s\nlaps\t9\nkarts\t1\nmusic\t7\n" % HAND_NAME
REFUSED = ['Options file: control characters taken out of the name.',
           'Options file: name longer than 20 characters, "%s" used.' % CLEAN_NAME,
           'Options file: laps "9" refused (1 to 5), 3 used.',
           'Options file: karts "1" refused (2 to 4), 4 used.',
           'Options file: music "7" refused (0 to 1), 1 used.']
CONTROL = re.compile(r"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]")


def hand_made_file(skidlark, demo):
    home = tempfile.mkdtemp(prefix="optionsfile-")
    folder = os.path.join(home, ".local", "share", "Brindlemark", "Skidlark HD v0.9.5")
    os.makedirs(folder)
    saved = os.path.join(folder, "options.txt")
    with open(saved, "w", encoding="utf-8") as f:
        f.write(HAND_FILE)
    alsoft = os.path.join(home, "alsoft.conf")
    with open(alsoft, "w", encoding="utf-8") as f:
        f.write("[general]\ndrivers = none\n")
    game = Game(skidlark, demo, "", {"CORVEX_STEP_CLOCK": "1", "ALSOFT_CONF": alsoft}, home=home)
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        text = game.output()
        missing = [r for r in REFUSED if not line(text, r)]
        if missing:
            return fail(game, "the console does not say: %s" % missing)
        if "No sound:" not in text:
            return fail(game, "a sound device was found")
        game.xdo("windowfocus", "--sync", game.window)
        game.xdo("key", "--window", game.window, "o")
        if not game.wait_for(lambda t: "Options open." in t, 60):
            return fail(game, "O did not open the options")
        # The arrows in the focused name field leave the stored name as it
        # is (told when Escape closes the options).
        for k in ("Down", "Up", "Down"):
            game.xdo("key", "--window", game.window, k)
        # Without a sound device the slider says its own setting.
        drag_music(game, 0.5)
        game.xdo("mouseup", "1")
        if not game.wait_for(lambda t: line(t, "Music volume set to 0.5"), 60):
            return fail(game, "no Command on release")
        volumes = VOLUME.findall(game.output())
        if not volumes or volumes[-1] != "0.5":
            return fail(game, "the slider at 0.5 printed %s" % volumes[-1:])
        error = karts_list_reads(game)
        if error:
            return fail(game, error)
        if not game.wait_for(lambda t: line(t, "Karts: 3"), 60):
            return fail(game, "choosing 3 karts printed no line")
        game.xdo("key", "--window", game.window, "Escape")
        closed = "Options closed: name %s, 3 laps, music 0.5, 3 karts." % CLEAN_NAME
        if not game.wait_for(lambda t: line(t, closed), 60):
            return fail(game, "Escape did not close the options with the clean name")
        with open(saved, encoding="utf-8") as f:
            kept = f.read()
        if kept.split("\n")[:4] != ["name\t" + CLEAN_NAME, "laps\t3", "karts\t3", "music\t0.5"]:
            return fail(game, "the options file holds %r" % kept)
        with open(game.log, "rb") as f:
            raw = f.read().decode("utf-8", "replace")
        if CONTROL.search(raw) or CONTROL.search(kept):
            return fail(game, "a control byte reached the console or the file")
        return passed(game, "file: each refused value named, the name cleaned, cut and trimmed, kept through "
                      "the arrows and clean; music 0.5 printed; the karts list readable and 3 karts printed")
    finally:
        game.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
