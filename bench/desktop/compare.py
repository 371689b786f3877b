#!/usr/bin/python3
"""Side-by-side timings of kardo and orvello against the editors users know, on a real X server.

    tests/tools/with-x.sh /usr/bin/python3 bench/desktop/compare.py --build build

Needs featherpad, mousepad and python3-xlib (Debian packages; not needed by the tests).

What is measured, each program started as a user would (in a scratch folder, its own HOME):
- start-up: from the start of the process until its window is mapped, and until it answers;
- opening a 10 MB and a 50 MB Japanese text in code page 932 (generated, lines with CR LF):
  kardo through its file name box and F2, FeatherPad and Mousepad started with the file
  (Mousepad told the encoding with --encoding, FeatherPad finds it itself in a Japanese locale),
  until the caption names the file, the window has answered a key and the process has gone
  idle; with the peak memory (VmHWM) after the 50 MB text;
- kardo's Search for a text near the end of the 50 MB document;
- orvello on a quiz of 5,000 questions: Load (the click in the file list) and one Answer.

"Answers" is two _NET_WM_PING round trips in a row, sent after the click or key. Qt answers a
ping as soon as it reads it, but queues the key and mouse events read with it and delivers them
to the widgets after, so the first reply can come before the click has run Search; the second
ping is read only in the next pass of the event loop, after the queued events have been handled.
Keys that follow a click are sent only once the window has answered it, so that they go where
the click put the focus. "Idle" is the process (all its threads) using no CPU for
a while, so that a program that keeps loading after its window answers is timed to the end.
A screenshot of each program with the 10 MB text is kept in the output folder, to check that
it decoded the text right."""

import argparse
import os
import random
import select
import shutil
import signal
import statistics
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
TICK = os.sysconf("SC_CLK_TCK")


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

    def answered(self, w):
        """Returns when the program has handled the input sent before: the second of two pings
        in a row (see the module's description)."""
        self.ping(w)
        return self.ping(w)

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


# ---------------------------------------------------------------------------------------------
# Processes, memory, CPU.

class Proc:
    def __init__(self, argv, cwd, env, log):
        self.p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.p.pid

    def cpu_ticks(self):
        fields = Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime of all threads

    def vmhwm_mib(self):
        for line in Path(f"/proc/{self.pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
        return float("nan")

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


# ---------------------------------------------------------------------------------------------
# Inputs.

KANJI = ("日本語問題答解説学習試験国語数学理科社会英語漢字読書文章言葉意味時間空山川海森林町村市県"
         "道都府東西南北上下左右前後内外表示能力生活自然科学技術歴史地理文化音楽美術体育")
KANA = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
        "んアイウエオカキクケコサシスセソタチツテトナニヌネノ")


def japanese_text(path: Path, megabytes):
    """Lines of kanji, kana and ASCII in code page 932, CR LF; the needle on the last but one
    line. Only characters of JIS X 0208 and no backslash or tilde, so that every peer decodes
    it the same."""
    rng = random.Random(932)
    alphabet = KANJI + KANA + "、。" + "ABCxyz0123456789 "
    pool = ["".join(rng.choice(alphabet) for _ in range(rng.randint(20, 60))).encode("cp932")
            for _ in range(4000)]
    target = megabytes * 1000 * 1000
    chunks, size, n = [], 0, 0
    while size < target:
        line = b"%07d " % n + pool[rng.randrange(len(pool))] + b"\r\n"
        chunks.append(line)
        size += len(line)
        n += 1
    chunks.insert(len(chunks) - 1, f"{NEEDLE} 検索の目印\r\n".encode("cp932"))
    path.write_bytes(b"".join(chunks))
    return path


