#!/usr/bin/python3
"""Side-by-side timings of kardo and orvello against the editors users know, on a real X server.

    python3 bench/desktop/compare.py --build build [--parts keys,save] [--data DIR]

Needs Xvfb, openbox, featherpad, mousepad and python3-xlib (Debian packages; not needed by the
tests). It starts an X server of its own (Xvfb with openbox; --use-display takes $DISPLAY's) and
ends it, the programs it started and its scratch folder however the run ends (Ctrl+C, SIGTERM;
after a kill, the programs die with it and the next run removes the folder).

What is measured, each program started as a user would (in a scratch folder, its own HOME):
- startup: from the start of the process until its window is mapped, and until it answers;
- open: opening a 10 MB and a 50 MB Japanese text in code page 932 (generated, lines with CR LF):
  kardo through its file name box and F2, FeatherPad and Mousepad started with the file
  (Mousepad told the encoding with --encoding, FeatherPad finds it itself in a Japanese locale),
  until the caption names the file, the window has answered a key and the process has gone
  idle; with the peak memory (VmHWM) after the 50 MB text;
- keys: in kardo and FeatherPad (FeatherPad on the texts of --peer-mb), interleaved by rounds
  of the same run, on the texts of --keys-mb megabytes: from the open, a character every 50 ms
  for 10 s (the moment of kardo's unsaved copy, due about 2 s after the first edit), then
  characters typed at the end, at the start and in the middle (the scroll bar's thumb dragged
  to the middle of its trough, then a click in the view), each until the window has answered it
  (four pings), beside the floor (the same probe after Shift alone, which nothing handles), and
  held keys (characters sent at 200 a second for 2 s: the window's CPU time a key, and how long
  after the last one it answers);
- scroll: PageDown, a notch of the wheel and the thumb dragged down its whole trough in steps of
  about 8 pixels, each until the window has answered, on the texts of --scroll-mb;
- longline: kardo on one line of --line-mb megabytes: typed at its start and in its middle
  (the horizontal thumb dragged), and whether the horizontal bar has its thumb from the start.
  FeatherPad opens such a file read-only and is no peer;
- gigabyte: kardo on a text of --gig-mb megabytes (read through just before, so that it is in the
  page cache): F2 until the caption names it and the text shows, and until the window answers a
  key; the peak memory; the first 10 s after an edit (FeatherPad does not show such a text
  within minutes);
- save: kardo and FeatherPad each open a copy of the --save-mb text, and each of --saves times
  a character is typed at its start and saved (Ctrl+D, Ctrl+S), timed from the key until the
  file is written (inotify: closed after writing, or renamed into place), until kardo's caption
  no longer says that it is writing, and the window has answered; afterwards the file is
  compared with the text and the characters typed (FeatherPad saves as UTF-8);
- search: kardo's Search for a text near the end of the 50 MB document (the search text
  alternates between two forms found at neighbouring positions, so that each result differs);
- player: orvello on a quiz of 100,000 questions, and as its peer on one of 1,000: Load (the
  click in the file list) and every Answer of the test but the last, and its memory against the
  quiz file's size: the peak (VmHWM), and Rss, Pss and private dirty memory (smaps_rollup)
  before the load, after it and at the last question, whose difference is what the quiz itself
  costs. With --heaptrack, heaptrack is injected into the player just before the load and
  records every allocation from there on.

Every timing ends at something the user can see, or at four pings:
- "answers" is four _NET_WM_PING round trips in a row after the click or key. Qt answers a ping
  as soon as it reads it but delivers the key and mouse events read with it afterwards, and a
  click can post more work to later passes of the event loop; one or two pings can come back
  before the click has been handled. Each of these probes sends four pings more and records how
  long they took: when the work was done by the fourth ping, they take what four pings take on
  an idle window (printed as the check beside each figure);
- Search, Load and Answer end when the pixels of the element that shows their result change
  (the search result `z`, the title `Text2`, the question number `Label3` with `Label4`): the
  region is read from the X server over and over until it differs from before the click;
- the method's floor is printed beside each figure: the same click and probe on an element that
  has no click handler (a label), for the pixel probe the first read of the region after it.
Keys that follow a click are sent only once the window has answered it, so that they go where
the click put the focus. "Idle" is the process (all its threads) using no CPU for
a while, so that a program that keeps loading after its window answers is timed to the end.
A screenshot of each program with the 10 MB text is kept in the output folder, to check that
it decoded the text right."""

import argparse
import ctypes
import os
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import X, XK, display, protocol
from Xlib.error import BadWindow
from Xlib.ext import xtest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import editor as kardo_ui  # noqa: E402
import player as orvello_ui  # noqa: E402

NEEDLE = "NEEDLE-NEAR-THE-END"
# kardo's elements, left, top, width, height in twips below the menu bar: the document box T,
# the search group's input box T4 and its button Command7.
T = (0, 2280, 11850, 5295)
T4 = (8640, 1320, 1695, 270)
COMMAND7 = (8640, 1680, 615, 255)
# Its search result z and the label after it, which has no click handler.
Z = (9360, 1680, 495, 255)
LABEL2 = (9840, 1680, 615, 255)
# orvello's elements that the probes watch or click, beside those of tests/e2e/player.py: the
# title Text2, the label Label2 (choosing) and Label4 (answering), the row of the question
# number Label3, whose size follows its text, and Label4.
P_TEXT2 = (0, 2640, 4695, 495)
P_LABEL2 = (1800, 2400, 810, 180)
P_LABEL4 = (720, 120, 960, 495)
P_NUMBER = (240, 120, 3000, 480)
# A Search for the empty text gives 1 on any document that is not empty.
FIRST = ""
TICK = os.sysconf("SC_CLK_TCK")
# The size of the quiz whose Load and Answers are the peer of the large quiz's.
PEER_QUESTIONS = 1000


# ---------------------------------------------------------------------------------------------
# The benchmark's own X server, its scratch folder, and their end however the run ends.

