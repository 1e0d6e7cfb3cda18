#!/usr/bin/env python3
"""The example race in the real program, on a copy of demo/ under the
X server of $DISPLAY, started by a root script that sets the race's test
switches and execs main.cs.

usage: race-demo.py drive|lap|effects|dust SKIDLARK DEMO_FOLDER

drive: the race starts at once; Up held with xdotool moves kart 0 along its
       heading, Up with Left lowers its rotation; Escape ends the program
       with exit code 0.
lap:   on the stepped clock, with kart 0 on a computer driver and one lap to
       race: lap 1 completes, its time is the simulation time between the
       start and the lap in the trace, and the race ends.
effects: tools/make-effects.cs, writing into the user-data folder, makes
       the committed data/effects/dust.eff and splash.eff byte for byte.
dust:  on the stepped clock, kart 0 starts at the pond's edge facing in; Up
       held with xdotool: dust of the puff colour shows at kart 0's image
       once it moves and the trace has it start, then kart 0 reaches the
       water and makes a splash whose droplets show; with Up released the
       dust stops, and the splash is removed after its time. No warning
       of the particle classes in the log."""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TRACE = re.compile(r"^Trace: (\d+) (\S+) (\S+) (\S+)\s*$", re.M)
START = re.compile(r"^Race start at (\d+)\s*$", re.M)
LAP = re.compile(r"^Lap (\d+): (\d+) ms, \S+, at (\d+)\s*$", re.M)


