#!/usr/bin/env python3
"""The example race in the real program, on a copy of demo/ under the
X server of $DISPLAY, started by a root script that sets the race's test
switches and execs main.cs.

usage: race-demo.py MODE SKIDLARK DEMO_FOLDER

drive: the race starts at once; Up held with xdotool moves kart 0 along its
       heading, Up with Left lowers its rotation; Escape goes back to the
       title screen with the program running, and Escape there ends it with
       exit code 0.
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
       of the particle classes in the log.
places: on the stepped clock, one lap; kart 0's computer driver waits
       after "Go!", so kart 0 finishes last: the result names place 4, the
       results list every kart in finishing order with rising times, and
       no two karts ever overlap. The player's name is the longest the
       options accept, of the widest letter: its row on the screen shows
       place, name, laps and time apart. Enter races again: during the
       count-down no kart moves.
boost: Space without a pick-up leaves kart 0's speed as it is; once kart 0
       has driven over a pick-up, Space makes it faster, with its sounds.
drift: at top speed and full lock kart 0 drifts and the skid sound plays.
pond:  kart 0 circling the pond twice counts no lap.
tree:  kart 0 driving into a tree stops at its trunk.
bump:  kart 0 driving into a parked kart stays apart from it, with a sound.
far:   kart 0 beyond the map is slowed as on grass, stopped by the fence
       and still drawn, and its marker stays on the mini-map.
cursor: the arrow is drawn at the pointer on the title screen before any
       mouse move, and no cursor at all in the race.
karts: a race of four karts, then $Race::kartCount set to 3 (as the options
       screen's pop-up does) and the race started again: the next race has
       three karts, each traced; an out-of-range count races four.
steer: Left and Right at rest turn kart 0 the way the key says and stop
       turning once the key is up; a tap of Right while driving turns it a
       little and stops; a held key turns on; no start-up noise on the
       console.
reverse: on the stepped clock, the steering keys at full throttle, at rest,
       backing up slowly and at full reverse (the throttle read from kart 0's
       velocity every tick): forwards and at rest Right turns clockwise and
       Left anticlockwise, backing up each the other way, as a car does.
tie:   on the stepped clock, one lap; karts 0 and 1 set side by side
       before the line, kart 1 a little ahead, both at full throttle: they
       finish on one tick, kart 1 first by its crossing time, and kart 0's
       place reads 2 in the trace, on the banner and in the results.
onelap: one lap on the real clock: the HUD's time, the lap's time and the
       total agree."""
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
    def __init__(self, skidlark, demo, switches, env_extra=None, script="main.cs", after="", home=None):
        self.tmp = tempfile.mkdtemp(prefix="racedemo-")
        self.dir = os.path.join(self.tmp, "demo")
        shutil.copytree(demo, self.dir)
        with open(os.path.join(self.dir, "root.cs"), "w", encoding="utf-8") as f:
            f.write(switches + '\nexec("%s");\n' % script + after)
        # A home of its own, or one a finished game left (its per-user data).
        if home is None:
            home = os.path.join(self.tmp, "home")
            os.makedirs(home)
        self.home = home
        alsoft = os.path.join(self.tmp, "alsoft.conf")
        with open(alsoft, "w", encoding="utf-8") as f:
            f.write("[general]\ndrivers = null\n")
        here = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, SDL_VIDEODRIVER="x11", CORVEX_BATCH="1", HOME=home, ALSOFT_CONF=alsoft,
                   FONTCONFIG_FILE=os.path.join(here, "..", "fixtures", "fonts", "fonts.conf"))
        # Mesa's driver is unloaded before the leak check: none here.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        # A value of None takes the variable out.
        for key, value in (env_extra or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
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
                              timeout=60).returncode == 0

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skidlark HD$"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout.decode()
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

        # Escape leaves the race for the title screen; Escape there quits.
        if not game.xdo("key", "--window", game.window, "Escape"):
            return fail(game, "cannot press Escape")
        if not game.wait_for(lambda t: BACK in t, 60) or game.proc.poll() is not None:
            return fail(game, "Escape in the race did not go back to the title screen")
        time.sleep(0.5)
        if game.proc.poll() is not None:
            return fail(game, "the program ended on the title screen")
        game.xdo("key", "--window", game.window, "Escape")
        try:
            code = game.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return fail(game, "no exit after Escape on the title screen")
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
        error = quit_game(game)
        if error:
            return fail(game, error)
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


def screen_shot(env=None, window="root"):
    """The screen (or one window) as (width, raw RGB bytes), read with
    ImageMagick's import (from the display of `env`, or of this process)."""
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=60, env=env).stdout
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


# The longest name the options accept, in the widest of letters.
LONG_NAME = "W" * 20
# Between columns of the results table at least this much is left blank:
# a name that ran into the laps, or was cut at them, leaves 4 pixels or less.
COLUMN_GAP = 10