class XServer:
    """Xvfb with openbox as its window manager, on a display that Xvfb picks; both end with
    stop(), or with the benchmark's process if it is killed."""

    def __init__(self, screen="1280x1024x24"):
        self.procs = []
        read, write = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent))
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read], [], [], 1)
            if ready:
                got = os.read(read, 16)
                if not got:
                    break
                number += got
        os.close(read)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.procs.append(subprocess.Popen(
            ["openbox", "--sm-disable"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent))
        d = display.Display()
        check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        while d.screen().root.get_full_property(check, X.AnyPropertyType) is None:
            if time.monotonic() > deadline or self.procs[-1].poll() is not None:
                d.close()
                self.stop()
                raise RuntimeError("openbox did not start")
            time.sleep(0.05)
        d.close()

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        self.procs = []


def end_on_signals():
    """SIGTERM and SIGHUP end the run as Ctrl+C does, so that its programs, X server and files
    are cleaned up."""
    def interrupted(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, interrupted)


SCRATCH = "orv-bench-"


def scratch_folder():
    """A fresh scratch folder, after removing those that runs which were killed left behind
    (each names the process that made it)."""
    base = Path(tempfile.gettempdir())
    for old in base.glob(SCRATCH + "*"):
        try:
            pid = int((old / "pid").read_text())
            os.kill(pid, 0)
        except ProcessLookupError:
            shutil.rmtree(old, ignore_errors=True)
        except (OSError, ValueError):
            pass
    tmp = Path(tempfile.mkdtemp(prefix=SCRATCH))
    (tmp / "pid").write_text(str(os.getpid()))
    return tmp


# ---------------------------------------------------------------------------------------------
# The X side: windows of a process, captions, key and mouse events, pings.

class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        # Ping replies come to the root window, from Qt with the structure mask, from GTK with
        # the substructure mask.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        a = self.d.intern_atom
        self.CLIENTS = a("_NET_CLIENT_LIST")
        self.PID = a("_NET_WM_PID")
        self.NAME = a("_NET_WM_NAME")
        self.UTF8 = a("UTF8_STRING")
        self.PROTOCOLS = a("WM_PROTOCOLS")
        self.PING = a("_NET_WM_PING")
        self.serial = 1
        self.extra = []  # the time of the four pings after each answered()

    def windows_of(self, pid):
        prop = self.root.get_full_property(self.CLIENTS, X.AnyPropertyType)
        found = []
        for wid in (prop.value if prop else []):
            w = self.d.create_resource_object("window", wid)
            try:
                p = w.get_full_property(self.PID, X.AnyPropertyType)
                if p and p.value[0] == pid and w.get_attributes().map_state == X.IsViewable:
                    found.append(w)
            except BadWindow:
                pass
        return found

    def title(self, w):
        try:
            p = w.get_full_property(self.NAME, self.UTF8)
            if p:
                return p.value.decode("utf-8", "replace")
            name = w.get_wm_name()
            return name if isinstance(name, str) else ""
        except BadWindow:
            return ""

    def wait_window(self, pid, title=None, contains=None, timeout=120):
        """The first viewable window of the process whose caption matches; polls every ms."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.windows_of(pid):
                t = self.title(w)
                if (title is None or t == title) and (contains is None or contains in t):
                    return w, time.monotonic()
            time.sleep(0.001)
        raise TimeoutError(f"no window of {pid} titled {title or contains!r}")

    def wait_title(self, w, title, timeout=300):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.title(w) == title:
                return time.monotonic()
            time.sleep(0.001)
        raise TimeoutError(f"caption {title!r} not reached: {self.title(w)!r}")

    def ping(self, w, timeout=30):
        """Sends _NET_WM_PING and returns when the program has answered it."""
        self.serial += 1
        stamp = self.serial
        ev = protocol.event.ClientMessage(window=w, client_type=self.PROTOCOLS,
                                          data=(32, [self.PING, stamp, w.id, 0, 0]))
        w.send_event(ev, event_mask=X.NoEventMask)
        self.d.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.d.pending_events():
                e = self.d.next_event()
                if (e.type == X.ClientMessage and e.client_type == self.PROTOCOLS
                        and e.data[1][0] == self.PING and e.data[1][1] == stamp):
                    return time.monotonic()
            select.select([self.d], [], [], 0.05)
        raise TimeoutError("no answer to the ping")

    PINGS = 4

    def pings(self, w, count):
        """Sends `count` pings one after the other; the time of each answer."""
        return [self.ping(w) for _ in range(count)]

    def answered(self, w):
        """Returns when the program has handled the input sent before: the fourth of four pings
        in a row. Four more are sent after it and their time kept in `self.extra`: as long as
        on an idle window when the work was done by the fourth."""
        t = self.pings(w, 2 * self.PINGS)
        self.extra.append(t[-1] - t[self.PINGS - 1])
        return t[self.PINGS - 1]

    def region(self, w, rect):
        """The pixels of a rectangle (x, y, width, height) of the window's client area."""
        x, y, width, height = rect
        return w.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def changed(self, w, rect, before, timeout=120):
        """Reads the rectangle again and again until its pixels differ from `before`; the time
        of the first read that differs, and the pixels read then."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.region(w, rect)
            if now != before:
                return time.monotonic(), now
        raise TimeoutError("the pixels did not change")

    def focus(self, w):
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        w.configure(stack_mode=X.Above)
        self.d.sync()

    def key(self, name, modifiers=()):
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def type_ascii(self, text):
        for ch in text:
            name = {".": "period", "-": "minus", "_": "underscore", " ": "space"}.get(ch, ch)
            shift = ch.isupper() or ch == "_"
            self.key(name.lower() if shift and ch.isalpha() else name,
                     ("Shift_L",) if shift else ())

    def click(self, w, x, y):
        """A left click at a point of the window's client area."""
        pos = w.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=-pos.x + x, y=-pos.y + y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def size(self, w):
        g = w.get_geometry()
        return g.width, g.height

    def pointer(self, w, x, y):
        pos = w.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=-pos.x + x, y=-pos.y + y)
        self.d.sync()

    def button(self, number, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, number)
        self.d.sync()

    def wheel(self, down=True):
        """One notch of the wheel under the pointer (buttons 5 and 4, as X sends a wheel)."""
        self.button(5 if down else 4, True)
        self.button(5 if down else 4, False)

    def image(self, w):
        """The whole client area's pixels, one 32-bit value a pixel, row by row."""
        width, height = self.size(w)
        data = w.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
        return memoryview(bytes(data)).cast("I"), width, height


# ---------------------------------------------------------------------------------------------
# Processes, memory, CPU.

def die_with_parent():
    """In a child before it runs its program: ended by the kernel when the benchmark ends, however
    it ends (a kill included)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Proc:
    def __init__(self, argv, cwd, env, log):
        self.p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT,
                                  preexec_fn=die_with_parent)
        self.pid = self.p.pid

    def cpu_ticks(self):
        fields = Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime of all threads

    def vmhwm_mib(self):
        for line in Path(f"/proc/{self.pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
        return float("nan")

    def rollup_mib(self):
        """Rss, Pss and Private_Dirty of the whole process (smaps_rollup), in MiB."""
        values = {}
        for line in Path(f"/proc/{self.pid}/smaps_rollup").read_text().splitlines():
            name, _, rest = line.partition(":")
            if name in ("Rss", "Pss", "Private_Dirty"):
                values[name] = int(rest.split()[0]) / 1024
        return values

    def wait_idle(self, quiet=0.4, timeout=300):
        """The moment the process last used CPU before staying quiet for `quiet` seconds."""
        last_busy = time.monotonic()
        ticks = self.cpu_ticks()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.01)
            now_ticks = self.cpu_ticks()
            now = time.monotonic()
            # One tick now and then is a blinking cursor, not work.
            if now_ticks - ticks >= 2:
                last_busy = now
                ticks = now_ticks
            elif now - last_busy >= quiet:
                return last_busy
            if now - last_busy >= quiet / 2:
                ticks = now_ticks
        raise TimeoutError("the process did not go idle")

    def stop(self):
        if self.p.poll() is None:
            self.p.send_signal(signal.SIGTERM)
            try:
                self.p.wait(5)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait(5)


class FolderWatch:
    """inotify on a folder: when a file of it was last closed after writing, or renamed into
    it."""
    CLOSE_WRITE, MOVED_TO = 0x8, 0x80

    def __init__(self, folder: Path):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, bytes(folder),
                                                 self.CLOSE_WRITE | self.MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def _events(self):
        try:
            data = os.read(self.fd, 1 << 16)
        except BlockingIOError:
            return []
        names, at = [], 0
        while at < len(data):
            _, _, _, length = struct.unpack_from("iIII", data, at)
            names.append(data[at + 16:at + 16 + length].rstrip(b"\0").decode())
            at += 16 + length
        return names

    def drain(self):
        while self._events():
            pass

    def wait(self, name, timeout=120):
        """The time at which `name` was closed after writing or renamed into the folder."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], deadline - time.monotonic())
            now = time.monotonic()
            if ready and name in self._events():
                return now
        raise TimeoutError(f"{name} was not written")

    def close(self):
        os.close(self.fd)


# ---------------------------------------------------------------------------------------------
# Inputs.

KANJI = ("日本語問題答解説学習試験国語数学理科社会英語漢字読書文章言葉意味時間空山川海森林町村市県"
         "道都府東西南北上下左右前後内外表示能力生活自然科学技術歴史地理文化音楽美術体育")
KANA = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
        "んアイウエオカキクケコサシスセソタチツテトナニヌネノ")


def read_through(path: Path):
    """Reads the file to its end, which brings it into the page cache."""
    with open(path, "rb", buffering=0) as f:
        while f.read(16 << 20):
            pass


def japanese_text(path: Path, megabytes):
    """Lines of kanji, kana and ASCII in code page 932, CR LF; the needle on the last but one
    line. Only characters of JIS X 0208 and no backslash or tilde, so that every peer decodes
    it the same. Kept when it is there already (a folder given with --data)."""
    if path.exists() and path.stat().st_size >= megabytes * 1000 * 1000:
        return path
    rng = random.Random(932)
    alphabet = KANJI + KANA + "、。" + "ABCxyz0123456789 "
    pool = ["".join(rng.choice(alphabet) for _ in range(rng.randint(20, 60))).encode("cp932")
            for _ in range(4000)]
    target = megabytes * 1000 * 1000
    needle = f"{NEEDLE} 検索の目印\r\n".encode("cp932")
    picks = [rng.randrange(len(pool)) for _ in range(1 << 16)]
    size, n = 0, 0
    partial = path.with_name(path.name + ".part")
    with open(partial, "wb") as f:
        while True:
            chunk = b"".join(b"%07d " % (n + i) + pool[picks[(n + i) & 0xFFFF]] + b"\r\n"
                             for i in range(20000))
            if size + len(chunk) >= target:
                # The last lines one by one, the needle before the very last.
                lines = []
                for i in range(20000):
                    lines.append(b"%07d " % (n + i) + pool[picks[(n + i) & 0xFFFF]] + b"\r\n")
                    size += len(lines[-1])
                    if size >= target:
                        break
                lines.insert(len(lines) - 1, needle)
                f.write(b"".join(lines))
                break
            f.write(chunk)
            size += len(chunk)
            n += 20000
    partial.rename(path)
    return path


def single_line(path: Path, megabytes):
    """One line of kanji, kana and ASCII in code page 932 without a line end."""
    if path.exists():
        return path
    rng = random.Random(10)
    chars = "".join(rng.choice(KANJI + KANA + "ABCxyz0123456789 ") for _ in range(100000))
    block = chars.encode("cp932")
    whole, rest = divmod(megabytes * 1000 * 1000, len(block))
    tail = bytearray()
    for ch in chars:
        code = ch.encode("cp932")
        if len(tail) + len(code) > rest:
            break
        tail += code
    path.write_bytes(block * whole + bytes(tail))
    return path


