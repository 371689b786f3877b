"""The editor's keys that act wherever the focus is: Delete in the file name box runs New (and
deletes nothing at the caret), F5 clears all, F4 quits at once."""

from desktop import Form, Scenario
from editor import CAPTION_AT_START, CLIENT, DOCUMENT, caption


def body(s: Scenario):
    s.type_later("消えるはずの文書", "これも消える", "保存しない")
    editor = s.start("kardo")
    d = s.desktop
    form = Form(d, d.wait_window(CAPTION_AT_START, pid=editor.pid), *CLIENT)
    wid = form.wid

    d.type(wid, "消えるはずの文書")
    d.key(wid, "alt+z")
    d.type(wid, "new.txt")
    # With the caret before "n", Delete would take that letter away in a plain text box.
    d.key(wid, "Home", "Delete")
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("new.txt"))
    saved = (s.work / "new.txt").read_bytes()
    assert saved == b"\r\n", f"after Delete, Save wrote {saved!r} instead of the empty document"
    assert sorted(p.name for p in s.work.iterdir()) == ["new.txt"]

    # F5 with the focus in the document box: the document, the file name and the caption go.
    form.click(*DOCUMENT)
    d.type(wid, "これも消える")
    d.key(wid, "F5")
    d.wait_title(wid, CAPTION_AT_START)
    d.key(wid, "alt+z")
    d.type(wid, "after.txt")  # into the emptied file name box
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("after.txt"))
    saved = (s.work / "after.txt").read_bytes()
    assert saved == b"\r\n", f"after F5, Save wrote {saved!r} instead of the empty document"

    form.click(*DOCUMENT)
    d.type(wid, "保存しない")
    d.key(wid, "F4")
    code = s.wait_exit(editor, "the editor to end on F4", timeout=5)
    assert code == 0, f"the editor ended with status {code}"
    assert not d.windows(caption("after.txt"), visible=False), "the window stayed"
    assert sorted(p.name for p in s.work.iterdir()) == ["after.txt", "new.txt"]
    assert (s.work / "after.txt").read_bytes() == b"\r\n", "F4 saved the document"


if __name__ == "__main__":
    Scenario("editor_keys").run(body)
