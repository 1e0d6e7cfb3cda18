#!/usr/bin/env python3
"""The example game's dedicated server left alone: the real program with no
window on a copy of demo/, on 127.0.0.1 only.

usage: idle-server-demo.py idle|telnet|terminal|descriptors SKIDLARK DEMO_FOLDER

idle:     with nobody connected the main thread sleeps between the ticks
          that are due: fewer than 100 voluntary wake-ups a second over 3 s
          (a loop that looks every millisecond makes about a thousand); a
          ping is still answered, and an info request gets the race's state
          text from the game's onServerInfoQuery.
telnet:   the remote console open: an idle connected telnet client, and one
          that has hung up, keep the loop asleep; a command typed over it
          runs.
terminal: standard input a terminal, so the console window reads typed
          keys: the loop still sleeps, and a typed line runs.
descriptors: the remote console holds two connections from one address
          waiting to log in and closes the rest at once, with a reason;
          a script's listener that runs out of descriptors (its
          connections held, the limit lowered with
          prlimit) does not make the loop spin (CPU time from /proc), and
          accepts again once descriptors are free.
Wake-ups are counted from /proc (voluntary context switches of the main
thread), not timed; every wait has a time-out; the program is stopped by its
own PID."""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "net"))
import netdriver as nd  # noqa: E402

WINDOW_S = 3.0
# The loop wakes for each 16 ms tick (about 63 a second) and for whatever is
# scheduled; a loop polling every millisecond wakes about 1000 times.
MAX_WAKEUPS_PER_S = 100
PING, PING_ANSWER, INFO_REQ, INFO = 14, 16, 18, 20


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def cpu_seconds(pid):
    """User and system CPU time of the whole process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def voluntary_switches(pid):
    """The main thread's voluntary context switches: each is one sleep."""
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise Failure("no voluntary_ctxt_switches for %d" % pid)


