"""Drives the built programs on a real X server as a user would, and looks only at what a user
sees: window captions, message boxes by their titles, processes that end, files written.

The X server (Xvfb with openbox) is started around the test by tests/tools/with-x.sh; DISPLAY
names it. Every process a test starts, and every process that a program under test starts, is
stopped by its process id when the test ends."""

import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

TIMEOUT = float(os.environ.get("ORV_E2E_TIMEOUT", "20"))


class Processes:
    """Processes of one test, stopped by process id at the end, last started first."""

    def __init__(self, logdir: Path):
        self.logdir = logdir
        self.entries = []  # (name, pid, Popen or None)

    def start(self, argv, name, cwd=None, env=None, **popen):
        log = open(self.logdir / f"{name}.log", "wb")
        proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, **popen)
        log.close()
        self.entries.append((name, proc.pid, proc))
        return proc

    def adopt(self, pid, name):
        """A process that a program under test started: stopped with the others."""
        if all(p != pid for _, p, _ in self.entries):
            self.entries.append((name, pid, None))

    @staticmethod
    def _alive(pid, proc):
        if proc is not None:
            return proc.poll() is None
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return False
        # A zombie whose parent has not reaped it yet is gone for a user.
        try:
            return Path(f"/proc/{pid}/stat").read_text().split(") ")[1][0] != "Z"
        except (OSError, IndexError):
            return False

    def _adopt_descendants(self):
        """Processes that the started ones started in turn (a bus daemon's services, say)."""
        children = {}
        # The list is read name by name: a process may end between the listing and the read
        # of its stat (glob's own check of each entry fails then with ESRCH, not ENOENT).
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                fields = Path(f"/proc/{name}/stat").read_text().rsplit(") ", 1)[1].split()
            except (OSError, IndexError):
                continue
            if fields[0] != "Z":
                children.setdefault(int(fields[1]), []).append(int(name))
        found = []
        todo = [pid for _, pid, _ in self.entries]
        while todo:
            for child in children.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        for pid in found:
            self.adopt(pid, f"descendant {pid}")

    def stop_all(self):
        self._adopt_descendants()
        for name, pid, proc in reversed(self.entries):
            if not self._alive(pid, proc):
                continue
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            deadline = time.monotonic() + 5
            while self._alive(pid, proc) and time.monotonic() < deadline:
                time.sleep(0.05)
            if self._alive(pid, proc):
                os.kill(pid, signal.SIGKILL)
            if proc is not None:
                proc.wait(timeout=5)

    def logs(self):
        out = []
        for path in sorted(self.logdir.glob("*.log")):
            text = path.read_text(errors="replace").strip()
            if text:
                out.append(f"--- {path.name}\n{text[-3000:]}")
        return "\n".join(out)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=30, **kw)