def highlighted_row_runs(shot):
    """The player's row in the results (the selected row, drawn yellow
    across the table): its dark text as runs of columns (first x, last x),
    parted by COLUMN_GAP blank columns or more; None without such a row."""
    width, data = shot
    height = len(data) // (3 * width)

    def yellow(i):
        return data[i] >= 235 and 180 <= data[i + 1] <= 220 and data[i + 2] <= 100

    def yellow_count(y):
        return sum(1 for x in range(width) if yellow((y * width + x) * 3))

    def longest_run(y):
        best = n = 0
        for x in range(width):
            n = n + 1 if yellow((y * width + x) * 3) else 0
            best = max(best, n)
        return best

    # A row of solid yellow above or below the text, then the rows around it
    # that are yellow for much of that width.
    solid = next((y for y in range(0, height, 2) if yellow_count(y) >= 300 and longest_run(y) >= 300), None)
    if solid is None:
        return None
    least = longest_run(solid) // 3
    top, bottom = solid, solid
    while top > 0 and yellow_count(top - 1) >= least:
        top -= 1
    while bottom + 1 < height and yellow_count(bottom + 1) >= least:
        bottom += 1
    band = range(top, bottom + 1)
    if len(band) < 10:
        return None
    middle = band[len(band) // 2] * width * 3
    xs = [x for x in range(width) if yellow(middle + 3 * x)]
    dark = [x for x in range(xs[0], xs[-1] + 1)
            if any(data[(y * width + x) * 3] < 150 for y in band)]
    runs = []
    for x in dark:
        if runs and x - runs[-1][1] <= COLUMN_GAP:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(r) for r in runs]


def wait_for_row_runs(grab, seconds=60):
    """The highlighted row's runs once the results are drawn (a few frames
    after the log says so): four, one a column, or the last seen."""
    end = time.monotonic() + seconds
    runs = highlighted_row_runs(grab())
    while (runs is None or len(runs) < 4) and time.monotonic() < end:
        time.sleep(0.2)
        runs = highlighted_row_runs(grab())
    return runs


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
        error = quit_game(game)
        if error:
            return fail(game, error)
        print("dust: %d -> %d puff-coloured pixels; splash %d -> %d light blue pixels, removed after %d ms" %
              (before, after, dry, drops, lived))
        return 0
    finally:
        game.close()


KARTS = re.compile(r"^Karts: (\d+)((?: \S+){8})\s*$", re.M)
WAITING = re.compile(r"^Waiting: (\d+)((?: \S+){8})\s*$", re.M)
RESULT = re.compile(r"^Result: (\d) (\d) (\S+)\s*$", re.M)
FINISHED = re.compile(r"^Finished: kart (\d) at (\d+), place (\d)\s*$", re.M)
TIME = re.compile(r"^\d\d:\d\d:\d\d\d$")


