"""A screen reader reads a Japanese document by word, line and sentence through AT-SPI, at many
offsets and from its very first one (where Qt's own answer used to spin for ever on a text that
starts with a Japanese character); every answer comes back within a short time and the editor
still saves afterwards."""

import time

from desktop import Form, Scenario, wait_until
from editor import CAPTION_AT_START, CLIENT, DOCUMENT, caption
from accessibility import start_buses
from screen_reader import atspi, find

LINES = ["「日本語のテキスト、漢字とかなとASCII混在」", "ｶﾀｶﾅとﾃﾞｰﾀ。次の文です！", "",
         "人々は時々〆切を守る。" * 40]
FILE_BYTES = b"".join(line.encode("cp932") + b"\r\n" for line in LINES)
HEARD = "".join(line + "\n" for line in LINES)
# Each answer's bound: far above a query's cost, far below a hang.
ANSWER_SECONDS = 2.0


def body(s: Scenario):
    Atspi, _ = atspi()
    start_buses(s)
    (s.work / "words.txt").write_bytes(FILE_BYTES)
    editor = s.start("kardo")
    d = s.desktop
    wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
    d.key(wid, "alt+z")
    d.type(wid, "words.txt")
    d.key(wid, "F2")
    d.wait_title(wid, caption("words.txt"))
    box = find(editor.pid, "text", "文書")
    count = Atspi.Text.get_character_count(box)
    assert count == len(HEARD), f"{count} characters, not {len(HEARD)}"

    kinds = {"word": Atspi.TextBoundaryType.WORD_START,
             "line": Atspi.TextBoundaryType.LINE_START,
             "sentence": Atspi.TextBoundaryType.SENTENCE_START}
    offsets = sorted(set(range(0, count + 1, 7)) | {0, 1, count - 1, count})
    slowest = 0.0
    words = []
    for offset in offsets:
        for name, kind in kinds.items():
            started = time.monotonic()
            got = Atspi.Text.get_text_at_offset(box, offset, kind)
            took = time.monotonic() - started
            slowest = max(slowest, took)
            assert took < ANSWER_SECONDS, f"the {name} at {offset} took {took:.2f} s"
            assert got.start_offset <= offset <= got.end_offset or offset == count, (
                f"the {name} at {offset} is {got.start_offset}-{got.end_offset}")
            assert got.content == HEARD[got.start_offset:got.end_offset], (
                f"the {name} at {offset} reads {got.content!r}")
            if name == "word" and offset == 0:
                words.append(got.content)
    # A word ends where the kind of character changes: the first word is the bracket.
    assert words == ["「"], f"the first word reads {words}"

    # The editor still answers and saves.
    Form(d, wid, *CLIENT).click(*DOCUMENT)
    d.key(wid, "ctrl+Home")
    d.type(wid, "x")
    d.key(wid, "ctrl+d")
    # Save writes the text and one line end after it.
    saved = b"x" + FILE_BYTES + b"\r\n"
    wait_until("words.txt saved with the typed character",
               lambda: (s.work / "words.txt").read_bytes() == saved)
    print(f"kardo: {len(offsets) * len(kinds)} queries, the slowest {slowest * 1000:.1f} ms")
    wait_until("the editor to run on", lambda: editor.poll() is None)


if __name__ == "__main__":
    Scenario("screen_reader_words").run(body)
