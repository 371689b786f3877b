"""Japanese typed into the editor's document box through a real input method (fcitx5 with
Anthy): romaji key presses show their reading inline at the caret, Space converts it, Return
commits it, and Save writes the committed kanji as code page 932 bytes."""

from desktop import Form, Scenario
from editor import CAPTION_AT_START, CLIENT, DOCUMENT, caption
from inputmethod import InputMethod

ROMAJI = "nihongo"
COMMITTED = "日本語"


def body(s: Scenario):
    im = InputMethod(s)
    im.start()
    editor = s.start("kardo")
    d = s.desktop
    form = Form(d, d.wait_window(CAPTION_AT_START, pid=editor.pid), *CLIENT)
    wid = form.wid
    form.click(*DOCUMENT)
    # The first line of the box, where the caret stands: the preedit is drawn there, inline,
    # and not in a window of the input method's own.
    left, top = form.point(DOCUMENT[0], DOCUMENT[1])
    line = (left + 8, top + 2, 160, 18)  # right of the caret at the start
    empty = im.grab(wid, *line)

    im.switch(wid, active=True)
    im.type_romaji(wid, ROMAJI)
    reading = im.wait_change("the reading shown inline in the document box", wid, line, empty)
    d.key(wid, "space")
    converted = im.wait_change("the converted text in the document box", wid, line, reading)
    d.key(wid, "Return")
    im.wait_change("the committed text in the document box", wid, line, converted)
    im.switch(wid, active=False)

    d.key(wid, "alt+z")
    d.type(wid, "ime.txt")
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("ime.txt"))
    saved = (s.work / "ime.txt").read_bytes()
    expected = (COMMITTED + "\r\n").encode("cp932")
    assert saved == expected, (f"Save wrote {saved.hex(' ')} "
                               f"({saved.decode('cp932', 'replace')!r}), not {expected.hex(' ')}")
    print(f"kardo: {ROMAJI} typed through Anthy was saved as {COMMITTED}")


if __name__ == "__main__":
    Scenario("input_method_editor").run(body)
