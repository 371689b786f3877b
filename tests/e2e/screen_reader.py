"""The editor as a screen reader follows it, through AT-SPI on a session bus of the test's own: the
caret in the document box where the keys move it (by its offset and by the caret events that a
screen reader follows), and the number that Search finds, which the result's label carries in
its accessible name. screen_reader_lines.py reads the document's text and lines."""

import time

from accessibility import start_buses
from desktop import Form, Scenario, wait_until
from editor import CAPTION_AT_START, CLIENT, DOCUMENT, caption

LINES = ["一行目", "二行目", "", "last"]
FILE_BYTES = b"".join(line.encode("cp932") + b"\r\n" for line in LINES)
# What a screen reader is given: one "\n" for each line end.
HEARD = "".join(line + "\n" for line in LINES)
T4 = (8640, 1320, 1695, 270)
COMMAND7 = (8640, 1680, 615, 255)
NEEDLE = "二行目"


def atspi():
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib

    return Atspi, GLib


def find(pid, role, name_starts, timeout=20):
    """The first element of the program's accessible tree with this role whose name starts
    with name_starts."""
    Atspi, _ = atspi()

    def walk(node):
        if node.get_role_name() == role and (node.get_name() or "").startswith(name_starts):
            return node
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            found = walk(child) if child is not None else None
            if found is not None:
                return found
        return None

    def look():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return walk(app)
        return None

    return wait_until(f"a {role} named {name_starts!r} on the accessibility bus", look, timeout,
                      interval=0.2)


class CaretEvents:
    """The object:text-caret-moved events of one element, as a screen reader gets them."""

    def __init__(self, source_name):
        Atspi, GLib = atspi()
        self.context = GLib.MainContext.default()
        self.offsets = []
        self.source_name = source_name
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register("object:text-caret-moved")

    def _heard(self, event):
        if (event.source.get_name() or "") == self.source_name:
            self.offsets.append(event.detail1)

    def pump(self, seconds=0.3):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def wait_for(self, offset):
        def heard():
            self.pump(0.05)
            return offset in self.offsets
        wait_until(f"a caret event at offset {offset} (heard {self.offsets})", heard)


def open_lines(s: Scenario):
    """The editor on the accessibility bus with the file of LINES open; gives the editor's
    process, its window and its document box as AT-SPI has it."""
    start_buses(s)
    (s.work / "lines.txt").write_bytes(FILE_BYTES)
    s.type_later(NEEDLE)
    editor = s.start("kardo")
    d = s.desktop
    form = Form(d, d.wait_window(CAPTION_AT_START, pid=editor.pid), *CLIENT)
    d.key(form.wid, "alt+z")
    d.type(form.wid, "lines.txt")
    d.key(form.wid, "F2")
    d.wait_title(form.wid, caption("lines.txt"))
    return editor, form, find(editor.pid, "text", "文書")


def body(s: Scenario):
    Atspi, _ = atspi()
    editor, form, box = open_lines(s)
    d, wid = s.desktop, form.wid

    # Caret moves, read back by offset and heard as events.
    events = CaretEvents("文書")
    form.click(*DOCUMENT)
    for keys, expected in ((["ctrl+Home"], 0), (["Right"], 1), (["Down"], 5), (["End"], 7),
                           (["Down", "Down", "Home"], 9), (["ctrl+End"], len(HEARD))):
        d.key(wid, *keys)
        wait_until(f"the caret at {expected} after {keys} (now "
                   f"{Atspi.Text.get_caret_offset(box)})",
                   lambda: Atspi.Text.get_caret_offset(box) == expected)
        events.wait_for(expected)

    # Search: the result's label says the number in its accessible name.
    form.click(*T4)
    d.type(wid, NEEDLE)
    form.click(*COMMAND7)
    position = str(len("一行目\r\n") + 1)

    def heard_result():
        label = find(editor.pid, "label", "検索結果")
        name = label.get_name() or ""
        return name if position in name.split() else None

    name = wait_until(f"the search result {position} in the label's accessible name",
                      heard_result)

    print(f"kardo: the search result reads {name!r}")
    wait_until("the editor to run on", lambda: editor.poll() is None)


if __name__ == "__main__":
    Scenario("screen_reader").run(body)