def positions(words):
    v = [float(w) for w in words.split()]
    return [(v[2 * i], v[2 * i + 1]) for i in range(len(v) // 2)]


def started(game):
    """Waits for the race's start and gives the window focus; an error text or None."""
    if not game.wait_for(lambda t: START.search(t), 120):
        return "the race did not start"
    if not game.find_window():
        return "no game window"
    if not game.xdo("windowfocus", "--sync", game.window):
        return "cannot focus the game window"
    if not game.wait_for(lambda t: len(TRACE.findall(t)) >= 3, 60):
        return "no trace"
    return None


BACK = "Back to the title screen."


def quit_game(game):
    """Escape, then exit code 0: in a race or on its results the first
    Escape goes back to the title screen and a second one quits; an error
    text or None."""
    backs = game.output().count(BACK)
    game.xdo("key", "--window", game.window, "Escape")
    game.wait_for(lambda t: t.count(BACK) > backs, 60)
    if game.proc.poll() is None:
        if game.output().count(BACK) <= backs:
            return "Escape neither quit nor went back to the title screen"
        game.xdo("key", "--window", game.window, "Escape")
    try:
        code = game.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        return "no exit after Escape"
    return None if code == 0 else "exit code %d after Escape" % code


def passed(game, summary):
    """Escape and a clean exit end a passing mode with its summary line."""
    error = quit_game(game)
    if error:
        return fail(game, error)
    print(summary)
    return 0


def speed(trace):
    """Mean speed in track units a second over trace lines in a row."""
    (t0, x0, y0, _), (t1, x1, y1, _) = trace[0], trace[-1]
    return math.hypot(x1 - x0, y1 - y0) * 1000.0 / (t1 - t0)


def places(skidlark, demo):
    game = Game(skidlark, demo,
                "$Race::trace = true;\n$Race::kart0Computer = true;\n$Race::laps = 1;\n"
                "$Race::kart0Wait = 9000;\n$frameSkip = 30;\n$pref::Player::name = \"%s\";" % LONG_NAME,
                {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        game.xdo("windowfocus", "--sync", game.window)
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: "Race over" in t, 200):
            return fail(game, "the race did not end")
        text = game.output()
        if not re.search(r"^Race over: place 4, total \d\d:\d\d:\d\d\d\.\s*$", text, re.M):
            return fail(game, "kart 0 finished last but the result says otherwise")
        # Every kart finished before kart 0; the results list them in that
        # order with rising times, kart 0 last.
        results = RESULT.findall(text)
        finished = sorted(FINISHED.findall(text), key=lambda f: int(f[2]))
        if [int(p) for p, _, _ in results] != [1, 2, 3, 4] or results[3][1] != "0":
            return fail(game, "results out of order: %s" % results)
        if sorted(k for _, k, _ in results) != ["0", "1", "2", "3"]:
            return fail(game, "the results do not list every kart once: %s" % results)
        times = [t for _, _, t in results]
        if not all(TIME.match(t) for t in times) or times != sorted(times):
            return fail(game, "result times out of order or not finished: %s" % times)
        if [k for k, _, _ in finished] != [k for _, k, _ in results] or \
                [int(t) for _, t, _ in finished] != sorted(int(t) for _, t, _ in finished):
            return fail(game, "places do not follow the finishing order: %s / %s" % (finished, results))
        # Solid karts: no two overlap, at the start or on the way.
        closest = min(math.hypot(a[0] - b[0], a[1] - b[1])
                      for _, words in KARTS.findall(text)
                      for i, a in enumerate(positions(words)) for b in positions(words)[i + 1:])
        if closest < 0.45:
            return fail(game, "two karts came %.2f apart" % closest)
        # The player's row, last, with the longest name: place, name, laps
        # and time apart, the name whole.
        if not re.search(r"^Results row: 4 \| %s \| 1/1 \| " % LONG_NAME, text, re.M):
            return fail(game, "the results do not name the player %s" % LONG_NAME)
        runs = wait_for_row_runs(screen_shot)
        if not runs or len(runs) != 4:
            return fail(game, "the player's row does not show four columns apart: %s" % runs)

        # Race again: nobody moves before "Go!".
        built = text.count("Race built")
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: t.count("Race built") > built and
                             len(START.findall(t)) >= 2, 120):
            return fail(game, "the second race did not start")
        second = game.output()
        second = second[second.rindex("Race built"):second.rindex("Race start at")]
        waiting = [positions(w) for _, w in WAITING.findall(second)]
        if len(waiting) < 10:
            return fail(game, "too few lines before the second start: %d" % len(waiting))
        moved = max(math.hypot(p[0] - q[0], p[1] - q[1]) for w in waiting for p, q in zip(waiting[0], w))
        if moved > 0.01:
            return fail(game, "a kart moved %.2f before \"Go!\" of the second race" % moved)
        if math.hypot(waiting[0][0][0] - 4, waiting[0][0][1] - 11.6) > 0.01:
            return fail(game, "kart 0 not on its grid place: %s" % (waiting[0][0],))
        return passed(game, "places: results %s; karts at least %.2f apart; the player's row %s; %d still lines "
                      "before the second start" % (results, closest, runs, len(waiting)))
    finally:
        game.close()


# Kart 0 on the top straight's outer lane, heading east; a pick-up moved
# onto that lane ahead of it, away from the computer karts' line.
BOOST_ROOT = 'Kart0.Position = "-8 11.3";\nKart0.Rotation = 90;\nBoost0.Position = "6 11.3";\n'


def boost(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;\n$Audio::trace = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after=BOOST_ROOT)
    try:
        error = started(game)
        if error:
            return fail(game, error)
        if not game.xdo("keydown", "Up"):
            return fail(game, "cannot press Up")
        if not game.wait_for(lambda t: game.traces()[-1][1] > -3.5, 60):
            return fail(game, "kart 0 did not get going")
        before = game.traces()[-3:]
        game.xdo("key", "--window", game.window, "space")
        n = len(game.traces())
        if not game.wait_for(lambda t: len(game.traces()) >= n + 5, 60):
            return fail(game, "no trace after Space")
        after = game.traces()[-3:]
        if "Sound: PickupSound" in game.output() or after[-1][1] > 5.0:
            return fail(game, "kart 0 reached the pick-up before the first Space was seen")
        plain, spaced = speed(before), speed(after)
        if abs(spaced / plain - 1) > 0.05 or "Sound: BoostSound" in game.output():
            return fail(game, "Space without a pick-up changed the speed: %.2f -> %.2f" % (plain, spaced))
        if not game.wait_for(lambda t: "Sound: PickupSound" in t, 60):
            return fail(game, "kart 0 did not take the pick-up")
        game.xdo("key", "--window", game.window, "space")
        if not game.wait_for(lambda t: "Sound: BoostSound" in t, 60):
            return fail(game, "Space with a pick-up did not boost")
        n = len(game.traces())
        game.wait_for(lambda t: len(game.traces()) >= n + 4, 60)
        boosted = speed(game.traces()[-3:])
        game.xdo("keyup", "Up")
        if boosted < 1.4 * plain:
            return fail(game, "the boost did not make kart 0 faster: %.2f -> %.2f" % (plain, boosted))
        return passed(game, "boost: %.2f, %.2f after Space alone, %.2f boosted" % (plain, spaced, boosted))
    finally:
        game.close()


def drift(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;\n$Audio::trace = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after='Kart0.Position = "-9 13.5";\nKart0.Rotation = 90;\n')
    try:
        error = started(game)
        if error:
            return fail(game, error)
        if not game.xdo("keydown", "Up"):
            return fail(game, "cannot press Up")
        if not game.wait_for(lambda t: game.traces()[-1][1] > -3, 60):
            return fail(game, "kart 0 did not get going")
        if "Drifting at" in game.output():
            return fail(game, "kart 0 drifted going straight")
        game.xdo("keydown", "Right")
        ok = game.wait_for(lambda t: "Drifting at" in t and "Sound: SkidSound" in t, 60)
        game.xdo("keyup", "Right")
        game.xdo("keyup", "Up")
        if not ok:
            return fail(game, "no drift or no skid sound at full lock and top speed")
        return passed(game, "drift: %d drifting samples" % game.output().count("Drifting at"))
    finally:
        game.close()


def pond(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after='Kart0.Position = "0 28.3";\nKart0.Rotation = 90;\n')
    try:
        error = started(game)
        if error:
            return fail(game, error)

        def around(t):
            """Degrees kart 0 has turned about the pond's middle."""
            total, last = 0.0, None
            for _, x, y, _ in game.traces():
                a = math.degrees(math.atan2(y - 31.5, x))
                if last is not None:
                    total += turned(last, a)
                last = a
            return total

        game.xdo("keydown", "Up")
        game.xdo("keydown", "Right")
        ok = game.wait_for(lambda t: abs(around(t)) >= 720, 90)
        game.xdo("keyup", "Right")
        game.xdo("keyup", "Up")
        if not ok:
            return fail(game, "kart 0 did not circle the pond twice (%.0f degrees)" % around(""))
        far = max(math.hypot(x, y - 31.5) for _, x, y, _ in game.traces())
        if far > 12:
            return fail(game, "kart 0 left the pond's surroundings (%.1f from its middle)" % far)
        if LAP.search(game.output()):
            return fail(game, "circling the pond counted a lap")
        return passed(game, "pond: %.0f degrees around the pond, no lap" % around(""))
    finally:
        game.close()


# The first tree of the row above the top straight, with kart 0 three units
# west of it heading east.
TREE_ROOT = """for (%n = 0; %n < TrackGraph.getSceneObjectCount(); %n++)
{
   %o = TrackGraph.getSceneObject(%n);
   if (%o.getGraphGroup() == 3 && %o.getPositionY() < 10 && %o.getPositionX() > -15)
      break;
}
Kart0.Position = %o.getPositionX() - 3 SPC %o.getPositionY();
Kart0.Rotation = 90;
echo("Tree at " @ %o.getPositionX() SPC %o.getPositionY());
"""


def tree(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after=TREE_ROOT)
    try:
        error = started(game)
        if error:
            return fail(game, error)
        at = re.search(r"^Tree at (\S+) (\S+)\s*$", game.output(), re.M)
        if not at:
            return fail(game, "no tree found")
        tx, ty = float(at.group(1)), float(at.group(2))
        start = game.traces()[-1][0]
        game.xdo("keydown", "Up")
        ok = game.wait_for(lambda t: game.traces()[-1][0] > start + 4000, 90)
        game.xdo("keyup", "Up")
        if not ok:
            return fail(game, "the trace stopped")
        trace = [l for l in game.traces() if l[0] > start]
        nearest = min(math.hypot(x - tx, y - ty) for _, x, y, _ in trace)
        furthest = max(x for _, x, _, _ in trace)
        last = [l for l in trace if l[0] > start + 3000]
        if furthest > tx - 0.3 or nearest < 0.3:
            return fail(game, "kart 0 went into the tree: %.2f from it, x up to %.2f (tree at %.2f)" %
                        (nearest, furthest, tx))
        if nearest > 1.2:
            return fail(game, "kart 0 never reached the tree: %.2f from it" % nearest)
        if speed(last) > 0.3:
            return fail(game, "kart 0 did not stop at the tree: %.2f a second" % speed(last))
        return passed(game, "tree: kart 0 stopped %.2f from the tree's middle" % nearest)
    finally:
        game.close()


# Kart 1 parked on the top straight, its driver off, with kart 0 behind it.
BUMP_ROOT = """Kart0.Position = "0 11.6";
Kart0.Rotation = 90;
function parkKart1()
{
   setKartAI(1, 0, 0, 100);
   setKartPhysics(1, 0, 0, 0, 0, 0);
   Kart1.Position = "5 11.6";
   Kart1.Rotation = 90;
   Kart1.setLinearVelocity(0, 0);
   echo("Kart 1 parked at " @ getSimTime());
}
schedule(200, 0, parkKart1);
"""


def bump(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;\n$Audio::trace = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after=BUMP_ROOT)
    try:
        error = started(game)
        if error:
            return fail(game, error)
        if not game.wait_for(lambda t: re.search(r"^Kart 1 parked at (\d+)\s*$", t, re.M), 60):
            return fail(game, "kart 1 was not parked")
        parked = int(re.search(r"^Kart 1 parked at (\d+)\s*$", game.output(), re.M).group(1))
        game.xdo("keydown", "Up")
        ok = game.wait_for(lambda t: game.traces()[-1][0] > parked + 3000, 90)
        game.xdo("keyup", "Up")
        if not ok:
            return fail(game, "the trace stopped")
        apart = [math.hypot(p[0][0] - p[1][0], p[0][1] - p[1][1])
                 for t, w in KARTS.findall(game.output()) if int(t) > parked for p in [positions(w)]]
        # Their collision circles have a radius of about 0.35 each.
        if min(apart) < 0.68:
            return fail(game, "kart 0 drove into kart 1: %.2f between them" % min(apart))
        if min(apart) > 1.2:
            return fail(game, "kart 0 never reached kart 1: %.2f between them" % min(apart))
        if "Sound: BumpSound" not in game.output():
            return fail(game, "no bump sound")
        return passed(game, "bump: karts at least %.2f apart" % min(apart))
    finally:
        game.close()


def kart_red(r, g, b):
    """Kart 0's red body (220, 40, 40), lit or shaded."""
    return r >= 120 and g <= 70 and b <= 70


# The mini-map's place on the screen: 630, 10 in the game window, 160 square.
MINI_MAP = (112 + 630, 84 + 10, 160, 160)


def far(skidlark, demo):
    # Below the map's bottom edge (y 58.6), heading south to the fence.
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;",
                {"CORVEX_STEP_CLOCK": "1"}, after='Kart0.Position = "10 62";\nKart0.Rotation = 180;\n')
    try:
        error = started(game)
        if error:
            return fail(game, error)
        game.xdo("keydown", "Up")
        if not game.wait_for(lambda t: game.traces()[-1][2] > 65, 60):
            return fail(game, "kart 0 did not drive south")
        n = len(game.traces())
        game.wait_for(lambda t: len(game.traces()) >= n + 4, 60)
        slow = speed(game.traces()[-4:])
        ok = game.wait_for(lambda t: len(game.traces()) > n + 40, 90)
        game.xdo("keyup", "Up")
        if not ok:
            return fail(game, "the trace stopped")
        deepest = max(y for _, _, y, _ in game.traces())
        shot = screen_shot()
        red = count(shot, NEAR_KART, kart_red)
        # Kart 0's red marker stays on the mini-map, at its edge.
        marker = count(shot, MINI_MAP, kart_red)
        if not 3.5 <= slow <= 5.5:
            return fail(game, "kart 0 beyond the map drove %.2f a second, not half its top speed" % slow)
        if deepest > 70.8:
            return fail(game, "kart 0 passed the fence: y %.2f" % deepest)
        if red < 100:
            return fail(game, "kart 0 not drawn at y %.1f: %d red pixels" % (deepest, red))
        if marker < 40:
            return fail(game, "kart 0's marker is off the mini-map: %d red pixels on it" % marker)
        return passed(game, "far: %.2f a second beyond the map, stopped at y %.2f, %d red pixels of kart 0, "
                      "%d of its marker on the mini-map" % (slow, deepest, red, marker))
    finally:
        game.close()


# The game window's place on the 1024 x 768 screen, and the pointer's
# where Xvfb starts it, in the middle of the screen: over the title
# screen's panel, between its lines of text.
WINDOW_AT = (112, 84)
POINTER = (512, 384)


def arrow_area(x, y):
    return (x, y, 16, 24)


def arrow_pixels(shot, x, y):
    """White and black pixels of the arrow cursor drawn with its tip at x, y."""
    area = arrow_area(x, y)
    return (count(shot, area, lambda r, g, b: r >= 250 and g >= 250 and b >= 250),
            count(shot, area, lambda r, g, b: r <= 5 and g <= 5 and b <= 5))


def cursor(skidlark, demo):
    game = Game(skidlark, demo, "$Race::trace = true;", {"CORVEX_STEP_CLOCK": "1"})
    try:
        if not game.wait_for(lambda t: "The first screen is up." in t, 120) or not game.find_window():
            return fail(game, "no title screen")
        where = subprocess.run(["xdotool", "getmouselocation"], stdout=subprocess.PIPE, timeout=30).stdout.decode()
        if "x:%d y:%d " % POINTER not in where:
            return fail(game, "the pointer is not where Xvfb starts it: %s" % where)
        # No mouse move yet: the arrow stands at the pointer, not at the
        # pointer's screen position read as a window position. The first
        # frames may take a while.
        end = time.monotonic() + 60
        while True:
            shot = screen_shot()
            white, black = arrow_pixels(shot, *POINTER)
            stale = sum(arrow_pixels(shot, POINTER[0] + WINDOW_AT[0], POINTER[1] + WINDOW_AT[1]))
            if (white >= 15 and black >= 10) or time.monotonic() > end or game.proc.poll() is not None:
                break
            time.sleep(0.2)
        if white < 15 or black < 10 or stale > 5:
            return fail(game, "no arrow at the pointer on the title screen: %d white and %d black pixels there, "
                        "%d where the window position was left out" % (white, black, stale))
        game.xdo("windowfocus", "--sync", game.window)
        game.xdo("key", "--window", game.window, "Return")
        if not game.wait_for(lambda t: len(WAITING.findall(t)) >= 3, 120):
            return fail(game, "the race did not begin")
        # Mouse moves in the race: still no cursor.
        inside = (POINTER[0] - WINDOW_AT[0], POINTER[1] - WINDOW_AT[1])
        game.xdo("mousemove", "--window", game.window, str(inside[0] - 60), str(inside[1] - 40))
        game.xdo("mousemove", "--window", game.window, str(inside[0]), str(inside[1]))
        n = len(WAITING.findall(game.output()))
        game.wait_for(lambda t: len(WAITING.findall(t)) >= n + 3, 60)
        shot = screen_shot()
        race = arrow_pixels(shot, *POINTER)
        red = count(shot, (POINTER[0] - 2, POINTER[1] - 2, 6, 6), lambda r, g, b: r >= 250 and g <= 10 and b <= 10)
        if race[0] > 2 or race[1] > 2 or red:
            return fail(game, "a cursor in the race: %d white, %d black, %d red pixels at the pointer" %
                        (race[0], race[1], red))
        return passed(game, "cursor: arrow of %d white and %d black pixels on the title screen, none in the race" % (white, black))
    finally:
        game.close()


KART_LINE = re.compile(r"^Karts: \d+ (.*?)\s*$", re.M)


def karts(skidlark, demo):
    # Each count is set between races, the way the options screen sets it.
    after = ('function raceWith(%n) { $Race::kartCount = %n; startRace(); }\n'
             'schedule(1500, 0, raceWith, 3);\nschedule(3000, 0, raceWith, 9);\n')
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;", after=after)
    try:
        if not game.wait_for(lambda t: len(re.findall(r"^Race built: ", t, re.M)) >= 3 and
                             len(KART_LINE.findall(t.split("Race built: ")[-1])) >= 1, 120):
            return fail(game, "three races were not built and traced")
        text = game.output()
        built = [int(n) for n in re.findall(r"^Race built: (\d+) karts", text, re.M)]
        if built[:3] != [4, 3, 4]:
            return fail(game, "kart counts %r, expected 4, 3 and 4" % built)
        # The trace of the race with three karts has three positions.
        second = text.split("Race built: ")[2]
        lines = KART_LINE.findall(second)
        if not lines or any(len(positions(words)) != 3 for words in lines):
            return fail(game, "the second race's trace lines do not have three karts")
        if not game.find_window():
            return fail(game, "no game window")
        return passed(game, "karts: 4, 3 and 4 karts raced")
    finally:
        game.close()


# Lines the console shows for normal events, which a player does not need.
NOISE = re.compile(r"^(\s*DirectInput enabled\.|Failed to load profile bitmap \(\)|Mapping string: )", re.M)


def rotation_at(game, t):
    """Kart 0's rotation at the first trace line at or after simulation time t."""
    later = [r for (s, _, _, r) in game.traces() if s >= t]
    return later[0] if later else None


def tap(game, key):
    """Taps the key for 0.3 s; returns the trace time just before."""
    t = game.traces()[-1][0]
    game.xdo("keydown", key)
    time.sleep(0.3)
    game.xdo("keyup", key)
    return t


def steer(skidlark, demo):
    """A tap of Left at rest and of Right while driving turns kart 0 a
    little, and the turn ends within a fraction of a second of the key
    coming up; a held key keeps turning. The console has no start-up noise."""
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;")
    try:
        if not game.wait_for(lambda t: START.search(t) and len(TRACE.findall(t)) >= 3, 120):
            return fail(game, "the race did not start")
        noise = NOISE.findall(game.output())
        if noise:
            return fail(game, "start-up noise on the console: %r" % noise[:3])
        if not game.find_window() or not game.xdo("windowfocus", "--sync", game.window):
            return fail(game, "no game window to focus")
        turns = {}
        # At rest: Left held until the kart turns, then Right (a slow machine
        # may take a short tap in one frame, key down and up together).
        for key in ("Left", "Right"):
            a, b = hold(game, [key], lambda a, b: abs(turned(a[3], b[3])) > 0.5)
            if a is None:
                return fail(game, "kart 0 at rest did not turn while %s was held" % key)
            t0 = game.traces()[-1][0]
            if not game.wait_for(lambda _: game.traces()[-1][0] >= t0 + 3000, 60):
                return fail(game, "the trace stopped")
            c = rotation_at(game, t0 + 1000)
            turns[key] = (turned(a[3], b[3]), turned(c, rotation_at(game, t0 + 3000)))
        # Driving: Up held, Right tapped, then Right held.
        game.xdo("keydown", "Up")
        time.sleep(1.5)
        t1 = tap(game, "Right")
        if not game.wait_for(lambda _: game.traces()[-1][0] >= t1 + 3000, 60):
            game.xdo("keyup", "Up")
            return fail(game, "the trace stopped")
        a, b, c = rotation_at(game, t1), rotation_at(game, t1 + 1000), rotation_at(game, t1 + 3000)
        turns["moving"] = (turned(a, b), turned(b, c))
        game.xdo("keydown", "Right")
        t2 = game.traces()[-1][0]
        time.sleep(1.5)
        game.xdo("keyup", "Right")
        game.xdo("keyup", "Up")
        held = turned(rotation_at(game, t2), game.traces()[-1][3])
        # A tap turns the kart a little the right way (less than holding the
        # key does; a loaded machine may stretch the tap over a long frame),
        # and nothing turns once the key has been up for a second.
        (move_tap, move_after) = turns["moving"]
        # At rest too the kart turns the way the key says: Left lowers the
        # rotation, Right raises it.
        for key, sign in (("Left", -1), ("Right", 1)):
            rest_tap, rest_after = turns[key]
            if not (sign * rest_tap > 0.5 and abs(rest_after) < 0.5):
                return fail(game, "a tap of %s at rest turned kart 0 %.1f, then %.1f more degrees"
                            % (key, rest_tap, rest_after))
        rest_tap = turns["Right"][0]
        if not (0.5 < move_tap < 90 and abs(move_after) < 0.5):
            return fail(game, "a tap of Right while driving turned kart 0 %.1f, then %.1f more degrees"
                        % (move_tap, move_after))
        if not held > max(45, move_tap):
            return fail(game, "Right held for 1.5 s turned kart 0 only %.1f degrees" % held)
        return passed(game, "steer: a tap turns %.1f degrees at rest and %.1f driving, then nothing; "
                      "held, %.1f degrees" % (rest_tap, move_tap, held))
    finally:
        game.close()


# Karts 0 and 1 side by side before the line, kart 1 0.02 units ahead, both
# at full throttle with the same top speed; the other two parked far away.
# The lap's checkpoints are taken as passed: the line comes next.
TIE_ROOT = r'''
function tieSetUp()
{
   if (!$Race::started)
   {
      schedule(16, 0, tieSetUp);
      return;
   }
   for (%k = 0; %k < 4; %k++)
   {
      setKartAI(%k, 0, 0, 100);
      defineKart(%k, $Race::topSpeed);
      $Race::speedNow[%k] = $Race::topSpeed;
      setKartPhysics(%k, %k < 2, 0, 0, 0, 0);
      $Race::check[%k] = 0;
   }
   Kart2.Position = "-6 49.5";
   Kart3.Position = "-10 49.5";
   Kart0.Position = "-2.5 12";
   Kart0.Rotation = 90;
   Kart1.Position = "-2.48 14.5";
   Kart1.Rotation = 90;
}
tieSetUp();
function showBannerWhenOver()
{
   if ($Race::over)
      echo("Banner: " @ RaceMessage.getText());
   else
      schedule(16, 0, showBannerWhenOver);
}
showBannerWhenOver();
'''


def tie(skidlark, demo):
    """Two karts over the line on one tick: each place is given once, by the
    crossing time, and kart 0's reads the same in the trace, on the banner
    and in the results."""
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;\n$Race::laps = 1;",
                {"CORVEX_STEP_CLOCK": "1"}, after=TIE_ROOT)
    try:
        error = started(game)
        if error:
            return fail(game, error)
        if not game.wait_for(lambda t: re.search(r"^Banner: ", t, re.M), 120):
            return fail(game, "the race did not end")
        text = game.output()
        finished = {int(k): (int(t), int(p)) for k, t, p in FINISHED.findall(text)}
        if 0 not in finished or 1 not in finished or finished[0][0] != finished[1][0]:
            return fail(game, "karts 0 and 1 did not finish on one tick: %s" % finished)
        if (finished[1][1], finished[0][1]) != (1, 2):
            return fail(game, "the tick's places are not 1 for kart 1 and 2 for kart 0: %s" % finished)
        if not re.search(r"^Banner: Finished 2nd\s*$", text, re.M):
            return fail(game, "the banner does not say 2nd")
        if not re.search(r"^Race over: place 2, ", text, re.M) or \
                not re.search(r"^Results row: 2 \| You \| 1/1 \| ", text, re.M) or \
                not re.search(r"^Results row: 1 \| Blue \| 1/1 \| ", text, re.M):
            return fail(game, "the results do not give kart 0 place 2 and kart 1 place 1")
        return passed(game, "tie: karts 0 and 1 finished at %d, places 2 and 1 everywhere" % finished[0][0])
    finally:
        game.close()


