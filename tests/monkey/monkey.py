"""Random input for one program built with AddressSanitizer and UndefinedBehaviorSanitizer, on
the X display that tests/tools/with-x.sh started: keys (every menu key and F-key, Delete, undo
and redo, Alt menus), typed ASCII and Japanese text, clicks, double and triple clicks, middle
clicks, drags, wheel turns, pastes from a clipboard that offers text, only a picture or nothing,
and window closes. The program is started again whenever it ends, as a user would; the message
boxes that it opens are answered with Enter.

The run fails on a sanitizer report, on a program that ends by a signal or with a status other
than 0, and on a hang: a window that does not answer _NET_WM_PING within 10 s. The seed is
printed first; the same seed gives the same sequence of actions.

The program runs in a sandbox (bubblewrap) that sees the system read-only and can write only
into the run's scratch folder, which is also its home, its XDG folders and its working folder:
random clicks on the folder lists reach every folder, and a Save there must not touch the
machine. Printing goes to a PDF queue of a private CUPS daemon."""

import argparse
import collections
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from clipboard import Clipboard  # noqa: E402
from desktop import Processes  # noqa: E402
from inputmethod import CONFIG, PROFILE, TRIGGER, qt_plugin_present  # noqa: E402
from programs import JAPANESE, PROGRAMS  # noqa: E402
from x11 import Display  # noqa: E402

PING_TIMEOUT = 10.0
START_TIMEOUT = 60.0


class Finding(Exception):
    pass


def sanitizer_options(logs: Path):
    common = f"log_path={logs}/sanitizer:exitcode=86:print_stacktrace=1"
    return {
        # handle_abort: a hung program is stopped with SIGABRT, which then prints its stack.
        "ASAN_OPTIONS": f"{common}:detect_leaks=1:handle_abort=1:abort_on_error=0"
                        ":allocator_may_return_null=1",
        "UBSAN_OPTIONS": f"{common}:halt_on_error=1",
        "LSAN_OPTIONS": f"{common}:suppressions={HERE / 'lsan.supp'}:print_suppressions=0",
    }


def sandbox(scratch: Path, read_only, work: Path):
    """bubblewrap's arguments: the system read-only, a fresh /dev, /proc read-only, a private
    /tmp, and the scratch folder the only place that a write reaches; no capabilities."""
    argv = ["bwrap", "--die-with-parent", "--cap-drop", "ALL", "--ro-bind", "/usr", "/usr",
            "--ro-bind", "/etc", "/etc"]
    for name in ("bin", "lib", "lib32", "lib64", "libx32", "sbin"):
        path = Path("/") / name
        if path.is_symlink():
            argv += ["--symlink", os.readlink(path), str(path)]
        elif path.is_dir():
            argv += ["--ro-bind", str(path), str(path)]
    argv += ["--dev", "/dev", "--proc", "/proc", "--remount-ro", "/proc", "--tmpfs", "/tmp"]
    for ro in ("/var/cache/fontconfig", "/tmp/.X11-unix", *read_only):
        if Path(ro).exists():
            argv += ["--ro-bind", ro, ro]
    return argv + ["--bind", str(scratch), str(scratch), "--chdir", str(work), "--"]


