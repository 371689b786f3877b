"""A teacher types a quiz line in the editor, names the file and saves it with Ctrl+D; then
opens a file of awkward bytes with F2 and saves it under another name: both files hold exactly
the bytes that should be there."""

from desktop import Scenario
from editor import CAPTION_AT_START, ODD_BYTES, ODD_BYTES_SAVED, caption


def body(s: Scenario):
    s.type_later("日本語の問題〜", "#1q:テスト;")
    editor = s.start("kardo")
    wid = s.desktop.wait_window(CAPTION_AT_START, pid=editor.pid)
    d = s.desktop

    # The focus is in the document box at start. The wave dash comes as an input method gives
    # it (U+301C); the file holds the code page's wave dash.
    d.type(wid, "日本語の問題〜")
    d.key(wid, "Return")
    d.type(wid, "#1q:テスト;")
    d.key(wid, "alt+z")  # the file name box
    d.type(wid, "memo.txt")
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("memo.txt"))
    memo = (s.work / "memo.txt").read_bytes()
    expected = "日本語の問題～\r\n#1q:テスト;\r\n".encode("cp932")
    assert memo == expected, f"memo.txt: {memo.hex(' ')}\nexpected: {expected.hex(' ')}"

    (s.work / "odd.txt").write_bytes(ODD_BYTES)
    d.key(wid, "ctrl+a")
    d.type(wid, "odd.txt")
    d.key(wid, "F2")
    d.wait_title(wid, caption("odd.txt"))

    d.key(wid, "ctrl+a")
    d.type(wid, "copy.txt")
    d.key(wid, "ctrl+d")
    d.wait_title(wid, caption("copy.txt"))
    copy = (s.work / "copy.txt").read_bytes()
    assert copy == ODD_BYTES_SAVED, (
        f"copy.txt:\n{copy.hex(' ')}\nexpected:\n{ODD_BYTES_SAVED.hex(' ')}")
    assert (s.work / "odd.txt").read_bytes() == ODD_BYTES, "Open changed the file it read"
    assert editor.poll() is None, "the editor ended"


if __name__ == "__main__":
    Scenario("editor_save_and_open").run(body)
