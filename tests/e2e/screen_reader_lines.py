"""The document box as a screen reader reads it, through AT-SPI: the whole text with every line
end as one "\\n", and each line by itself from its first offset."""

from desktop import Scenario, wait_until
from screen_reader import HEARD, LINES, atspi, open_lines


def body(s: Scenario):
    Atspi, _ = atspi()
    editor, _, box = open_lines(s)
    count = Atspi.Text.get_character_count(box)
    text = Atspi.Text.get_text(box, 0, count)
    assert text == HEARD, f"the document box reads {text!r}, not {HEARD!r}"
    offset = 0
    for line in LINES:
        # Qt answers the older call of the interface (GetTextAtOffset), not GetStringAtOffset.
        got = Atspi.Text.get_text_at_offset(box, offset, Atspi.TextBoundaryType.LINE_START)
        assert got.content in (line + "\n", line), (
            f"the line at offset {offset} reads {got.content!r}, not {line!r}")
        assert got.start_offset == offset, f"line {line!r} starts at {got.start_offset}"
        offset += len(line) + 1
    print(f"kardo: the document box reads {text!r}")
    wait_until("the editor to run on", lambda: editor.poll() is None)


if __name__ == "__main__":
    Scenario("screen_reader_lines").run(body)
