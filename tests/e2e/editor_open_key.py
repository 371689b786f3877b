"""F2 opens the file named in the file name box in every situation a user presses it in: as
soon as the name is typed (the first time into a window that has just opened), after the window
has been left alone, right after another program's window took the focus and gave it back, right after the
editor's own message box was dismissed, and after the window was minimized and brought back.

A menu shortcut acts only while the toolkit holds the window active; each of these situations
changes or tests that state just before the key. Each key is sent as a keyboard sends it (XTEST)
and must open its file; none may be lost."""

import time

from desktop import Scenario, run
from editor import CAPTION_AT_START, caption

ROUNDS = 2


def body(s: Scenario):
    d = s.desktop
    editor = s.start("kardo")
    wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
    # Another program's window, to take the focus from the editor and give it back.
    other = s.processes.start(["xmessage", "-name", "other", "another window"], name="xmessage")
    other_wid = d.wait_window("other", pid=other.pid)

    opened = []

    def open_by_f2(situation, before_key=None, pause=0.0):
        name = f"{situation}-{len(opened)}.txt"
        (s.work / name).write_bytes(name.encode("ascii") + b"\r\n")
        d.key(wid, "alt+z", "ctrl+a")
        d.type(wid, name)
        if before_key:
            before_key()
        time.sleep(pause)
        d.key(wid, "F2")
        d.wait_title(wid, caption(name))
        opened.append(name)

    def away_and_back():
        d.activate(other_wid)
        # Long enough for the toolkit to take the editor's window for inactive.
        time.sleep(0.3)
        d.activate(wid)

    def caution_dismissed():
        d.key(wid, "F1")
        d.dismiss("注意!")

    def minimized_and_back():
        run(["xdotool", "windowminimize", "--sync", str(wid)])
        d.activate(wid)

    for _ in range(ROUNDS):
        open_by_f2("typed")
        open_by_f2("idle", pause=0.5)
        open_by_f2("away", before_key=away_and_back)
        open_by_f2("caution", before_key=caution_dismissed)
        open_by_f2("minimized", before_key=minimized_and_back)
    print(f"kardo: {len(opened)} files opened by F2: {', '.join(opened)}")
    assert editor.poll() is None, "the editor ended"


if __name__ == "__main__":
    Scenario("editor_open_key").run(body)
