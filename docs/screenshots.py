"""Takes the README's screenshots of both programs on an X display of their own:

    ORV_X_SCREEN=2560x1600x24 tests/tools/with-x.sh python3 docs/screenshots.py \\
        --build build --source .

The player runs on examples/kenchou.orv, the editor opens the same file; then both start again at
a desktop scale of 2 (Xft.dpi 192). The pictures are written into docs/."""

import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from desktop import Form, Scenario, run  # noqa: E402
from editor import CLIENT as EDITOR_CLIENT  # noqa: E402
from editor import CAPTION_AT_START, caption  # noqa: E402
from player import CAPTION as PLAYER_CAPTION  # noqa: E402
from player import CLIENT as PLAYER_CLIENT  # noqa: E402
from player import FILE1, START, TEXT5  # noqa: E402

QUIZ = "kenchou.orv"
ANSWER = "札幌"


def shoot(s: Scenario, wid, name):
    """The window with its frame, as the user sees it."""
    x, y, w, h = s.desktop.geometry(wid)
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                  run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"]).stdout)
    left, right, top, bottom = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    out = s.source / "docs" / f"{name}.png"
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{w + left + right}x{h + top + bottom}+{x - left}+{y - top}", "+repage",
                    str(out)], check=True)
    print(f"{out.relative_to(s.source)}: {w}x{h} client area")
    return w, h


def set_desktop_dpi(dpi):
    """The desktop scale, as a desktop's settings give it to programs: Xft.dpi in the X
    resources of the root window, which Qt reads when it starts."""
    run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
         f"Xft.dpi:\t{dpi}\n"])


def player_windows(s: Scenario, suffix=""):
    player = s.start("orvello")
    form = Form(s.desktop, s.desktop.wait_window(PLAYER_CAPTION, pid=player.pid), *PLAYER_CLIENT)
    form.click(*FILE1, dy=round(12 * form.pixels_per_twip * 15))
    size = shoot(s, form.wid, "player-choosing" + suffix)
    if suffix:
        s.desktop.key(form.wid, "F12")
        s.wait_exit(player, "the player to end")
        return size

    s.desktop.key(form.wid, "alt+h", "v")  # ヘルプ > バージョン情報
    about = s.desktop.wait_window("ORVELLO1.11のﾊﾞｰｼﾞｮﾝ情報")
    shoot(s, about, "player-about")
    s.desktop.key(about, "Escape")
    s.desktop.wait_no_window("ORVELLO1.11のﾊﾞｰｼﾞｮﾝ情報")

    form.click(*START)
    box = s.desktop.wait_window("はじめに")
    shoot(s, box, "player-message")
    s.desktop.key(box, "Return")
    form.click(*TEXT5)
    s.desktop.type(form.wid, ANSWER)
    shoot(s, form.wid, "player-answering")
    s.desktop.key(form.wid, "F12")
    s.wait_exit(player, "the player to end")
    return size


def editor_window(s: Scenario, suffix=""):
    editor = s.start("kardo")
    wid = s.desktop.wait_window(CAPTION_AT_START, pid=editor.pid)
    s.desktop.key(wid, "alt+z")
    s.desktop.type(wid, QUIZ)
    s.desktop.key(wid, "F2")
    s.desktop.wait_title(wid, caption(QUIZ))
    size = shoot(s, wid, "editor" + suffix)
    s.desktop.key(wid, "F4")
    s.wait_exit(editor, "the editor to end")
    return size


def body(s: Scenario):
    shutil.copy2(s.source / "examples" / QUIZ, s.work / QUIZ)
    s.type_later(ANSWER)
    normal = player_windows(s), editor_window(s)
    set_desktop_dpi(192)
    scaled = player_windows(s, "-scale2"), editor_window(s, "-scale2")
    for (w, h), (w2, h2) in zip(normal, scaled):
        print(f"at Xft.dpi 192: {w}x{h} -> {w2}x{h2}")
        assert (w2, h2) == (2 * w, 2 * h), "the window did not keep its layout at scale 2"


if __name__ == "__main__":
    Scenario("screenshots", folder="問題集").run(body)
