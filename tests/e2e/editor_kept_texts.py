"""The editor's safety net as a user meets it after an accident: a kill -9 after an edit
leaves the last text in unsaved.txt, the next editor moves that copy among the discarded texts
as it starts and says where it is now, and the end of the session (SIGTERM, SIGHUP) keeps the
changed text among them, with the bytes that a Save would have written. Nothing else of it
shows in the window."""

import os
import signal
import time

from desktop import Scenario, wait_until
from editor import CAPTION_AT_START


def body(s: Scenario):
    state = s.tmp / "state"
    kept = state / "kardo"
    discarded = kept / "discarded"
    unsaved = kept / "unsaved.txt"
    env = {"XDG_STATE_HOME": str(state)}
    texts = {"kill": "消えない下書き～", "TERM": "終わる前の文", "HUP": "切れた端末"}
    s.type_later(*texts.values())
    d = s.desktop

    def edit(text, left=None):
        editor = s.start("kardo", env=env)
        wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
        if left:
            # Told once, at start, where the killed editor's text now is.
            wait_until("the left copy moved", lambda: discarded.is_dir() and any(
                p.name.endswith(" unsaved.txt") for p in discarded.iterdir()))
            assert not unsaved.exists(), "the left copy is still in its place"
            moved = [p for p in discarded.iterdir() if p.name.endswith(" unsaved.txt")]
            assert len(moved) == 1 and moved[0].read_bytes() == left, [p.name for p in moved]
            d.dismiss("カルドリン")
            # The box may have been found by the window's caption while it was being made.
            wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
        d.type(wid, text)
        d.key(wid, "Return")
        return editor, wid, (text + "\r\n\r\n").encode("cp932")

    # kill -9 after an edit: the unsaved copy holds the text, written 2 s after the first edit.
    # The clock starts before the typing, since the delay runs from the first key typed.
    before_typing = time.monotonic()
    editor, wid, saved = edit(texts["kill"])
    wait_until("the unsaved copy", lambda: unsaved.is_file() and unsaved.read_bytes() == saved)
    assert time.monotonic() - before_typing > 1.5, "the unsaved copy was written before its delay"
    assert d.title(wid) == CAPTION_AT_START, d.title(wid)
    os.kill(editor.pid, signal.SIGKILL)
    s.wait_exit(editor, "the killed editor to go")
    assert unsaved.read_bytes() == saved, unsaved.read_bytes().hex(" ")
    assert not discarded.exists() or not list(discarded.iterdir()), "a copy before any discard"

    # The end of the session keeps the changed text among the discarded ones; the next editor's
    # edit takes the unsaved copy's place, so the killed editor's copy is kept there too.
    left = saved
    for name, number in (("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP)):
        editor, wid, saved = edit(texts[name], left)
        before = set(discarded.iterdir()) if discarded.exists() else set()
        left = None
        wait_until("the unsaved copy", lambda: unsaved.is_file() and unsaved.read_bytes() == saved)
        os.kill(editor.pid, number)
        code = s.wait_exit(editor, f"the editor to end on SIG{name}")
        assert code == 0, f"SIG{name}: exit status {code}"
        assert not unsaved.exists(), f"SIG{name}: unsaved.txt left behind"
        new = sorted(set(discarded.iterdir()) - before)
        ours = [p for p in new if not p.name.endswith(" unsaved.txt")]
        assert len(ours) == 1, f"SIG{name}: {[p.name for p in new]}"
        assert ours[0].name.endswith(".txt") and "T" in ours[0].name[:19], ours[0].name
        assert ours[0].read_bytes() == saved, f"SIG{name}: {ours[0].read_bytes().hex(' ')}"

    left = [p for p in discarded.iterdir() if p.name.endswith(" unsaved.txt")]
    assert len(left) == 1, [p.name for p in discarded.iterdir()]
    assert left[0].read_bytes() == (texts["kill"] + "\r\n\r\n").encode("cp932")
    assert not [p for p in discarded.iterdir() if p.name.startswith(".")], "a part left behind"


if __name__ == "__main__":
    Scenario("editor_kept_texts").run(body)
