#!/usr/bin/env python3
"""The example game's network race: the real program as a dedicated server
(no window) and as clients, each client under an Xvfb server of its own,
on 127.0.0.1 only. Every program traces each kart's position on the
machine's monotonic clock; the traces are compared after mapping the
client's kart numbers through the translation (its own kart is kart 0, the
server's kart 0 takes its number).

usage: net-race-demo.py converge|players|keys|play|silent|back|grace|churn SKIDLARK DEMO_FOLDER
       net-race-demo.py ghosts SKIDLARK DEMO_FOLDER SKIDLARK_NETTEST

converge: one client through the seeded UDP relay (10 % loss each way,
       20-80 ms delay per datagram); the server's kart 2 on its computer
       driver, then braked to rest. Two seconds after the client's first
       trace its copy stays within 1 unit plus the kart's top speed times
       0.5 s of the server's kart at the same moment, and within 1 unit once
       both have been at rest for 2 s.
players: two clients; client A, driven by xdotool keys, moves its kart on
       the server, and client B's copy of it converges to the server's by
       the same bound; each client's own kart is its kart 0. The server
       shutting down tells both.
keys:  a client of script alone (no window) sends key states other than 0
       and 1: the server refuses them with an error and its kart stays;
       0 and 1 then drive it, and nothing else it sends moves another kart.
ghosts: a client of script alone (the engine with the test-only script
       functions; so does the server) sends the server a ghost-always event carrying a NetKart
       update for computer kart 2 with a top speed and acceleration of 3e38:
       the server refuses the event unread and drops the client, and kart 2
       races on as before.
play:  a race played to the end by two clients, their karts set side by
       side before the line so that they finish together or nearly: the
       server, each client's banner and its results give each the same
       place. Enter races again (the karts on
       the server's computer driver), a client leaves mid-race with Escape
       for its title screen (the other races on) and quits with a second
       Escape, then the server killed: the client goes back to its title
       screen with a message and still quits cleanly with Escape. The
       results name the players "Player 1" and "Player 2", each client's
       own row marked. No client reports a silent server before its race
       starts.
silent: client B's program killed mid-race: its kart stands until the
       server has heard nothing from it for ten seconds, then the computer
       drives it; client A, idle but there, keeps its kart.
back:  client B's program frozen mid-race: the computer takes its kart;
       both karts finish, A's Enter races again, B's program goes on: in
       the new race B's connection controls its own kart again and B's
       Up drives it.
grace: client A drives over the line, client B stops driving after the
       start: the race ends a bounded time after A finished, counted down
       on both, B's kart not finished in both results; the players' names
       are cut to 24 bytes between characters.
churn: peers of Python join and leave about 60 times a second: the waiting
       race is built once; a player joining afterwards races.
resume: client B's program frozen mid-race until the computer takes its
       kart, then going on in the same race: B sees its own kart as kart 0
       all the while (no kart changes its id on B's screen) and gets it back.
Every wait has a time-out; every program is stopped by its own PID."""
import bisect
import math
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "net"))
import netdriver as nd  # noqa: E402
import importlib.machinery  # noqa: E402

relay_mod = importlib.machinery.SourceFileLoader("udp_relay", os.path.join(HERE, "..", "net", "udp-relay")).load_module()

TRACE = re.compile(r"^NetTrace: (\d+) (\d+) (\S+) (\S+) (\S+)\s*$", re.M)
TOP_SPEED = 9.0  # $Race::topSpeed in race.cs
BOOST = 1.6      # a pick-up's boost in race.cs


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Xvfb:
    """An X server of its own: the display number comes back through
    -displayfd, so parallel tests never race for one."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        text = b""
        end = time.monotonic() + 60
        while not text.endswith(b"\n") and select.select([r], [], [], max(0.0, end - time.monotonic()))[0]:
            chunk = os.read(r, 16)
            if not chunk:
                break
            text += chunk
        os.close(r)
        if not text.strip().isdigit():
            self.stop()
        check(text.strip().isdigit(), "Xvfb gave no display")
        self.display = ":" + text.strip().decode()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Game:
    """The program on a copy of demo/ with a root script that sets switches,
    execs main.cs and passes the command line on."""

    def __init__(self, tmp, tag, skidlark, demo, switches, args, display=None, script='exec("main.cs");'):
        self.tag = tag
        self.dir = os.path.join(tmp, tag)
        shutil.copytree(demo, self.dir)
        with open(os.path.join(self.dir, "root.cs"), "w", encoding="utf-8") as f:
            f.write('$Pref::Net::BindAddress = "127.0.0.1";\n' + switches + '\n' + script + '\n')
        home = os.path.join(tmp, tag + "-home")
        os.makedirs(home)
        alsoft = os.path.join(tmp, tag + "-alsoft.conf")
        with open(alsoft, "w", encoding="utf-8") as f:
            f.write("[general]\ndrivers = null\n")
        env = dict(os.environ, CORVEX_BATCH="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   ALSOFT_CONF=alsoft, FONTCONFIG_FILE=os.path.join(HERE, "..", "fixtures", "fonts", "fonts.conf"))
        if display:
            env.update(SDL_VIDEODRIVER="x11", DISPLAY=display)
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
            env.pop("DISPLAY", None)
        # Mesa's driver is unloaded before the leak check: none here.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        self.env = env
        self.display = display
        self.log = os.path.join(tmp, tag + ".txt")
        with open(self.log, "wb") as out:
            self.proc = subprocess.Popen([skidlark, "root.cs"] + args, cwd=self.dir, env=env,
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        self.window = ""

    def output(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def has(self, pattern):
        return re.search(pattern, self.output(), re.M) is not None

    def wait_for(self, pattern, seconds):
        """Whether the output holds the pattern (or, given a function, the
        function says yes to it) within `seconds`."""
        has = (lambda: pattern(self.output())) if callable(pattern) else (lambda: self.has(pattern))
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if has():
                return True
            if self.proc.poll() is not None:
                return has()
            time.sleep(0.05)
        return False

    def traces(self):
        """{kart: [(t, x, y, rotation)]} in time order."""
        out = {}
        for t, k, x, y, r in TRACE.findall(self.output()):
            out.setdefault(int(k), []).append((int(t), float(x), float(y), float(r)))
        return out

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=60).returncode == 0

    def focus(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skidlark HD$"],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout.split()
        check(out, "%s: no game window" % self.tag)
        self.window = out[0].decode()
        check(self.xdo("windowfocus", "--sync", self.window), "%s: cannot focus the window" % self.tag)

    def key(self, name):
        check(self.xdo("key", "--window", self.window, name), "%s: cannot press %s" % (self.tag, name))

    def joined_as(self):
        m = re.search(r"^Joined as kart (\d+)\s*$", self.output(), re.M)
        return int(m.group(1)) if m else -1

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def untraced(game):
    """The program's output without its trace lines."""
    return "".join(l for l in game.output().splitlines(True) if not l.startswith("NetTrace: "))


def local_kart(server_kart, mine):
    if server_kart == mine:
        return 0
    if server_kart == 0:
        return mine
    return server_kart


# A program starved of the processor runs its trace's timer events in a
# burst when it wakes, all stamped with the waking time but showing the
# karts as they were before: such samples say nothing about the network.
HEALTHY_GAP_MS = 100


def healthy(track):
    """The samples taken on time: each within HEALTHY_GAP_MS of the one
    before and not one of a burst."""
    return [b for a, b in zip(track, track[1:]) if 0 < b[0] - a[0] <= HEALTHY_GAP_MS]


def at(track, t):
    """The position on a trace at time t, between two healthy samples close
    together; None outside or across a gap."""
    times = [s[0] for s in track]
    i = bisect.bisect_left(times, t)
    if i == 0 or i >= len(track):
        return None
    a, b = track[i - 1], track[i]
    if b[0] - a[0] > HEALTHY_GAP_MS:
        return None
    f = (t - a[0]) / (b[0] - a[0]) if b[0] != a[0] else 0.0
    return (a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f)


def speed_near(track, t, span=1000):
    """The greatest speed of a trace in the span before t (units a second),
    each measured over at least 150 ms so that uneven sample times do not
    make it up."""
    best = 0.0
    j = 0
    for b in track:
        if not t - span <= b[0] <= t:
            continue
        while j < len(track) and track[j][0] <= b[0] - 150:
            j += 1
        if j == 0:
            continue
        a = track[j - 1]
        if b[0] - a[0] <= 400:
            best = max(best, math.hypot(b[1] - a[1], b[2] - a[2]) * 1000.0 / (b[0] - a[0]))
    return best


def top_speed(track, t):
    """The kart's top speed at t: a boost's when it went clearly faster than
    the plain top speed (a bump or a drift adds a little to that)."""
    return TOP_SPEED * BOOST if speed_near(track, t) > TOP_SPEED * (1 + BOOST) / 2 else TOP_SPEED


def rest_from(track):
    """When a trace stopped moving for good (within 0.01 unit), or None."""
    last = track[-1]
    start = None
    for s in reversed(track):
        if math.hypot(s[1] - last[1], s[2] - last[2]) > 0.01:
            break
        start = s[0]
    return start if start is not None and start < last[0] else None


def compare(server_track, client_track, label, settle_ms=2000):
    """Checks the client's copy against the server's kart; returns the
    largest error while moving and once at rest."""
    check(server_track and client_track, "%s: no trace" % label)
    start = client_track[0][0] + settle_ms
    total = sum(1 for s in client_track if s[0] >= start)
    worst_moving = worst_rest = 0.0
    rest = None
    rs, rc = rest_from(server_track), rest_from(client_track)
    if rs is not None and rc is not None:
        rest = max(rs, rc) + 2000
    compared = 0
    server_healthy = healthy(server_track)
    for t, x, y, _ in healthy(client_track):
        if t < start:
            continue
        p = at(server_healthy, t)
        if p is None:
            continue
        compared += 1
        error = math.hypot(x - p[0], y - p[1])
        if rest is not None and t >= rest:
            worst_rest = max(worst_rest, error)
            check(error <= 1.0, "%s at rest: %.2f units off at %d" % (label, error, t))
        else:
            top = top_speed(server_track, t)
            bound = 1.0 + top * 0.5
            worst_moving = max(worst_moving, error)
            check(error <= bound, "%s: %.2f units off at %d (bound %.2f)" % (label, error, t, bound))
    check(compared > 50, "%s: only %d of %d samples taken on time" % (label, compared, total))
    return worst_moving, worst_rest, rest


def distance_travelled(track):
    return sum(math.hypot(b[1] - a[1], b[2] - a[2]) for a, b in zip(track, track[1:]))