def onelap(skidlark, demo):
    """A one-lap race on the real clock: the lap's time and the race's time
    on the HUD and in the results are one figure."""
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;\n$Race::kart0Computer = true;\n"
                "$Race::laps = 1;\n$timeScale = 2;",
                after='function showHudWhenOver()\n{\n   if ($Race::over)\n'
                      '      echo("HUD: " @ RaceTimeText.getText() @ " | " @ RaceLapTimesText.getText());\n'
                      '   else\n      schedule(50, 0, showHudWhenOver);\n}\nshowHudWhenOver();\n')
    try:
        if not game.wait_for(lambda t: re.search(r"^HUD: ", t, re.M), 200):
            return fail(game, "the race did not end")
        text = game.output()
        hud = re.search(r"^HUD: Time (\S+) \| Laps: (\S+)\s*$", text, re.M)
        lap = LAP.search(text)
        total = re.search(r"^Race over: place \d, total (\S+)\.\s*$", text, re.M)
        if not hud or not lap or not total:
            return fail(game, "no HUD, lap or total line")
        if not hud.group(1) == hud.group(2) == total.group(1):
            return fail(game, "the race's time %s, its one lap %s and the total %s differ"
                        % (hud.group(1), hud.group(2), total.group(1)))
        return passed(game, "onelap: time, lap and total all %s" % total.group(1))
    finally:
        game.close()