def wait_until(what, predicate, timeout=TIMEOUT, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Keyboard:
    """Gives the characters that a test types keys of their own on the X keyboard.

    xdotool types a character that no key carries by binding it to a spare key for the moment of
    the key press and unbinding it right after; a program that reads the keyboard mapping later
    than that sees the key unbound and drops the character. So every character a test types is
    bound to a key of its own before the programs start, and stays bound."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int)]
        x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.bound = set()

    def bind(self, text):
        wanted = sorted({c for c in text if not (" " <= c <= "~")} - self.bound)
        if not wanted:
            return
        x = self.x11
        display = x.XOpenDisplay(None)
        assert display, "cannot open the X display"
        try:
            lo, hi, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x.XDisplayKeycodes(display, ctypes.byref(lo), ctypes.byref(hi))
            count = hi.value - lo.value + 1
            mapping = x.XGetKeyboardMapping(display, lo.value, count, ctypes.byref(per))
            # Keys that carry nothing, or only multimedia symbols that no test presses; the
            # lowest key code is left alone, as some clients ignore it.
            spare = []
            for i in range(1, count):
                syms = [mapping[i * per.value + j] for j in range(per.value)]
                if all(s == 0 or 0x1008FF00 <= s <= 0x1008FFFF for s in syms):
                    spare.append(lo.value + i)
            x.XFree(mapping)
            assert len(wanted) <= len(spare), f"{len(wanted)} characters, {len(spare)} keys"
            for char, keycode in zip(wanted, spare):
                sym = x.XStringToKeysym(f"U{ord(char):04X}".encode())
                syms = (ctypes.c_ulong * 2)(sym, sym)  # with and without Shift
                x.XChangeKeyboardMapping(display, keycode, 2, syms, 1)
                self.bound.add(char)
            x.XSync(display, 0)
        finally:
            x.XCloseDisplay(display)


class Desktop:
    """The X display of the test and the windows on it."""

    def __init__(self):
        if not os.environ.get("DISPLAY"):
            raise SystemExit("DISPLAY is not set: run the test through tests/tools/with-x.sh")
        self.keyboard = Keyboard()

    # Windows -------------------------------------------------------------------------------

    def windows(self, title=None, pid=None, visible=True):
        """Top-level windows by exact title and/or process id; mapped ones only unless visible
        is False (an iconic window is not mapped)."""
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else [])
        if pid is not None:
            argv += ["--pid", str(pid)]
        if title is not None:
            argv += ["--name", "^" + re.escape(title) + "$"]
        else:
            argv += ["--name", ""]
        r = run(argv)
        return [int(w) for w in r.stdout.split()]

    def wait_window(self, title, pid=None, timeout=TIMEOUT, visible=True):
        """The window with this title, once it is mapped (or only exists, visible False)."""
        found = wait_until(f'a window titled "{title}"',
                           lambda: self.windows(title, pid, visible), timeout)
        return found[-1]

    def wait_no_window(self, title, timeout=TIMEOUT):
        wait_until(f'the window "{title}" to close', lambda: not self.windows(title), timeout)

    def title(self, wid):
        r = run(["xdotool", "getwindowname", str(wid)])
        return r.stdout.rstrip("\n") if r.returncode == 0 else None

    def wait_title(self, wid, title, timeout=TIMEOUT):
        wait_until(f'the caption "{title}" (now "{self.title(wid)}")',
                   lambda: self.title(wid) == title, timeout)

    def pid_of(self, wid):
        return int(run(["xdotool", "getwindowpid", str(wid)]).stdout.strip())

    def geometry(self, wid):
        """Left, top, width, height of the window's client area on the screen."""
        # xwininfo, as xdotool adds the frame's offset twice to a reparented window's position.
        r = run(["xwininfo", "-id", str(wid)])
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)",
                                 r.stdout, re.M))
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                               "Width", "Height"))

    def wm_state(self, wid):
        """The ICCCM WM_STATE of a window: "Normal", "Iconic", "Withdrawn" or None."""
        r = run(["xprop", "-id", str(wid), "WM_STATE"])
        m = re.search(r"window state: (\w+)", r.stdout)
        return m.group(1) if m else None

    def active_window(self):
        r = run(["xdotool", "getactivewindow"])
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    # Input ---------------------------------------------------------------------------------

    def activate(self, wid):
        run(["xdotool", "windowactivate", "--sync", str(wid)])
        wait_until("the window to take the focus", lambda: self.active_window() == wid)

    def key(self, wid, *keys):
        """Presses keys (xdotool names: F5, ctrl+d, Delete, alt+z) in the window."""
        self.activate(wid)
        run(["xdotool", "key", "--clearmodifiers", "--delay", "60", *keys])

    def type(self, wid, text):
        """Types text as key events. Characters beyond ASCII must have been bound to keys
        (Keyboard) before the program started."""
        unbound = {c for c in text if not (" " <= c <= "~")} - self.keyboard.bound
        assert not unbound, f"bind {''.join(sorted(unbound))} to keys before the program starts"
        self.activate(wid)
        r = run(["xdotool", "type", "--clearmodifiers", "--delay", "40", text])
        assert r.returncode == 0, r.stderr

    def click(self, wid, x, y):
        """Clicks the left button at a point of the window's client area."""
        self.activate(wid)
        run(["xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1"])

    def dismiss(self, title, timeout=TIMEOUT):
        """Presses Enter in the message box with this title (its OK button) and waits for the
        box to close."""
        box = self.wait_window(title, timeout=timeout)
        self.key(box, "Return")
        self.wait_no_window(title)

    # Looking -------------------------------------------------------------------------------

    def screenshot(self, path: Path, wid=None):
        target = "root" if wid is None else str(wid)
        run(["import", "-window", target, str(path)])
        return path