class Session:
    def __init__(self, skidlark, demo):
        self.skidlark, self.demo = skidlark, demo
        self.tmp = tempfile.mkdtemp(prefix="netrace-")
        self.games, self.xservers, self.relays = [], [], []

    def server(self, switches, port, program=None):
        g = Game(self.tmp, "server", program or self.skidlark, self.demo, "$Net::trace = true;\n" + switches,
                 ["-dedicated", "-port", str(port)])
        self.games.append(g)
        check(g.wait_for(r"^Server ready on port %d" % port, 60), "the server did not start:\n" + g.output()[-3000:])
        return g

    def client(self, tag, port, switches="", script='exec("main.cs");'):
        x = Xvfb()
        self.xservers.append(x)
        g = Game(self.tmp, tag, self.skidlark, self.demo, "$Net::trace = true;\n" + switches,
                 ["-connect", "127.0.0.1:%d" % port], display=x.display, script=script)
        self.games.append(g)
        return g

    def relay(self, server_port, **kw):
        r = relay_mod.Relay(0, server_port, **kw).start()
        self.relays.append(r)
        return r

    def close(self, failed):
        for g in self.games:
            g.stop()
        for x in self.xservers:
            x.stop()
        for r in self.relays:
            r.stop()
        if failed:
            for g in self.games:
                print("---- %s ----" % g.tag)
                sys.stdout.write(g.output()[-6000:])
        if os.environ.get("NETRACE_KEEP"):
            print("kept in", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)


