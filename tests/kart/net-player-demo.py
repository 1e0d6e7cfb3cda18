#!/usr/bin/env python3
"""The example game as a player meets it before and between races: the
real program, each client under an Xvfb server of its own, servers on
127.0.0.1 only.

usage: net-player-demo.py title|server|rejoin SKIDLARK DEMO_FOLDER

title: command lines a client cannot use and options that cannot be kept,
       each told on the title screen (its text lines read back from the
       screen): -connect 999.1.1.1 and a name that does not resolve say
       why and Enter tries again; -connect with no address or port 70000
       is an error on the title; an options file that is a folder makes
       "The options could not be saved." show; a name of 20 characters
       ending in an accented letter survives the options screen; an unusable
       XDG_DATA_HOME is told once, with its reason; an unknown option is
       named.
server: -dedicated with a -port of abc, 70000, 0 or nothing ends with exit
       code 1 and says why; a good port serves.
rejoin: one dedicated server, two clients. B leaves mid-race and joins
       again: its clock is the race's and its place shows at once, with no
       notices of ghosts binding. A finishes; B leaves during the count-down
       that follows: A's table shows B as having left and the computer's
       karts as not finished, none as racing; A's own row, under the
       longest name the options accept and " (you)", shows its columns
       apart.
Every wait has a time-out; every program is stopped by its own PID."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import siblings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "net"))
import netdriver as nd  # noqa: E402

net = siblings.load("net_race_demo", "net-race-demo.py")
race_demo = siblings.load("race_demo", "race-demo.py")
Failure, check, Xvfb, Game, untraced = net.Failure, net.check, net.Xvfb, net.Game, net.untraced

PREFS = os.path.join("data", "Brindlemark", "Skidlark HD v0.9.5")
# The title screen's text lines in the 800 x 600 window: the network's (or
# the command line's) under the title, the options' under it.
NET_LINE = (40, 140, 720, 30)
SAVE_LINE = (40, 170, 720, 30)


def start(s, tag, args, display, home_setup=None, env=None):
    """The program in a window on a copy of demo/; home_setup(home) prepares
    the per-user folder first."""
    g = Game.__new__(Game)
    g.tag = tag
    g.dir = os.path.join(s.tmp, tag)
    shutil.copytree(s.demo, g.dir, ignore=shutil.ignore_patterns("*.dso"))
    with open(os.path.join(g.dir, "root.cs"), "w", encoding="utf-8") as f:
        f.write('exec("main.cs");\n')
    home = os.path.join(s.tmp, tag + "-home")
    os.makedirs(home)
    if home_setup:
        home_setup(home)
    alsoft = os.path.join(s.tmp, tag + "-alsoft.conf")
    with open(alsoft, "w", encoding="utf-8") as f:
        f.write("[general]\ndrivers = null\n")
    g.env = dict(os.environ, CORVEX_BATCH="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                 ALSOFT_CONF=alsoft, FONTCONFIG_FILE=os.path.join(HERE, "..", "fixtures", "fonts", "fonts.conf"))
    g.env["ASAN_OPTIONS"] = (g.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    if display:
        g.env.update(SDL_VIDEODRIVER="x11", DISPLAY=display)
    else:
        g.env["SDL_VIDEODRIVER"] = "dummy"
        g.env.pop("DISPLAY", None)
    g.env.update(env or {})
    g.home, g.display, g.window = home, display, ""
    g.log = os.path.join(s.tmp, tag + ".txt")
    with open(g.log, "wb") as out:
        g.proc = subprocess.Popen([s.skidlark, "root.cs"] + args, cwd=g.dir, env=g.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.STDOUT)
    s.games.append(g)
    return g


def text_pixels(g, area):
    """Pixels of light text in an area of the window (the screen's fill and
    panel are dark blue; its texts near white)."""
    geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", g.window], env=g.env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
    pos = dict(l.split("=", 1) for l in geo.split() if "=" in l)
    x0, y0 = int(pos.get("X", 0)), int(pos.get("Y", 0))
    x, y, w, h = area
    ppm = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x0 + x, y0 + y), "-depth", "8",
                          "ppm:-"], env=g.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
    data = ppm.split(maxsplit=4)[4]
    return sum(1 for i in range(0, len(data) - 2, 3) if min(data[i], data[i + 1], data[i + 2]) > 150)


def wait_pixels(g, area, want_text, seconds=60):
    """Waits until the area shows text (or none): the screen is drawn some
    frames after the log says so."""
    end = time.monotonic() + seconds
    n = text_pixels(g, area)
    while (n > 20) != want_text and time.monotonic() < end:
        time.sleep(0.2)
        n = text_pixels(g, area)
    return (n > 20) == want_text


def wait_count(g, pattern, n, seconds):
    end = time.monotonic() + seconds
    while len(re.findall(pattern, g.output(), re.M)) < n and time.monotonic() < end and g.proc.poll() is None:
        time.sleep(0.1)
    return len(re.findall(pattern, g.output(), re.M)) >= n


def quit_from_title(g):
    g.key("Escape")
    try:
        code = g.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("%s: Escape on the title did not quit" % g.tag)
    check(code == 0, "%s: exit code %d" % (g.tag, code))


def title(s):
    x = Xvfb()
    s.xservers.append(x)

    # A number that is no address: said on the title, Enter tries again;
    # an options file with a 20-character name ending in "é" keeps it
    # through the options screen.
    name = "Abcdefghijklmnopqrs\u00e9"

    def named(home):
        os.makedirs(os.path.join(home, PREFS))
        with open(os.path.join(home, PREFS, "options.txt"), "w", encoding="utf-8") as f:
            f.write("name\t%s\nlaps\t2\nkarts\t3\nmusic\t1\n" % name)

    g = start(s, "bad-number", ["-connect", "999.1.1.1"], x.display, named)
    told = r"^Network: Cannot connect: 999\.1\.1\.1 is no address\. Enter tries again\."
    check(g.wait_for(told, 90), "999.1.1.1: no failure told:\n" + g.output()[-2000:])
    g.focus()
    check(wait_pixels(g, NET_LINE, True), "999.1.1.1: the title shows no message")
    g.key("Return")
    check(wait_count(g, told, 2, 60), "Enter did not try again:\n" + g.output()[-2000:])
    g.key("o")
    check(g.wait_for(r"^Options open\.", 60), "O did not open the options")
    g.key("Escape")
    check(g.wait_for(r"^Options closed: name %s, 2 laps" % name, 60),
          "the options screen cut the name:\n" + g.output()[-1500:])
    with open(os.path.join(g.home, PREFS, "options.txt"), encoding="utf-8") as f:
        kept = f.read().split("\n")[0]
    check(kept == "name\t" + name, "the options file holds %r" % kept)
    check(not wait_pixels(g, SAVE_LINE, True, 1), "a save message after a good save")
    quit_from_title(g)

    # A name that does not resolve; an unknown option is named. A file
    # where the per-user data folder belongs: its problem told once, with
    # its reason, however often the folder is asked for.
    def blocked(home):
        with open(os.path.join(home, "data"), "w") as f:
            f.write("a file\n")

    g = start(s, "bad-name", ["--frobnicate", "-connect", "no-such-host.invalid"], x.display, blocked)
    check(g.wait_for(r"^Network: Cannot connect: the name no-such-host\.invalid does not resolve\. "
                     r"Enter tries again\.", 90), "the name: no failure told:\n" + g.output()[-2000:])
    check(g.has(r'^Unknown option "--frobnicate"'), "the unknown option was not named")
    g.focus()
    g.key("o")
    check(g.wait_for(r"^Options open\.", 60), "O did not open the options")
    g.key("Escape")
    check(g.wait_for(r"^Options closed", 60), "Escape did not close the options")
    folder_lines = re.findall(r"^.*no user data folder.*$", g.output(), re.M)
    check(len(folder_lines) == 1 and re.search(r'XDG_DATA_HOME ".*/data" is not a folder', folder_lines[0]),
          "the user data folder's problem: %r" % folder_lines)
    check(not g.has("HOME is not set"), "HOME was said not to be set")
    quit_from_title(g)

    # No address, and a folder where the options file belongs: both told
    # on the title.
    def folder(home):
        os.makedirs(os.path.join(home, PREFS, "options.txt"))

    g = start(s, "no-address", ["-connect"], x.display, folder)
    check(g.wait_for(r"^-connect: an address like 127\.0\.0\.1:28000 must follow\.", 90),
          "no address: no error:\n" + g.output()[-2000:])
    check(g.wait_for(r"^The first screen is up\.", 60), "no title screen")
    g.focus()
    check(wait_pixels(g, NET_LINE, True), "no address: the title shows no error")
    check(not wait_pixels(g, SAVE_LINE, True, 1), "a save message before any save")
    g.key("o")
    check(g.wait_for(r"^Options open\.", 60), "O did not open the options")
    g.key("Escape")
    check(g.wait_for(r"^The options could not be saved\.", 60), "the failed save was not told")
    check(wait_pixels(g, SAVE_LINE, True), "the failed save is not shown on the title")
    quit_from_title(g)

    g = start(s, "bad-port", ["-connect", "127.0.0.1:70000"], x.display)
    check(g.wait_for(r'^-connect: "127\.0\.0\.1:70000" is no address', 90), "port 70000: no error")
    check(g.wait_for(r"^The first screen is up\.", 60), "no title screen")
    g.focus()
    check(wait_pixels(g, NET_LINE, True), "port 70000: the title shows no error")
    quit_from_title(g)
    print("title: failures told on the title, Enter retried, the name kept, a failed save shown")


def server(s):
    cases = [(["-port", "abc"], r'^-port: "abc" is no port \(1-65535\)\.'),
             (["-port", "70000"], r'^-port: "70000" is no port \(1-65535\)\.'),
             (["-port", "0"], r'^-port: "0" is no port \(1-65535\)\.'),
             (["-port"], r"^-port: a port \(1-65535\) must follow\.")]
    for i, (args, said) in enumerate(cases):
        g = start(s, "server%d" % i, ["-dedicated"] + args, None)
        try:
            code = g.proc.wait(timeout=90)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the server did not end:\n%s" % (args, g.output()[-2000:]))
        check(code == 1, "%s: exit code %d" % (args, code))
        check(g.has(said) and g.has(r"The server does not start\."), "%s: not told:\n%s" % (args, g.output()[-2000:]))
        check(not g.has(r"^Server ready"), "%s: the server served" % args)
    port = nd.free_udp_port()
    g = start(s, "server-good", ["-dedicated", "-port", str(port)], None)
    check(g.wait_for(r"^Server ready on port %d:" % port, 90), "a good port did not serve:\n" + g.output()[-2000:])
    print("server: each bad port ended with exit code 1; a good one served")


# The race's clock on the server and on a client, on the machine's clock.
SERVER_CLOCK = r"""
function testClock()
{
   schedule(100, 0, testClock);
   if ($Race::started && !$Race::over)
      echo("RaceClock: " @ getMonotonicTime() SPC getSimTime() - $Race::startSimTime);
}
testClock();
// Kart 0 to the line once kart 1's player has left and raced again.
function testLine()
{
   if ($Net::left[1])
      $Test::sawLeave = true;
   if ($Test::sawLeave && !$Net::left[1] && $Net::playerReady[1] && $Race::started)
   {
      Kart0.Position = "-2.5 12";
      Kart0.Rotation = 90;
      $Race::check[0] = 0;
      $Race::lap[0] = $Race::laps - 1;
      echo("Kart 0 at the line.");
      return;
   }
   schedule(50, 0, testLine);
}
testLine();
"""
CLIENT_CLOCK = r"""
function testClock()
{
   schedule(100, 0, testClock);
   if ($Net::inRace && $Race::started && !$Net::finished)
      echo("MyClock: " @ getMonotonicTime() SPC RaceTimeText.getText() @ " | " @ RaceLapText.getText());
}
testClock();
"""
# The HUD: "Time 00:07:573 | Lap 1 / 5   Place 2".
CLOCK = re.compile(r"^MyClock: (\d+) Time (\d+):(\d+):(\d+) \| Lap \d / \d(?:   Place (\d))?", re.M)
RACE_CLOCK = re.compile(r"^RaceClock: (\d+) (\d+)\s*$", re.M)


def race_ms_at(server, t):
    """The server's race time at machine time t, from its nearest line."""
    best = min(((abs(m - t), e + (t - m)) for m, e in ((int(a), int(b)) for a, b in RACE_CLOCK.findall(
        server.output()))), default=None)
    return best[1] if best and best[0] < 500 else None


