"""Print with no printer to be had (the print system's socket leads nowhere): the editor says so
in a box and goes on; the document is still there to be saved, and F4 ends it without a second
complaint."""

from desktop import Scenario
from editor import CAPTION_AT_START, caption

DOCUMENT = "印刷できない文書"


def body(s: Scenario):
    s.type_later(DOCUMENT)
    editor = s.start("kardo", env={"CUPS_SERVER": str(s.tmp / "no-cups.sock")})
    d = s.desktop
    wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
    d.type(wid, DOCUMENT)
    d.key(wid, "ctrl+f")
    d.dismiss("エラー")
    assert editor.poll() is None, "the editor ended when it could not print"

    d.key(wid, "alt+z")
    d.type(wid, "kept.txt")
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("kept.txt"))
    assert (s.work / "kept.txt").read_bytes() == (DOCUMENT + "\r\n").encode("cp932")

    d.key(wid, "F4")
    code = s.wait_exit(editor, "the editor to end on F4", timeout=5)
    assert code == 0, f"the editor ended with status {code}"
    assert not d.windows("エラー"), "a second error box came at the end"


if __name__ == "__main__":
    Scenario("editor_no_printer").run(body)
