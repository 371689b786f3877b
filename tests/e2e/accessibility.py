"""What a screen reader hears: both programs on a session bus of the test's own with the
accessibility bus (AT-SPI), read back through AT-SPI as a screen reader reads them. Every list,
combo box and text box, none of which has a caption of its own, has a Japanese name or, for
the drive list whose name on this platform is its text, a Japanese description; the boxes that
the user types into and reads are there by name."""

import os
import re
import subprocess
import time

from desktop import Scenario, wait_until
from editor import CAPTION_AT_START as EDITOR_CAPTION
from player import CAPTION as PLAYER_CAPTION

JAPANESE = re.compile(r"[\u3040-\u30ff\u4e00-\u9fff]")
# Roles of the elements without a caption of their own.
UNCAPTIONED = {"text", "list", "combo box"}


def start_buses(s: Scenario):
    """A session bus and the accessibility bus launcher, both stopped by pid at the end."""
    r, w = os.pipe()
    bus = s.processes.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             f"--print-address={w}"], name="dbus-session", pass_fds=(w,))
    os.close(w)
    with os.fdopen(r) as f:
        address = f.readline().strip()
    assert address, f"dbus-daemon gave no address (status {bus.poll()})"
    s.env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address  # for this process's AT-SPI client
    s.processes.start(["/usr/libexec/at-spi-bus-launcher"], name="at-spi-bus-launcher",
                      env=s.env)
    s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"


def accessible_tree(pid, timeout=20):
    """(role, name, description) of every element of the program's accessible tree; the list
    that a combo box pops up is part of the combo box and left out."""
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def walk(node, out):
        role = node.get_role_name()
        out.append((role, node.get_name() or "", node.get_description() or ""))
        if role == "combo box":
            return out
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, out)
        return out

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                tree = walk(app, [])
                if any(role == "frame" for role, _, _ in tree):
                    return tree
        time.sleep(0.2)
    raise AssertionError(f"process {pid} is not on the accessibility bus")


def check(tree, program, expected_names):
    problems = []
    for role, name, description in tree:
        if role not in UNCAPTIONED:
            continue
        heard = name if role != "combo box" else description
        if not JAPANESE.search(heard):
            problems.append(f"{role} {name!r}: no Japanese name ({description!r})")
        if not description:
            problems.append(f"{role} {name!r}: no description")
    names = {name for role, name, _ in tree if role in UNCAPTIONED}
    for name in expected_names:
        if name not in names:
            problems.append(f"no element named {name!r}")
    assert not problems, f"{program}:\n  " + "\n  ".join(problems) + "\n" + "\n".join(
        f"    {row}" for row in tree)
    print(f"{program}: " + ", ".join(f"{r} {n!r}" for r, n, _ in tree if r in UNCAPTIONED))


def body(s: Scenario):
    start_buses(s)
    player = s.start("orvello")
    s.desktop.wait_window(PLAYER_CAPTION, pid=player.pid)
    tree = accessible_tree(player.pid)
    # The lists, the title and author, the question and the answer box.
    check(tree, "orvello", ["フォルダー", "問題ファイル", "テストのタイトル", "作者名", "問題", "解答"])

    editor = s.start("kardo")
    s.desktop.wait_window(EDITOR_CAPTION, pid=editor.pid)
    tree = accessible_tree(editor.pid)
    # The document box, the file name box and the inputs of the font and search groups.
    check(tree, "kardo", ["文書", "ファイル名", "フォント名", "フォントサイズ", "検索する文字列"])
    assert sum(role == "text" for role, _, _ in tree) >= 5
    wait_until("both programs to run on", lambda: player.poll() is None and editor.poll() is None)


if __name__ == "__main__":
    Scenario("accessibility").run(body)