def big_quiz(path: Path, questions):
    """The quiz of bench/player/bench_quiz."""
    lines = [f"{questions} 問のテスト", "#title:大きなテスト", "#teacher:ベンチマーク"]
    for n in range(1, questions + 1):
        lines.append(f"#{n}q:第{n}問の問題文です。答えは数字で書きます。;")
        lines.append(f"#{n}a:{n * 7 % 1000};")
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))
    return path


# ---------------------------------------------------------------------------------------------
# The measurements.

class Bench:
    def __init__(self, args):
        self.args = args
        self.screen = Screen()
        self.tmp = scratch_folder()
        self.out = Path(args.out).resolve() if args.out else self.tmp / "out"
        self.out.mkdir(parents=True, exist_ok=True)
        # Generated texts: kept between runs in --data, else in the scratch folder.
        self.keep_data = bool(args.data)
        self.data = Path(args.data).resolve() if args.data else self.tmp / "data"
        self.data.mkdir(parents=True, exist_ok=True)
        self.procs = []
        self.kardo = args.build / "editor" / "kardo"
        self.peer_mb = {int(x) for x in args.peer_mb.split(",") if x}
        self.orvello = args.build / "player" / "orvello"

    def env(self, home, japanese=False):
        e = {k: v for k, v in os.environ.items()
             if not k.startswith(("QT_SCALE", "QT_SCREEN", "DBUS_SESSION"))}
        home.mkdir(parents=True, exist_ok=True)
        runtime = home / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        e.update({"HOME": str(home), "XDG_RUNTIME_DIR": str(runtime), "QT_QPA_PLATFORM": "xcb",
                  "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
        if japanese:
            e.update({"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"})
        return e

    def start(self, argv, cwd, name, japanese=False):
        home = self.tmp / "home" / f"{name}-{len(self.procs)}"
        if home.exists():
            shutil.rmtree(home)
        log = open(self.out / f"{name}.log", "ab")
        p = Proc([str(a) for a in argv], cwd, self.env(home, japanese), log)
        log.close()
        self.procs.append(p)
        return p

    def shot(self, w, name):
        pos = w.translate_coords(self.screen.root, 0, 0)
        width, height = self.screen.size(w)
        path = self.out / f"{name}.png"
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{width}x{height}+{-pos.x}+{-pos.y}", "+repage", str(path)],
                       check=False)
        return path

    # probes ------------------------------------------------------------------------------------

    def idle_pings(self, w):
        """The probe alone on a window with nothing to do: four pings, and the four after them."""
        t0 = time.monotonic()
        t = self.screen.pings(w, 2 * self.screen.PINGS)
        return t[self.screen.PINGS - 1] - t0, t[-1] - t[self.screen.PINGS - 1]

    def click_floor(self, w, at, watch=None):
        """The floor of a probe: a click on an element without a click handler, then four pings
        (or, with `watch`, the first read of that region's pixels)."""
        times = []
        for _ in range(self.args.runs):
            t0 = time.monotonic()
            self.screen.click(w, *at)
            if watch is None:
                times.append(self.screen.answered(w) - t0)
            else:
                self.screen.region(w, watch)
                times.append(time.monotonic() - t0)
                self.screen.answered(w)
        return statistics.median(times)

    def check(self, extras, w):
        """The four pings after each figure's probe against the same four on the idle window:
        equal when the work was done by the fourth ping."""
        _, idle = self.idle_pings(w)
        return statistics.median(extras), idle

    # start-up ------------------------------------------------------------------------------

    def startup(self, name, argv, caption=None, contains=None, japanese=False):
        mapped, answered, floors, extras, idles = [], [], [], [], []
        for _ in range(self.args.runs):
            cwd = self.tmp / "empty"
            cwd.mkdir(exist_ok=True)
            t0 = time.monotonic()
            p = self.start(argv, cwd, name, japanese)
            w, t1 = self.screen.wait_window(p.pid, title=caption, contains=contains)
            first = len(self.screen.extra)
            t2 = self.screen.answered(w)
            extras += self.screen.extra[first:]
            mapped.append(t1 - t0)
            answered.append(t2 - t0)
            p.wait_idle(quiet=0.2)
            floor, idle = self.idle_pings(w)
            floors.append(floor)
            idles.append(idle)
            p.stop()
        return {"mapped": statistics.median(mapped), "answered": statistics.median(answered),
                "floor": statistics.median(floors), "extra": statistics.median(extras),
                "idle": statistics.median(idles)}

    # opening ----------------------------------------------------------------------------------

    def ready(self, p, w, t0):
        """Seconds from t0 until the window has answered a key, and until the process has
        gone idle as well."""
        self.screen.key("Right")
        t_answer = self.screen.answered(w)
        t_idle = p.wait_idle()
        return t_answer - t0, max(t_answer, t_idle) - t0

    def open_kardo(self, text: Path, shown=None):
        """kardo started in a folder of its own, the text's name typed into the file name box
        and F2. The text is opened where it is when it is in `self.tmp / "kardo-work"` (a file
        to save), else through a link there. With `shown` (a list), the time from F2 until the
        caption names the file and, after that, the document box's pixels differ from the empty
        box's is appended to it; the text is read through just before F2, so that the open is
        timed from the page cache, whatever the machine let go of since."""
        work = self.tmp / "kardo-work"
        work.mkdir(exist_ok=True)
        link = work / text.name
        if not link.exists():
            link.symlink_to(text)
        p = self.start([self.kardo], work, "kardo")
        w, _ = self.screen.wait_window(p.pid, title=kardo_ui.CAPTION_AT_START)
        self.screen.answered(w)
        self.screen.focus(w)
        self.screen.key("z", ("Alt_L",))
        self.screen.type_ascii(text.name)
        self.screen.answered(w)
        p.wait_idle(quiet=0.2)
        box = self.kardo_rect(w, T)
        empty = self.screen.region(w, box)
        if shown is not None:
            read_through(text)
        t0 = time.monotonic()
        self.screen.key("F2")
        if shown is None:
            self.screen.wait_title(w, kardo_ui.caption(text.name))
        else:
            title = kardo_ui.caption(text.name)
            t_title = t_pixels = None
            deadline = t0 + 300
            while (t_title is None or t_pixels is None) and time.monotonic() < deadline:
                if t_title is None and self.screen.title(w) == title:
                    t_title = time.monotonic()
                # The text, read after the caption names the file: what the box shows while
                # the file is being read does not count.
                if (t_title is not None and t_pixels is None
                        and self.screen.region(w, box) != empty):
                    t_pixels = time.monotonic()
                time.sleep(0.001)
            if t_title is None or t_pixels is None:
                raise TimeoutError(f"{text.name}: not shown")
            shown.append(max(t_title, t_pixels) - t0)
        return self.ready(p, w, t0), p, w

    def open_peer(self, name, argv, text: Path, contains, japanese=False):
        cwd = self.tmp / "empty"
        cwd.mkdir(exist_ok=True)
        t0 = time.monotonic()
        p = self.start(argv + [text], cwd, name, japanese)
        w, _ = self.screen.wait_window(p.pid, contains=contains)
        seconds = self.ready(p, w, t0)
        return seconds, p, w

    def opening(self, text: Path, label, names=("kardo", "FeatherPad", "Mousepad")):
        """Per program: median seconds to open the text (until it answers a key, until idle
        too), the peak memory of the last run, and the probe's check and floor."""
        results = {}
        runs = self.args.open_runs
        for name in names:
            answered, done, extras, memory = [], [], [], None
            for i in range(runs):
                first = len(self.screen.extra)
                if name == "kardo":
                    s, p, w = self.open_kardo(text)
                elif name == "FeatherPad":
                    s, p, w = self.open_peer(name, ["featherpad"], text, str(text), True)
                else:
                    s, p, w = self.open_peer(name, ["mousepad", "--encoding=SHIFT_JIS"], text,
                                             text.name)
                extras.append(self.screen.extra[-1])
                answered.append(s[0])
                done.append(s[1])
                if i == runs - 1:
                    memory = p.vmhwm_mib()
                    self.shot(w, f"{label}-{name}")
                    floor, idle = self.idle_pings(w)
                    if name == "kardo":
                        floor = self.click_floor(w, self.kardo_at(w, LABEL2))
                p.stop()
            results[name] = {"answered": statistics.median(answered),
                             "idle_too": statistics.median(done), "memory": memory,
                             "extra": statistics.median(extras), "idle": idle, "floor": floor,
                             "min": min(answered), "max": max(answered)}
            r = results[name]
            print(f"  open {label} {name}: answers after {r['answered']:.2f} s "
                  f"({r['min']:.2f}-{r['max']:.2f}), idle after {r['idle_too']:.2f} s, "
                  f"VmHWM {memory:.0f} MiB; floor {floor * 1000:.1f} ms, 4 more pings "
                  f"{r['extra'] * 1000:.1f} ms (idle {idle * 1000:.1f} ms)", flush=True)
        return results

    # keys ------------------------------------------------------------------------------------

    def typed(self, w, count, gap=0.0, name="a"):
        """Each of `count` keys (`name`; "Shift_L" for the floor) until the window has answered
        it, `gap` seconds apart; the times and the check's extras."""
        times = []
        first = len(self.screen.extra)
        for _ in range(count):
            t0 = time.monotonic()
            self.screen.key(name)
            times.append(self.screen.answered(w) - t0)
            if gap:
                time.sleep(gap)
        return times, self.screen.extra[first:]

    def held(self, p, w, seconds=2.0, rate=200):
        """Characters sent at `rate` a second for `seconds`: the program's CPU time a key, and
        the time from the last key until the window has answered."""
        count = int(seconds * rate)
        ticks = p.cpu_ticks()
        t0 = time.monotonic()
        for i in range(count):
            self.screen.key("a")
            delay = t0 + (i + 1) / rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        last = time.monotonic()
        t = self.screen.answered(w)
        p.wait_idle(quiet=0.2)
        return (p.cpu_ticks() - ticks) / TICK / count, t - last

    def keys_in(self, name, text: Path):
        """One program's round on a text: open it, then the timings of keys()."""
        p, w = self.open_for_keys(name, text)
        r = {"after_edit": self.after_edit(w)}
        p.wait_idle(quiet=0.3)
        self.screen.key("End", ("Control_L",))
        self.screen.answered(w)
        r["end"], r["end_extra"] = self.typed(w, self.args.keys, gap=0.03)
        self.screen.key("Home", ("Control_L",))
        self.screen.answered(w)
        r["start"], r["start_extra"] = self.typed(w, self.args.keys, gap=0.03)
        if not self.to_middle(name, p, w):
            self.shot(w, f"keys-{name}-no-thumb")
            raise RuntimeError(f"{name}: no scroll bar thumb to reach the middle with")
        r["middle"], _ = self.typed(w, self.args.keys, gap=0.03)
        r["floor"], _ = self.typed(w, self.args.keys, gap=0.03, name="Shift_L")
        r["held_cpu"], r["held_backlog"] = self.held(p, w)
        _, r["idle"] = self.idle_pings(w)
        p.stop()
        return r

    def keys(self, sizes, rounds):
        """Per text and program: the lists of keys_in() over `rounds` interleaved rounds;
        FeatherPad on the texts of --peer-mb."""
        results = {}
        for mb in sizes:
            text = japanese_text(self.data / f"japanese-{mb}mb.txt", mb)
            names = ("kardo", "FeatherPad") if mb in self.peer_mb else ("kardo",)
            print(f"  {mb} MB", flush=True)
            results[mb] = self.interleaved(names, rounds, lambda n: self.keys_in(n, text))
        return results

    # the scroll bar's thumb -------------------------------------------------------------------

    def thumb(self, p, w, horizontal=False):
        """Where the document's scroll bar (the vertical one, or the horizontal one) has its
        thumb, found from the pixels: the window at the text's start (Ctrl+Home) and at its end
        (Ctrl+End; End of the first line for the horizontal one) differs, along the bar, only where the thumb was and where it went, and the
        bar's trough is one colour between. Returns the bar's line (x of a vertical bar, y of a
        horizontal one), the thumb's centre at the start and the trough's ends along the bar;
        None when no bar with a thumb was found. Leaves the caret at the text's start."""
        def shot(key, modifiers=("Control_L",)):
            self.screen.key(key, modifiers)
            self.screen.answered(w)
            p.wait_idle(quiet=0.2)
            return self.screen.image(w)
        # Across, the end of the first line is the far end.
        a, width, height = shot("Home")
        b, _, _ = shot("End", () if horizontal else ("Control_L",))
        shot("Home")
        lines, length = (height, width) if horizontal else (width, height)

        def along(img, i):
            return img[i * width:(i + 1) * width] if horizontal else img[i::width]

        found = []
        for i in range(lines):
            la, lb = along(a, i), along(b, i)
            mid = la[int(length * 0.4):int(length * 0.6)]
            if len(set(mid)) != 1 or mid[0] & 0xFFFFFF == 0xFFFFFF:
                continue
            runs = []
            for j in range(length):
                if la[j] != lb[j]:
                    if runs and j - runs[-1][1] <= 3:
                        runs[-1][1] = j
                    else:
                        runs.append([j, j])
            if len(runs) == 2 and runs[0][1] < length * 0.4 and runs[1][0] > length * 0.6:
                found.append((i, runs))
        if not found:
            return None
        # The middle of the bar's width, from the widest group of neighbouring lines.
        groups = []
        for i, runs in found:
            if groups and i - groups[-1][-1][0] == 1:
                groups[-1].append((i, runs))
            else:
                groups.append([(i, runs)])
        group = max(groups, key=len)
        i, runs = group[len(group) // 2]
        return {"line": i, "thumb": (runs[0][0] + runs[0][1]) // 2, "from": runs[0][0],
                "to": runs[1][1]}

    def point(self, bar, horizontal, at):
        return (at, bar["line"]) if horizontal else (bar["line"], at)

    def drag(self, w, bar, horizontal, steps, to=None):
        """The thumb pressed at the text's start and moved in `steps` steps to `to` (by default
        the trough's middle), each step until the window has answered; then let go."""
        start = bar["thumb"]
        end = (bar["from"] + bar["to"]) // 2 if to is None else to
        self.screen.pointer(w, *self.point(bar, horizontal, start))
        self.screen.button(1, True)
        self.screen.answered(w)
        times = []
        for k in range(1, steps + 1):
            at = start + (end - start) * k // steps
            t0 = time.monotonic()
            self.screen.pointer(w, *self.point(bar, horizontal, at))
            times.append(self.screen.answered(w) - t0)
        self.screen.button(1, False)
        self.screen.answered(w)
        return times

    def text_centre(self, name, w):
        """A point in the middle of the program's text view."""
        if name == "kardo":
            return self.kardo_at(w, T)
        width, height = self.screen.size(w)
        return width // 2, height // 2

    def to_middle(self, name, p, w, horizontal=False):
        """The caret into the middle of the text: the thumb dragged to its trough's middle,
        then a click in the middle of the view. False when no thumb was found."""
        bar = self.thumb(p, w, horizontal)
        if bar is None:
            return False
        self.drag(w, bar, horizontal, 4)
        self.screen.click(w, *self.text_centre(name, w))
        self.screen.answered(w)
        p.wait_idle(quiet=0.2)
        return True

    def open_for_keys(self, name, text: Path, shown=None):
        """Opens the text in the program with the caret at its start, the window idle."""
        if name == "kardo":
            _, p, w = self.open_kardo(text, shown)
            # Into the document box, as a click there puts the caret.
            self.screen.click(w, *self.kardo_at(w, T))
            self.screen.answered(w)
        else:
            _, p, w = self.open_peer(name, ["featherpad"], text, str(text), True)
        self.screen.key("Home", ("Control_L",))
        self.screen.answered(w)
        p.wait_idle(quiet=0.5)
        return p, w

    def after_edit(self, w, seconds=10.0):
        """A character every 50 ms from the first edit on, each until the window answered."""
        after, t_end = [], time.monotonic() + seconds
        while time.monotonic() < t_end:
            t, _ = self.typed(w, 1, gap=0.05)
            after += t
        return after

    # scrolling -------------------------------------------------------------------------------

    def scroll_in(self, name, text: Path):
        """PageDown, the wheel and the thumb dragged, each step until the window answered; the
        floor (Shift alone)."""
        p, w = self.open_for_keys(name, text)
        n = self.args.keys
        r = {"pagedown": self.typed(w, n, gap=0.03, name="Next")[0]}
        self.screen.key("Home", ("Control_L",))
        self.screen.answered(w)
        self.screen.pointer(w, *self.text_centre(name, w))
        wheel = []
        for _ in range(n):
            t0 = time.monotonic()
            self.screen.wheel()
            wheel.append(self.screen.answered(w) - t0)
            time.sleep(0.03)
        r["wheel"] = wheel
        bar = self.thumb(p, w)
        if bar is None:
            self.shot(w, f"scroll-{name}-no-thumb")
            raise RuntimeError(f"{name}: no scroll bar thumb found")
        # The whole trough in steps of a few pixels, down and back.
        steps = max(4, (bar["to"] - bar["from"]) // 8)
        r["thumb"] = self.drag(w, bar, False, steps, to=bar["to"])
        r["floor"], _ = self.typed(w, n, gap=0.03, name="Shift_L")
        p.stop()
        return r

    # a long line ---------------------------------------------------------------------------

    def long_line(self, text: Path):
        """kardo on one long line: typing at its start and in its middle, the horizontal thumb,
        the floor."""
        p, w = self.open_for_keys("kardo", text)
        opened, width, _ = self.screen.image(w)
        n = self.args.keys
        bar = self.thumb(p, w, horizontal=True)
        # Whether the bar had its thumb before the caret was ever at the line's end.
        r = {"thumb_at_start": bar is not None and len(set(opened[
            bar["line"] * width + bar["from"]:bar["line"] * width + bar["to"]])) > 1}
        r["start"], _ = self.typed(w, n, gap=0.03)
        r["middle_found"] = self.to_middle("kardo", p, w, horizontal=True)
        if not r["middle_found"]:
            self.shot(w, "longline-no-thumb")
        r["middle"], _ = self.typed(w, n, gap=0.03)
        r["floor"], _ = self.typed(w, n, gap=0.03, name="Shift_L")
        self.shot(w, "longline-kardo")
        p.stop()
        return r

    # the largest text ------------------------------------------------------------------------

    def gigabyte(self, text: Path, runs):
        """kardo on the largest text: opened `runs` times, until the text shows and until it
        answers a key; on the last, the first 10 s after an edit and the floor."""
        shown, answered, memory = [], [], []
        for i in range(runs):
            if i < runs - 1:
                (s, _), p, w = self.open_kardo(text, shown)
                answered.append(s)
                memory.append(p.vmhwm_mib())
                p.stop()
                continue
            p, w = self.open_for_keys("kardo", text, shown)
            memory.append(p.vmhwm_mib())
        self.shot(w, "gigabyte-kardo")
        after = self.after_edit(w)
        p.wait_idle(quiet=0.3)
        floor, _ = self.typed(w, self.args.keys, gap=0.03, name="Shift_L")
        memory.append(p.vmhwm_mib())
        p.stop()
        return {"shown": shown, "answered": answered, "after_edit": after, "floor": floor,
                "open_memory": max(memory[:-1]), "memory": memory[-1]}

    # Save ------------------------------------------------------------------------------------

    def save_in(self, name, text: Path, saves):
        """The program opens a copy of the text; `saves` times one character typed at the
        text's start and saved, each Save timed from the key until the file is written (closed
        after writing, or a new file renamed over it) and the window takes input again (kardo:
        its caption no longer says that it is writing) and has answered. Then the file is
        compared with the text and the characters typed."""
        work = self.tmp / "kardo-work"
        work.mkdir(exist_ok=True)
        copy = work / f"save-{text.name}"
        shutil.copyfile(text, copy)
        with open(copy, "rb+") as f:
            os.fsync(f.fileno())
        p, w = self.open_for_keys(name, copy)
        if name == "kardo":
            key, extra = ("d", ("Control_L",)), b"\r\n"  # a Save ends the text with a CR LF
            caption = kardo_ui.caption(copy.name)
        else:
            key, extra, caption = ("s", ("Control_L",)), b"", None
        watch = FolderWatch(work)
        r = {"written": [], "answered": [], "floor": []}
        try:
            for _ in range(saves):
                self.screen.key("x")
                self.screen.answered(w)
                p.wait_idle(quiet=0.3)
                watch.drain()
                t0 = time.monotonic()
                self.screen.key(*key)
                try:
                    t1 = watch.wait(copy.name)
                except TimeoutError:
                    self.shot(w, f"save-{name}-failed")
                    raise
                if caption:
                    self.screen.wait_title(w, caption)
                t2 = self.screen.answered(w)
                r["written"].append(t1 - t0)
                r["answered"].append(t2 - t0)
                p.wait_idle(quiet=0.3)
                # The floor: the same probe after a key that nothing handles.
                t0 = time.monotonic()
                self.screen.key("Shift_L")
                if caption:
                    self.screen.title(w)
                r["floor"].append(self.screen.answered(w) - t0)
        finally:
            watch.close()
        self.shot(w, f"save-{name}")
        p.stop()
        want = b"x" * saves + text.read_bytes() + extra
        got = copy.read_bytes()
        r["exact"] = got == want
        if not r["exact"]:
            first = next((i for i, (x, y) in enumerate(zip(got, want)) if x != y),
                         min(len(got), len(want)))
            print(f"  {name}: the saved file differs from the text and the edits from byte "
                  f"{first} on ({len(got)} against {len(want)} bytes)", flush=True)
        copy.unlink()
        return r

    def interleaved(self, names, rounds, run):
        """run(name) for each program in rounds (in turn, then the other way round); the lists
        of its results by key, and the load average after each."""
        res = {n: {} for n in names}
        for rnd in range(rounds):
            for name in (names if rnd % 2 == 0 else tuple(reversed(names))):
                print(f"  {name}, round {rnd + 1} (load {os.getloadavg()[0]:.1f})", flush=True)
                r = run(name)
                r["load"] = os.getloadavg()[0]
                for k, v in r.items():
                    res[name].setdefault(k, []).append(v)
        return res

    # search ----------------------------------------------------------------------------------

    def kardo_at(self, w, rect):
        """The centre of one of kardo's elements, in pixels of the window's client area."""
        x, y, wd, ht = self.kardo_rect(w, rect)
        return x + wd // 2, y + ht // 2

    def kardo_rect(self, w, rect):
        """One of kardo's elements as x, y, width, height in pixels of the client area."""
        width, height = self.screen.size(w)
        scale = width / kardo_ui.CLIENT[0]
        menu = height - round(kardo_ui.CLIENT[1] * scale)
        left, top, wd, ht = rect
        return (round(left * scale), menu + round(top * scale), round(wd * scale),
                round(ht * scale))

    def set_search_text(self, w, text):
        self.screen.click(w, *self.kardo_at(w, T4))
        self.screen.answered(w)
        self.screen.key("a", ("Control_L",))
        self.screen.key("BackSpace")
        self.screen.type_ascii(text)
        self.screen.answered(w)

    def timed_search(self, w, edit=False):
        """One Search for the needle near the end, from the click until the result `z` shows
        its position. The label shows only its first digits, so a Search for the empty text
        (result 1) comes first; with `edit`, a character typed into the document comes
        after that, right before the timed Search."""
        zone = self.kardo_rect(w, Z)
        for attempt in range(3):
            # The result must change to 1 (from the last position, or from nothing at first).
            self.set_search_text(w, FIRST)
            before = self.screen.region(w, zone)
            self.screen.click(w, *self.kardo_at(w, COMMAND7))
            try:
                self.screen.changed(w, zone, before, timeout=5)
                break
            except TimeoutError:
                if attempt == 2:
                    self.shot(w, "search-reset-failed")
                    raise
        self.screen.answered(w)
        self.set_search_text(w, NEEDLE)
        if edit:
            self.screen.click(w, *self.kardo_at(w, T))
            self.screen.answered(w)
            self.screen.type_ascii("x")
            self.screen.answered(w)
        before = self.screen.region(w, zone)
        t0 = time.monotonic()
        self.screen.click(w, *self.kardo_at(w, COMMAND7))
        try:
            t1, _ = self.screen.changed(w, zone, before, timeout=20)
        except TimeoutError:
            self.shot(w, "search-failed")
            raise
        self.screen.answered(w)
        return t1 - t0

    def search(self, text: Path, runs, edited_too=False):
        """Search near the end: median seconds without an edit (and right after one), the
        floor of the probe, and kardo's peak memory."""
        _, p, w = self.open_kardo(text)
        plain = [self.timed_search(w) for _ in range(runs)]
        edited = [self.timed_search(w, edit=True) for _ in range(runs)] if edited_too else []
        floor = self.click_floor(w, self.kardo_at(w, LABEL2), watch=self.kardo_rect(w, Z))
        self.shot(w, "search-kardo")
        memory = p.vmhwm_mib()
        p.stop()
        return {"plain": plain, "edited": edited, "floor": floor, "memory": memory}

    # player ----------------------------------------------------------------------------------

    def player(self, questions, quiz=None, track=True):
        """orvello on a quiz of `questions` questions: Load, every Answer but the last (which
        would end the test), each until the pixels that show its result change; the floors;
        the peak memory at the last question."""
        work = self.tmp / "quiz"
        work.mkdir(exist_ok=True)
        path = work / "big.orv"
        big_quiz(path, questions)
        p = self.start([self.orvello], work, "orvello")
        w, _ = self.screen.wait_window(p.pid, title=orvello_ui.CAPTION)
        self.screen.answered(w)
        p.wait_idle(quiet=0.2)
        width, height = self.screen.size(w)
        scale = width / orvello_ui.CLIENT[0]
        menu = height - round(orvello_ui.CLIENT[1] * scale)

        def rect(r):
            left, top, wd, ht = r
            return round(left * scale), menu + round(top * scale), round(wd * scale), round(
                ht * scale)

        def at(r, dy=None):
            x, y, wd, ht = rect(r)
            return x + wd // 2, y + (dy if dy is not None else ht // 2)

        tracker = None
        if self.args.heaptrack and track:
            # Injected into the running player, so that it records what the quiz allocates
            # from here on; its hooks slow every allocation down.
            tracker = subprocess.Popen(["heaptrack", "-o", str(self.args.heaptrack), "-p",
                                        str(p.pid)], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.STDOUT)
            time.sleep(5)
            self.screen.answered(w)
            p.wait_idle(quiet=0.2)
        baseline = p.vmhwm_mib()
        unloaded = p.rollup_mib()
        title = rect(P_TEXT2)
        load_floor = self.click_floor(w, at(P_LABEL2), watch=title)
        before = self.screen.region(w, title)
        t0 = time.monotonic()
        self.screen.click(w, *at(orvello_ui.FILE1, dy=12))
        t1, _ = self.screen.changed(w, title, before)
        load = t1 - t0
        self.screen.answered(w)
        p.wait_idle(quiet=0.2)
        loaded = p.rollup_mib()
        self.screen.click(w, *at(orvello_ui.START))
        self.screen.answered(w)
        number = rect(P_NUMBER)
        answer_floor = self.click_floor(w, at(P_LABEL4), watch=number)
        answers = []
        before = self.screen.region(w, number)
        button = at(orvello_ui.ANSWER)
        ticks = p.cpu_ticks()
        starts = []
        # How many of the machine's cores were busy (everything on it, this benchmark
        # included) over each tenth of the test: a slow tenth on a machine that got busy is not
        # the player's.
        tenth = max(1, (questions - 1) // 10)
        busy_from = machine_jiffies()
        tenths_busy = []
        for n in range(1, questions):  # the last one would end the test
            t0 = time.monotonic()
            starts.append(t0)
            self.screen.click(w, *button)
            t1, before = self.screen.changed(w, number, before)
            answers.append(t1 - t0)
            if n % tenth == 0 or n == questions - 1:
                busy_to = machine_jiffies()
                if len(tenths_busy) < 10:
                    tenths_busy.append(busy_cores(busy_from, busy_to))
                busy_from = busy_to
            if n % 10000 == 0:
                busy = Path("/proc/loadavg").read_text().split()[0]
                print(f"  answered {n:,} questions (the machine's load average {busy})",
                      flush=True)
        self.screen.answered(w)
        cpu = (p.cpu_ticks() - ticks) / TICK / max(1, questions - 1)
        # Each Answer's question, start (seconds into the test) and time (ms), so that a slow
        # stretch of the run can be told from slow questions.
        (self.out / "player-answers.txt").write_text("".join(
            f"{n} {start - starts[0]:.3f} {t * 1000:.3f}\n"
            for n, (start, t) in enumerate(zip(starts, answers), 1)))
        self.shot(w, "player-last-question")
        memory = p.vmhwm_mib()
        last = p.rollup_mib()
        p.stop()
        if tracker:
            tracker.wait(60)
        return {"load": load, "load_floor": load_floor, "answers": answers, "cpu": cpu,
                "answer_floor": answer_floor, "memory": memory, "baseline": baseline,
                "tenths_busy": tenths_busy,
                "rollup": {"before the load": unloaded, "after the load": loaded,
                           "at the last question": last},
                "quiz_mib": path.stat().st_size / (1024 * 1024)}

    def cleanup(self, finished):
        """Ends the programs and removes the scratch folder; the output folder stays when the
        run finished or it was given (--out)."""
        for p in self.procs:
            p.stop()
        if not self.keep_data:
            shutil.rmtree(self.data, ignore_errors=True)
        keep_out = finished or bool(self.args.out)
        for name in os.listdir(self.tmp):
            if not keep_out or self.tmp / name != self.out:
                path = self.tmp / name
                if path.is_dir() and not path.is_symlink():
                    shutil.rmtree(path, ignore_errors=True)
                else:
                    path.unlink(missing_ok=True)
        if not any(self.tmp.iterdir()):
            self.tmp.rmdir()


def machine_jiffies():
    """The machine's busy and total CPU time so far (/proc/stat), in ticks."""
    fields = [int(x) for x in Path("/proc/stat").read_text().split("\n", 1)[0].split()[1:]]
    idle = fields[3] + fields[4]  # idle, iowait
    return sum(fields[:8]) - idle, sum(fields[:8])


def busy_cores(before, after):
    """How many cores were busy on average between two machine_jiffies()."""
    busy, total = after[0] - before[0], after[1] - before[1]
    return os.cpu_count() * busy / total if total else 0.0


def uptime():
    return ", ".join(f"{x:.1f}" for x in os.getloadavg())


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def answer_rows(r, questions):
    """Rows of orvello's figures from Bench.player: Load, one Answer at the median and the 95th
    percentile overall and in the worst tenth of the test, peak memory."""
    answers = r["answers"]
    tenth = max(1, len(answers) // 10)
    tenths = [sorted(answers[i * tenth:(i + 1) * tenth if i < 9 else len(answers)])
              for i in range(10)]
    p95 = [t[int(len(t) * 0.95)] for t in tenths if t]
    q = sorted(answers)
    r["p95"] = q[int(len(q) * 0.95)]
    r["worst_tenth_p95"] = max(p95)
    r["tenths_p95"] = p95
    return [
        f"| Load of the {questions:,}-question quiz, until its title shows | {ms(r['load'])} "
        f"| {ms(r['load_floor'])} |",
        f"| one Answer on it, until the next number shows: median / 95th percentile / 95th "
        f"percentile in the worst tenth ({len(answers):,} answers) | "
        f"{ms(statistics.median(q))} / {ms(r['p95'])} / {ms(r['worst_tenth_p95'])} "
        f"| {ms(r['answer_floor'])} |",
        "| 95th percentile of one Answer in each tenth of the test | " + ", ".join(
            ms(x) for x in p95) + " | |",
        "| busy cores of the whole machine in each tenth (this benchmark's own included) | "
        + ", ".join(f"{c:.1f}" for c in r["tenths_busy"]) + " | |",
        f"| the player's CPU time (all its threads) per Answer, on average | {ms(r['cpu'])} | |",
        f"| peak memory (VmHWM) at the last question; before the quiz was loaded | "
        f"{r['memory']:.0f} MiB; {r['baseline']:.0f} MiB (quiz file {r['quiz_mib']:.1f} MiB) | |",
    ] + [
        f"| {when}: Rss / Pss / private dirty (smaps_rollup) | {m['Rss']:.1f} / {m['Pss']:.1f} / "
        f"{m['Private_Dirty']:.1f} MiB | |" for when, m in r["rollup"].items()
    ] + [
        "| the quiz's own cost, at the last question less before the load: Rss / Pss / private "
        "dirty | " + " / ".join(
            f"{r['rollup']['at the last question'][k] - r['rollup']['before the load'][k]:.1f}"
            for k in ("Rss", "Pss", "Private_Dirty")) + " MiB | |",
    ]


def pct(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * q))]


AT = {"end": "at the end", "start": "at the start", "middle": "in the middle"}


def flat(runs):
    return [x for run in runs for x in run]


def spread(values, top=False):
    """median / 95th percentile (/ max) of a list of seconds."""
    text = f"{ms(statistics.median(values))} / {ms(pct(values, 0.95))}"
    return text + (f" / {ms(max(values))}" if top else "")


def loads(r):
    return f"{min(r['load']):.1f}–{max(r['load']):.1f}"


def key_rows(results):
    rows = ["| text | program | typed at the end: median / 95th pct | at the start | in the middle"
            " | floor (Shift alone) | first 10 s after the first edit: median / 95th pct / max"
            " | held keys at 200/s: CPU a key; answered after the last | load average (1 min) after each round |",
            "|---|---|---|---|---|---|---|---|---|"]
    for mb, res in results.items():
        for name, r in res.items():
            rows.append(
                f"| {mb} MB | {name} | {spread(flat(r['end']))} | {spread(flat(r['start']))} | "
                f"{spread(flat(r['middle']))} | {spread(flat(r['floor']))} | "
                f"{spread(flat(r['after_edit']), True)} | "
                f"{ms(statistics.median(r['held_cpu']))}; {ms(statistics.median(r['held_backlog']))}"
                f" | {loads(r)} |")
    return rows


def scroll_rows(results):
    rows = ["| text | program | PageDown: median / 95th pct | a notch of the wheel | the thumb "
            "dragged, each step | floor (Shift alone) | load average (1 min) after each round |",
            "|---|---|---|---|---|---|---|"]
    for mb, res in results.items():
        for name, r in res.items():
            rows.append(f"| {mb} MB | {name} | {spread(flat(r['pagedown']))} | "
                        f"{spread(flat(r['wheel']))} | {spread(flat(r['thumb']), True)} | "
                        f"{spread(flat(r['floor']))} | {loads(r)} |")
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", type=Path, default=ROOT / "build")
    ap.add_argument("--out", help="folder for the table and the screenshots")
    ap.add_argument("--runs", type=int, default=10, help="runs of each start-up and search")
    ap.add_argument("--open-runs", type=int, default=3, help="runs of each opening")
    ap.add_argument("--questions", type=int, default=100000)
    ap.add_argument("--heaptrack", type=Path,
                    help="record the player's allocations from just before the load into this "
                         "file (heaptrack -p; the run's timings are slowed and not for use)")
    ap.add_argument("--search-mb", type=int, default=50)
    ap.add_argument("--keys-mb", default="50,200",
                    help="texts of the keys part, megabytes, comma-separated")
    ap.add_argument("--keys", type=int, default=40, help="keys of each kind in a round")
    ap.add_argument("--key-rounds", type=int, default=2, help="interleaved rounds of each text")
    ap.add_argument("--peer-mb", default="50",
                    help="texts of the keys and scroll parts on which FeatherPad runs too")
    ap.add_argument("--scroll-mb", default="50,200",
                    help="texts of the scroll part, megabytes, comma-separated")
    ap.add_argument("--scroll-rounds", type=int, default=2)
    ap.add_argument("--line-mb", type=int, default=10, help="the long line's megabytes")
    ap.add_argument("--gig-mb", type=int, default=1000, help="the largest text's megabytes")
    ap.add_argument("--gig-runs", type=int, default=3, help="opens of the largest text")
    ap.add_argument("--save-mb", type=int, default=50)
    ap.add_argument("--saves", type=int, default=5, help="Saves in each round")
    ap.add_argument("--save-rounds", type=int, default=3)
    ap.add_argument("--data", help="keep the generated texts in this folder between runs")
    ap.add_argument("--use-display", action="store_true",
                    help="use the X server of $DISPLAY (with a window manager) instead of "
                         "starting Xvfb and openbox of its own")
    ap.add_argument("--parts", default="startup,open,search,player",
                    help="which measurements, comma-separated: " + ", ".join(PARTS))
    args = ap.parse_args()
    args.build = args.build.resolve()
    parts = set(args.parts.split(","))
    if parts - set(PARTS):
        sys.exit(f"unknown parts: {', '.join(sorted(parts - set(PARTS)))}")
    # Mousepad is a peer of the start-up and the opens only.
    for tool in ("featherpad",) + (("mousepad",) if parts & {"startup", "open"} else ()):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install {tool}")

    end_on_signals()
    server = None
    try:
        if not args.use_display:
            server = XServer()
        run(args, parts)
    finally:
        if server:
            server.stop()


PARTS = ("startup", "open", "search", "player", "keys", "scroll", "longline", "gigabyte", "save")


def run(args, parts):
    b = Bench(args)
    names = ("kardo", "orvello", "FeatherPad", "Mousepad")
    rows = []
    goals = []
    finished = False
    started = uptime()
    try:
        if "startup" in parts:
            print("start-up ...", flush=True)
            start = {
                "kardo": b.startup("kardo", [b.kardo], caption=kardo_ui.CAPTION_AT_START),
                "orvello": b.startup("orvello", [b.orvello], caption=orvello_ui.CAPTION),
                "FeatherPad": b.startup("FeatherPad", ["featherpad"], japanese=True),
                "Mousepad": b.startup("Mousepad", ["mousepad"]),
            }
            rows += [
                "| | kardo | orvello | FeatherPad | Mousepad |",
                "|---|---|---|---|---|",
                f"| start-up, empty, to a mapped window (median of {args.runs}) | " + " | ".join(
                    f"{start[n]['mapped'] * 1000:.0f} ms" for n in names) + " |",
                "| start-up, empty, until it answers four pings | " + " | ".join(
                    f"{start[n]['answered'] * 1000:.0f} ms" for n in names) + " |",
                "| floor: four pings on the idle window | " + " | ".join(
                    ms(start[n]["floor"]) for n in names) + " |",
                "| check: four more pings after the figure; on the idle window | " + " | ".join(
                    f"{ms(start[n]['extra'])}; {ms(start[n]['idle'])}" for n in names) + " |",
                "",
            ]
        if "open" in parts:
            print("texts ...", flush=True)
            t10 = japanese_text(b.data / "japanese-10mb.txt", 10)
            t50 = japanese_text(b.data / "japanese-50mb.txt", 50)
            opened = {"10 MB": b.opening(t10, "10MB"), "50 MB": b.opening(t50, "50MB")}
            peers = ("kardo", "FeatherPad", "Mousepad")
            rows += ["| | kardo | FeatherPad | Mousepad |", "|---|---|---|---|"]
            for label, res in opened.items():
                rows.append(f"| open {label} code page 932 text, until it answers a key "
                            f"(median of {args.open_runs}) | " + " | ".join(
                                f"{res[n]['answered']:.2f} s" for n in peers) + " |")
                rows.append(f"| open {label}, until the process is idle too | " + " | ".join(
                    f"{res[n]['idle_too']:.2f} s" for n in peers) + " |")
                rows.append(f"| floor (kardo: a click on Label2, the others: the pings alone)"
                            f"; check: four more pings, idle | " + " | ".join(
                                f"{ms(res[n]['floor'])}; {ms(res[n]['extra'])}, "
                                f"{ms(res[n]['idle'])}" for n in peers) + " |")
            res = opened["50 MB"]
            rows.append("| peak memory (VmHWM) with the 50 MB text | " + " | ".join(
                f"{res[n]['memory']:.0f} MiB" for n in peers) + " |")
            rows.append("")
            kardo50, fp50 = res["kardo"]["answered"], res["FeatherPad"]["answered"]
            peer_mem = min(res[n]["memory"] for n in ("FeatherPad", "Mousepad"))
            goals += [
                f"kardo opens 50 MB in {kardo50:.2f} s, FeatherPad in {fp50:.2f} s: "
                f"{'met' if kardo50 <= fp50 / 2 else 'MISSED'} (at most half)",
                f"kardo's peak memory {res['kardo']['memory']:.0f} MiB below every peer's "
                f"({peer_mem:.0f} MiB): {'met' if res['kardo']['memory'] < peer_mem else 'MISSED'}",
            ]
        if "keys" in parts:
            print(f"keys ... (load {uptime()})", flush=True)
            sizes = [int(x) for x in args.keys_mb.split(",")]
            results = b.keys(sizes, args.key_rounds)
            rows += key_rows(results) + [""]
            for mb, res in results.items():
                kardo = res["kardo"]
                if "FeatherPad" in res:
                    fp = res["FeatherPad"]
                    for where in ("end", "start", "middle"):
                        kd, fd = (statistics.median(flat(r[where])) for r in (kardo, fp))
                        goals.append(f"{mb} MB, a character typed {AT[where]}: median kardo "
                                     f"{ms(kd)}, FeatherPad {ms(fd)}: "
                                     f"{'met' if kd <= fd else 'MISSED'} (at most FeatherPad's)")
                    kd, fd = (statistics.median(r["held_cpu"]) for r in (kardo, fp))
                    goals.append(f"{mb} MB, held keys: CPU a key kardo {ms(kd)}, FeatherPad "
                                 f"{ms(fd)}: {'met' if kd <= fd else 'MISSED'}")
                floor95 = pct(flat(kardo["floor"]), 0.95)
                for where in ("end", "start", "middle"):
                    k95 = pct(flat(kardo[where]), 0.95)
                    goals.append(f"{mb} MB, kardo typed {AT[where]}: 95th pct {ms(k95)} "
                                 f"against the floor's {ms(floor95)} + 2 ms: "
                                 f"{'met' if k95 <= floor95 + 0.002 else 'MISSED'}")
                after = flat(kardo["after_edit"])
                goals.append(f"{mb} MB: kardo's longest key in the 10 s after the first edit "
                             f"{ms(max(after))}: {'met' if max(after) <= 0.016 else 'MISSED'} "
                             f"(16 ms)")
            print(f"  (load {uptime()})", flush=True)
        if "scroll" in parts:
            print(f"scroll ... (load {uptime()})", flush=True)
            results = {}
            for mb in (int(x) for x in args.scroll_mb.split(",")):
                text = japanese_text(b.data / f"japanese-{mb}mb.txt", mb)
                names = ("kardo", "FeatherPad") if mb in b.peer_mb else ("kardo",)
                print(f"  {mb} MB", flush=True)
                results[mb] = b.interleaved(names, args.scroll_rounds,
                                            lambda n: b.scroll_in(n, text))
            rows += scroll_rows(results) + [""]
            for mb, res in results.items():
                if "FeatherPad" in res:
                    for what in ("pagedown", "wheel", "thumb"):
                        kd, fd = (statistics.median(flat(r[what])) for r in
                                  (res["kardo"], res["FeatherPad"]))
                        goals.append(f"{mb} MB, {what}: median kardo {ms(kd)}, FeatherPad "
                                     f"{ms(fd)} ({kd / fd:.2f} ×)")
                for what in ("pagedown", "wheel", "thumb"):
                    worst = max(flat(res["kardo"][what]))
                    goals.append(f"{mb} MB, kardo's slowest {what} {ms(worst)}: "
                                 f"{'met' if worst <= 0.016 else 'MISSED'} (16 ms)")
            print(f"  (load {uptime()})", flush=True)
        if "longline" in parts:
            print(f"a long line ... (load {uptime()})", flush=True)
            text = single_line(b.data / f"line-{args.line_mb}mb.txt", args.line_mb)
            res = b.interleaved(("kardo",), args.key_rounds, lambda n: b.long_line(text))["kardo"]
            start, middle, floor = flat(res["start"]), flat(res["middle"]), flat(res["floor"])
            rows += [f"| kardo, one line of {args.line_mb} MB | typed at its start: median / "
                     "95th pct / max | in its middle | floor (Shift alone) | load average (1 min) after each round |",
                     "|---|---|---|---|---|",
                     f"| | {spread(start, True)} | {spread(middle, True)} | {spread(floor)} | "
                     f"{loads(res)} |", ""]
            goals += [
                f"{args.line_mb} MB line, typed {where}: 95th pct {ms(pct(v, 0.95))}: "
                f"{'met' if pct(v, 0.95) <= 0.005 else 'MISSED'} (5 ms)"
                for where, v in (("at its start", start), ("in its middle", middle))]
            goals.append("the long line's horizontal scroll bar has its thumb from the start: "
                         + ("yes" if all(res["thumb_at_start"]) else "NO"))
            if not all(res["middle_found"]):
                goals.append("the middle of the long line was not reached (no thumb found): "
                             "its row is typing where the caret was")
            print(f"  (load {uptime()})", flush=True)
        if "gigabyte" in parts:
            print(f"the largest text ... (load {uptime()})", flush=True)
            text = japanese_text(b.data / f"japanese-{args.gig_mb}mb.txt", args.gig_mb)
            load0 = uptime()
            r = b.gigabyte(text, args.gig_runs)
            load1 = uptime()
            shown = statistics.median(r["shown"])
            after = r["after_edit"]
            rows += [f"| kardo, {args.gig_mb} MB | figure | floor (Shift alone): median / 95th"
                     " pct | load average (1, 5, 15 min) |", "|---|---|---|---|",
                     f"| open, F2 until the caption names the file and the text shows (median of "
                     f"{len(r['shown'])}; {ms(min(r['shown']))}–{ms(max(r['shown']))}) | "
                     f"{ms(shown)} | | {load0} |",
                     f"| open, until it answers a key (median of {len(r['answered'])}) | "
                     + (ms(statistics.median(r["answered"])) if r["answered"] else "") + " | | |",
                     f"| peak memory (VmHWM) after the open; after the 10 s of typing too | "
                     f"{r['open_memory']:.0f} MiB "
                     f"({r['open_memory'] * 2 ** 20 / text.stat().st_size:.2f} × the file); "
                     f"{r['memory']:.0f} MiB | | |",
                     f"| first 10 s after the first edit: median / 95th pct / max | "
                     f"{spread(after, True)} | {spread(r['floor'])} | {load1} |", ""]
            goals += [f"{args.gig_mb} MB open until shown {ms(shown)}: "
                      f"{'met' if shown <= 1.2 else 'MISSED'} (1.2 s)",
                      f"{args.gig_mb} MB: the longest key in the 10 s after the first edit "
                      f"{ms(max(after))}: {'met' if max(after) <= 0.016 else 'MISSED'} (16 ms)"]
            print(f"  (load {uptime()})", flush=True)
        if "save" in parts:
            print(f"save ... (load {uptime()})", flush=True)
            text = japanese_text(b.data / f"japanese-{args.save_mb}mb.txt", args.save_mb)
            res = b.interleaved(("kardo", "FeatherPad"), args.save_rounds,
                                lambda n: b.save_in(n, text, args.saves))
            rows += [f"| Save of {args.save_mb} MB after one typed character | until the file is"
                     " written: median (min–max) | and the window has answered | floor: Shift,"
                     " the file looked at, four pings | the file is the text with the "
                     "characters typed | load average (1 min) after each round |", "|---|---|---|---|---|---|"]
            for name, r in res.items():
                written, answered = flat(r["written"]), flat(r["answered"])
                rows.append(f"| {name} | {ms(statistics.median(written))} ({ms(min(written))}–"
                            f"{ms(max(written))}) | {ms(statistics.median(answered))} | "
                            f"{ms(statistics.median(flat(r['floor'])))} | "
                            f"{'yes' if all(r['exact']) else 'NO'} | {loads(r)} |")
            rows.append("")
            kd, fd = (statistics.median(flat(res[n]["answered"])) for n in ("kardo", "FeatherPad"))
            goals.append(f"Save of {args.save_mb} MB: kardo {ms(kd)}, FeatherPad {ms(fd)}, "
                         f"{kd / fd:.2f} ×: {'met' if kd <= 0.25 * fd else 'MISSED'} (0.25 ×)")
            print(f"  (load {uptime()})", flush=True)
        if "search" in parts:
            print("search ...", flush=True)
            t50 = b.data / f"japanese-{args.search_mb}mb.txt"
            if not t50.exists():
                japanese_text(t50, args.search_mb)
            search = b.search(t50, args.runs)
            plain = statistics.median(search["plain"])
            rows += ["| kardo | figure | floor: a click on Label2, first read of `z` |",
                     "|---|---|---|",
                     f"| Search near the end of the {args.search_mb} MB text, until `z` shows the position "
                     f"(median of {args.runs}; {ms(min(search['plain']))}–"
                     f"{ms(max(search['plain']))}) | {ms(plain)} | {ms(search['floor'])} |", ""]
            goals.append(f"Search over {args.search_mb} MB {ms(plain)}: "
                         f"{'met' if plain <= 0.1 else 'MISSED'} (100 ms)")
        if "player" in parts:
            print("player ...", flush=True)
            # The peer: the same player and probes on a small quiz, in the same run.
            small = b.player(PEER_QUESTIONS, track=False)
            r = b.player(args.questions)
            small_answers = sorted(small["answers"])
            rows += ["| orvello | figure | floor: a click on a label, first read of the pixels |",
                     "|---|---|---|"] + answer_rows(r, args.questions) + [
                f"| peer: the same on a {PEER_QUESTIONS:,}-question quiz: Load; one Answer, "
                f"median / 95th percentile | {ms(small['load'])}; "
                f"{ms(statistics.median(small_answers))} / "
                f"{ms(small_answers[int(len(small_answers) * 0.95)])} | "
                f"{ms(small['load_floor'])}; {ms(small['answer_floor'])} |", ""]
            quiz_cost = (r["rollup"]["at the last question"]["Private_Dirty"]
                         - r["rollup"]["before the load"]["Private_Dirty"])
            print("  95th percentile of one Answer in each tenth of the test: " + ", ".join(
                ms(p) for p in r["tenths_p95"]), flush=True)
            print("  busy cores of the machine in each tenth: " + ", ".join(
                f"{c:.1f}" for c in r["tenths_busy"]), flush=True)
            goals += [
                f"one Answer at the 95th percentile in every tenth of the test "
                f"{ms(r['worst_tenth_p95'])}: {'met' if r['worst_tenth_p95'] <= 0.002 else 'MISSED'}"
                f" (2 ms)",
                "the quiz's own cost (private dirty at the last question less before the load) "
                f"{quiz_cost:.1f} MiB against 3 × the quiz file {3 * r['quiz_mib']:.1f} MiB: "
                f"{'met' if quiz_cost <= 3 * r['quiz_mib'] else 'MISSED'}",
                f"peak memory {r['memory']:.0f} MiB against 3 × the quiz file "
                f"{3 * r['quiz_mib']:.0f} MiB: {'met' if r['memory'] <= 3 * r['quiz_mib'] else 'MISSED'}"
                f"; above the player before the load: {r['memory'] - r['baseline']:.0f} MiB, "
                f"{(r['memory'] - r['baseline']) / r['quiz_mib']:.1f} × the file",
            ]
        finished = True
    finally:
        b.cleanup(finished)

    report = (f"Load average (1, 5, 15 min) at the start: {started}; at the end: {uptime()}\n\n"
              + "\n".join(rows) + "\n" + "\n".join("- " + g for g in goals) + "\n")
    (b.out / "results.md").write_text(report)
    print()
    print(report)
    print(f"screenshots and results.md in {b.out}")


if __name__ == "__main__":
    main()