# Kart 0 alone on the top straight, heading east; the others parked on the
# bottom straight. Every tick: kart 0's control flags, velocity, rotation,
# angular velocity and top speed of the moment.
REVERSE_ROOT = r'''
function reverseSetUp()
{
   if (!$Race::started)
   {
      schedule(16, 0, reverseSetUp);
      return;
   }
   for (%k = 1; %k < 4; %k++)
   {
      setKartAI(%k, 0, 0, 100);
      setKartPhysics(%k, 0, 0, 0, 0, 0);
   }
   Kart1.Position = "-2 49.5";
   Kart2.Position = "-6 49.5";
   Kart3.Position = "-10 49.5";
   Kart0.Position = "4 13.5";
   Kart0.Rotation = 90;
   steerProbe();
}
reverseSetUp();
function steerProbe()
{
   echo("Probe: " @ getSimTime() SPC getKartPhysics(0) SPC Kart0.getLinearVelocity() SPC Kart0.getRotation() SPC
        Kart0.getAngularVelocity() SPC $Race::speedNow[0]);
   schedule(16, 0, steerProbe);
}
'''
PROBE = re.compile(r"^Probe: (\d+) (\d) (\d) (\d) (\d) (\S+) (\S+) (\S+) (\S+) (\S+)\s*$", re.M)
# The rows of the table: which throttles they take, and the way Right turns
# there (+1 raises the rotation, clockwise on screen); Left turns the other way.
STEER_ROWS = (("full forward", lambda t: t > 0.97, 1),
              ("at rest", lambda t: abs(t) < 0.003, 1),
              ("between 0 and -0.25", lambda t: -0.245 < t < -0.005, -1),
              ("full reverse", lambda t: t < -0.47, -1))


