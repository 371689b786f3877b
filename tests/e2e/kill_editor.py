"""The editor killed with SIGKILL in the middle of its writes, at many calls of each: Save by
replacing the file and in place (the file has a second hard link), of a small and a large
text, and the unsaved copy of an edited text. After every kill the file holds its old or its new
bytes, or the old bytes are whole in the in-place kept copy, and the unsaved copy is whole or not
there (killing.py)."""

import os

from desktop import Scenario, wait_until
from editor import caption
from killing import Write, run_all, wait_for_window

OLD_LINE = "前の版の一行、消えてはいけない。ｶﾀｶﾅ\r\n"


def prepare_save(lines, link):
    def prepare(folder):
        (folder / "state").mkdir()
        target = folder / "doc.txt"
        target.write_bytes((OLD_LINE * lines).encode("cp932"))
        if link:
            os.link(target, folder / "other name.txt")
        return target, folder / "state" / "kardo" / "inplace"
    return prepare


def prepare_unsaved(folder):
    (folder / "state").mkdir()
    (folder / "doc.txt").write_bytes(OLD_LINE.encode("cp932"))
    return folder / "state" / "kardo" / "unsaved.txt", folder / "state" / "kardo" / "inplace"


def start(s, folder, env):
    return s.start("kardo", cwd=folder, env=env, args=[str(folder / "doc.txt")])


def edited(s, process):
    """Types a character at the start of the opened document; the window, or None when the
    program is gone."""
    wid = wait_for_window(s, "the editor's window",
                          lambda: s.desktop.windows(caption("doc.txt"), pid=process.pid), process)
    if process.poll() is not None:
        return None
    wid = wid[-1]
    s.desktop.type(wid, "x")
    return wid


def drive_save(s, folder, process):
    wid = edited(s, process)
    if wid is not None and process.poll() is None:
        s.desktop.key(wid, "ctrl+d")
        wait_until("the Save", lambda: process.poll() is not None or
                   (folder / "doc.txt").read_bytes()[:1] == b"x")


def drive_unsaved(s, folder, process):
    edited(s, process)
    copy = folder / "state" / "kardo" / "unsaved.txt"
    wait_until("the unsaved copy", lambda: process.poll() is not None or copy.is_file())


WRITES = [
    Write("save, replacing", prepare_save(3, False), start, drive_save),
    Write("save, replacing a large file", prepare_save(20_000, False), start, drive_save),
    Write("save, in place", prepare_save(300, True), start, drive_save),
    Write("save, in place, large", prepare_save(20_000, True), start, drive_save),
    Write("unsaved copy", prepare_unsaved, start, drive_unsaved),
]


def body(s: Scenario):
    run_all(s, WRITES, s.build / "tests" / "crash" / "liborv_killafter.so")


if __name__ == "__main__":
    Scenario("kill_editor").run(body)