def converge(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 0;\n$Net::brakeKart = 2;\n$Net::brakeAfter = 7000;", port)
    relay = s.relay(port, seed=76, drop=0.1, delay=(20, 80))
    client = s.client("client", relay.port)
    check(client.wait_for(r"^Joined as kart 0\s*$", 90), "the client did not join")
    check(server.wait_for(r"^Race start at", 60), "the race did not start")
    check(server.wait_for(r"^Braking kart 2 at", 60), "kart 2 did not brake")
    # At rest on both for well over two seconds.
    end = time.monotonic() + 60
    while time.monotonic() < end:
        st = server.traces().get(2, [])
        ct = client.traces().get(2, [])
        rs, rc = (rest_from(st) if st else None), (rest_from(ct) if ct else None)
        if rs is not None and rc is not None and ct[-1][0] - max(rs, rc) > 3000:
            break
        time.sleep(0.2)
    st, ct = server.traces()[2], client.traces()[2]
    check(distance_travelled(st) > 20, "kart 2 hardly moved on the server: %.1f" % distance_travelled(st))
    moving, rest, rest_at = compare(st, ct, "kart 2")
    check(rest_at is not None and ct[-1][0] - rest_at > 1000, "kart 2 did not come to rest on both")
    # The client's own kart and the others stand where the server has them.
    for k in (0, 1, 3):
        compare(server.traces()[k], client.traces()[local_kart(k, 0)], "kart %d" % k)
    check(relay.counts["dropped"] > 10, "the relay dropped nothing: %r" % relay.counts)
    print("converge: worst %.2f units moving, %.2f at rest; relay %r" % (moving, rest, relay.counts))


def players(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 60000;", port)
    a = s.client("clientA", port)
    check(a.wait_for(r"^Joined as kart \d+\s*$", 90), "client A did not join")
    b = s.client("clientB", port)
    check(b.wait_for(r"^Joined as kart \d+\s*$", 90), "client B did not join")
    mine_a, mine_b = a.joined_as(), b.joined_as()
    check((mine_a, mine_b) == (0, 1), "the karts given: A %d, B %d" % (mine_a, mine_b))
    check(server.wait_for(r"^Race start at", 60), "the race did not start")
    check(a.wait_for(r"^Count-down: Go!", 60), "client A heard no Go!")
    a.focus()
    before = server.traces()[mine_a][-1]
    check(a.xdo("keydown", "Up"), "cannot hold Up")
    time.sleep(2.5)
    check(a.xdo("keydown", "Right"), "cannot hold Right")
    time.sleep(1.5)
    a.xdo("keyup", "Right")
    a.xdo("keyup", "Up")
    time.sleep(4)
    after = server.traces()[mine_a][-1]
    moved = math.hypot(after[1] - before[1], after[2] - before[2])
    check(moved > 5, "A's keys moved its kart on the server by only %.2f" % moved)
    st = server.traces()
    # B sees A's kart under its own numbering, converging to the server's.
    worst, _, _ = compare(st[mine_a], b.traces()[local_kart(mine_a, mine_b)], "A's kart on B")
    compare(st[mine_a], a.traces()[0], "A's own kart on A")
    compare(st[mine_b], b.traces()[0], "B's own kart on B")
    # Each client's kart 0 stands on its own grid place just before the
    # first kart moves.
    off = min(next((p[0] for p in st[k] if math.hypot(p[1] - st[k][0][1], p[2] - st[k][0][2]) > 0.01), 1 << 62)
              for k in st)
    for g, mine in ((a, mine_a), (b, mine_b)):
        before = [p for p in healthy(g.traces()[0]) if off - 1000 <= p[0] <= off - 200]
        grid = st[mine][0]
        check(before and all(math.hypot(p[1] - grid[1], p[2] - grid[2]) < 1.0 for p in before),
              "%s's kart 0 is not server kart %d: %s vs %s" % (g.tag, mine, before[-1:], grid))
    # The server shuts down: both players hear it at once.
    server.proc.send_signal(signal.SIGTERM)
    check(server.proc.wait(timeout=60) == 0, "the server did not shut down cleanly")
    for g in (a, b):
        check(g.wait_for(r"^Network: The server ended the game \(The server shut down\)", 60),
              "%s was not told that the server shut down" % g.tag)
    print("players: A's kart moved %.1f units on the server; B's copy within %.2f" % (moved, worst))


HOSTILE = r'''
setNetPort(0);
function clientCmdRaceSetup(%%kart, %%laps, %%count) { echo("SETUP " @ %%kart); commandToServer('Ready'); }
function clientCmdGo() { echo("GO"); }
function send(%%a, %%b, %%c, %%d, %%e) { echo("SEND" SPC %%a SPC %%b SPC %%c SPC %%d SPC %%e); commandToServer('Keys', %%a, %%b, %%c, %%d, %%e); }
function poll()
{
   schedule(50, 0, poll);
   if (!isFile("step"))
      return;
   %%f = new FileObject();
   %%f.openForRead("step");
   %%line = %%f.readLine();
   %%f.close();
   %%f.delete();
   if (%%line $= $last)
      return;
   $last = %%line;
   %%w = getWord(%%line, 0);
   if (%%w $= "bad")
   {
      send(2, 0, 0, 0);
      send("1 ", 0, 0, 0);
      send("01", 0, 0, 0);
      send(1, 0, 0, "");
      send(-1, 0, 0, 0);
   }
   else if (%%w $= "go")
      send(1, 0, 0, 1, 3);
   else if (%%w $= "give")
      commandToServer('TestGive');
   else if (%%w $= "boost")
   {
      commandToServer('UseBoost');
      commandToServer('TestHeld');
   }
}
poll();
new GameConnection(ServerConnection);
ServerConnection.connect("127.0.0.1:%d");
'''


# Test commands of the server's own root script: kart 0 is given a boost
# pick-up, and the pick-ups karts 0 and 1 hold are printed.
HELD = r'''
function serverCmdTestGive(%client) { giveKartPowerup(0, 1); echo("GAVE 0"); }
function serverCmdTestHeld(%client) { echo("HELD" SPC getKartPowerupHeld(0) SPC getKartPowerupHeld(1)); }
'''


def keys(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 0;\n" + HELD, port)
    g = Game(s.tmp, "client", s.skidlark, s.demo, "", [], script=HOSTILE % port)
    s.games.append(g)
    check(g.wait_for(r"^SETUP 0\s*$", 60), "the client was not given kart 0")
    check(g.wait_for(r"^GO\s*$", 60), "the race did not start")
    step = os.path.join(g.dir, "step")

    def send(what):
        with open(step + ".new", "w") as f:
            f.write(what + "\n")
        os.replace(step + ".new", step)

    send("bad")
    check(server.wait_for(r"(?s)(serverCmdKeys: key states from client \d+ must be 0 or 1.*){5}", 60),
          "the server did not refuse five bad key states:\n" + server.output()[-3000:])
    time.sleep(1.5)
    track = server.traces()[0]
    check(distance_travelled(track) < 0.01, "refused keys moved kart 0")
    check(math.hypot(track[-1][1] - 4, track[-1][2] - 11.6) < 0.01, "kart 0 left its grid place")
    # Accelerate and steer right: only kart 0 answers; an extra argument
    # names no kart.
    send("go")
    end = time.monotonic() + 60
    while time.monotonic() < end and distance_travelled(server.traces()[0]) < 3:
        time.sleep(0.2)
    track = server.traces()[0]
    check(distance_travelled(track) >= 3, "0 and 1 did not drive kart 0")
    check(track[-1][3] > 90.5, "Right did not turn kart 0: %s" % (track[-1],))
    check(not server.has(r"^network\.cs .*serverCmdKeys"), "a script error in serverCmdKeys")
    # A second player's boost uses its own kart's pick-up, never kart 0's.
    b = Game(s.tmp, "clientB", s.skidlark, s.demo, "", [], script=HOSTILE % port)
    s.games.append(b)
    check(b.wait_for(r"^SETUP 1\s*$", 60), "the second client was not given kart 1")
    send("give")
    check(server.wait_for(r"^GAVE 0\s*$", 60), "kart 0 was not given a pick-up")
    with open(os.path.join(b.dir, "step.new"), "w") as f:
        f.write("boost\n")
    os.replace(os.path.join(b.dir, "step.new"), os.path.join(b.dir, "step"))
    check(server.wait_for(r"^HELD \d+ \d+\s*$", 60), "the server did not print the pick-ups held")
    check(server.has(r"^HELD 1 0\s*$"), "the second player's boost took kart 0's pick-up:\n" + server.output()[-1500:])
    print("keys: five bad key states refused, then kart 0 drove %.1f units; "
          "a second player's boost left kart 0's pick-up" % distance_travelled(track))


GHOSTS = r'''
setNetPort(0);
function clientCmdRaceSetup(%%kart, %%laps, %%count) { echo("SETUP " @ %%kart); commandToServer('Ready'); }
function clientCmdGo() { echo("GO"); schedule(1500, 0, forge); }
function forge()
{
   kartDefineParams(2, 1, 3e38, 1, 1, 1, 0, 3e38);
   %%k = new NetKart(Forged);
   %%k.setKart(2);
   echo("POSTED" SPC netTestPostGhostAlways(ServerConnection, 7, Forged));
}
new GameConnection(ServerConnection);
ServerConnection.connect("127.0.0.1:%d");
'''


def ghosts(s):
    check(s.nettest, "no test program given")
    port = nd.free_udp_port()
    # Both run the engine with the test-only classes: a class list that
    # differs from the server's is refused at the handshake.
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 0;\n", port, program=s.nettest)
    g = Game(s.tmp, "client", s.nettest, s.demo, "", [], script=GHOSTS % port)
    s.games.append(g)
    check(g.wait_for(r"^SETUP 0\s*$", 60), "the client was not given kart 0")
    check(g.wait_for(r"^POSTED 1\s*$", 60), "the client did not post its event:\n" + g.output()[-2000:])
    check(server.wait_for(r"^Client \d+ packet error: Invalid Packet\.", 60),
          "the server did not refuse the event:\n" + server.output()[-3000:])
    posted = len(server.traces().get(2, []))
    time.sleep(2)
    check(server.proc.poll() is None, "the server ended:\n" + server.output()[-3000:])
    check(not server.has(r"Kart changing ID"), "the server unpacked the client's kart:\n" + server.output()[-3000:])
    # The race waits once its only player is gone: kart 2 is traced up to
    # then, at its own pace; the fresh race that waits puts it back on its
    # starting place, which is no drive.
    traces = server.traces()[2]
    start = traces[0][1:3]
    after = traces[max(0, posted - 5):]
    back = next((i for i, t in enumerate(after) if i and t[1:3] == start and after[i - 1][1:3] != start), len(after))
    after = after[:back]
    check(len(after) >= 2, "kart 2 was traced around the event")
    fastest = max(math.hypot(b[1] - a[1], b[2] - a[2]) / max(1, b[0] - a[0]) * 1000 for a, b in zip(after, after[1:]))
    check(fastest < TOP_SPEED * BOOST * 2, "kart 2 went %.3g units a second after the event" % fastest)
    print("ghosts: the forged ghost-always event refused; kart 2 at most %.1f units a second" % fastest)


# On the server, once a race has started: karts 0 and 1 side by side before
# the line, kart 1 0.02 units ahead, at full throttle with one top speed;
# the others parked far off. The line is the next checkpoint of both.
NET_TIE = r'''
function tieSetUp()
{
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
   echo("Tie set up");
}
'''


def play(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 1;\n$Net::waitForPlayers = 60000;\n$Net::playersOnComputer = true;\n" +
                      NET_TIE + "function tieWhenStarted()\n{\n   if ($Race::started)\n      tieSetUp();\n"
                      "   else\n      schedule(16, 0, tieWhenStarted);\n}\ntieWhenStarted();\n", port)
    a = s.client("clientA", port, "$Net::giveUpAfter = 4000;")
    check(a.wait_for(r"^Joined as kart 0\s*$", 90), "client A did not join")
    check(a.wait_for(r"^Waiting for another player", 60), "client A was not told to wait")
    b = s.client("clientB", port)
    check(b.wait_for(r"^Joined as kart 1\s*$", 90), "client B did not join")
    for g in (a, b):
        check(g.wait_for(r"^Count-down: Go!", 60), "%s heard no Go!" % g.tag)
    # One lap on the computer driver: both finish, both see the results.
    for g in (a, b):
        check(g.wait_for(r"^Race over: ", 150), "%s did not finish:\n%s" % (g.tag, g.output()[-2000:]))
        check(g.wait_for(r"^Lap 1: \d+:\d+:\d+ \(\d+ ms\)", 60), "%s heard no lap" % g.tag)
    check(server.wait_for(r"^Race over\.", 60), "the server did not end the race")
    # One place each, the same on the server, the banners and the results
    # (which kart is first depends on how fast each client's moves come).
    places = {int(k): int(p) for k, p in re.findall(r"^Finished: kart (\d), place (\d)\s*$", server.output(), re.M)}
    check(sorted((places.get(0, 0), places.get(1, 0))) == [1, 2],
          "the server did not give karts 0 and 1 places 1 and 2:\n" + untraced(server)[-3000:])
    for g, kart, name in ((a, 0, "Player 1 (you)"), (b, 1, "Player 2 (you)")):
        banner = "You win!" if places[kart] == 1 else "Finished 2nd"
        check(g.has(r"^Race over: %s, total " % re.escape(banner)), "%s: the banner is not %s" % (g.tag, banner))
        check(g.wait_for(r"^Results row: %d \| %s \| 1/1 \| " % (places[kart], re.escape(name)), 60),
              "%s: its row is not place %d:\n%s" % (g.tag, places[kart], untraced(g)[-1500:]))
        before_go = g.output().split("Count-down: Go!")[0]
        check("Network: the server is silent" not in before_go, "%s: a silent server before its race" % g.tag)
    # Each player by the name the server gave ("Player 1", "Player 2" with
    # no name in the options), one's own row marked; no protocol notices.
    for g, own, other in ((a, "Player 1 (you)", "Player 2"), (b, "Player 2 (you)", "Player 1")):
        check(g.wait_for(r"^Results row: \d \| %s \| 1/1 \| \d+:\d+:\d+" % re.escape(own), 60),
              "%s: no own row as %s:\n%s" % (g.tag, own, g.output()[-1500:]))
        check(g.has(r"^Results row: \d \| %s \| " % re.escape(other)), "%s: the other player is not %s" % (g.tag, other))
        check(not g.has(r"^Results row: \d \| You \|"), "%s: a row named You" % g.tag)
        check(not g.has(r"^Mapping string: "), "%s: string mapping notices on the console" % g.tag)
    a.focus()
    a.key("Return")
    check(server.wait_for(r"^Race again\.", 60), "Enter did not race again")
    check(a.wait_for(r"(?s)Race over: .*Count-down: Go!", 60), "client A: no second race")
    check(b.wait_for(r"(?s)Race over: .*Count-down: Go!", 60), "client B: no second race")
    # B leaves mid-race for its title screen; A races on, its rival on the
    # computer driver. B's second Escape quits.
    b.focus()
    b.key("Escape")
    check(b.wait_for(r"^Back to the title screen\.", 60), "client B did not go back to its title screen")
    check(server.wait_for(r"^Player left: kart 1", 60), "the server did not see B leave")
    time.sleep(0.5)
    check(b.proc.poll() is None, "client B ended on Escape in the race")
    b.key("Escape")
    try:
        code = b.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("client B did not quit on Escape on its title screen")
    check(code == 0, "client B's exit code %d" % code)
    n = len(a.traces().get(1, []))
    end = time.monotonic() + 60
    while len(a.traces().get(1, [])) <= n and a.proc.poll() is None and time.monotonic() < end:
        time.sleep(0.1)
    check(len(a.traces().get(1, [])) > n and a.proc.poll() is None, "client A stopped after B left")
    # The server goes away: A tells the player and stays usable.
    server.proc.send_signal(signal.SIGKILL)
    server.proc.wait()
    check(a.wait_for(r"^Network: the server is silent", 60), "client A did not notice the silence")
    check(a.wait_for(r"^Network: The server stopped answering", 60), "client A did not give up")
    a.focus()
    a.key("Escape")
    try:
        code = a.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure("client A did not quit on Escape after the server went away")
    check(code == 0, "client A's exit code %d" % code)
    print("play: raced, finished, raced again, B left, the server went away")


def two_players(s, port, a_switches="", b_switches="", b_script='exec("main.cs");'):
    """Clients A and B, each on an X server of its own, joined as karts 0
    and 1."""
    a = s.client("clientA", port, a_switches)
    check(a.wait_for(r"^Joined as kart 0\s*$", 90), "client A did not join")
    b = s.client("clientB", port, b_switches, b_script)
    check(b.wait_for(r"^Joined as kart 1\s*$", 90), "client B did not join")
    return a, b


def silent(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 5;\n$Net::waitForPlayers = 60000;", port)
    a, b = two_players(s, port)
    check(b.wait_for(r"^Count-down: Go!", 60), "client B heard no Go!")
    check(server.wait_for(r"^Race start at", 60), "the race did not start")
    # B's program dies: the server hears nothing more from it.
    b.proc.send_signal(signal.SIGKILL)
    b.proc.wait()
    killed = time.monotonic()
    moved_at = None
    while time.monotonic() < killed + 30:
        track = server.traces().get(1, [])
        if track and distance_travelled(track) > 1:
            moved_at = time.monotonic()
            break
        time.sleep(0.2)
    check(moved_at is not None, "kart 1 stood still for 30 s after its player's program died")
    waited = moved_at - killed
    check(8 <= waited <= 16, "kart 1 moved %.1f s after its player's program died, not after about 10 s" % waited)
    check(server.has(r"^Player silent: kart 1, the computer drives it"), "the server did not say kart 1 went silent")
    # A, alive and idle all along, keeps its kart where it stands.
    check(not server.has(r"^Player silent: kart 0"), "A's kart was taken from a player who is there")
    check(distance_travelled(server.traces()[0]) < 0.01, "A's kart moved without a key")
    print("silent: the computer drove kart 1 %.1f s after its player's program died; A kept its kart" % waited)


def back(s):
    port = nd.free_udp_port()
    # Once kart 1 has gone silent, both karts are set up to finish at once;
    # each new race prints which object each player's connection controls.
    server = s.server("$Race::laps = 1;\n$Net::waitForPlayers = 60000;\n" + NET_TIE +
                      "function tieWhenSilent()\n{\n   if ($Net::silent[1])\n      tieSetUp();\n"
                      "   else\n      schedule(16, 0, tieWhenSilent);\n}\ntieWhenSilent();\n"
                      "function controlsWhenStarted(%n)\n{\n   if ($Race::started && $Race::startSimTime != %n)\n"
                      "   {\n      for (%k = 0; %k < 2; %k++)\n"
                      "         echo(\"Controls: \" @ %k SPC $Net::playerClient[%k].getControlObject().getName());\n"
                      "      %n = $Race::startSimTime;\n   }\n   schedule(16, 0, controlsWhenStarted, %n);\n}\n"
                      "controlsWhenStarted(0);\n", port)
    a, b = two_players(s, port)
    check(b.wait_for(r"^Count-down: Go!", 60), "client B heard no Go!")
    check(server.wait_for(r"^Controls: 1 NetKart1\s*$", 60), "B did not control its kart in the first race")
    # B's program stops; the computer takes its kart and both finish.
    b.proc.send_signal(signal.SIGSTOP)
    check(server.wait_for(r"^Player silent: kart 1, the computer drives it", 60), "the server did not give up on B")
    check(server.wait_for(r"^Race over\.", 60), "the race did not end:\n" + untraced(server)[-3000:])
    check(a.wait_for(r"^Results row: ", 60), "client A saw no results")
    a.focus()
    a.key("Return")
    check(server.wait_for(r"^Race again\.", 60), "A's Enter did not race again")
    # B's program goes on: it joins the new race and drives its own kart.
    b.proc.send_signal(signal.SIGCONT)
    check(server.wait_for(r"(?s)Race again\..*Race start at", 60), "the second race did not start")
    check(server.wait_for(r"(?s)Race again\..*Controls: 1 NetKart1", 60),
          "B's connection does not control its kart in the new race:\n" + untraced(server)[-3000:])
    check(b.wait_for(r"(?s)Race over: .*Count-down: Go!", 60), "client B heard no second Go!")
    start = len(server.traces().get(1, []))
    b.focus()
    check(b.xdo("keydown", "Up"), "client B: cannot hold Up")
    end = time.monotonic() + 60
    while distance_travelled(server.traces().get(1, [])[start:]) <= 1 and time.monotonic() < end:
        time.sleep(0.1)
    b.xdo("keyup", "Up")
    moved = distance_travelled(server.traces()[1][start:])
    check(moved > 1, "B's Up moved its kart only %.2f units in the new race" % moved)
    check(not server.has(r"(?s)Race again\..*Player silent: kart 1"), "B went silent again in the new race")
    print("back: B's kart went to the computer, and came back to B in the next race (%.1f units on Up)" % moved)


# ---- churn and an idle player -------------------------------------------------

def cpu_seconds(pid):
    """User and system CPU time of the whole process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# A client of script alone that sends one connect request to the test's
# socket, with the class list and the game's request as the program writes
# them.
SNIFF = r"""
setNetPort(0);
new GameConnection(ServerConnection);
ServerConnection.setConnectArgs("%s");
ServerConnection.setJoinPassword("%s");
ServerConnection.connect("127.0.0.1:%d");
"""


def connect_template(s, name="Churn", password=""):
    """A real client's connect request (the player's name and the join
    password in it), answered with a made-up challenge. Its first 21 bytes
    are the kind, the sequence and the digest; a peer puts its own there
    and sends the rest as it is."""
    peer = nd.UdpPeer()
    g = Game(s.tmp, "sniff-" + name, s.skidlark, s.demo, "", [], script=SNIFF % (name, password, peer.port))
    s.games.append(g)
    try:
        end = time.monotonic() + 60
        while time.monotonic() < end:
            got = peer.recv(0.5)
            if not got or not got[0]:
                continue
            if got[0][0] == nd.CHALLENGE_REQUEST:
                seq = nd.parse_handshake(got[0])[1]["seq"]
                peer.send(nd.challenge_response(seq, [1, 2, 3, 4]), peer.last_port)
            elif got[0][0] == nd.CONNECT_REQUEST:
                return got[0]
        raise Failure("no connect request from the client:\n" + g.output()[-1500:])
    finally:
        g.stop()
        peer.close()


class Churn:
    """Peers joining the race and leaving it at once, `rate` a second, each
    from one of `sources` loopback addresses in turn (an address gets a few
    handshakes a second), or from the given addresses in turn; several
    handshakes in flight."""

    def __init__(self, port, template, rate=60, sources=32, addresses=None):
        self.port, self.template, self.rate = port, template, rate
        self.sources = addresses or ["127.0.%d.%d" % (2 + i // 200, 1 + i % 200) for i in range(sources)]
        self.done = self.refused = self.lost = 0
        self.seq = 5000

    def run(self, count, seconds, done=0):
        """At least `count` peers, and more until `done` of them have joined
        and left, within `seconds`."""
        import select
        live = {}  # socket -> (seq, started)
        started = 0
        next_at = time.monotonic()
        end = time.monotonic() + seconds

        def more():
            return started < count or self.done + len(live) < done

        while (more() or live) and time.monotonic() < end:
            now = time.monotonic()
            if more() and now >= next_at:
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sock.bind((self.sources[started % len(self.sources)], 0))
                self.seq += 2
                sock.sendto(nd.challenge_request(self.seq), ("127.0.0.1", self.port))
                live[sock] = (self.seq, now)
                started += 1
                next_at += 1.0 / self.rate
            for sock, (seq, t0) in list(live.items()):
                if now - t0 > 5:
                    self.lost += 1
                    sock.close()
                    del live[sock]
            ready = select.select(list(live), [], [], max(0.0, min(0.005, next_at - time.monotonic())))[0]
            for sock in ready:
                data = sock.recv(2048)
                seq = live[sock][0]
                kind = data[0] if data else -1
                if kind == nd.CHALLENGE_RESPONSE:
                    digest = nd.parse_handshake(data)[1]["digest"]
                    w = nd.BitWriter().u8(nd.CONNECT_REQUEST).u32(seq)
                    for d in digest:
                        w.u32(d)
                    sock.sendto(w.bytes() + self.template[21:], ("127.0.0.1", self.port))
                elif kind in (nd.CONNECT_ACCEPT, nd.CONNECT_REJECT):
                    if kind == nd.CONNECT_ACCEPT:
                        sock.sendto(nd.disconnect(seq, "churn"), ("127.0.0.1", self.port))
                        self.done += 1
                    else:
                        self.refused += 1
                    sock.close()
                    del live[sock]
        for sock in live:
            sock.close()
        self.started = started
        return self


def server_state(port, timeout=5.0):
    """The state text of the server's answer to an info request, or None."""
    q = query_module()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind(("127.0.0.1", 0))
        sock.settimeout(timeout)
        sock.sendto(q.head(q.INFO_REQ, 2, 77), ("127.0.0.1", port))
        data = sock.recv(2048)
        r = q.Reader(data)
        r.take("<BBI")
        for _ in range(3):
            r.short()  # game type, mission type, mission name
        r.take("<BBBBH")
        r.short()  # info
        return r.long()
    except (OSError, nd.ShortRead):
        return None
    finally:
        sock.close()


def wait_for_state(port, pattern, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        state = server_state(port)
        if state is not None and re.search(pattern, state):
            return True
        time.sleep(0.2)
    return False


# A player of script alone: ready as soon as its race is set up.
JOINER = r"""
setNetPort(0);
function clientCmdRaceSetup(%%kart, %%laps, %%count) { echo("SETUP " @ %%kart); commandToServer('Ready'); }
function clientCmdGo() { echo("GO"); schedule(500, 0, leave); }
function leave() { ServerConnection.delete("Left the race"); echo("LEFT"); }
new GameConnection(ServerConnection);
ServerConnection.connect("127.0.0.1:%d");
"""


def churn(s):
    """Peers joining and leaving about 60 times a second with nobody else
    on the server: the waiting race is built once, not again for each
    leave; the lines a join or a leave causes go through the peers' share
    of the log, each shown or counted; a player who joins afterwards races.
    The server's processor time during the churn is printed, not checked."""
    port = nd.free_udp_port()
    server = dedicated(s, port)
    template = connect_template(s)
    time.sleep(1)
    cpu0, t0 = cpu_seconds(server.proc.pid), time.monotonic()
    c = Churn(port, template).run(600, 120, done=100)
    elapsed = time.monotonic() - t0
    busy = (cpu_seconds(server.proc.pid) - cpu0) / elapsed
    check(c.done >= 100, "only %d of %d peers joined (%d refused, %d lost)" % (c.done, c.started, c.refused, c.lost))
    check(server.wait_for(r"^Player left: kart \d \(churn\)", 60), "the server saw no peer leave")
    # Every peer's leave taken: the server's own answer says nobody is in.
    check(wait_for_state(port, r": 0 of \d+ players", 60), "the churn's peers did not all leave")
    out = untraced(server)
    built = len(re.findall(r"^Race built: ", out, re.M))
    check(built == 1, "the race was built %d times for %d joins and leaves" % (built, c.done))
    # "No players" follows a "Player left" of the same peer at once: within
    # the peer's share of the log it is held whenever that one is.
    idle = len(re.findall(r"^No players: ", out, re.M))
    left = len(re.findall(r"^Player left: ", out, re.M))
    check(idle <= left, "%d \"No players\" lines shown, %d \"Player left\": not held with them" % (idle, left))
    # A player joining now finds the race waiting and races.
    g = Game(s.tmp, "player", s.skidlark, s.demo, "", [], script=JOINER % port)
    s.games.append(g)
    check(g.wait_for(r"^SETUP 0\s*$", 60), "the player was not given kart 0:\n" + g.output()[-1500:])
    check(g.wait_for(r"^GO\s*$", 60), "the player's race did not start:\n" + untraced(server)[-2000:])
    check(g.wait_for(r"^LEFT\s*$", 60), "the player did not leave")
    check(server.wait_for(r"(?s)Race start at.*No players: .*Race built: ", 60),
          "the started race was not built anew once its player left:\n" + untraced(server)[-2000:])
    # Each join's and leave's lines shown or, with the peer's other lines,
    # counted in a summary by the end of the program.
    server.proc.send_signal(signal.SIGTERM)
    check(server.proc.wait(timeout=60) == 0, "the server did not shut down cleanly")
    out = untraced(server)
    shown = len(re.findall(r"^(?:Player joined: |Player left: |No players: )", out, re.M))
    held = sum(int(n) for n in re.findall(r"^\((\d+) more lines from [^\n]* not shown\)", out, re.M))
    check(shown + held >= 2 * c.done,
          "%d joins and leaves: %d of their lines shown, %d counted" % (c.done, shown, held))
    print("churn: %d peers joined and left in %.1f s; the server took %.1f %% of a core; %d of their lines shown"
          % (c.done, elapsed, busy * 100, shown))


# On the server, once the race has started: kart 0 just before the line,
# heading for it, so that its player's Up finishes the one lap; how long
# after kart 0 finished the race ended, in simulation time.
NET_LINE = r"""
function lineWhenStarted()
{
   if (!$Race::started)
   {
      schedule(16, 0, lineWhenStarted);
      return;
   }
   Kart0.Position = "-2.5 12";
   Kart0.Rotation = 90;
   $Race::check[0] = 0;
   overWhenOver();
}
function overWhenOver()
{
   if ($Race::over)
      echo("Over " @ getSimTime() - $Race::finishTime[0] @ " ms after kart 0 finished");
   else
      schedule(16, 0, overWhenOver);
}
lineWhenStarted();
"""
GRACE_MS = 5000
# Names of more than 24 bytes are cut between characters, then trimmed:
# 23 ASCII bytes (the last a space) and a three-byte character lose both;
# 21 ASCII bytes and one fill the 24 and keep it whole.
NAME_A, SENT_A = "Abcdefghijklmnopqrstuv", r"Abcdefghijklmnopqrstuv \xe2\x82\xac"
NAME_B, SENT_B = "Bcdefghijklmnopqrstuv\u20ac", r"Bcdefghijklmnopqrstuv\xe2\x82\xac"


def grace(s):
    """Two players: A drives over the line, B stops driving after the start.
    The race ends a bounded time after A finished, counted down on both;
    B's kart is shown as not finished, in its place by progress, in both
    results; B's Enter races again. The names relayed (in the results) are
    cut whole."""
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 1;\n$Net::waitForPlayers = 60000;\n$Net::finishGrace = %d;\n" % GRACE_MS +
                      NET_LINE, port)
    a, b = two_players(s, port, '$pref::Player::name = "%s";' % SENT_A, '$pref::Player::name = "%s";' % SENT_B)
    for g in (a, b):
        check(g.wait_for(r"^Count-down: Go!", 60), "%s heard no Go!" % g.tag)
    a.focus()
    b.focus()
    check(a.xdo("keydown", "Up"), "client A: cannot hold Up")
    check(b.xdo("keydown", "Up"), "client B: cannot hold Up")
    time.sleep(1)
    b.xdo("keyup", "Up")
    check(server.wait_for(r"^Finished: kart 0, place 1\s*$", 60), "A did not finish:\n" + untraced(server)[-2000:])
    a.xdo("keyup", "Up")
    check(server.wait_for(r"^The race ends in %d s\.\s*$" % (GRACE_MS // 1000), 60), "no end set for the race")
    for g in (a, b):
        check(g.wait_for(r"^The race ends in %d s\s*$" % (GRACE_MS // 1000), 60),
              "%s was not told the race's end" % g.tag)
    check(a.wait_for(r"^Results row: 1 \| %s \(you\) \| 1/1 \| \d+:\d+:\d+" % NAME_A, 60),
          "A's results did not show it first, cut whole and trimmed:\n" + untraced(a)[-1500:])
    m = server.wait_for(r"^Over \d+ ms after kart 0 finished", 60) and \
        re.search(r"^Over (\d+) ms after kart 0 finished", server.output(), re.M)
    check(m, "the race did not end:\n" + untraced(server)[-2000:])
    waited = int(m.group(1))
    # Simulation time: the schedule's own, and at most a frame's step late.
    check(GRACE_MS <= waited <= GRACE_MS + 3000, "the race ended %d ms after A finished" % waited)
    check(server.has(r"^Not finished: kart 1, place [234]\s*$"), "the server did not put B out")
    check(b.wait_for(r"^Race over: time is up, not finished\.", 60), "B was not told that time is up")
    place = int(re.search(r"^Not finished: kart 1, place (\d)", server.output(), re.M).group(1))
    for g, mine, other in ((a, NAME_A + " (you)", NAME_B), (b, NAME_B + " (you)", NAME_A)):
        first, second = (mine, other) if g is a else (other, mine)
        check(g.wait_for(r"^Results row: %d \| %s \| 0/1 \| not finished" % (place, re.escape(second)), 60),
              "%s: B's row is not place %d, not finished:\n%s" % (g.tag, place, untraced(g)[-1500:]))
        check(g.has(r"^Results row: 1 \| %s \| 1/1 \| \d+:\d+:\d+" % re.escape(first)),
              "%s: A's row is not first" % g.tag)
    b.key("Return")
    check(server.wait_for(r"^Race again\.", 60), "B's Enter did not race again")
    print("grace: the race ended %d ms after A finished; B out in place %d" % (waited, place))
def resume(s):
    port = nd.free_udp_port()
    server = s.server("$Race::laps = 3;\n$Net::waitForPlayers = 60000;\n", port)
    # B hears the engine's notices (the game asks for none), so a kart
    # changing places would show.
    a, b = two_players(s, port, b_script='exec("main.cs");\n$Con::notices = true;')
    check(b.wait_for(r"^Count-down: Go!", 60), "client B heard no Go!")
    joined = len(b.output())
    b.proc.send_signal(signal.SIGSTOP)
    check(server.wait_for(r"^Player silent: kart 1, the computer drives it", 60), "the server did not give up on B")
    # A stand-in holds B's control for a while after B goes on.
    time.sleep(1)
    b.proc.send_signal(signal.SIGCONT)
    check(server.wait_for(r"^Player back: kart 1", 60), "B did not get its kart back")
    n = len(b.output())
    end = time.monotonic() + 60
    while len(b.output()) <= n and time.monotonic() < end:
        time.sleep(0.1)
    check(len(b.output()) > n, "client B printed nothing after it went on")
    check(not server.has(r"^Race over"), "the race ended before B was back")
    swaps = re.findall(r"^.*(?:Kart changing ID|Kart not translated).*$", b.output()[joined:], re.M)
    check(not swaps, "karts changed places on B's screen while the computer drove its kart:\n" + "\n".join(swaps))
    print("resume: B's kart went to the computer and back with no kart changing places on B's screen")


# ---- text from peers --------------------------------------------------------

# A hostile text: escape sequences, BEL, BS, DEL, a colour byte, the 8-bit
# CSI raw and as UTF-8, and a line feed before a forged server line.
HOSTILE_TEXT = r'"Evil\x1b[31m\x07\x08\x7f\c2\x9b2J\xc2\x9b31m\nServer ready on port 1: FORGED LINE\r"'
# What the console must never hold: C0 controls but the line end, DEL, C1
# (decoded from UTF-8), and bytes that were no UTF-8 at all.
RAW_CONTROL = re.compile("[\x00-\x08\x0b-\x1f\x7f\x80-\x9f\ufffd]")
FORGED = re.compile(r"^Server ready on port 1: FORGED", re.M)

PEER_CLIENT = r'''
setNetPort(0);
$H = %s;
function clientCmdRaceSetup(%%kart, %%laps, %%count) { echo("SETUP " @ %%kart); commandToServer('Ready'); schedule(500, 0, flood, 0); }
// Bad key states as fast as the connection carries them, then a pause and
// a leave with a hostile reason.
function flood(%%n)
{
   if (%%n >= 60) { echo("FLOOD DONE " @ $sent); schedule(3000, 0, leave); return; }
   for (%%i = 0; %%i < 50; %%i++) { commandToServer('Keys', 2, 0, 0, 0); $sent++; }
   schedule(100, 0, flood, %%n + 1);
}
function leave() { echo("LEAVING"); ServerConnection.delete($H); }
new GameConnection(ServerConnection);
ServerConnection.setConnectArgs($H);
ServerConnection.connect("127.0.0.1:%d");
'''

PEER_SERVER = r'''
$Pref::Net::BindAddress = "127.0.0.1";
$H = %s;
$refuse = %d;
function GameConnection::onConnectRequest(%%this, %%address, %%name) { return $refuse ? $H : ""; }
function GameConnection::onConnect(%%this, %%name) { echo("HOSTILE JOINED"); commandToClient(%%this, 'RaceSetup', 0, 1, 2); }
function serverCmdReady(%%c)
{
   commandToClient(%%c, 'LapDone', $H, 1, "0:01", 1000);
   commandToClient(%%c, 'ResultsBegin');
   commandToClient(%%c, 'ResultRow', 1, 1, 1, $H, $H);
   commandToClient(%%c, 'ResultsEnd', 1);
   schedule(1500, 0, drop, %%c);
}
function drop(%%c) { echo("DROPPING"); %%c.delete($H); }
setNetPort(%d);
allowConnections(true);
echo("HOSTILE READY");
'''

PEER_BROWSER = r'''
$Pref::Net::BindAddress = "127.0.0.1";
$Pref::Master0 = "1:IP:127.0.0.1:%d";
function onServerQueryStatus(%%s, %%m, %%v) { echo("QS " @ %%s @ "|" @ %%m); }
setNetPort(0);
queryMasterServer(0, "Race", "Any", 0, 255, 16, 1, 0, 0, 0);
'''

PEER_GAME_SERVER = r'''
$Pref::Net::BindAddress = "127.0.0.1";
$Server::GameType = %s;
$Server::MissionType = "Cup";
$Server::MissionName = "track1.mis";
$Pref::Server::Name = "Hostile";
setNetPort(%d);
allowConnections(true);
echo("HOSTILE READY");
'''


def clean_console(g, what):
    out = g.output()
    bad = RAW_CONTROL.search(out)
    check(not bad, "%s: a raw control byte %r on the console:\n%s" % (what, bad.group(0) if bad else "", out[-1500:]))
    check(not FORGED.search(out), "%s: a forged line on the console" % what)


def query_module():
    path = os.path.join(HERE, "..", "game", "net", "run-query-test")
    return importlib.machinery.SourceFileLoader("run_query_test", path).load_module()


def dedicated(s, port):
    server = Game(s.tmp, "server", s.skidlark, s.demo, "$Race::laps = 5;\n$Net::waitForPlayers = 0;",
                  ["-dedicated", "-port", str(port)])
    s.games.append(server)
    check(server.wait_for(r"^Server ready on port %d" % port, 60), "the server did not start")
    return server


def peertext(s):
    """Every place the game or the engine prints a peer's or a server's text,
    run for real: the line shows the text escaped (or the name cleaned) and
    no program's console holds a raw control byte or a forged line."""
    port = nd.free_udp_port()
    server = dedicated(s, port)
    hostile = Game(s.tmp, "hostile", s.skidlark, s.demo, "", [], script=PEER_CLIENT % (HOSTILE_TEXT, port))
    s.games.append(hostile)
    check(hostile.wait_for(r"^SETUP 0\s*$", 60), "the hostile client did not join:\n" + server.output()[-2000:])
    check(hostile.wait_for(r"^LEAVING\s*$", 60), "the hostile client did not finish")
    check(server.wait_for(r"^Player left: kart 0", 60), "the server did not see the client leave")

    cport, rport = nd.free_udp_port(), nd.free_udp_port()
    accepting = Game(s.tmp, "hostile-server", s.skidlark, s.demo, "", [],
                     script=PEER_SERVER % (HOSTILE_TEXT, 0, cport))
    refusing = Game(s.tmp, "refusing-server", s.skidlark, s.demo, "", [],
                    script=PEER_SERVER % (HOSTILE_TEXT, 1, rport))
    s.games += [accepting, refusing]
    for g in (accepting, refusing):
        check(g.wait_for(r"^HOSTILE READY", 60), "%s did not start:\n%s" % (g.tag, g.output()[-1500:]))
    a = s.client("client", cport)
    r = s.client("refused", rport)
    check(a.wait_for(r"^Network: The server ended the game", 90), "the client was not dropped:\n" + a.output()[-2000:])
    check(r.wait_for(r"^Network: The server refused", 90), "the client was not refused:\n" + r.output()[-2000:])

    q = query_module()
    gport = nd.free_udp_port()
    game = Game(s.tmp, "game-server", s.skidlark, s.demo, "", [], script=PEER_GAME_SERVER % (HOSTILE_TEXT, gport))
    s.games.append(game)
    check(game.wait_for(r"^HOSTILE READY", 60), "the game server did not start")
    master = q.FakeMaster(gport)
    master.start()
    try:
        browser = Game(s.tmp, "browser", s.skidlark, s.demo, "", [], script=PEER_BROWSER % master.port)
        s.games.append(browser)
        check(browser.wait_for(r"^QS done", 60), "the query did not end:\n" + browser.output()[-1500:])
    finally:
        master.stop()

    escaped = r"Evil\\x1B\[31m\\c6\\x08\\x7F\\c2\\x9B2J\\xC2\\x9B31m\\nServer ready on port 1: FORGED LINE\\r"
    cleaned = r"Evil\[31m2J31mServer ready on port 1: FORGED LINE"
    sites = [
        # (what, the program, the line as it must show)
        ("a player's name", server, r"^Player joined: kart 0, Evil\[31m2J31mServer read\s*$"),
        ("a leave reason", server, r"^Player left: kart 0 \(%s\)\s*$" % escaped),
        ("a refusal reason", r, r"^Network: The server refused: %s\. Enter tries again\.\s*$" % escaped),
        ("a drop reason", a, r"^Network: The server ended the game \(%s\)\." % escaped),
        ("a lap text", a, r"^%s \(1000 ms\)\s*$" % escaped),
        ("a relayed name", a, r"^Results row: 1 \| %s \| 1/1 \| %s\s*$" % (cleaned, cleaned)),
        ("a browser line", browser,
         r"^Server IP:127\.0\.0\.1:%d filtered out by rules set\. \(Race:%s\)\s*$" % (gport, escaped)),
    ]
    for what, g, pattern in sites:
        check(g.has(pattern), "%s: no line like %s in %s:\n%s" % (what, pattern, g.tag, g.output()[-1500:]))
    for g in (server, hostile, accepting, refusing, a, r, game, browser):
        clean_console(g, g.tag)
    print("peertext: %d print sites show the text escaped; no raw control byte on any console" % len(sites))


def keyflood(s):
    """A player sending bad key states as fast as the link carries them:
    the server's log grows by a few hundred bytes a second, and every line
    held back is counted by the time the player has left."""
    port = nd.free_udp_port()
    server = dedicated(s, port)
    hostile = Game(s.tmp, "hostile", s.skidlark, s.demo, "", [], script=PEER_CLIENT % (HOSTILE_TEXT, port))
    s.games.append(hostile)
    check(server.wait_for(r"serverCmdKeys: key states", 60), "no bad key state reached the server")
    start, size0 = time.monotonic(), len(server.output().encode())
    check(hostile.wait_for(r"^LEAVING\s*$", 60), "the hostile client did not finish")
    check(server.wait_for(r"^Player left: kart 0", 60), "the server did not see the client leave")
    elapsed = time.monotonic() - start
    out = server.output()
    grown = len(out.encode()) - size0
    sent = int(re.search(r"^FLOOD DONE (\d+)", hostile.output(), re.M).group(1))
    shown = len(re.findall(r"^serverCmdKeys: key states from client \d+ must be 0 or 1", out, re.M))
    held = sum(int(n) for n in re.findall(r"^\((\d+) more lines from IP:127\.0\.0\.1 not shown\)", out, re.M))
    check(grown <= 3000 * elapsed, "the log grew by %d bytes in %.1f s" % (grown, elapsed))
    check(sent >= 2000 and shown + held >= sent, "%d bad key states sent, %d shown and %d counted" % (sent, shown, held))
    print("keyflood: %d bad key states, %d lines shown, %d counted; the log grew %.0f bytes a second"
          % (sent, shown, held, grown / elapsed))


def queryflood(s):
    """Info requests from many loopback addresses with no connection:
    2,000 addresses at up to 8 requests a second each, then 1,000 at two a
    second. The server's log grows by a few kB a second at most, with the
    summaries inside the 48 lines a second."""
    q = query_module()
    port = nd.free_udp_port()
    server = dedicated(s, port)
    for peers, per_second, seconds in ((2000, 8, 6), (1000, 2, 6)):
        out0 = server.output()
        size0, lines0 = len(out0.encode()), out0.count("\n")
        start = time.monotonic()
        sent = 0
        next_round = start
        while time.monotonic() < start + seconds:
            for i in range(peers):
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                try:
                    sock.bind(("127.%d.%d.%d" % (1 + i // 62500, (i // 250) % 250, 1 + i % 250), 0))
                    sock.sendto(q.head(q.MASTER_INFO_REQ, 2, sent & 0xFFFF), ("127.0.0.1", port))
                    sent += 1
                finally:
                    sock.close()
                if time.monotonic() >= start + seconds:
                    break
            next_round += 1.0 / per_second
            time.sleep(max(0.0, next_round - time.monotonic()))
        # What was held back is told in a summary after the last line shown.
        end = time.monotonic() + 60
        while not last_summary_follows(server.output()[len(out0):], FLOOD_LINE) and time.monotonic() < end:
            time.sleep(0.1)
        elapsed = time.monotonic() - start
        out = server.output()
        grown, lines = len(out.encode()) - size0, out.count("\n") - lines0
        new = out[len(out0):]
        check("Received info request from a machine" in new, "no request answered")
        check(grown <= 4000 * elapsed, "%d peers: the log grew by %d bytes in %.1f s" % (peers, grown, elapsed))
        check(lines <= 48 * (elapsed + 1), "%d peers: %d lines in %.1f s" % (peers, lines, elapsed))
        summaries = len(re.findall(r"^\(\d+ more lines from .* not shown\)", new, re.M))
        check(summaries <= elapsed + 2, "%d peers: %d summary lines in %.1f s" % (peers, summaries, elapsed))
        print("queryflood: %d requests from %d addresses; %d lines, %.0f bytes a second"
              % (sent, peers, lines, grown / elapsed))
    clean_console(server, "server")


class QuietPlayer(threading.Thread):
    """A player from an address of its own: joins with a real client's
    connect request (the handshake tried again while the flood crowds it
    out of the server's socket), connects to the remote console from
    another address (of a network of its own; none when `telnet_address`
    is None) and gives it a wrong password `gap` seconds after starting
    (connecting again, as a person would, when a full room closed the
    connection first), closes once asked again (its close is the console's
    line unless a full room closed it first), and leaves `gap` seconds
    after that (the leave sent again until the server's log shows it, since
    one datagram can be crowded out too). The server's lines for each are
    what the test looks for."""

    def __init__(self, game, port, tport, template, address, telnet_address, reason, gap=1.0, leave_wait=60):
        super().__init__(daemon=True)
        self.game, self.port, self.tport, self.template = game, port, tport, template
        self.address, self.telnet_address, self.reason = address, telnet_address, reason
        self.gap, self.leave_wait = gap, leave_wait
        self.console_connects = 0
        self.closed_by_console = False
        self.error = None

    def lines(self):
        """(what, pattern, times) of the player's lines on the server but
        its join, which names no address."""
        leave = ("leave", r"^Player left: kart \d+ \(%s\)\s*$" % re.escape(self.reason), 1)
        if self.telnet_address is None:
            return (leave,)
        t = re.escape(self.telnet_address)
        return (("console connection", r"^Telnet connection from %s\s*$" % t, self.console_connects),
                ("console connection closed to make room",
                 r"^Telnet console: a waiting connection from %s closed to make room for one from " % t,
                 self.console_connects - 1 + self.closed_by_console),
                ("wrong password", r"^Telnet console: wrong password from %s\.\s*$" % t, 1),
                ("console close", r"^Telnet console: %s disconnected\.\s*$" % t,
                 0 if self.closed_by_console else 1),
                leave)

    def console_attempt(self, at):
        """One connection to the console, its wrong password sent at `at`
        and closed once asked again: what it received."""
        t = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        t.settimeout(60)
        t.bind((self.telnet_address, 0))
        got = b""
        try:
            t.connect(("127.0.0.1", self.tport))
            wait_until(at)
            t.sendall(b"wrong\r\n")
            # The console asks again once it has read the password: after
            # that nothing is left unread, and the close is a plain one,
            # read by the console unless it closes the connection first.
            while got.lower().count(b"password") < 2:
                chunk = t.recv(256)
                if not chunk:
                    break
                got += chunk
            if got.lower().count(b"password") >= 2:
                t.shutdown(socket.SHUT_WR)
                while True:
                    chunk = t.recv(256)
                    if not chunk:
                        break
                    got += chunk
        except (ConnectionResetError, BrokenPipeError):
            pass  # closed by the server; told by what was received
        finally:
            t.close()
        return got

    def run(self):
        try:
            self.play()
        except Exception as e:  # reported by the test
            self.error = "%s: %r" % (self.address, e)

    def play(self):
        import select
        start = time.monotonic()
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((self.address, 0))
        seq = 7000 + int(self.address.split(".")[-1])
        server = ("127.0.0.1", self.port)
        joined = False
        end = start + 60
        sent_at = 0
        while not joined and time.monotonic() < end:
            if time.monotonic() - sent_at > 0.5:
                sock.sendto(nd.challenge_request(seq), server)
                sent_at = time.monotonic()
            if not select.select([sock], [], [], 0.05)[0]:
                continue
            data = sock.recv(2048)
            if data and data[0] == nd.CHALLENGE_RESPONSE:
                digest = nd.parse_handshake(data)[1]["digest"]
                w = nd.BitWriter().u8(nd.CONNECT_REQUEST).u32(seq)
                for d in digest:
                    w.u32(d)
                sock.sendto(w.bytes() + self.template[21:], server)
            elif data and data[0] == nd.CONNECT_ACCEPT:
                joined = True
        if not joined:
            raise Failure("not accepted in 60 s")
        while self.telnet_address is not None:
            self.console_connects += 1
            got = self.console_attempt(start + self.gap)
            if got.lower().count(b"password") >= 2:
                self.closed_by_console = b"Too many connections" in got
                break
            if b"Too many connections" not in got or self.console_connects >= 5:
                raise Failure("console connection %d closed unanswered: %r" % (self.console_connects, got))
        wait_until(start + 2 * self.gap)
        # Sent again until the server has taken it (the flood can crowd a
        # datagram out of its socket), as its line shows.
        left = re.compile(r"^Player left: kart \d+ \(%s\)\s*$" % re.escape(self.reason), re.M)
        end = time.monotonic() + self.leave_wait
        while not left.search(self.game.output()) and time.monotonic() < end:
            sock.sendto(nd.disconnect(seq, self.reason), server)
            time.sleep(0.2)
        sock.close()


def wait_until(t):
    time.sleep(max(0.0, t - time.monotonic()))


# Shapes of a flood from loopback addresses with no connection: (name,
# addresses, datagrams a second from all of them, datagrams from an address
# before the next takes over; 0: each in turn for ever). Fresh as the flood
# was found; rotating, many and slow as they hid a quiet address's lines
# when a flooding address was told by its rate.
FLOOD_SHAPES = (("fresh", 2000, 8000, 0), ("rotating", 60000, 4000, 8), ("many", 10000, 10000, 0),
                ("slow", 3000, 1200, 0))
# Players start 0, 2 and 4 s into each flood.
QUIET_STARTS = (0.0, 2.0, 4.0)


def flood_datagram(q, i):
    """Info requests, oversized datagrams and connect challenges in turn."""
    k = i % 3
    if k == 0:
        return q.head(q.MASTER_INFO_REQ, 2, i & 0xFFFF)
    if k == 1:
        return b"\x02" + bytes(1600)
    return nd.challenge_request(i)


def last_summary_follows(new, flood_line):
    """Whether a summary has been printed after the last flood line shown:
    what was held back by then is told."""
    lines = new.splitlines()
    last_flood = max((i for i, l in enumerate(lines) if flood_line.match(l)), default=-1)
    last_summary = max((i for i, l in enumerate(lines) if re.match(r"\(\d+ more lines from ", l)), default=-1)
    return last_summary > last_flood


FLOOD_LINE = re.compile(r"^(?:Received info request|Server query: a request from|Net::process - dropped a datagram"
                        r"|Got Connect challenge Request)")


def quiet_server(s, password=""):
    """A dedicated server with the remote console (and the join password,
    if any), and a real client's connect request for quiet players (with
    that password): (server, port, console port, template)."""
    port, tport = nd.free_udp_port(), nd.free_tcp_port()
    server = Game(s.tmp, "server", s.skidlark, s.demo,
                  '$Race::laps = 5;\n$Net::waitForPlayers = 0;\ntelnetSetParameters(%d, "right", "");' % tport +
                  '\n$Pref::Server::Password = "%s";' % password, ["-dedicated", "-port", str(port)])
    s.games.append(server)
    check(server.wait_for(r"^Server ready on port %d" % port, 60), "the server did not start")
    return server, port, tport, connect_template(s, "Quiet", password)


def quiet_player(s, server, port, tport, template, n, reason, gap=1.0, leave_wait=60, console=True):
    """Quiet player n, started: its game address 127.200.0.n, its console
    address (unless `console` is false) in a network of its own,
    127.(201 + n).0.1."""
    p = QuietPlayer(server, port, tport, template, "127.200.0.%d" % n, "127.%d.0.1" % (201 + n) if console else None,
                    reason, gap, leave_wait)
    p.start()
    return p


def check_quiet_lines(new, players):
    """Every player's join, console lines and leave shown in the server's
    new lines."""
    joins = len(re.findall(r"^Player joined: kart \d+, Quiet\s*$", new, re.M))
    check(joins == len(players), "%d of %d joins shown:\n%s" % (joins, len(players), new[-2500:]))
    for p in players:
        for what, pattern, times in p.lines():
            shown = len(re.findall(pattern, new, re.M))
            check(shown == times, "%s's %s is shown %d of %d times:\n%s" % (p.reason, what, shown, times,
                                                                           new[-2500:]))


def quietpeer(s):
    """One dedicated server, floods of datagrams from many loopback
    addresses with no connection in four shapes (fresh, rotating, many,
    slow), each with players starting 0, 2 and 4 s into it: every player's
    join, console lines and leave are shown, the log stays within its
    budget, and every flood line is shown or counted."""
    q = query_module()
    server, port, tport, template = quiet_server(s)
    out0 = server.output()
    start_all = time.monotonic()
    sent = 0
    players = []
    for shape_index, (name, addresses, per_second, each) in enumerate(FLOOD_SHAPES):
        # Addresses no earlier shape used.
        base = 1 + shape_index * 60
        start = time.monotonic()
        pending = list(QUIET_STARTS)
        shape_players = []
        i = 0
        duration = QUIET_STARTS[-1] + 2.5
        while pending or time.monotonic() < start + duration:
            now = time.monotonic()
            while pending and now >= start + pending[0]:
                n = len(players) + 1
                p = quiet_player(s, server, port, tport, template, n, "Quiet %s %d" % (name, n))
                players.append(p)
                shape_players.append(p)
                pending.pop(0)
            # A tenth of a second's datagrams, then wait for the next tenth;
            # a sender that falls behind sends fewer, never skips a player.
            due = min(int((now - start + 0.1) * per_second), i + per_second // 10)
            while i < due:
                a = (i // each if each else i) % addresses
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                try:
                    sock.bind(("127.%d.%d.%d" % (base + a // 62500, (a // 250) % 250, 1 + a % 250), 0))
                    sock.sendto(flood_datagram(q, i), ("127.0.0.1", port))
                except OSError:
                    pass  # a full send buffer: the datagram is lost, as on a real network
                finally:
                    sock.close()
                i += 1
            wait_until(start + (int((time.monotonic() - start) * 10) + 1) / 10.0)
        sent += i
        for p in shape_players:
            p.join(120)
            check(not p.is_alive() and p.error is None, "player %s: %s" % (p.address, p.error or "still playing"))
        print("quietpeer: %s: %d datagrams from %d addresses" % (name, i, min(addresses, i // max(each, 1) + 1)))
    check(len(players) == len(FLOOD_SHAPES) * len(QUIET_STARTS), "%d players started" % len(players))
    elapsed = time.monotonic() - start_all
    # The leaves and the last summary are told once the server has read
    # everything queued.
    end = time.monotonic() + 60
    while time.monotonic() < end:
        new = server.output()[len(out0):]
        if len(re.findall(r"^Player left: ", new, re.M)) >= len(players) and last_summary_follows(new, FLOOD_LINE):
            break
        time.sleep(0.2)
    new = server.output()[len(out0):]
    check_quiet_lines(new, players)
    lines = new.count("\n")
    check(lines <= 48 * (elapsed + 3), "%d lines in %.1f s" % (lines, elapsed))
    shown = len(re.findall(FLOOD_LINE.pattern, new, re.M))
    held = sum(int(n) for n in re.findall(r"^\((\d+) more lines from ", new, re.M))
    check(shown > 0 and shown + held <= sent + 50 * len(players), "%d datagrams sent, %d shown and %d counted"
          % (sent, shown, held))
    clean_console(server, "server")
    print("quietpeer: %d datagrams in %.1f s; %d lines; every line of %d players shown"
          % (sent, elapsed, lines, len(players)))


# Floods of remote console connections: (name, what each connection does,
# connections from an address before the next takes over; 0: a fresh
# address each time). Each flood from a network of its own, 127.(20 + i).
CONSOLE_FLOODS = (("connects from fresh addresses", "close", 0), ("connects from rotating addresses", "close", 8),
                  ("wrong passwords from fresh addresses", "wrong", 0),
                  ("wrong passwords from rotating addresses", "wrong", 8))
# Two players a flood, 0 and 1 s into it, each with half a second between
# its join, its wrong password and its leave.
CONSOLE_QUIET_STARTS = (0.0, 1.0)
CONSOLE_QUIET_GAP = 0.5
CONSOLE_FLOOD_ADDRESS = re.compile(r"\b127\.2[0-3]\.\d+\.\d+")


class ConsoleFlood:
    """Connections to the remote console, `rate` a second, each closed at
    once ("close") or after a wrong password and the close of its sending
    side ("wrong": kept open a second at most for the console to read it)."""

    def __init__(self, tport, rate, network, action, each):
        self.tport, self.rate, self.network, self.action, self.each = tport, rate, network, action, each
        self.made = self.failed = 0
        self.seconds = 0.0
        self.open = []  # (closing time, socket)

    def address(self, i):
        a = i // self.each if self.each else i
        return "127.%d.%d.%d" % (self.network, a // 250 % 250, 1 + a % 250)

    def connect(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.settimeout(2)
        try:
            sock.bind((self.address(self.made + self.failed), 0))
            sock.connect(("127.0.0.1", self.tport))
            if self.action == "wrong":
                sock.sendall(b"wrong\r\n")
                sock.shutdown(socket.SHUT_WR)
                self.open.append((time.monotonic() + 1.0, sock))
                sock = None
            self.made += 1
        except OSError:
            self.failed += 1
        finally:
            if sock:
                sock.close()

    def close_due(self, everything=False):
        now = time.monotonic()
        while self.open and (everything or self.open[0][0] <= now):
            self.open.pop(0)[1].close()

    def run(self, seconds):
        """Connects at the rate for `seconds`; a sender that falls behind
        makes fewer, never a burst."""
        start = time.monotonic()
        end = start + seconds
        due = start
        while True:
            now = time.monotonic()
            if now >= end:
                break
            if now >= due:
                self.connect()
                due = max(due + 1.0 / self.rate, now - 0.05)
            else:
                self.close_due()
                time.sleep(min(0.01, due - now))
        self.seconds = time.monotonic() - start
        self.close_due(everything=True)


def quietconsole(s, rate):
    """One dedicated server with the remote console, flooded with `rate`
    console connections a second: opened and closed at once, then each
    giving a wrong password, from fresh and from rotating addresses; two
    quiet players join, give the console a wrong password and leave during
    each. Every one of the players' lines is shown, the log stays within its
    budget, and every flood connection's lines are shown or counted."""
    server, port, tport, template = quiet_server(s)
    out0 = server.output()
    start_all = time.monotonic()
    players, made = [], 0
    for index, (name, action, each) in enumerate(CONSOLE_FLOODS):
        flood = ConsoleFlood(tport, rate, 20 + index, action, each)
        sender = threading.Thread(target=flood.run, args=(CONSOLE_QUIET_STARTS[-1] + 2 * CONSOLE_QUIET_GAP + 0.3,),
                                  daemon=True)
        phase0 = len(server.output())
        start = time.monotonic()
        sender.start()
        flood_players = []
        for at in CONSOLE_QUIET_STARTS:
            wait_until(start + at)
            n = len(players) + 1
            p = quiet_player(s, server, port, tport, template, n, "Quiet console %d" % n, CONSOLE_QUIET_GAP)
            players.append(p)
            flood_players.append(p)
        sender.join(30)
        check(not sender.is_alive(), "%s: the flood did not end" % name)
        for p in flood_players:
            p.join(120)
            check(not p.is_alive() and p.error is None, "player %s: %s" % (p.address, p.error or "still playing"))
        check_quiet_lines(server.output()[phase0:], flood_players)
        check(flood.made >= rate * flood.seconds * 0.5,
              "%s: only %d connections in %.1f s" % (name, flood.made, flood.seconds))
        print("quietconsole: %d a second, %s: %d connections in %.1f s" % (rate, name, flood.made, flood.seconds))
        made += flood.made
    elapsed = time.monotonic() - start_all

    def told(new):
        """Flood lines shown, and lines held back and counted."""
        shown = len([l for l in new.splitlines() if CONSOLE_FLOOD_ADDRESS.search(l) and not l.startswith("(")])
        return shown, sum(int(n) for n in re.findall(r"^\((\d+) more lines from ", new, re.M))

    # Every connection causes a line at least; what was held back is told
    # within a second of the last one.
    end = time.monotonic() + 60
    while time.monotonic() < end and sum(told(server.output()[len(out0):])) < made:
        time.sleep(0.2)
    new = server.output()[len(out0):]
    shown, held = told(new)
    lines = new.count("\n")
    check(lines <= 48 * (elapsed + 3), "%d lines in %.1f s" % (lines, elapsed))
    check(held > 0 and shown + held >= made, "%d connections, %d lines shown and %d counted" % (made, shown, held))
    clean_console(server, "server")
    print("quietconsole: %d a second: %d connections in %.1f s; %d lines; every line of %d players shown "
          "(%d of their console connections closed to make room)" % (rate, made, elapsed, lines, len(players),
          sum(p.console_connects - 1 + p.closed_by_console for p in players)))


# Wrong join passwords, each a whole challenge and connect request from a
# fresh address, spread over 238 networks (127.N, none the quiet players'
# 127.200) so that no network's recent lines pass the flood mark; ten quiet
# players with the right password, one every 1.5 s, each leaving a second
# after it started: never more than the race's two at once.
JOIN_PASSWORD = "right horse"
PASSWORD_FLOOD_RATE = 30
PASSWORD_FLOOD_NETWORKS = [n for n in range(1, 255) if n != 200][:238]
PASSWORD_QUIET_PLAYERS = 10
PASSWORD_QUIET_EVERY = 1.5
PASSWORD_FLOOD_LINE = re.compile(r"^(?:Got Connect challenge Request from |Got Connect Request|"
                                 r"Issuing Disconnect packet\.)")


def quietjoin(s):
    """One dedicated server with a join password, refusing wrong ones 30
    times a second from fresh addresses of 238 networks; quiet players with
    the right one join and leave meanwhile. Every join and leave is shown,
    the log stays within its budget, and every line of the refused joins
    (the handshake's two and the disconnect packet sent back) is shown or
    counted."""
    server, port, _, template = quiet_server(s, JOIN_PASSWORD)
    wrong = connect_template(s, "Guess", "wrong horse")
    seconds = PASSWORD_QUIET_EVERY * PASSWORD_QUIET_PLAYERS + 0.5
    count = int(PASSWORD_FLOOD_RATE * seconds)
    nets = PASSWORD_FLOOD_NETWORKS
    addresses = ["127.%d.%d.%d" % (nets[i % len(nets)], i // len(nets) // 250, 1 + i // len(nets) % 250)
                 for i in range(count)]
    flood = Churn(port, wrong, rate=PASSWORD_FLOOD_RATE, addresses=addresses)
    sender = threading.Thread(target=flood.run, args=(count, seconds + 30), daemon=True)
    out0 = server.output()
    start = time.monotonic()
    sender.start()
    players = []
    for n in range(1, PASSWORD_QUIET_PLAYERS + 1):
        wait_until(start + 0.5 + (n - 1) * PASSWORD_QUIET_EVERY)
        players.append(quiet_player(s, server, port, None, template, n, "Quiet join %d" % n, 0.5, console=False))
    for p in players:
        p.join(120)
        check(not p.is_alive() and p.error is None, "player %s: %s" % (p.address, p.error or "still playing"))
    sender.join(60)
    check(not sender.is_alive(), "the flood did not end")
    elapsed = time.monotonic() - start
    check(flood.done == 0, "%d wrong passwords let in" % flood.done)
    check(flood.refused >= count * 0.9, "only %d of %d wrong passwords refused (%d unanswered)"
          % (flood.refused, count, flood.lost))

    def told(new):
        """The refused joins' lines shown (with the quiet players' own few),
        and lines held back and counted."""
        shown = len([l for l in new.splitlines() if PASSWORD_FLOOD_LINE.match(l)])
        return shown, sum(int(n) for n in re.findall(r"^\((\d+) more lines from ", new, re.M))

    # Each refused join makes three lines; what was held back is told
    # within a second of the last one.
    server.wait_for(lambda text: sum(told(text[len(out0):])) >= 3 * flood.refused, 60)
    new = server.output()[len(out0):]
    check_quiet_lines(new, players)
    shown, held = told(new)
    lines = new.count("\n")
    check(lines <= 48 * (elapsed + 3), "%d lines in %.1f s" % (lines, elapsed))
    check(held > 0 and shown + held >= 3 * flood.refused,
          "%d joins refused, %d of their lines shown and %d counted" % (flood.refused, shown, held))
    clean_console(server, "server")
    print("quietjoin: %d wrong passwords in %.1f s from %d networks; %d lines; every join and leave of %d players "
          "shown" % (flood.refused, elapsed, len(nets), lines, len(players)))


# A server flooding its client with every line the client prints for a
# server (count-down, lap, finish, results with more rows than karts, bad
# race set-ups, races built anew). Each valid set-up comes back as Ready:
# the last one's once the client has taken everything sent before it.
FLOOD_SERVER = r'''
$Pref::Net::BindAddress = "127.0.0.1";
$Pref::Net::PacketRateToClient = 32;
$sent = 0;
$phase = 0;
$setups = 1;
$readies = 0;
$busy = false;
function GameConnection::onConnectRequest(%%this, %%address, %%name) { return ""; }
function GameConnection::onConnect(%%this, %%name) { $c = %%this; commandToClient(%%this, 'RaceSetup', 0, 1, 4); }
function serverCmdHere(%%c) {}
function serverCmdKeys(%%c) {}
function setup() { commandToClient($c, 'RaceSetup', 0, 1, 4); $setups++; }
function serverCmdReady(%%c)
{
   $readies++;
   if ($busy || $readies < $setups)
      return;
   $phase++;
   if ($phase == 1) { echo("FLOOD START"); $busy = true; flood(0); }
   else if ($phase == 2) { burst(); setup(); }
   else if ($phase == 3) { $busy = true; rebuild(0); }
   else { echo("FLOOD DONE " @ $sent); $c.delete("flood over"); }
}
// Races built anew ten times a second: "Race built" and "Joined as kart".
function rebuild(%%n)
{
   if (%%n >= 50) { $busy = false; setup(); return; }
   setup();
   $sent += 2;
   schedule(100, 0, rebuild, %%n + 1);
}
function flood(%%n)
{
   if (%%n >= 50) { $busy = false; setup(); return; }
   for (%%i = 0; %%i < 3; %%i++)
   {
      commandToClient($c, 'CountDown', %%i);
      commandToClient($c, 'LapDone', "Lap 1: flood", 1, "0:01:000", 1000);
      commandToClient($c, 'Finished', "You win!", "1st", 1000);
      commandToClient($c, 'ResultsBegin');
      for (%%k = 0; %%k < 6; %%k++)
         commandToClient($c, 'ResultRow', %%k %% 4 + 1, %%k %% 4, 1, "0:01:000", "Row " @ %%k);
      commandToClient($c, 'ResultsEnd', 1);
      commandToClient($c, 'RaceSetup', 9, 9, 9);
      $sent += 5;
   }
   schedule(100, 0, flood, %%n + 1);
}
// Lines still held back when the server goes: told then.
function burst() { for (%%i = 0; %%i < 20; %%i++) commandToClient($c, 'CountDown', 1); $sent += 20; }
setNetPort(%d);
allowConnections(true);
echo("HOSTILE READY");
'''


def serverflood(s):
    """A hostile server flooding a real client for five seconds with every
    command whose handler prints: the client's log grows by a few kB a
    second at most, every line held back is counted in a summary, the
    results list keeps one row a kart, and what is held back when the
    server goes is told."""
    port = nd.free_udp_port()
    server = Game(s.tmp, "flood-server", s.skidlark, s.demo, "", [], script=FLOOD_SERVER % port)
    s.games.append(server)
    check(server.wait_for(r"^HOSTILE READY", 60), "the hostile server did not start:\n" + server.output()[-1500:])
    x = Xvfb()
    s.xservers.append(x)
    client = Game(s.tmp, "client", s.skidlark, s.demo, "", ["-connect", "127.0.0.1:%d" % port], display=x.display)
    s.games.append(client)
    check(client.wait_for(r"^Joined as kart 0\s*$", 90), "the client did not join:\n" + client.output()[-2000:])
    start, size0 = time.monotonic(), len(client.output().encode())
    check(server.wait_for(r"^FLOOD DONE \d+", 90), "the flood did not end:\n" + server.output()[-1500:])
    check(client.wait_for(r"^Network: The server ended the game|more lines from", 60), "the client did not see the end")
    sent = int(re.search(r"^FLOOD DONE (\d+)", server.output(), re.M).group(1))
    peer = r"IP:127\.0\.0\.1"

    def account():
        out = client.output()
        shown = sum(len(re.findall(p, out, re.M)) for p in (
            r"^Count-down: ", r"^Lap 1: flood \(1000 ms\)", r"^Race over: You win!", r"^clientCmdRaceSetup: a race of",
            r"^Race built: ", r"^Joined as kart 0"))
        rows = len(re.findall(r"^Results row: ", out, re.M))
        # The game's lines are a share of the server's address of their own;
        # a summary for both counts "2 peers".
        held = sum(int(n) for n in re.findall(r"^\((\d+) more lines from (?:%s(?: game)?|\d+ peers) not shown\)"
                                              % peer, out, re.M))
        return out, shown + rows // 4, rows, held

    end = time.monotonic() + 60
    while True:
        out, shown, rows, held = account()
        if shown + held >= sent or time.monotonic() > end:
            break
        time.sleep(0.2)
    elapsed = time.monotonic() - start
    grown = len(out.encode()) - size0
    check(shown + held >= sent, "%d lines caused, %d shown and %d counted:\n%s" % (sent, shown, held, out[-2000:]))
    check(held > sent // 2, "only %d of %d lines held back" % (held, sent))
    check(grown <= 3000 * elapsed, "the log grew by %d bytes in %.1f s" % (grown, elapsed))
    runs = [r.count("\n") for r in re.findall(r"(?:^Results row: .*\n)+", out, re.M)]
    check(runs and all(n % 4 == 0 for n in runs), "a results message did not show its four rows: %r" % runs[:8])
    clean_console(client, "client")
    print("serverflood: %d lines caused, %d shown, %d counted; the log grew %.0f bytes a second"
          % (sent, shown, held, grown / elapsed))


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    mode, skidlark, demo = sys.argv[1:4]
    cases = {"converge": converge, "players": players, "keys": keys, "play": play, "silent": silent,
             "ghosts": ghosts, "back": back, "churn": churn, "grace": grace, "peertext": peertext,
             "resume": resume, "keyflood": keyflood, "queryflood": queryflood, "serverflood": serverflood,
             "quietpeer": quietpeer, "quietconsole20": lambda s: quietconsole(s, 20),
             "quietconsole60": lambda s: quietconsole(s, 60), "quietconsole300": lambda s: quietconsole(s, 300),
             "quietjoin": quietjoin}
    return run_case(cases[mode], skidlark, demo, os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 else None)


def run_case(case, skidlark, demo, nettest=None):
    """Runs one case in a session of its own: 0 when it passed, 1 when not."""
    s = Session(os.path.abspath(skidlark), os.path.abspath(demo))
    s.nettest = nettest
    failed = True
    try:
        case(s)
        failed = False
    except Failure as e:
        print("FAIL:", e)
    finally:
        s.close(failed)
    if failed:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