class Server:
    def __init__(self, tmp, skidlark, demo, port, switches="", terminal=False):
        self.dir = os.path.join(tmp, "server")
        shutil.copytree(demo, self.dir)
        with open(os.path.join(self.dir, "root.cs"), "w", encoding="utf-8") as f:
            f.write('$Pref::Net::BindAddress = "127.0.0.1";\n' + switches + '\nexec("main.cs");\n')
        home = os.path.join(tmp, "home")
        os.makedirs(home)
        alsoft = os.path.join(tmp, "alsoft.conf")
        with open(alsoft, "w", encoding="utf-8") as f:
            f.write("[general]\ndrivers = null\n")
        env = dict(os.environ, CORVEX_BATCH="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   ALSOFT_CONF=alsoft, SDL_VIDEODRIVER="dummy",
                   FONTCONFIG_FILE=os.path.join(HERE, "..", "fixtures", "fonts", "fonts.conf"))
        env.pop("DISPLAY", None)
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        self.log = os.path.join(tmp, "server.txt")
        self.master = None
        args = [skidlark, "root.cs", "-dedicated", "-port", str(port)]
        with open(self.log, "wb") as out:
            if terminal:
                # A terminal of its own as its controlling terminal, so the
                # console window takes it; what it prints still goes to the log.
                import fcntl
                import pty
                import termios
                self.master, slave = pty.openpty()
                self.proc = subprocess.Popen(args, cwd=self.dir, env=env, stdin=slave, stdout=out,
                                             stderr=subprocess.STDOUT, start_new_session=True,
                                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
                os.close(slave)
            else:
                self.proc = subprocess.Popen(args, cwd=self.dir, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                             stderr=subprocess.STDOUT)
        self.port = port

    def output(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for(self, pattern, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if re.search(pattern, self.output(), re.M):
                return True
            check(self.proc.poll() is None, "the server ended:\n" + self.output()[-3000:])
            time.sleep(0.05)
        return False

    def wakeups(self, seconds=WINDOW_S):
        """Voluntary wake-ups a second of the main thread over `seconds`."""
        before = voluntary_switches(self.proc.pid)
        start = time.monotonic()
        time.sleep(seconds)
        return (voluntary_switches(self.proc.pid) - before) / (time.monotonic() - start)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.master is not None:
            os.close(self.master)


def query(port, kind):
    """Sends one query with flags 2 (plain texts); the answer's bytes or None."""
    peer = nd.UdpPeer()
    try:
        key = 0x00010001
        peer.send(struct.pack("<BBI", kind, 2, key), port)
        return peer.recv_kind(kind + 2, 60.0)
    finally:
        peer.close()


def short_texts(data, offset, count):
    out = []
    for _ in range(count):
        n = data[offset]
        out.append(data[offset + 1:offset + 1 + n].decode("latin-1"))
        offset += 1 + n
    return out, offset


def check_asleep(server, what):
    rate = server.wakeups()
    print("%s: %.0f wake-ups a second" % (what, rate))
    check(rate < MAX_WAKEUPS_PER_S, "%s: the main loop woke %.0f times a second" % (what, rate))


def idle(server):
    check_asleep(server, "idle server")
    answer = query(server.port, PING)
    check(answer is not None, "no answer to a ping")
    texts, _ = short_texts(answer, 6, 1)
    check(texts[0] == "VER1", "ping answer: %r" % answer)
    answer = query(server.port, INFO_REQ)
    check(answer is not None, "no answer to an info request")
    _, at = short_texts(answer, 6, 3)
    at += 1 + 1 + 1 + 1 + 2
    _, at = short_texts(answer, at, 1)
    (n,) = struct.unpack_from("<H", answer, at)
    state = answer[at + 2:at + 2 + n].decode("latin-1")
    check(state == "Waiting for players: 0 of 2 players, 3 laps", "state text: %r" % state)
    check("onServerInfoQuery" not in server.output(), "the query was not answered by the game:\n" +
          server.output()[-2000:])


def telnet(server):
    sock = socket.create_connection(("127.0.0.1", server.telnet_port), timeout=60)
    try:
        got = b""
        end = time.monotonic() + 60
        while b"Enter Password:" not in got and time.monotonic() < end:
            got += sock.recv(4096)
        check(b"Enter Password:" in got, "no telnet banner: %r" % got)
        check_asleep(server, "a telnet client waiting")
        sock.sendall(b"secret\r\n")
        sock.sendall(b'echo("TELNET" @ "-RAN");\r\n')
        check(server.wait_for(r"^TELNET-RAN", 60), "the telnet command did not run")
    finally:
        sock.close()
    check(server.wait_for(r"Telnet console: .*(disconnected|lost)", 60), "the hang-up was not seen:\n" + server.output()[-2000:])
    check_asleep(server, "after a telnet client hung up")


def terminal(server):
    check(server.wait_for(r"^% ", 60), "no console prompt on the terminal")
    check_asleep(server, "console window on a terminal")
    os.write(server.master, b'echo("TYPED" @ "-RAN");\r')
    check(server.wait_for(r"TYPED-RAN", 60), "the typed line did not run:\n" + server.output()[-2000:])
    check_asleep(server, "after a typed line")


# A loop that spins uses a whole core; the idle server a few per cent.
MAX_CPU_SHARE = 0.5
HOLD_SCRIPT = """
new TCPObject(Hold);
function Hold::onConnectRequest(%%this, %%address, %%tag) {
  $held++;
  new TCPObject("Held" @ $held, %%tag);
  echo("HELD" SPC $held);
}
function TCPObject::onDisconnect(%%this) { %%this.delete(); }
Hold.listen(%d);
"""


def connect_all(port, count):
    socks = []
    for _ in range(count):
        s = socket.socket()
        s.settimeout(60)
        s.connect(("127.0.0.1", port))
        socks.append(s)
    return socks


def descriptors(server):
    import resource
    # More telnet connections from one address than the console keeps
    # waiting: each gets the banner, and each newcomer past the address's
    # share has its oldest told why and closed; the last two stay.
    socks = connect_all(server.telnet_port, 10)
    try:
        for i, sock in enumerate(socks):
            got = b""
            end = time.monotonic() + 60
            while time.monotonic() < end:
                if i >= 8 and b"Enter Password:" in got:
                    break
                chunk = sock.recv(4096)
                if not chunk:
                    break
                got += chunk
            check(b"Enter Password:" in got, "connection %d: no banner: %r" % (i, got))
            if i < 8:
                check(got.rstrip(b"\r\n").endswith(b"this one, the oldest, is closed."),
                      "connection %d was not told why it was closed: %r" % (i, got))
        check(server.wait_for(r"Telnet console: a waiting connection from 127\.0\.0\.1 closed to make room", 60),
              "no word of the closed connections:\n" + server.output()[-2000:])
    finally:
        for sock in socks:
            sock.close()

    # Descriptors used up: a few more than the server has open now, then
    # connections to the script's listener, which holds each it accepts.
    if os.environ.get("CORVEX_SANITIZED"):
        print("descriptors used up: left out (the sanitizers' runtime needs free descriptors)")
        return
    pid = server.proc.pid
    used = len(os.listdir("/proc/%d/fd" % pid))
    soft, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (used + 8, hard))
    held = connect_all(server.hold_port, 30)
    try:
        check(server.wait_for(r"^HELD [1-8]\s*$", 60), "the listener took nothing:\n" + server.output()[-2000:])
        time.sleep(0.5)
        taken = len(re.findall(r"^HELD \d+\s*$", server.output(), re.M))
        check(taken < 30, "every connection was taken (%d): the limit did not bite" % taken)
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(WINDOW_S)
        share = (cpu_seconds(pid) - before) / (time.monotonic() - start)
        print("out of descriptors: %.0f%% of a core" % (share * 100))
        check(share < MAX_CPU_SHARE, "out of descriptors, the server used %.0f%% of a core" % (share * 100))
        # Free again: the waiting connections are taken.
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (soft, hard))
        check(server.wait_for(r"^HELD 30\s*$", 60), "the waiting connections were not taken once descriptors were "
              "free:\n" + server.output()[-2000:])
    finally:
        for sock in held:
            sock.close()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mode, skidlark, demo = sys.argv[1:]
    cases = {"idle": idle, "telnet": telnet, "terminal": terminal, "descriptors": descriptors}
    port = nd.free_udp_port()
    switches = ""
    telnet_port = hold_port = 0
    if mode in ("telnet", "descriptors"):
        telnet_port = nd.free_tcp_port()
        switches = 'telnetSetParameters(%d, "secret", "");' % telnet_port
    if mode == "descriptors":
        hold_port = nd.free_tcp_port()
        switches += HOLD_SCRIPT % hold_port
    tmp = tempfile.mkdtemp(prefix="idle-server-")
    server = None
    failed = True
    try:
        server = Server(tmp, os.path.abspath(skidlark), os.path.abspath(demo), port, switches,
                        terminal=(mode == "terminal"))
        server.telnet_port = telnet_port
        server.hold_port = hold_port
        check(server.wait_for(r"Server ready on port", 60), "the server did not start:\n" + server.output()[-3000:])
        # Start-up work (loading, the first frames) settles first.
        time.sleep(1.0)
        cases[mode](server)
        failed = False
    except Failure as e:
        print("FAIL:", e)
    finally:
        if server:
            server.stop()
            if failed:
                print(server.output()[-4000:])
        shutil.rmtree(tmp, ignore_errors=True)
    if failed:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