def rejoin(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 60000;\n$Net::finishGrace = 60000;\n" +
                      SERVER_CLOCK, port)
    a, b = net.two_players(s, port, '$pref::Player::name = "%s";\n' % race_demo.LONG_NAME + CLIENT_CLOCK,
                           '$pref::Player::name = "Ben";\n' + CLIENT_CLOCK)
    for g in (a, b):
        check(g.wait_for(r"^Count-down: Go!", 60), "%s heard no Go!" % g.tag)
    # B leaves once the race has run three seconds, and joins again.
    check(server.wait_for(r"^RaceClock: \d+ (?:[3-9]\d\d\d|\d{5,})\s*$", 60), "the race's clock did not run")
    b.focus()
    b.key("Escape")
    check(server.wait_for(r"^Player left: kart 1", 60), "the server did not see B leave")
    check(b.wait_for(r"^Network: You left the race\. Enter joins it again\.", 60), "B is not on its title")
    back_at = len(b.output())
    b.key("Return")
    check(wait_count(server, r"^Player joined: kart 1, Ben", 2, 60), "B did not join again")
    end = time.monotonic() + 60
    while len(CLOCK.findall(b.output()[back_at:])) < 10 and time.monotonic() < end:
        time.sleep(0.1)
    again = b.output()[back_at:]
    check(len(CLOCK.findall(again)) >= 10, "B's race did not go on:\n" + untraced(b)[-2000:])
    clocks = [(int(t), (int(m) * 60 + int(sec)) * 1000 + int(ms), p) for t, m, sec, ms, p in CLOCK.findall(again)]
    first_t = clocks[0][0]
    # The HUD's first frame in the race may still show its text from before.
    shown = [c for c in clocks if c[1] > 0]
    check(len(shown) >= 5, "B's HUD clock does not run: %r" % clocks[:12])
    for t, mine, _ in shown[:10]:
        race = race_ms_at(server, t)
        check(race is not None, "no race clock on the server at %d" % t)
        check(abs(mine - race) < 1000, "B's clock reads %d ms while the race has run %d ms" % (mine, race))
    placed = [t for t, _, p in clocks if p]
    check(placed and placed[0] - first_t < 2000, "B's place did not show at once: %r" % clocks[:12])
    for notice in (r">>> NetKart", r"Kart changing ID", r"Timer set to"):
        check(not re.search(notice, again), "B printed %r after joining again" % notice)
    # A to the line; once A has finished B leaves in the count-down.
    check(server.wait_for(r"^Kart 0 at the line\.", 60), "kart 0 was not put at the line")
    a.focus()
    check(a.xdo("keydown", "Up"), "client A: cannot hold Up")
    check(server.wait_for(r"^Finished: kart 0, place 1\s*$", 60), "A did not finish:\n" + untraced(server)[-2000:])
    a.xdo("keyup", "Up")
    check(server.wait_for(r"^The race ends in 60 s\.", 60), "no count-down after A finished")
    check(b.wait_for(r"^The race ends in 60 s", 60), "B was not told the race's end")
    b.key("Escape")
    # Half the count-down: a race ended by it, not by the leave, fails.
    check(wait_count(server, r"^Player left: kart 1", 2, 60) and server.wait_for(r"^Race over\.", 30),
          "B's leave did not end the race:\n" + untraced(server)[-2000:])
    check(a.wait_for(r"^Results row: \d \| Ben \| \d/5 \| left\s*$", 60),
          "A's table does not show that Ben left:\n" + untraced(a)[-2000:])
    rows = re.findall(r"^Results row: .*$", a.output(), re.M)[-4:]
    check(not any(r.rstrip().endswith("racing") for r in rows), "A's table shows a kart racing: %r" % rows)
    check(sum(r.rstrip().endswith("not finished") for r in rows) == 2,
          "the computer's karts are not shown as not finished: %r" % rows)
    # A's own row, under the longest name the options accept and " (you)":
    # place, name, laps and time apart on A's screen, the name whole.
    check(any(re.match(r"^Results row: 1 \| %s \(you\) \| 5/5 \| " % race_demo.LONG_NAME, r) for r in rows),
          "A's row does not carry its name: %r" % rows)
    runs = race_demo.wait_for_row_runs(lambda: race_demo.screen_shot(a.env))
    check(runs and len(runs) == 4, "A's row does not show four columns apart: %s" % runs)
    print("rejoin: B's clock was the race's after joining again; A's table showed that B left")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mode, skidlark, demo = sys.argv[1:4]
    cases = {"title": title, "server": server, "rejoin": rejoin}
    return net.run_case(cases[mode], skidlark, demo)


if __name__ == "__main__":
    sys.exit(main())
