"""A real input method for the end-to-end tests: fcitx5 with Anthy on the test's display and on a
session bus of the test's own, configured afresh in the test's home (Anthy beside the US
keyboard, Control+space to switch between them, one input state for every box). Programs reach
it through QT_IM_MODULE=fcitx.

Where the input method cannot start, InputMethodMissing says why: the tests fail with it."""

import os
import shutil
import subprocess
import time
from pathlib import Path

from desktop import Scenario, wait_until

TRIGGER = "ctrl+space"
QT_PLUGIN = "libfcitx5platforminputcontextplugin.so"

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
"""

CONFIG = """[Hotkey]
EnumerateWithTriggerKeys=True

[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ActiveByDefault=False
ShareInputState=All
PreeditEnabledByDefault=True
ShowInputMethodInformation=False
"""


class InputMethodMissing(AssertionError):
    pass


def qt_plugin_present():
    for root in ("/usr/lib", "/usr/lib64", "/usr/local/lib"):
        for path in Path(root).glob(f"**/qt6/plugins/platforminputcontexts/{QT_PLUGIN}"):
            return path
    return None


class InputMethod:
    def __init__(self, s: Scenario):
        self.s = s

    def start(self):
        """Starts the session bus and fcitx5; sets the programs' environment to use it."""
        s = self.s
        for tool in ("fcitx5", "fcitx5-remote", "dbus-daemon"):
            if not shutil.which(tool):
                raise InputMethodMissing(f"{tool} is missing (packages fcitx5, dbus-daemon)")
        if not Path("/usr/share/fcitx5/addon/anthy.conf").exists():
            raise InputMethodMissing("fcitx5's Anthy engine is missing (package fcitx5-anthy)")
        if not qt_plugin_present():
            raise InputMethodMissing(f"Qt's fcitx5 input context ({QT_PLUGIN}) is missing "
                                     "(package fcitx5-frontend-qt6)")
        config = s.home / ".config"
        (config / "fcitx5/conf").mkdir(parents=True)
        (config / "fcitx5/profile").write_text(PROFILE)
        (config / "fcitx5/config").write_text(CONFIG)
        s.env["XDG_CONFIG_HOME"] = str(config)
        s.env["XDG_DATA_HOME"] = str(s.home / ".local/share")
        s.env["XDG_CACHE_HOME"] = str(s.home / ".cache")
        r, w = os.pipe()
        bus = s.processes.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 f"--print-address={w}"], name="dbus-session", pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            address = f.readline().strip()
        if not address:
            raise InputMethodMissing(f"dbus-daemon gave no address (status {bus.poll()})")
        s.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.daemon = s.processes.start(["fcitx5", "--replace", "--keep"], name="fcitx5",
                                        env=s.env)
        deadline = time.monotonic() + 20
        while self.state() is None:
            if self.daemon.poll() is not None or time.monotonic() > deadline:
                log = (s.tmp / "logs/fcitx5.log").read_text(errors="replace")[-3000:]
                raise InputMethodMissing(
                    f"fcitx5 did not come up on the session bus (status {self.daemon.poll()}):"
                    f"\n{log}")
            time.sleep(0.2)
        s.env.update({"QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx",
                      "GTK_IM_MODULE": "fcitx"})

    def state(self):
        """fcitx5's state for the focused box: 0 closed, 1 inactive (the keyboard), 2 active
        (Anthy); None when fcitx5 does not answer."""
        try:
            r = subprocess.run(["fcitx5-remote"], env=self.s.env, capture_output=True,
                               text=True, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        out = r.stdout.strip()
        return int(out) if r.returncode == 0 and out.isdigit() else None

    def current(self):
        r = subprocess.run(["fcitx5-remote", "-n"], env=self.s.env, capture_output=True,
                           text=True, timeout=5)
        return r.stdout.strip()

    def switch(self, wid, active):
        """Presses the trigger key in the window until Anthy is (or is no longer) active."""
        want = 2 if active else 1
        for _ in range(3):
            if self.state() == want:
                break
            self.s.desktop.key(wid, TRIGGER)
            try:
                wait_until(f"the input method state {want}", lambda: self.state() == want,
                           timeout=5)
            except AssertionError:
                continue
        if self.state() != want or (active and self.current() != "anthy"):
            raise InputMethodMissing(
                f"{TRIGGER} did not {'switch Anthy on' if active else 'switch Anthy off'} "
                f"(state {self.state()}, input method {self.current()!r})")

    def grab(self, wid, left, top, width, height):
        """The pixels of a rectangle of the window (window pixels), as raw RGB bytes."""
        r = subprocess.run(["import", "-window", str(wid), "-crop",
                            f"{width}x{height}+{left}+{top}", "+repage", "rgb:-"],
                           capture_output=True, timeout=30)
        assert r.returncode == 0 and r.stdout, r.stderr.decode(errors="replace")
        return r.stdout

    def wait_change(self, what, wid, rect, before, columns=8):
        """Waits until the rectangle shows something other than before in at least columns
        pixel columns (more than a blinking caret covers); gives what it shows."""
        width = rect[2]

        def changed():
            now = self.grab(wid, *rect)
            if len(now) != len(before):
                return now
            differ = {(i // 3) % width for i in range(len(now)) if now[i] != before[i]}
            return now if len(differ) >= columns else None

        return wait_until(what, changed)

    def type_romaji(self, wid, romaji):
        """Types romaji as key presses, one at a time, as a user types on the keyboard."""
        self.s.desktop.activate(wid)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "120", *romaji],
                       check=True, timeout=30)
