"""Each program's window belongs to its desktop entry, as a task bar sees it on X11: the window's
class is the entry's StartupWMClass, and the window carries an icon of its own. The entries are
the source tree's, or those installed under ORV_TEST_PREFIX when that is set."""

import os
import re
from pathlib import Path

from desktop import Scenario, run
from editor import CAPTION_AT_START as EDITOR_CAPTION
from player import CAPTION as PLAYER_CAPTION


def entry_value(path, key):
    m = re.search(rf"^{key}=(.*)$", path.read_text(encoding="utf-8"), re.M)
    assert m, f"{path.name}: no {key}"
    return m.group(1)


def body(s: Scenario):
    installed = os.environ.get("ORV_TEST_PREFIX")
    entries = (Path(installed) / "share" / "applications" if installed
               else s.source / "packaging" / "desktop")
    for program, caption, entry in (("orvello", PLAYER_CAPTION, "org.orvello.Orvello.desktop"),
                                    ("kardo", EDITOR_CAPTION, "org.orvello.Kardo.desktop")):
        proc = s.start(program)
        wid = s.desktop.wait_window(caption, pid=proc.pid)
        wm_class = run(["xprop", "-id", str(wid), "WM_CLASS"]).stdout
        classes = re.findall(r'"([^"]*)"', wm_class)
        wanted = entry_value(entries / entry, "StartupWMClass")
        assert wanted in classes, f"{program}: WM_CLASS {classes}, the entry wants {wanted}"
        assert entry_value(entries / entry, "Exec") == f"{program} %f"
        icon = run(["xprop", "-id", str(wid), "-notype", "_NET_WM_ICON"]).stdout
        sizes = re.findall(r"Icon \((\d+) x (\d+)\)", icon)
        assert sizes, f"{program}: the window has no icon ({icon[:80]!r})"
        print(f"{program}: WM_CLASS {classes}, icon sizes {sizes}")


if __name__ == "__main__":
    Scenario("desktop_integration").run(body)