def big_quiz(path: Path, questions):
    lines = ["5,000 問のテスト", "#title:大きなテスト", "#teacher:ベンチマーク"]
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
        self.tmp = Path(tempfile.mkdtemp(prefix="orv-bench-"))
        self.out = Path(args.out).resolve() if args.out else self.tmp / "out"
        self.out.mkdir(parents=True, exist_ok=True)
        self.data = self.tmp / "data"
        self.data.mkdir()
        self.procs = []
        self.kardo = args.build / "editor" / "kardo"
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
        log = open(self.tmp / f"{name}.log", "ab")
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

    # start-up ------------------------------------------------------------------------------

    def startup(self, name, argv, caption=None, contains=None, japanese=False):
        mapped, answered = [], []
        for _ in range(self.args.runs):
            cwd = self.tmp / "empty"
            cwd.mkdir(exist_ok=True)
            t0 = time.monotonic()
            p = self.start(argv, cwd, name, japanese)
            w, t1 = self.screen.wait_window(p.pid, title=caption, contains=contains)
            t2 = self.screen.answered(w)
            mapped.append(t1 - t0)
            answered.append(t2 - t0)
            p.stop()
        return statistics.median(mapped), statistics.median(answered)

    # opening ----------------------------------------------------------------------------------

    def ready(self, p, w, t0):
        """Seconds from t0 until the window has answered a key, and until the process has
        gone idle as well."""
        self.screen.key("Right")
        t_answer = self.screen.answered(w)
        t_idle = p.wait_idle()
        return t_answer - t0, max(t_answer, t_idle) - t0

    def open_kardo(self, text: Path):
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
        t0 = time.monotonic()
        self.screen.key("F2")
        self.screen.wait_title(w, kardo_ui.caption(text.name))
        return self.ready(p, w, t0), p, w

    def open_peer(self, name, argv, text: Path, contains, japanese=False):
        cwd = self.tmp / "empty"
        cwd.mkdir(exist_ok=True)
        t0 = time.monotonic()
        p = self.start(argv + [text], cwd, name, japanese)
        w, _ = self.screen.wait_window(p.pid, contains=contains)
        seconds = self.ready(p, w, t0)
        return seconds, p, w

    def opening(self, text: Path, label):
        """Median seconds to open the text and the peak memory of the last run, per program."""
        results = {}
        runs = self.args.open_runs
        for name in ("kardo", "FeatherPad", "Mousepad"):
            answered, done, memory = [], [], None
            for i in range(runs):
                if name == "kardo":
                    s, p, w = self.open_kardo(text)
                elif name == "FeatherPad":
                    s, p, w = self.open_peer(name, ["featherpad"], text, str(text), True)
                else:
                    s, p, w = self.open_peer(name, ["mousepad", "--encoding=SHIFT_JIS"], text,
                                             text.name)
                answered.append(s[0])
                done.append(s[1])
                if i == runs - 1:
                    memory = p.vmhwm_mib()
                    self.shot(w, f"{label}-{name}")
                p.stop()
            results[name] = (statistics.median(answered), statistics.median(done), memory)
            print(f"  open {label} {name}: answers after {results[name][0]:.2f} s, idle after "
                  f"{results[name][1]:.2f} s, VmHWM {memory:.0f} MiB", flush=True)
        return results

    # search ----------------------------------------------------------------------------------

    def kardo_at(self, w, rect):
        """The centre of one of kardo's elements, in pixels of the window's client area."""
        width, height = self.screen.size(w)
        scale = width / kardo_ui.CLIENT[0]
        menu = height - round(kardo_ui.CLIENT[1] * scale)
        left, top, wd, ht = rect
        return round((left + wd / 2) * scale), menu + round((top + ht / 2) * scale)

    def search(self, text: Path):
        _, p, w = self.open_kardo(text)
        self.screen.click(w, *self.kardo_at(w, T4))
        self.screen.answered(w)
        self.screen.type_ascii(NEEDLE)
        self.screen.answered(w)
        times = []
        for _ in range(self.args.runs):
            t0 = time.monotonic()
            self.screen.click(w, *self.kardo_at(w, COMMAND7))
            times.append(self.screen.answered(w) - t0)
        self.shot(w, "search-kardo")
        p.stop()
        return statistics.median(times)

    # player ----------------------------------------------------------------------------------

    def player(self, questions):
        work = self.tmp / "quiz"
        work.mkdir(exist_ok=True)
        big_quiz(work / "big.orv", questions)
        p = self.start([self.orvello], work, "orvello")
        w, _ = self.screen.wait_window(p.pid, title=orvello_ui.CAPTION)
        self.screen.answered(w)
        width, height = self.screen.size(w)
        scale = width / orvello_ui.CLIENT[0]
        menu = height - round(orvello_ui.CLIENT[1] * scale)

        def at(rect, dy=None):
            left, top, wd, ht = rect
            y = menu + round(top * scale) + dy if dy is not None else menu + round(
                (top + ht / 2) * scale)
            return round((left + wd / 2) * scale), y

        t0 = time.monotonic()
        self.screen.click(w, *at(orvello_ui.FILE1, dy=12))
        load = self.screen.answered(w) - t0
        self.screen.click(w, *at(orvello_ui.START))
        self.screen.answered(w)
        answers = []
        for _ in range(questions - 1):  # the last one would end the test
            t0 = time.monotonic()
            self.screen.click(w, *at(orvello_ui.ANSWER))
            answers.append(self.screen.answered(w) - t0)
        self.shot(w, "player-last-question")
        memory = p.vmhwm_mib()
        p.stop()
        return load, answers, memory

    def cleanup(self):
        for p in self.procs:
            p.stop()
        shutil.rmtree(self.tmp / "home", ignore_errors=True)
        shutil.rmtree(self.data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", type=Path, default=ROOT / "build")
    ap.add_argument("--out", help="folder for the table and the screenshots")
    ap.add_argument("--runs", type=int, default=10, help="runs of each start-up and search")
    ap.add_argument("--open-runs", type=int, default=3, help="runs of each opening")
    ap.add_argument("--questions", type=int, default=5000)
    args = ap.parse_args()
    args.build = args.build.resolve()
    for tool in ("featherpad", "mousepad"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: apt-get install featherpad mousepad")

    b = Bench(args)
    try:
        print("start-up ...", flush=True)
        start = {
            "kardo": b.startup("kardo", [b.kardo], caption=kardo_ui.CAPTION_AT_START),
            "orvello": b.startup("orvello", [b.orvello], caption=orvello_ui.CAPTION),
            "FeatherPad": b.startup("FeatherPad", ["featherpad"],
                                    japanese=True),
            "Mousepad": b.startup("Mousepad", ["mousepad"]),
        }
        print("texts ...", flush=True)
        t10 = japanese_text(b.data / "japanese-10mb.txt", 10)
        t50 = japanese_text(b.data / "japanese-50mb.txt", 50)
        open10 = b.opening(t10, "10MB")
        open50 = b.opening(t50, "50MB")
        print("search ...", flush=True)
        search = b.search(t50)
        print("player ...", flush=True)
        load, answers, player_memory = b.player(args.questions)
    finally:
        b.cleanup()

    rows = [
        "| | kardo | orvello | FeatherPad | Mousepad |",
        "|---|---|---|---|---|",
        "| start-up, empty, to a mapped window (median of %d) | %s |" % (args.runs, " | ".join(
            f"{start[n][0] * 1000:.0f} ms" for n in ("kardo", "orvello", "FeatherPad",
                                                     "Mousepad"))),
        "| start-up, empty, until it answers | %s |" % " | ".join(
            f"{start[n][1] * 1000:.0f} ms" for n in ("kardo", "orvello", "FeatherPad",
                                                     "Mousepad")),
    ]
    peers = ("kardo", "FeatherPad", "Mousepad")
    for label, res in (("10 MB", open10), ("50 MB", open50)):
        rows.append(f"| open {label} code page 932 text, until it answers a key (median of "
                    f"{args.open_runs}) | {res['kardo'][0]:.2f} s | | {res['FeatherPad'][0]:.2f} s"
                    f" | {res['Mousepad'][0]:.2f} s |")
        rows.append(f"| open {label}, until the process is idle too | " + " | ".join(
            f"{res[n][1]:.2f} s" + (" |" if n == "kardo" else "") for n in peers) + " |")
    rows.append(f"| peak memory (VmHWM) with the 50 MB text | {open50['kardo'][2]:.0f} MiB | "
                f"{player_memory:.0f} MiB ({args.questions:,}-question quiz) | "
                f"{open50['FeatherPad'][2]:.0f} MiB | {open50['Mousepad'][2]:.0f} MiB |")
    rows.append(f"| Search near the end of the 50 MB text (median of {args.runs}) | "
                f"{search * 1000:.1f} ms | | | |")
    rows.append(f"| Load of the {args.questions:,}-question quiz | | {load * 1000:.0f} ms | | |")
    q = sorted(answers)
    rows.append(f"| one Answer on it: median / 95th percentile / last 100 median "
                f"({len(answers)} answers) | | {statistics.median(q) * 1000:.1f} / "
                f"{q[int(len(q) * 0.95)] * 1000:.1f} / "
                f"{statistics.median(answers[-100:]) * 1000:.1f} ms | | |")
    table = "\n".join(rows)
    kardo50, fp50 = open50["kardo"][0], open50["FeatherPad"][0]
    kardo_mem = open50["kardo"][2]
    peer_mem = min(open50[n][2] for n in ("FeatherPad", "Mousepad"))
    goals = [
        f"kardo opens 50 MB in {kardo50:.2f} s, FeatherPad in {fp50:.2f} s: "
        f"{'met' if kardo50 <= fp50 / 2 else 'MISSED'} (at most half)",
        f"kardo's peak memory {kardo_mem:.0f} MiB below every peer's ({peer_mem:.0f} MiB): "
        f"{'met' if kardo_mem < peer_mem else 'MISSED'}",
        f"Search over 50 MB {search * 1000:.1f} ms: {'met' if search <= 0.1 else 'MISSED'} (100 ms)",
        f"one Answer {statistics.median(q) * 1000:.1f} ms: "
        f"{'met' if statistics.median(q) <= 0.005 else 'MISSED'} (5 ms)",
    ]
    report = table + "\n\n" + "\n".join("- " + g for g in goals) + "\n"
    (b.out / "results.md").write_text(report)
    print()
    print(report)
    print(f"screenshots and results.md in {b.out}")


if __name__ == "__main__":
    main()
