"""Driver for networking tests: the engine's wire formats written and read
bit by bit from Python, the connect challenge digest, a UDP peer on
127.0.0.1 and a test program run with its console read line by line.

Bits go least significant first, as the engine's bit streams write them.
Later networking tests import this module; keep it free of test cases."""
import hashlib
import os
import queue
import random
import re
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

# ---- bits -----------------------------------------------------------------


class BitWriter:
    def __init__(self):
        self.bits = []

    def int(self, value, count):
        for i in range(count):
            self.bits.append((value >> i) & 1)
        return self

    def flag(self, value):
        self.bits.append(1 if value else 0)
        return self

    def u8(self, value):
        return self.int(value & 0xFF, 8)

    def u32(self, value):
        return self.int(value & 0xFFFFFFFF, 32)

    def string(self, text, codes=None):
        """The bit streams' string form without prefix reuse: Huffman-coded
        when `codes` ({char: (code, bits)}) make it strictly shorter."""
        data = text.encode("latin-1")[:255]
        if codes and sum(codes[chr(b)][1] for b in data) < 8 * len(data):
            self.flag(True).int(len(data), 8)
            for b in data:
                code, bits = codes[chr(b)]
                self.int(code, bits)
            return self
        return self.raw_string(text)

    def raw_string(self, text):
        """The string form with its bytes sent raw (no Huffman code)."""
        data = text.encode("latin-1")[:255]
        self.flag(False).int(len(data), 8)
        for b in data:
            self.u8(b)
        return self

    def bytes(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, b in enumerate(self.bits):
            out[i // 8] |= b << (i % 8)
        return bytes(out)


class ShortRead(Exception):
    pass


class BitReader:
    def __init__(self, data, huffman=None):
        self.data = data
        self.pos = 0
        self.huffman = huffman  # {(code, bits): char}

    def int(self, count):
        if self.pos + count > len(self.data) * 8:
            raise ShortRead()
        v = 0
        for i in range(count):
            p = self.pos + i
            v |= ((self.data[p // 8] >> (p % 8)) & 1) << i
        self.pos += count
        return v

    def flag(self):
        return self.int(1) == 1

    def u8(self):
        return self.int(8)

    def u32(self):
        return self.int(32)

    def string(self):
        coded = self.flag()
        n = self.int(8)
        if not coded:
            return bytes(self.u8() for _ in range(n)).decode("latin-1")
        if not self.huffman:
            raise ValueError("a Huffman-coded string and no code table")
        out = []
        for _ in range(n):
            code, bits = 0, 0
            while (code, bits) not in self.huffman:
                code |= self.int(1) << bits
                bits += 1
                if bits > 24:
                    raise ValueError("no such Huffman code")
            out.append(self.huffman[(code, bits)])
        return "".join(out)


def parse_huffman_table(text):
    """The test program's "code/bits" list, one per character 0..255."""
    table = {}
    for ch, item in enumerate(text.split()):
        code, bits = item.split("/")
        table[(int(code), int(bits))] = chr(ch)
    return table


# ---- packet protocol header -----------------------------------------------

DATA, PING, ACK = 0, 1, 2


def header(parity, seq, ack, ptype, ack_bytes, mask):
    w = BitWriter().flag(True).int(parity, 1).int(seq & 0x1FF, 9).int(ack & 0x1FF, 9)
    w.int(ptype, 2).int(ack_bytes, 3)
    if ack_bytes:
        w.int(mask, 8 * ack_bytes)
    return w


def read_header(data):
    r = BitReader(data)
    fields = {"flag": r.int(1), "parity": r.int(1), "seq": r.int(9), "ack": r.int(9),
              "type": r.int(2), "ack_bytes": r.int(3)}
    fields["mask"] = r.int(8 * fields["ack_bytes"]) if fields["ack_bytes"] <= 4 else None
    return fields


# ---- handshake layouts ----------------------------------------------------

CHALLENGE_REQUEST, CHALLENGE_RESPONSE, CONNECT_REQUEST = 26, 30, 32
CONNECT_REJECT, CONNECT_ACCEPT, DISCONNECT = 34, 36, 38


def challenge_request(seq):
    return BitWriter().u8(CHALLENGE_REQUEST).u32(seq).bytes()


def challenge_response(seq, digest):
    w = BitWriter().u8(CHALLENGE_RESPONSE).u32(seq)
    for d in digest:
        w.u32(d)
    return w.bytes()


def connect_request(seq, digest, class_name, group=0, crc=None, extra=b""):
    w = BitWriter().u8(CONNECT_REQUEST).u32(seq)
    for d in digest:
        w.u32(d)
    w.raw_string(class_name)
    if group is not None:
        w.u32(group)
    if crc is not None:
        w.u32(crc)
    for b in extra:
        w.u8(b)
    return w.bytes()


def connect_reject(seq, reason):
    return BitWriter().u8(CONNECT_REJECT).u32(seq).raw_string(reason).bytes()


def connect_accept(seq):
    return BitWriter().u8(CONNECT_ACCEPT).u32(seq).bytes()


def disconnect(seq, reason):
    return BitWriter().u8(DISCONNECT).u32(seq).raw_string(reason).bytes()


def parse_handshake(data, huffman=None):
    """(kind, fields) of a handshake datagram the engine wrote."""
    r = BitReader(data, huffman)
    kind = r.u8()
    f = {"seq": r.u32()}
    if kind == CHALLENGE_RESPONSE:
        f["digest"] = [r.u32() for _ in range(4)]
    elif kind == CONNECT_REQUEST:
        f["digest"] = [r.u32() for _ in range(4)]
        f["class"] = r.string()
        f["group"] = r.u32()
        f["crc"] = r.u32()
    elif kind in (CONNECT_REJECT, DISCONNECT):
        f["reason"] = r.string()
    return kind, f


# ---- the challenge digest: one MD5 block transform ------------------------

_S = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
_K = [int(abs(__import__("math").sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]
_INIT = (0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476)


def md5_block(words, state=_INIT):
    """The RFC 1321 transform of one 16-word block on `state`, the state
    added at the end."""
    a, b, c, d = state
    for i in range(64):
        if i < 16:
            f, g = (b & c) | (~b & d), i
        elif i < 32:
            f, g = (d & b) | (~d & c), (5 * i + 1) % 16
        elif i < 48:
            f, g = b ^ c ^ d, (3 * i + 5) % 16
        else:
            f, g = c ^ (b | (~d & 0xFFFFFFFF)), (7 * i) % 16
        x = (a + (f & 0xFFFFFFFF) + _K[i] + words[g]) & 0xFFFFFFFF
        a, d, c = d, c, b
        b = (b + ((x << _S[i]) | (x >> (32 - _S[i])))) & 0xFFFFFFFF
    return [(s + v) & 0xFFFFFFFF for s, v in zip(state, (a, b, c, d))]


def md5_of(message):
    """MD5 of a whole message through md5_block (padding and length), to
    check the transform against hashlib."""
    data = message + b"\x80" + b"\x00" * ((55 - len(message)) % 64) + struct.pack("<Q", len(message) * 8)
    state = _INIT
    for off in range(0, len(data), 64):
        state = md5_block(list(struct.unpack("<16I", data[off:off + 64])), state)
    return struct.pack("<4I", *state)


def check_md5_block():
    for msg in (b"", b"abc", b"x" * 55, b"y" * 56, b"z" * 64, bytes(range(200))):
        assert md5_of(msg) == hashlib.md5(msg).digest(), msg


def challenge_digest(address_type, ip_number, port, seq, secret_words):
    return md5_block([address_type, ip_number, port, seq] + list(secret_words))


# ---- a UDP peer -----------------------------------------------------------


class UdpPeer:
    def __init__(self, port=0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", port))
        self.port = self.sock.getsockname()[1]
        self.last_port = None  # the port the last datagram came from

    def send(self, data, port):
        self.sock.sendto(data, ("127.0.0.1", port))

    def recv(self, timeout):
        """(bytes, (host, port)) or None when nothing came in time."""
        self.sock.settimeout(timeout)
        try:
            data, source = self.sock.recvfrom(2048)
        except socket.timeout:
            return None
        self.last_port = source[1]
        return data, source

    def recv_kind(self, kind, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            got = self.recv(max(0.01, end - time.monotonic()))
            if got and got[0] and got[0][0] == kind:
                return got[0]
        return None

    def close(self):
        self.sock.close()


def _ephemeral_ports():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            lo, hi = (int(x) for x in f.read().split())
        return lo, hi
    except (OSError, ValueError):
        return 32768, 60999


_RESERVED = os.path.join(tempfile.gettempdir(), "corvex-test-ports")
_RESERVE_S = 900


def _reserve(port):
    """True if no other test run took this port in the last quarter hour:
    a port found free is only free until the program binds it, and tests
    run side by side."""
    os.makedirs(_RESERVED, exist_ok=True)
    path = os.path.join(_RESERVED, str(port))
    try:
        os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
        return True
    except FileExistsError:
        try:
            if time.time() - os.stat(path).st_mtime < _RESERVE_S:
                return False
            os.utime(path)  # stale: an earlier run's
            return True
        except OSError:
            return False


def _binds(port, kinds):
    for kind in kinds:
        with socket.socket(socket.AF_INET, kind) as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                return False
    return True


def free_ports(count=1, kinds=(socket.SOCK_STREAM, socket.SOCK_DGRAM)):
    """The first of `count` consecutive ports on 127.0.0.1, free for every
    kind given now and reserved against other tests. They are picked outside
    the ephemeral range: the floods of connects other tests make take their
    local ports from there, and would take a port found free by binding 0."""
    lo, hi = _ephemeral_ports()
    first, last = (10000, lo - count) if lo - 10000 > 4096 else (hi + 1, 65535 - count)
    rng = random.Random()
    for _ in range(500):
        base = rng.randrange(first, last + 1)
        if all(_binds(p, kinds) for p in range(base, base + count)) and \
                all(_reserve(p) for p in range(base, base + count)):
            return base
    raise RuntimeError("no run of %d free ports on 127.0.0.1" % count)


def free_port(kind=socket.SOCK_DGRAM):
    return free_ports(1, (kind,))


def free_udp_port():
    return free_port(socket.SOCK_DGRAM)


def free_tcp_port():
    return free_port(socket.SOCK_STREAM)


# ---- a program run ---------------------------------------------------------


class Program:
    """The program on a main.cs of its own in a fresh folder, with no window;
    its console lines are collected as they come."""

    def __init__(self, binary, script, env=None, tag="net", files=None, nofile=None):
        """files: {relative path: bytes} written into the folder first;
        nofile: the program's open-file limit (soft and hard), else the
        test's own."""
        self.dir = tempfile.mkdtemp(prefix="corvex-%s-" % tag)
        with open(os.path.join(self.dir, "main.cs"), "w") as f:
            f.write(script)
        for name, data in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.dir, name)), exist_ok=True)
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        full_env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", CORVEX_BATCH="1",
                        HOME=self.dir, XDG_DATA_HOME=os.path.join(self.dir, "data"))
        full_env.pop("DISPLAY", None)
        full_env.update(env or {})
        limit = None
        if nofile is not None:
            import resource

            def limit():
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))
        self.proc = subprocess.Popen([os.path.abspath(binary), "main.cs"], cwd=self.dir, env=full_env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=limit)
        self.lines = []
        self._queue = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip()
            self.lines.append(line)
            self._queue.put(line)
        self._queue.put(None)

    def wait_for(self, pattern, timeout):
        """The match of the first new line matching the pattern; None when
        none came in time or the program ended."""
        rx = re.compile(pattern)
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self._queue.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                self._queue.put(None)
                return None
            m = rx.search(line)
            if m:
                return m

    def signal(self, sig):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, sig)

    def stop(self):
        if self.proc.poll() is None:
            self.signal(signal.SIGCONT)
            self.signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.signal(signal.SIGKILL)
                self.proc.wait()
        self._reader.join(timeout=5)

    def transcript(self):
        return "\n".join(self.lines)


# ---- golden bytes for the engine's own tests --------------------------------


def event_payload(w, e, codes=None):
    """The packed form of one event of the connection core."""
    kind = e["kind"]
    if kind == "test":  # the tests' numbered event: guarantee type, number
        w.int(e["type"], 2).u32(e["number"])
    elif kind == "message":  # connection message: sequence, message, ghost count
        w.u32(e["sequence"]).int(e["message"], 3).int(e["ghosts"], 13)
    elif kind == "string":  # slot announcement: slot, text
        w.int(e["slot"], 5).string(e["text"], codes)
    elif kind == "simple":  # diagnostic message: text
        w.string(e["text"], codes)
    else:
        raise ValueError(kind)


def event_section(w, section, codes=None):
    """Unordered events, a 0 flag, ordered events with their sequence
    numbers (one flag when it follows the previous one, else 7 bits), a 0
    flag."""
    bits = section["classBits"]
    for e in section["unordered"]:
        w.flag(True).int(e["id"], bits)
        event_payload(w, e, codes)
    w.flag(False)
    prev = -2
    for e in section["ordered"]:
        w.flag(True)
        if not w.flag(e["seq"] == prev + 1).bits[-1]:
            w.int(e["seq"] & 0x7F, 7)
        prev = e["seq"]
        w.int(e["id"], bits)
        event_payload(w, e, codes)
    w.flag(False)
    return w


INTEGER_FORM = re.compile(r"-?(0|[1-9][0-9]*)")


def pack_string(w, text, codes=None):
    """A remote command argument: 2-bit kind (0 empty, 1 plain, 2 tag slot,
    3 integer) and its value. Integers are the plain decimal form of a value
    whose magnitude fits 31 bits."""
    if text == "":
        return w.int(0, 2)
    if text[0] == "\x01":
        digits = re.match(r"-?[0-9]*", text[1:]).group(0)
        return w.int(2, 2).int(int(digits or "0") & 31, 5)
    if INTEGER_FORM.fullmatch(text) and text != "-0" and abs(int(text)) <= 2147483647:
        v = int(text)
        w.int(3, 2).flag(v < 0)
        m = abs(v)
        if w.flag(m < 128).bits[-1]:
            return w.int(m, 7)
        if w.flag(m < 32768).bits[-1]:
            return w.int(m, 15)
        return w.int(m, 31)
    return w.int(1, 2).string(text, codes)


def golden(cases, codes=None):
    """Hex of each case: {"header": [parity, seq, ack, type, ack_bytes, mask]},
    {"handshake": kind, "seq": n, ...} with digest, class, group, crc,
    reason as the layout needs, {"events": section} (see event_section) or
    {"pack": text}."""
    out = []
    for c in cases:
        if "header" in c:
            out.append(header(*c["header"]).bytes().hex())
            continue
        if "events" in c:
            out.append(event_section(BitWriter(), c["events"], codes).bytes().hex())
            continue
        if "pack" in c:
            out.append(pack_string(BitWriter(), c["pack"], codes).bytes().hex())
            continue
        kind, w = c["handshake"], BitWriter()
        w.u8(kind).u32(c["seq"])
        if kind in (CHALLENGE_RESPONSE, CONNECT_REQUEST):
            for d in c["digest"]:
                w.u32(d)
        if kind == CONNECT_REQUEST:
            w.string(c["class"], codes).u32(c["group"]).u32(c["crc"])
        if kind in (CONNECT_REJECT, DISCONNECT):
            w.string(c["reason"], codes)
        out.append(w.bytes().hex())
    return out


if __name__ == "__main__":
    import json
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "golden":
        with open(sys.argv[2]) as f:
            table = json.load(f)
        codes = None
        if table.get("huffman"):
            codes = {chr(i): tuple(map(int, item.split("/"))) for i, item in enumerate(table["huffman"].split())}
        print("\n".join(golden(table["cases"], codes)))
    elif len(sys.argv) == 3 and sys.argv[1] == "md5":
        check_md5_block()
        with open(sys.argv[2]) as f:
            for line in f:
                words = [int(x) for x in line.split()]
                print(" ".join(str(v) for v in md5_block(words)))
    else:
        print("usage: netdriver.py golden FILE | md5 FILE")
        sys.exit(2)