class Game:
    def __init__(self, skidlark, demo, switches, env_extra=None, script="main.cs"):
        self.tmp = tempfile.mkdtemp(prefix="racedemo-")
        self.dir = os.path.join(self.tmp, "demo")
        shutil.copytree(demo, self.dir)
        with open(os.path.join(self.dir, "root.cs"), "w", encoding="utf-8") as f:
            f.write(switches + '\nexec("%s");\n' % script)
        home = os.path.join(self.tmp, "home")
        self.home = home
        os.makedirs(home)
        alsoft = os.path.join(self.tmp, "alsoft.conf")
        with open(alsoft, "w", encoding="utf-8") as f:
            f.write("[general]\ndrivers = null\n")
        here = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, SDL_VIDEODRIVER="x11", CORVEX_BATCH="1", HOME=home, ALSOFT_CONF=alsoft,
                   FONTCONFIG_FILE=os.path.join(here, "..", "fixtures", "fonts", "fonts.conf"))
        # Mesa's driver is unloaded before the leak check: none here.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        env.update(env_extra or {})
        self.log = os.path.join(self.tmp, "output.txt")
        with open(self.log, "wb") as out:
            self.proc = subprocess.Popen([skidlark, "root.cs"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=subprocess.STDOUT)
        self.window = ""

    def output(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for(self, predicate, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            text = self.output()
            if predicate(text):
                return True
            if self.proc.poll() is not None:
                return predicate(self.output())
            time.sleep(0.05)
        return False

    def traces(self):
        return [(int(t), float(x), float(y), float(r)) for t, x, y, r in TRACE.findall(self.output())]

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30).returncode == 0

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skidlark HD$"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
        self.window = out.split()[0] if out.split() else ""
        return self.window

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def fail(game, message):
    print("FAIL:", message)
    print("---- program output ----")
    sys.stdout.write(game.output())
    return 1


def turned(a, b):
    """Signed change of rotation from a to b, in -180 .. 180."""
    return (b - a + 180.0) % 360.0 - 180.0


def hold(game, keys, changed):
    """Holds the keys down until changed(before, now) holds for the trace's
    last line before the keys and its latest one (key events may reach the
    game some frames later); returns both lines, or None on a time-out."""
    before = game.traces()[-1]
    for k in keys:
        if not game.xdo("keydown", k):
            return None, None
    ok = game.wait_for(lambda t: changed(before, game.traces()[-1]), 60)
    for k in reversed(keys):
        game.xdo("keyup", k)
    return (before, game.traces()[-1]) if ok else (None, None)


def drive(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;")
    try:
        if not game.wait_for(lambda t: START.search(t), 120):
            return fail(game, "the race did not start")
        if not game.find_window():
            return fail(game, "no game window")
        if not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "cannot focus the game window")
        if not game.wait_for(lambda t: len(TRACE.findall(t)) >= 3, 60):
            return fail(game, "no trace")
        # Kart 0 stands still without a key.
        first, second = game.traces()[0], game.traces()[-1]
        if math.hypot(second[1] - first[1], second[2] - first[2]) > 0.01:
            return fail(game, "kart 0 moved without a key: %s -> %s" % (first, second))

        # Up alone: forward along the heading (rotation 90 heads towards +x).
        a, b = hold(game, ["Up"], lambda a, b: math.hypot(b[1] - a[1], b[2] - a[2]) > 1.5)
        if a is None:
            return fail(game, "kart 0 did not move while Up was held")
        heading = math.radians(a[3])
        dx, dy = b[1] - a[1], b[2] - a[2]
        along = dx * math.sin(heading) - dy * math.cos(heading)
        across = dx * math.cos(heading) + dy * math.sin(heading)
        if not (along > 1.0 and abs(across) < 0.25 * along and abs(turned(a[3], b[3])) < 1.0):
            return fail(game, "Up did not drive kart 0 along its heading: %s -> %s" % (a, b))

        # Up with Left: the rotation goes down.
        c, d = hold(game, ["Up", "Left"], lambda a, b: abs(turned(a[3], b[3])) > 5.0)
        if c is None:
            return fail(game, "kart 0 did not turn while Up and Left were held")
        if not turned(c[3], d[3]) < -5.0:
            return fail(game, "Up with Left did not lower kart 0's rotation: %s -> %s" % (c, d))

        if not game.xdo("key", "--window", game.window, "Escape"):
            return fail(game, "cannot press Escape")
        try:
            code = game.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return fail(game, "no exit after Escape")
        if code != 0:
            return fail(game, "exit code %d after Escape" % code)
        print("drive: forward %.2f (across %.2f), turned %.1f degrees with Left" % (along, across,
                                                                                    turned(c[3], d[3])))
        return 0
    finally:
        game.close()


def kart_count(text):
    m = re.search(r"^Race built: (\d+) karts", text, re.M)
    return int(m.group(1)) if m else -1


def lap(skidlark, demo):
    game = Game(skidlark, demo,
                "$Race::trace = true;\n$Race::startAtOnce = true;\n$Race::kart0Computer = true;\n"
                "$Race::laps = 1;\n$frameSkip = 30;", {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: "Race over" in t, 150):
            return fail(game, "the race did not end")
        text = game.output()
        start = START.search(text)
        laps = LAP.findall(text)
        if not start or len(laps) != 1 or laps[0][0] != "1":
            return fail(game, "expected the start and lap 1 alone")
        s, (_, tix, at) = int(start.group(1)), laps[0]
        if int(tix) != int(at) - s:
            return fail(game, "lap 1 took %s ms on the race clock but %d ms of simulation time" % (tix, int(at) - s))
        # The trace went round the loop: every side of it, in time order.
        trace = game.traces()
        times = [t for t, _, _, _ in trace]
        if times != sorted(times) or times[0] != s or times[-1] > int(at):
            return fail(game, "trace times out of order or outside the race")
        sides = [any(x > 15 for _, x, _, _ in trace), any(y > 45 for _, _, y, _ in trace),
                 any(x < -15 for _, x, _, _ in trace), any(y < 16 for _, _, y, _ in trace)]
        if not all(sides):
            return fail(game, "kart 0 did not go round the loop")
        if not re.search(r"^Race over: place \d, total \d\d:\d\d:\d\d\d\.\s*$", text, re.M):
            return fail(game, "no results")
        # The results table: one row per kart, in place order, the player's
        # with the race's total time.
        rows = re.findall(r"^Results row: (.*?)\s*$", text, re.M)
        places = [int(r.split(" | ")[0]) for r in rows]
        if places != sorted(places) or places[:1] != [1] or len(rows) != kart_count(text):
            return fail(game, "results table rows out of place order: %r" % rows)
        you = [r for r in rows if r.split(" | ")[1] == "You"]
        if len(you) != 1 or not re.match(r"\d\d:\d\d:\d\d\d$", you[0].split(" | ")[3]):
            return fail(game, "the player's row has no time: %r" % rows)
        game.find_window()
        if game.window:
            game.xdo("key", "--window", game.window, "Escape")
        try:
            code = game.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return fail(game, "no exit after Escape")
        if code != 0:
            return fail(game, "exit code %d after Escape" % code)
        print("lap: %s ms from %d to %s" % (tix, s, at))
        return 0
    finally:
        game.close()


def effects(skidlark, demo):
    game = Game(skidlark, demo, '$MakeEffects::folder = getUserDataDirectory() @ "/effects";',
                script="tools/make-effects.cs")
    try:
        try:
            code = game.proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            return fail(game, "the generator did not end")
        if code != 0 or "make-effects: wrote" not in game.output():
            return fail(game, "the generator failed (exit code %d)" % code)
        made = os.path.join(game.home, ".local", "share", "effects")
        for name in ("dust.eff", "splash.eff"):
            with open(os.path.join(made, name), "rb") as f:
                new = f.read()
            with open(os.path.join(demo, "data", "effects", name), "rb") as f:
                committed = f.read()
            if new != committed:
                return fail(game, "%s differs from the committed file (%d and %d bytes)" % (name, len(new),
                                                                                          len(committed)))
        print("effects: dust.eff and splash.eff as committed")
        return 0
    finally:
        game.close()


DUST = re.compile(r"^Dust (starts|stops) for kart 0 at (\d+)\s*$", re.M)
SPLASH = re.compile(r"^Splash (made|removed) for kart 0 at (\d+)\s*$", re.M)
# Areas of the 1024 x 768 screen (the game window is at 112, 84): kart 0's
# image and the ground under it (the camera kart stands in the lower third),
# and the air above and around it.
NEAR_KART = (380, 430, 260, 254)
ABOVE_KART = (400, 330, 224, 260)


def screen_shot():
    """The screen as (width, raw RGB bytes), read with ImageMagick's import."""
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=60).stdout
    parts = ppm.split(maxsplit=4)
    return int(parts[1]), parts[4]


def count(shot, area, test):
    width, data = shot
    x0, y0, w, h = area
    n = 0
    for y in range(y0, y0 + h):
        row = (y * width + x0) * 3
        for i in range(row, row + 3 * w, 3):
            n += test(data[i], data[i + 1], data[i + 2])
    return n


def puff_coloured(r, g, b):
    """The brown of the puffs (150, 110, 70), more or less blended into the grass."""
    return 95 <= r <= 175 and r - b >= 25 and abs(r - g) <= 30 and g - b >= 10


def droplet_coloured(r, g, b):
    """The droplets' light blue (150, 200, 255): paler than the pond and the sky."""
    return r >= 120 and g >= 170 and b >= 220 and b - r >= 60


def dust(skidlark, demo):
    game = Game(skidlark, demo,
                "$Race::trace = true;\n$Race::startAtOnce = true;\n$Race::traceEffects = true;\n"
                "$Race::kart0AtPond = true;", {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: START.search(t), 120):
            return fail(game, "the race did not start")
        if not game.find_window():
            return fail(game, "no game window")
        if not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "cannot focus the game window")
        if not game.wait_for(lambda t: len(TRACE.findall(t)) >= 3, 60):
            return fail(game, "no trace")
        still = screen_shot()
        if DUST.search(game.output()):
            return fail(game, "dust before kart 0 moved")

        # Up: kart 0 drives into the pond, raising dust, then a splash. The
        # game runs on while the screen is read: shots are taken as it goes,
        # each with what the log said just before it.
        if not game.xdo("keydown", "Up"):
            return fail(game, "cannot press Up")
        shots = []
        end = time.monotonic() + 60
        while time.monotonic() < end and game.proc.poll() is None:
            text = game.output()
            shots.append((bool(DUST.search(text)), len(SPLASH.findall(text)), screen_shot()))
            if shots[-1][1] >= 2 or (shots[-1][1] == 1 and sum(1 for s in shots if s[1] == 1) >= 6):
                break
        game.xdo("keyup", "Up")
        text = game.output()
        if not DUST.search(text):
            return fail(game, "no dust started while kart 0 moved")
        if not SPLASH.search(text):
            return fail(game, "no splash as kart 0 drove into the pond")
        before = count(still, NEAR_KART, puff_coloured)
        after = max([count(shot, NEAR_KART, puff_coloured) for dusty, _, shot in shots if dusty] or [0])
        if after < before + 150:
            return fail(game, "no dust at kart 0's image: %d puff-coloured pixels before, at most %d with dust" %
                        (before, after))
        dry = count(still, ABOVE_KART, droplet_coloured)
        drops = max([count(shot, ABOVE_KART, droplet_coloured) for _, made, shot in shots if made == 1] or [0])
        if drops < dry + 40:
            return fail(game, "no droplets: %d light blue pixels before, at most %d in the splash" % (dry, drops))

        # Released: the dust stops and the splash goes after its time.
        if not game.wait_for(lambda t: len(SPLASH.findall(t)) >= 2 and
                             [e for e, _ in DUST.findall(t)][-1:] == ["stops"], 60):
            return fail(game, "the splash was not removed or the dust did not stop")
        text = game.output()
        dust_events, splash_events = DUST.findall(text), SPLASH.findall(text)
        if dust_events[0][0] != "starts" or [e for e, _ in splash_events[:2]] != ["made", "removed"]:
            return fail(game, "effects out of order: %s %s" % (dust_events, splash_events))
        lived = int(splash_events[1][1]) - int(splash_events[0][1])
        if lived < 500:
            return fail(game, "the splash was removed after %d ms, before its droplets fell" % lived)
        warnings = [l for l in text.splitlines() if l.startswith(("c2dParticleEffect::", "c2dParticleEmitter::"))]
        if warnings:
            return fail(game, "particle warnings: %s" % warnings)
        game.xdo("key", "--window", game.window, "Escape")
        try:
            code = game.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return fail(game, "no exit after Escape")
        if code != 0:
            return fail(game, "exit code %d after Escape" % code)
        print("dust: %d -> %d puff-coloured pixels; splash %d -> %d light blue pixels, removed after %d ms" %
              (before, after, dry, drops, lived))
        return 0
    finally:
        game.close()


def main():
    modes = {"drive": drive, "lap": lap, "effects": effects, "dust": dust}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        print(__doc__)
        return 2
    return modes[sys.argv[1]](os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())