def probes(game):
    """Kart 0 every tick: (time, key, throttle, rotation, angular velocity);
    the key is the steering flag set alone ("Left" for turnA, "Right" for
    turnB, else None) and also on the line before (a key seen between two
    ticks has not steered yet), the throttle its velocity along its heading
    over its top speed of the moment."""
    out = []
    before = None
    for t, _, _, a, b, vx, vy, rot, yaw, top in PROBE.findall(game.output()):
        heading = math.radians(float(rot))
        along = float(vx) * math.sin(heading) - float(vy) * math.cos(heading)
        key = "Left" if (a, b) == ("1", "0") else "Right" if (a, b) == ("0", "1") else None
        out.append((int(t), key if (a, b) == before else None, along / float(top), float(rot), float(yaw)))
        before = (a, b)
    return out


def cell(line):
    """The table's row of a probe line, or None between rows."""
    for name, takes, _ in STEER_ROWS:
        if takes(line[2]):
            return name
    return None


def in_cell(game, row, key):
    return [p for p in probes(game) if p[1] == key and cell(p) == row]


def reverse(skidlark, demo):
    """The steering keys through the game's own key bindings at four
    throttles: the two keys always turn kart 0 opposite ways, and backing up
    each turns it as a car's reversing does (Right swings the nose left)."""
    game = Game(skidlark, demo, "$Race::trace = true;\n$Race::startAtOnce = true;", {"CORVEX_STEP_CLOCK": "1"},
                after=REVERSE_ROOT)
    try:
        error = started(game)
        if error:
            return fail(game, error)
        if not game.wait_for(lambda t: PROBE.search(t), 60):
            return fail(game, "no probe lines")

        def held(keys, row, key, n):
            for k in keys:
                game.xdo("keydown", k)
            return game.wait_for(lambda _: len(in_cell(game, row, key)) >= n, 60)

        def release(*keys):
            for k in keys:
                game.xdo("keyup", k)
            # Straight and still again before the next key.
            return game.wait_for(lambda _: probes(game)[-1][1] is None and probes(game)[-1][4] == 0, 60)

        for key in ("Left", "Right"):
            if not held([key], "at rest", key, 4) or not release(key):
                return fail(game, "%s at rest: no turn" % key)
            # Down until full reverse, the key, then Down up: the throttle
            # comes back through -0.25 and 0 with the key still held.
            game.xdo("keydown", "Down")
            if not game.wait_for(lambda _: cell(probes(game)[-1]) == "full reverse", 60):
                return fail(game, "Down did not reverse kart 0")
            if not held([key], "full reverse", key, 4):
                return fail(game, "%s at full reverse: no probe lines" % key)
            game.xdo("keyup", "Down")
            if not game.wait_for(lambda _: probes(game)[-1][2] == 0, 60) or not release(key):
                return fail(game, "kart 0 did not come to rest with %s held" % key)
        game.xdo("keydown", "Up")
        if not game.wait_for(lambda _: cell(probes(game)[-1]) == "full forward", 60):
            return fail(game, "Up did not take kart 0 to full throttle")
        for key in ("Left", "Right"):
            ok = held([key], "full forward", key, 4)
            game.xdo("keyup", key)
            if not ok:
                game.xdo("keyup", "Up")
                return fail(game, "%s at full throttle: no probe lines" % key)
        game.xdo("keyup", "Up")

        # The table: every line of a cell turns the right way, and so does
        # the rotation from one line of the cell to the next.
        lines = probes(game)
        report = []
        for row, _, right_way in STEER_ROWS:
            rates = {}
            for key, sign in (("Left", -right_way), ("Right", right_way)):
                got = [p for p in lines if p[1] == key and cell(p) == row]
                if len(got) < 2:
                    return fail(game, "%s %s: %d probe lines" % (key, row, len(got)))
                wrong = [p for p in got if sign * p[4] <= 0]
                if wrong:
                    return fail(game, "%s %s turned the wrong way: %s" % (key, row, wrong[:3]))
                steps = [turned(a[3], b[3]) for a, b in zip(lines, lines[1:])
                         if a in got and b in got and b[0] - a[0] <= 16]
                if steps and not sign * sum(steps) > 0:
                    return fail(game, "%s %s: the rotation went %.2f" % (key, row, sum(steps)))
                rates[key] = sum(p[4] for p in got) / len(got)
            report.append("%s %+.1f / %+.1f" % (row, rates["Left"], rates["Right"]))
        # At full reverse the keys are mirror images of each other.
        rev = [sum(p[4] for p in lines if p[1] == k and cell(p) == "full reverse") /
               len([p for p in lines if p[1] == k and cell(p) == "full reverse"]) for k in ("Left", "Right")]
        if abs(rev[0] + rev[1]) > 0.05 * abs(rev[0]):
            return fail(game, "Left and Right at full reverse are not mirror images: %.2f and %.2f" % tuple(rev))
        return passed(game, "reverse: degrees a second, Left / Right: " + "; ".join(report))
    finally:
        game.close()


def main():
    modes = {"drive": drive, "lap": lap, "effects": effects, "dust": dust, "places": places, "boost": boost,
             "drift": drift, "pond": pond, "tree": tree, "bump": bump, "far": far, "cursor": cursor,
             "karts": karts, "steer": steer, "onelap": onelap, "tie": tie,
             "reverse": reverse}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        print(__doc__)
        return 2
    return modes[sys.argv[1]](os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())