class Run:
    def __init__(self, args):
        self.program = PROGRAMS[args.program]
        self.seconds = args.seconds
        self.seed = args.seed
        self.rng = random.Random(f"{args.seed}/{self.program.name}")
        self.build = args.build.resolve()
        self.program.load(self.build)
        self.exe = self.build / {"kardo": "editor", "orvello": "player"}[self.program.name] / \
            self.program.name
        if not self.exe.is_file():
            raise SystemExit(f"{self.exe} is not built")
        self.scratch = Path(tempfile.mkdtemp(prefix=f"orv-monkey-{self.program.name}-"))
        self.work = self.scratch / "work"
        self.logs = self.scratch / "logs"
        for sub in ("work", "logs", "home", "config", "data", "state", "cache", "tmp"):
            (self.scratch / sub).mkdir()
        (self.scratch / "runtime").mkdir(mode=0o700)
        self.program.fixtures(self.work, self.rng)
        if self.program.name == "orvello":
            # F5 starts the editor found in the folder that the file list shows.
            editor = self.build / "editor" / "kardo"
            if editor.is_file():
                (self.work / "kardo").symlink_to(editor)
        self.processes = Processes(self.logs)
        self.env = {k: v for k, v in os.environ.items()
                    if k in ("PATH", "LANG", "LC_ALL", "DISPLAY", "TZ")}
        self.env.update({
            "HOME": str(self.scratch / "home"),
            "XDG_CONFIG_HOME": str(self.scratch / "config"),
            "XDG_DATA_HOME": str(self.scratch / "data"),
            "XDG_STATE_HOME": str(self.scratch / "state"),
            "XDG_CACHE_HOME": str(self.scratch / "cache"),
            "XDG_RUNTIME_DIR": str(self.scratch / "runtime"),
            "TMPDIR": str(self.scratch / "tmp"),
            "QT_QPA_PLATFORM": "xcb",
            # No session bus: nothing of the user's desktop is reached.
            "DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.scratch}/no-bus",
            **sanitizer_options(self.logs),
        })
        self.env.setdefault("LANG", "C.UTF-8")
        self.cups = None
        self.ime = False  # this start of the program types through the input method
        self.ime_env = {}
        self.x = Display()
        self.clipboard = Clipboard(self.x, self.scratch, dict(os.environ), self.rng)
        self.recent = collections.deque(maxlen=60)
        self.count = collections.Counter()
        self.proc = None
        self.main = None
        self.main_pid = None
        self._pids, self._pids_at = set(), 0.0
        self.box_tries = {}
        self.children = {}  # pid of an editor that the player started -> when first seen
        self.started = 0

    # Output ------------------------------------------------------------------------------

    def note(self, text):
        line = f"[{self.count['actions']:5d} {time.monotonic() - self.t0:6.1f}s] {text}"
        self.recent.append(line)
        with open(self.logs / "actions.txt", "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def sanitizer_reports(self):
        out = []
        for path in sorted(self.logs.glob("sanitizer*")):
            text = path.read_text(errors="replace").strip()
            if text:
                out.append(f"--- {path.name}\n{text}")
        return out

    def check_reports(self):
        reports = self.sanitizer_reports()
        if reports:
            raise Finding("sanitizer report:\n" + "\n".join(reports))

    # The program -------------------------------------------------------------------------

    def start_printing(self):
        try:
            from privatecups import PrivateCups

            self.cups = PrivateCups(self.processes)
            self.cups.start()
            self.env["CUPS_SERVER"] = str(self.cups.socket)
            return f"printing into {self.cups.output}"
        except Exception as e:  # no cupsd here: Print then says there is no printer
            self.cups = None
            self.env["CUPS_SERVER"] = str(self.scratch / "no-cups.sock")
            return f"no private print server ({e}): Print reports that there is no printer"

    def start_input_method(self):
        """fcitx5 with Anthy on a session bus of the run's own, configured in the scratch
        folder, when it is installed: typing then also goes through a real input method."""
        missing = [t for t in ("fcitx5", "fcitx5-remote", "dbus-daemon") if not shutil.which(t)]
        if missing or not qt_plugin_present():
            return f"no input method ({', '.join(missing) or 'no Qt input context for fcitx5'})"
        config = Path(self.env["XDG_CONFIG_HOME"]) / "fcitx5"
        config.mkdir(parents=True, exist_ok=True)
        (config / "profile").write_text(PROFILE)
        (config / "config").write_text(CONFIG)
        r, w = os.pipe()
        # Its socket in the scratch folder, which the sandbox reaches.
        self.processes.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              f"--address=unix:path={self.scratch}/bus",
                              f"--print-address={w}"], name="dbus-session", pass_fds=(w,),
                             env=self.env)
        os.close(w)
        with os.fdopen(r) as f:
            address = f.readline().strip()
        if not address:
            return "no input method: dbus-daemon gave no address"
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=address)
        self.processes.start(["fcitx5", "--replace", "--keep"], name="fcitx5", env=env)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            r = subprocess.run(["fcitx5-remote"], env=env, capture_output=True, text=True,
                               timeout=10)
            if r.returncode == 0 and r.stdout.strip().isdigit():
                self.env.update(DBUS_SESSION_BUS_ADDRESS=address)
                self.ime_env = {"QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}
                return (f"input method fcitx5 with Anthy ({TRIGGER} switches it) in a third of "
                        "the starts")
            time.sleep(0.2)
        return "no input method: fcitx5 did not come up"

    def start(self):
        read_only = [str(self.build), str(HERE)] + ([str(self.cups.root)] if self.cups else [])
        argv = sandbox(self.scratch, read_only, self.work) + [str(self.exe)]
        self.started += 1
        env = dict(self.env)
        self.ime = bool(self.ime_env) and self.rng.random() < 1 / 3
        if self.ime:
            # fcitx5's Qt input context leaves D-Bus messages in flight at exit, held by Qt's
            # D-Bus thread and libdbus; their stacks end inside those libraries, which have no
            # frame pointers, so no suppression can name them. These starts check no leaks;
            # the others do.
            env.update(self.ime_env)
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
        self.proc = self.processes.start(argv, name=f"{self.program.name}-{self.started}",
                                         env=env)
        self.note(f"start {self.program.name} (pid {self.proc.pid})"
                  + (" with the input method" if self.ime else ""))
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            self._pids_at = 0.0
            for wid, _, title in self.x.windows_of(self.pids()):
                if self.program.is_main(title) and self.x.viewable(wid):
                    self.main = wid
                    self.main_pid = self.x.pid(wid)
                    self.place()
                    up = START_TIMEOUT - (deadline - time.monotonic())
                    self.note(f"window up after {up:.1f} s")
                    return
            if self.proc.poll() is not None:
                self.ended()
                return
            time.sleep(0.1)
        raise Finding(f"no window {self.program.caption!r} within {START_TIMEOUT:.0f} s")

    def place(self):
        """The scale from twips to pixels and the menu bar's height, from the window as it
        opened."""
        _, _, width, height = self.x.geometry(self.main)
        cw, ch = self.program.client
        self.scale = width / cw
        self.menu_height = max(0, height - round(ch * self.scale))

    def pids(self):
        """The program's processes, and the editor that the player started: the built
        programs that run with this run's home. Looked up at most twice a second."""
        now = time.monotonic()
        if now - self._pids_at > 0.5:
            self._pids = self._find_pids()
            self._pids_at = now
        return self._pids

    def _find_pids(self):
        pids = set()
        exes = {str(self.exe), str(self.build / "editor" / "kardo")}
        home = f"HOME={self.scratch / 'home'}".encode()
        # Name by name: a process may end between the listing and the reads (glob's own check
        # of each entry fails then with ESRCH).
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                if os.readlink(f"/proc/{name}/exe") in exes and home in Path(
                        f"/proc/{name}/environ").read_bytes().split(b"\0"):
                    pids.add(int(name))
            except OSError:
                continue
        return pids

    def ended(self):
        """The program has ended: it must have ended cleanly."""
        code = self.proc.returncode
        self.note(f"{self.program.name} ended with status {code}")
        self.main = None
        self.box_tries.clear()
        self.check_reports()
        if code != 0:
            if code > 128:
                raise Finding(f"{self.program.name} ended by signal "
                              f"{signal.Signals(code - 128).name}")
            raise Finding(f"{self.program.name} ended with status {code}")

    def stop(self):
        """Ends the program as a user does at the end of the day: the close box, then Enter
        in whatever box is open; kills it only when it does not end."""
        if self.proc is None or self.proc.poll() is not None:
            return
        deadline = time.monotonic() + 30
        while self.proc.poll() is None and time.monotonic() < deadline:
            for wid, _, _ in self.x.windows_of(self.pids()):
                self.x.close(wid)
            time.sleep(0.5)
            self.answer_boxes(force=True)
        if self.proc.poll() is None:
            self.note("the program did not end when its windows were closed")
            for pid in self.pids():
                os.kill(pid, signal.SIGTERM)
            self.proc.wait(timeout=30)
            return
        self.proc.wait()
        self.ended()

    # Windows -----------------------------------------------------------------------------

    def answer_boxes(self, force=False):
        """Presses Enter in every other window of the program (message boxes, the About box);
        closes one that stays after three tries, and the windows of an editor that the player
        started, as their user would. Gives the number of boxes still open."""
        open_boxes = 0
        for wid, pid, title in self.x.windows_of(self.pids()):
            if wid == self.main:
                continue
            if pid != self.main_pid:
                seen = self.children.setdefault(pid, time.monotonic())
                self.x.close(wid)
                if time.monotonic() - seen > 10:
                    self.note(f"stop the editor that the player started ({pid})")
                    os.kill(pid, signal.SIGTERM)
                    self.children[pid] = time.monotonic()
                continue
            if not self.x.viewable(wid):
                continue
            open_boxes += 1
            tries = self.box_tries.get(wid, 0) + 1
            self.box_tries[wid] = tries
            self.count["boxes"] += tries == 1
            if tries > 3 or force:
                self.note(f"close box {title!r}")
                self.x.close(wid)
            else:
                self.note(f"Enter in box {title!r}")
                self.xdotool("windowactivate", "--sync", str(wid))
                self.xdotool("key", "--clearmodifiers", "Return")
        return open_boxes

    def xdotool(self, *argv):
        try:
            subprocess.run(["xdotool", *argv], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            # xdotool's --sync waits for a window that went away meanwhile.
            self.note(f"xdotool {' '.join(argv)} did not return within 30 s")

    def ping(self):
        target = self.main
        if target is None:
            return
        answered = self.x.ping(target, PING_TIMEOUT)
        if answered is False:
            self.check_reports()
            shot = self.scratch / "hang.png"
            subprocess.run(["import", "-window", "root", str(shot)], timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # How long the program stays without an answer tells a slow command from a hang.
            t = time.monotonic()
            later = self.x.ping(target, 50)
            waited = (f"answered after {PING_TIMEOUT + time.monotonic() - t:.0f} s" if later
                      else "no answer within 60 s")
            pids = self.pids()
            stacks = [self.stacks(pid) for pid in pids]
            for pid in pids:
                os.kill(pid, signal.SIGABRT)
            time.sleep(3)
            reports = stacks + self.sanitizer_reports()
            raise Finding(f"hang: no answer to _NET_WM_PING within {PING_TIMEOUT:.0f} s "
                          f"({waited}; screenshot {shot})\n" + "\n".join(reports))

    @staticmethod
    def stacks(pid):
        """What a hung process is doing: its state and, where gdb is installed, the stacks of
        its threads (a process stuck where the sanitizer's own handler cannot run says
        nothing to SIGABRT)."""
        out = [f"--- process {pid}"]
        for name in ("status", "wchan", "stack"):
            try:
                text = Path(f"/proc/{pid}/{name}").read_text(errors="replace")
            except OSError:
                continue
            if name == "status":
                text = "".join(l for l in text.splitlines(True) if l.startswith(("State", "Sig")))
            out.append(f"{name}: {text.strip()}")
        if shutil.which("gdb"):
            try:
                r = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex",
                                    "thread apply all bt 40"], capture_output=True, text=True,
                                   timeout=120)
                out.append(r.stdout[-12000:])
            except subprocess.TimeoutExpired:
                out.append("gdb did not finish")
        return "\n".join(out)

    # Actions -----------------------------------------------------------------------------

    def point(self, element=None):
        """A random point of an element (chosen by weight unless named), in window pixels."""
        els = self.program.elements
        if element is None:
            element = self.rng.choices(list(els), weights=[e[4] for e in els.values()])[0]
        left, top, width, height, _ = els[element]
        x = left + self.rng.uniform(0.05, 0.95) * width
        y = top + self.rng.uniform(0.05, 0.95) * height
        return element, round(x * self.scale), self.menu_height + round(y * self.scale)

    def activate(self):
        if self.x.active() != self.main:
            self.xdotool("windowactivate", "--sync", str(self.main))

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def click(self, x, y, button=1, repeat=1, modifier=None):
        argv = ["mousemove", "--window", str(self.main), str(x), str(y)]
        if modifier:
            argv += ["keydown", modifier]
        argv += ["click", "--repeat", str(repeat), "--delay", "60", str(button)]
        if modifier:
            argv += ["keyup", modifier]
        self.xdotool(*argv)

    def type_text(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "25", text)

    def random_text(self):
        if self.rng.random() < 0.5:
            alphabet = [chr(c) for c in range(0x20, 0x7F)]
        else:
            alphabet = list(JAPANESE)
        return "".join(self.rng.choice(alphabet) for _ in range(self.rng.randint(1, 12)))

    def act(self):
        """One random action; returns what it did."""
        r = self.rng.random()
        p = self.program
        if r < 0.30:
            key = self.rng.choices([k for k, _ in p.keys], weights=[w for _, w in p.keys])[0]
            self.key(key)
            return f"key {key}"
        if r < 0.33:
            menu = self.rng.choice(p.menus)
            steps = [self.rng.choice(["Down", "Down", "Up", "Left", "Right"])
                     for _ in range(self.rng.randint(0, 5))]
            end = self.rng.choice(["Return", "Return", "Escape"])
            self.key(menu, *steps, end)
            return f"menu {menu} {' '.join(steps)} {end}"
        if r < 0.50:
            text = self.random_text()
            self.type_text(text)
            return f"type {text!r}"
        if r < 0.72:
            element, x, y = self.point()
            kind = self.rng.choices(["left", "double", "triple", "right", "middle", "shift",
                                     "ctrl"], weights=[10, 3, 2, 1, 2, 1, 1])[0]
            button = {"right": 3, "middle": 2}.get(kind, 1)
            repeat = {"double": 2, "triple": 3}.get(kind, 1)
            modifier = {"shift": "shift", "ctrl": "ctrl"}.get(kind)
            self.click(x, y, button, repeat, modifier)
            return f"{kind} click {element} ({x}, {y})"
        if r < 0.78:
            e1, x1, y1 = self.point()
            e2, x2, y2 = self.point() if self.rng.random() < 0.4 else self.point(e1)
            argv = ["mousemove", "--window", str(self.main), str(x1), str(y1), "mousedown", "1"]
            for i in range(1, 5):
                argv += ["mousemove", "--window", str(self.main),
                         str(x1 + (x2 - x1) * i // 4), str(y1 + (y2 - y1) * i // 4),
                         "sleep", "0.05"]
            argv += ["mouseup", "1"]
            self.xdotool(*argv)
            return f"drag {e1} ({x1}, {y1}) to {e2} ({x2}, {y2})"
        if r < 0.81:
            element, x, y = self.point()
            button = self.rng.choice([4, 5, 6, 7])
            n = self.rng.randint(1, 8)
            self.click(x, y, button, n)
            return f"wheel {button} x{n} over {element}"
        if r < 0.86:
            what = self.clipboard.change(self.rng.choice(["clipboard", "clipboard", "primary"]))
            return f"offer {what}"
        if r < 0.90 and self.ime:
            return self.compose()
        if r < 0.96:
            return self.field()
        if r < 0.985:
            self.xdotool("windowactivate", "--sync", str(self.main))
            return "activate"
        if r < 0.997:
            return self.window_state()
        if self.rng.random() < 0.5:
            self.x.close(self.main)
            return "close box of the main window"
        key = self.rng.choice(p.quit_keys)
        self.key(key)
        return f"key {key} (quit)"

    def compose(self):
        """Romaji through the input method: switched on or off now and then, a reading left
        open, converted, committed or cancelled."""
        keys = [TRIGGER] if self.rng.random() < 0.3 else []
        for _ in range(self.rng.randint(1, 4)):
            keys += [self.rng.choice("kstnhmyrwg"), self.rng.choice("aiueo")]
        keys += self.rng.choice([[], [], ["space"], ["space", "space"], ["Return"],
                                 ["space", "Return"], ["Escape"], ["BackSpace"], ["Left"]])
        self.key(*keys)
        return f"compose {' '.join(keys)}"

    def window_state(self):
        """Minimises the window and brings it back, or (the editor, whose border is sizable)
        gives it a new size; the elements keep their places."""
        if self.program.resizable and self.rng.random() < 0.7:
            width, height = self.rng.randint(200, 1270), self.rng.randint(150, 1000)
            self.xdotool("windowsize", str(self.main), str(width), str(height))
            return f"resize the window to {width}x{height}"
        self.xdotool("windowminimize", "--sync", str(self.main))
        self.xdotool("windowactivate", "--sync", str(self.main))
        return "minimise and restore the window"

    def field(self):
        """Clicks an input element, types into it and presses the button beside it."""
        p = self.program
        if p.name == "kardo":
            target, button = self.rng.choice([("T3", "Command6"), ("T2", "Command5"),
                                              ("T4", "Command7"), ("fbox", "Command2"),
                                              ("fbox", "Command3")])
        else:
            # Answers most, so that tests run to their end.
            target, button = self.rng.choice([("Text5", "Command4")] * 3 + [
                ("File1", "Command2"), ("Text3", None)])
        _, x, y = self.point(target)
        self.click(x, y)
        values = p.field_values.get(target)
        if target == "File1":
            text = None
        elif values and self.rng.random() < 0.7:
            text = self.rng.choice(values)
        elif target == "fbox":
            text = self.rng.choice([f.name for f in self.work.iterdir()] + ["new.txt"])
        else:
            text = self.random_text()
        if text is not None:
            self.key("ctrl+a")
            if text:
                self.type_text(text)
        if button:
            _, bx, by = self.point(button)
            self.click(bx, by)
        return f"field {target} {text!r} then {button}"

    # The run -----------------------------------------------------------------------------

    def run(self):
        self.t0 = time.monotonic()
        print(f"monkey {self.program.name}: seed {self.seed}, {self.seconds:.0f} s, "
              f"scratch {self.scratch}", flush=True)
        self.note(self.start_printing())
        self.note(self.start_input_method())
        self.x.bind_characters(JAPANESE)
        end = self.t0 + self.seconds
        stuck = 0
        while time.monotonic() < end:
            if self.proc is None or self.proc.poll() is not None:
                if self.proc is not None:
                    self.ended()
                self.start()
                continue
            if self.main not in self.x.clients():
                # The main window went; the program may still be closing or hold a box.
                self.main = None
                self.answer_boxes(force=True)
                time.sleep(0.2)
                if self.proc.poll() is None and not self.x.windows_of(self.pids()):
                    try:
                        self.proc.wait(timeout=30)
                    except subprocess.TimeoutExpired:
                        raise Finding("the program runs on without a window") from None
                continue
            if self.answer_boxes():
                self.ping()
                stuck += 1
                if stuck > 30:
                    raise Finding("a box stays open after Enter and the close box")
                continue
            stuck = 0
            self.activate()
            self.count["actions"] += 1
            self.note(self.act())
            time.sleep(self.rng.choice([0, 0, 0.02, 0.1]))
            if self.proc.poll() is None:
                self.ping()
        self.stop()
        self.check_reports()
        return (f"monkey {self.program.name}: {self.count['actions']} actions, {self.started} "
                f"starts, {self.count['boxes']} boxes answered in {self.seconds:.0f} s, seed "
                f"{self.seed}: nothing found")

    def close(self, ok):
        self.clipboard.stop()
        for pid in self._find_pids():  # an editor that the player started
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        self.processes.stop_all()
        if self.cups:
            self.cups.remove()
        if ok:
            shutil.rmtree(self.scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--program", required=True, choices=sorted(PROGRAMS))
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), "little")
    if not shutil.which("bwrap"):
        raise SystemExit("monkey: bwrap is missing (package bubblewrap): without its sandbox "
                         "random clicks could save over files of the machine")
    run = Run(args)
    ok = False
    try:
        print(run.run())
        ok = True
    except Finding as finding:
        print(f"monkey {run.program.name}: FOUND with seed {run.seed} "
              f"(replay: ORV_MONKEY_SEED={run.seed}):\n{finding}\nlast actions:")
        print("\n".join(run.recent))
        print(run.processes.logs())
        print(f"scratch folder kept: {run.scratch}")
    finally:
        run.close(ok and not args.keep)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