class Form:
    """A program's main window, whose elements sit at places given in twips from the top left
    corner of its client area, which lies below the menu bar."""

    def __init__(self, desktop: Desktop, wid, client_width_twips, client_height_twips):
        self.desktop = desktop
        self.wid = wid
        _, _, width, height = desktop.geometry(wid)
        # The window opens with its client area at the size in twips: that gives the scale of
        # the screen, and the rest of the window's height is the menu bar.
        self.pixels_per_twip = width / client_width_twips
        self.menu_height = height - round(client_height_twips * self.pixels_per_twip)
        assert 0 < self.menu_height < 80, f"menu bar {self.menu_height} px high: {width}x{height}"

    def point(self, left, top, dx=None, dy=None):
        """Pixels in the window of a point in twips of the client area."""
        return (round(left * self.pixels_per_twip) + (dx or 0),
                self.menu_height + round(top * self.pixels_per_twip) + (dy or 0))

    def click(self, left, top, width, height, dy=None):
        """Clicks an element given by its place and size in twips: at its centre, or dy pixels
        below its top edge."""
        x, y = self.point(left + width / 2, top + height / 2)
        if dy is not None:
            y = self.point(left, top)[1] + dy
        self.desktop.click(self.wid, x, y)


class Scenario:
    """One end-to-end test: a scratch folder as the user's current folder, a scratch home, the
    built programs, and the processes and windows of the run."""

    def __init__(self, name, folder="work"):
        parser = argparse.ArgumentParser()
        # The build tree; the programs' paths can also come from ORV_TEST_ORVELLO and
        # ORV_TEST_KARDO (program()).
        parser.add_argument("--build", type=Path, default=Path("build"))
        parser.add_argument("--source", required=True, type=Path)
        args = parser.parse_args()
        self.name = name
        self.build = args.build.resolve()
        self.source = args.source.resolve()
        self.tmp = Path(tempfile.mkdtemp(prefix=f"orv-e2e-{name}-"))
        self.work = self.tmp / folder
        self.work.mkdir()
        (self.tmp / "logs").mkdir()
        self.home = self.tmp / "home"
        self.home.mkdir()
        runtime = self.tmp / "runtime"
        runtime.mkdir(mode=0o700)
        self.processes = Processes(self.tmp / "logs")
        self.cleanups = []  # run after every process has been stopped
        self.desktop = Desktop()
        self.env = dict(os.environ)
        # The test runner asks Qt for the offscreen platform; these programs face a real X server.
        for var in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "PRINTER",
                    "LPDEST"):
            self.env.pop(var, None)
        self.env.update({"QT_QPA_PLATFORM": "xcb", "HOME": str(self.home),
                         "XDG_RUNTIME_DIR": str(runtime)})

    def type_later(self, *texts):
        """Gives every character of the texts a key, before the programs start."""
        self.desktop.keyboard.bind("".join(texts))

    def program(self, name):
        """The executable of a program (orvello or kardo): the one that ORV_TEST_ORVELLO or
        ORV_TEST_KARDO names (the installed /usr/bin/orvello, say), else the build's."""
        named = os.environ.get(f"ORV_TEST_{name.upper()}")
        if named:
            path = Path(named)
        else:
            path = self.build / {"orvello": "player", "kardo": "editor"}[name] / name
        assert path.is_file(), f"{path} is not there"
        return path

    def start(self, name, cwd=None, env=None, args=()):
        """Starts a built program as a user would: no arguments, in the scratch folder. Bind the
        characters that the test types (type_later) first."""
        e = dict(self.env)
        if env:
            e.update(env)
        return self.processes.start([str(self.program(name)), *args], name=name,
                                    cwd=str(cwd or self.work), env=e)

    def wait_exit(self, proc, what, timeout=TIMEOUT):
        wait_until(what, lambda: proc.poll() is not None, timeout)
        return proc.returncode

    def run(self, body):
        """Runs the test body; on a failure keeps a screenshot and the programs' output."""
        ok = False
        try:
            body(self)
            ok = True
        except Exception:
            traceback.print_exc()
            shot = Path.cwd() / f"{self.name}-failure.png"
            try:
                self.desktop.screenshot(shot)
                print(f"screenshot of the failure: {shot}")
            except Exception:
                pass
            print(self.processes.logs())
        finally:
            self.processes.stop_all()
            for cleanup in self.cleanups:
                cleanup()
            if ok:
                shutil.rmtree(self.tmp, ignore_errors=True)
            else:
                print(f"scratch folder kept: {self.tmp}")
        print(f"{self.name}: {'passed' if ok else 'FAILED'}")
        sys.exit(0 if ok else 1)
