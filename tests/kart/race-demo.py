#!/usr/bin/env python3
"""The example race in the real program, on a copy of demo/ under the
X server of $DISPLAY, started by a root script that sets the race's test
switches and execs main.cs.

usage: race-demo.py drive|lap SKIDLARK DEMO_FOLDER

drive: the race starts at once; Up held with xdotool moves kart 0 along its
       heading, Up with Left lowers its rotation; Escape ends the program
       with exit code 0.
lap:   on the stepped clock, with kart 0 on a computer driver and one lap to
       race: lap 1 completes, its time is the simulation time between the
       start and the lap in the trace, and the race ends."""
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
    def __init__(self, skidlark, demo, switches, env_extra=None):
        self.tmp = tempfile.mkdtemp(prefix="racedemo-")
        self.dir = os.path.join(self.tmp, "demo")
        shutil.copytree(demo, self.dir)
        with open(os.path.join(self.dir, "root.cs"), "w", encoding="utf-8") as f:
            f.write(switches + '\nexec("main.cs");\n')
        home = os.path.join(self.tmp, "home")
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


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("drive", "lap"):
        print(__doc__)
        return 2
    return (drive if sys.argv[1] == "drive" else lap)(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())
